#include "sfx/Extractor.h"

#include "cipher/CipherIds.h"
#include "engine/ContainerLocator.h"
#include "terminal/ExitStatus.h"
#include "terminal/Password.h"
#include "engine/ContainerHeader.h"
#include "engine/JobOutput.h"
#include "engine/SfxTrailer.h"
#include "engine/StoredName.h"
#include "engine/Work.h"
#include "engine/WorkSalvage.h"
#include "platform/Console.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/FolderWindow.h"
#include "platform/ProgramPath.h"
#include "platform/SystemCodePage.h"
#include "platform/TerminationSignals.h"
#include "sfx/DesktopHost.h"
#include "sfx/ExtractorArguments.h"

#include <cstdio>
#include <filesystem>
#include <iterator>

namespace mv::sfx {

namespace {

using engine::TJobOutcome;
namespace fs = std::filesystem;

constexpr const char* TextNoTrailer =
    "this file holds no encrypted file: it does not end in the mark of a self-decrypting file "
    "(it is the bare module, or the file was cut short)";
constexpr const char* TextPayloadOutOfFile =
    "the encrypted file inside does not fit this file: it was cut short or damaged";
constexpr const char* ModeNames[4] = {"CBC", "CFB 8-bit", "CFB block", "OFB"};

std::string ProgramName(int argc, const char* const* argv)
{
    const std::string name =
        argc > 0 && argv[0][0] ? platform::PathOfUtf8(argv[0]).filename().string() : "";
    return name.empty() ? "extractor" : name;
}

// A stored name is whatever bytes the container holds: controls, direction marks and bytes that
// are no UTF-8 are shown escaped, so a name cannot steer the terminal or pass for another.
std::string Printable(const std::string& text)
{
    return engine::EscapeForDisplay(text);
}

// What the module's own file holds, read once: the header, the stored name and the chunk fields,
// checked as decryption checks them. Without the password nothing tells the code page of an 8-bit
// name: it is read as the decrypt job reads it when the password tells nothing.
engine::TContainerProbe LocateOwnContainer(const fs::path& self)
{
    return engine::LocateContainer(self, platform::SystemCodePage() == 1250
                                             ? engine::TCodePage::Cp1250
                                             : engine::TCodePage::Cp1252);
}

int ShowInfo(TExtractorHost& host, const engine::TContainerProbe& probe)
{
    // A table that cannot be right gives the reason, no sizes.
    if (probe.Fault != engine::TProbeFault::None || probe.Kind == engine::TContainerKind::None ||
        !probe.Refusal.empty()) {
        host.Say(engine::TJobTexts{}.InvalidFileType);
        return terminal::ExitInvalidFileType;
    }
    if (!probe.Damage.empty()) {
        host.Say(engine::TextDamagedContainer + probe.Damage);
        return terminal::ExitDamaged;
    }
    const engine::TContainerHeader& h = probe.Header;
    const engine::TContainerRange& range = probe.Range;
    const int64_t containerSize = range.End - range.Begin;
    const engine::TNameReading& name = probe.Name;
    const std::optional<std::string> restoredName =
        probe.RestoredName.empty() ? std::nullopt : std::optional<std::string>(probe.RestoredName);
    // One text, written at once: on a Windows console through its wide output.
    std::string shown = "name:            " + Printable(name.Text) + "\n";
    if (const std::string guess = engine::GuessedReadingLine(name); !guess.empty())
        shown += "name code page:  " + Printable(guess) + "\n";
    shown += "restored as:     " +
             (restoredName ? Printable(*restoredName) : std::string("(refused: no usable name)")) +
             "\n";
    shown += "cipher:          " + cipher::CreateCipherById(h.CipherId)->AlgorithmName() + " (id " +
             std::to_string(h.CipherId) + ")\n";
    shown += std::string("mode:            ") + ModeNames[h.ModeIndex] + " (" +
             std::to_string(h.ModeIndex) + ")\n";
    shown += std::string("password check:  ") +
             (h.HasPasswordCheck || h.IsCompressed ? "yes" : "no") + "\n";
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", h.Crc32);
    shown += std::string("crc32:           ") + (h.HasCrc ? crc : "none") + "\n";
    shown += std::string("compressed:      ") + (h.IsCompressed ? "yes" : "no") + "\n";
    shown += "container:       " + std::to_string(containerSize) + " bytes from offset " +
             std::to_string(range.Begin) + "\n";
    shown += "plain size:      " + std::to_string(engine::PlainSizeOf(probe)) + " bytes\n";
    platform::WriteText(stdout, shown);
    return terminal::ExitSuccess;
}

int ExitStatusOf(const engine::TJobResult& result, TExtractorHost& host)
{
    if (host.PasswordAbandoned())
        return terminal::ExitFailure;
    switch (result.Outcome) {
    case TJobOutcome::Finished:
        // The job has warned about a result nothing could confirm, and kept it beside a file
        // it would have replaced.
        if (result.Unconfirmed)
            return terminal::ExitUnconfirmed;
        return terminal::ExitSuccess;
    case TJobOutcome::OverwriteDeclined:
        if (host.QuestionUnanswered())
            host.Say("File already exists: " + result.OutputPath.string() +
                     " (not replaced; use -f to replace it)");
        return terminal::ExitFailure;
    case TJobOutcome::InputUnopenable:
    case TJobOutcome::OutputUncreatable:
        // The job's message already carries the system's reason.
        return terminal::ExitFailure;
    case TJobOutcome::InvalidFileType:
        return terminal::ExitInvalidFileType;
    case TJobOutcome::InvalidPassword:
        return terminal::ExitInvalidPassword;
    case TJobOutcome::CrcMismatch:
        return terminal::ExitCrcMismatch;
    case TJobOutcome::Damaged:
        return terminal::ExitDamaged;
    case TJobOutcome::TestFailed:
        return terminal::ExitTestFailed;
    case TJobOutcome::Stopped:
    case TJobOutcome::InputMissing:
    case TJobOutcome::SameFile:
    case TJobOutcome::Unsupported:
    case TJobOutcome::IoFailed:
    case TJobOutcome::InputChanged:
    case TJobOutcome::OutputTaken:
        return terminal::ExitFailure;
    }
    return terminal::ExitFailure;
}

} // namespace

namespace {

// A size as a recipient reads it: "812 bytes", "36 KB", "4.2 MB", "1.3 GB".
std::string SizeText(int64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, units[unit]);
    return text;
}

// What the recipient reads before the password: "This file holds raport.txt (36 KB, Twofish).
// It will be restored in C:\Users\ana\Downloads." Empty when the container says too little.
std::string IntroText(const engine::TContainerProbe& probe, const fs::path& folder)
{
    if (probe.Fault != engine::TProbeFault::None || probe.Kind == engine::TContainerKind::None ||
        !probe.Refusal.empty() || probe.RestoredName.empty() || !probe.Damage.empty())
        return {};
    return "This file holds " + Printable(probe.RestoredName) + " (" +
           SizeText(engine::PlainSizeOf(probe)) + ", " +
           cipher::CreateCipherById(probe.Header.CipherId)->AlgorithmName() +
           "). It will be restored in " + Printable(folder.string()) + ".";
}

int RunJob(int argc, const char* const* argv, bool ownConsole, fs::path& restoredIn)
{
    const std::string programName = ProgramName(argc, argv);
    TExtractorArguments arguments;
    std::string error;
    if (!ParseExtractorArguments(argc, argv, arguments, error)) {
        platform::WriteText(stderr, programName + ": " + error + "\n" + UsageText(programName));
        return terminal::ExitUsage;
    }
    if (arguments.help) {
        platform::WriteText(stdout, UsageText(programName));
        return terminal::ExitSuccess;
    }
    terminal::InstallInterruptHandler();
    // Started without a terminal (a double click): a desktop may still be there to ask through.
    const TDesktop desktop =
        arguments.passwordFile.empty() && !arguments.info && !terminal::TerminalAvailable()
            ? FindDesktop()
            : TDesktop{};
    if (desktop.Tool == TDesktopTool::Terminal)
        return RunInOwnTerminal(desktop.Program, platform::OwnProgramFile(), argc, argv);
    TDesktopHost host({programName, arguments.quiet, arguments.force, arguments.passwordFile},
                      desktop);

    // The container first: a file without one is told so whatever else the command line says.
    const fs::path self = platform::OwnProgramFile();
    // Started by a double click, it restores beside itself, where the user looks for the file.
    if (ownConsole && arguments.directory == "." && !self.parent_path().empty())
        arguments.directory = self.parent_path().string();
    const engine::TContainerProbe probe = LocateOwnContainer(self);
    if (probe.Fault != engine::TProbeFault::None) {
        host.Say(probe.Reason.empty() ? TextNoTrailer : probe.Reason);
        return terminal::ExitFailure;
    }
    if (probe.Trailer != engine::TSfxFault::None) {
        host.Say(probe.Trailer == engine::TSfxFault::NoTrailer ? TextNoTrailer
                                                               : TextPayloadOutOfFile);
        return terminal::ExitInvalidFileType;
    }
    const engine::TContainerRange location = probe.Range;
    if (arguments.info)
        return ShowInfo(host, probe);

    // A password file is read at once, so a wrong path fails before anything happens; the
    // terminal is asked only when the job needs the password, after the overwrite question.
    if (!arguments.passwordFile.empty()) {
        terminal::TSecretText password;
        if (!terminal::ReadPasswordFile(arguments.passwordFile, password, error)) {
            host.Say(error);
            return terminal::ExitFailure;
        }
        if (password.Empty()) {
            host.Say(terminal::MsgNoPassword);
            return terminal::ExitFailure;
        }
        host.SetPassword(password);
    } else if (desktop.Tool == TDesktopTool::None && !terminal::TerminalAvailable()) {
        // Nobody to ask: say how to run it instead of waiting for an answer that cannot come.
        host.Say("no terminal to ask the password on; give it in a file:");
        platform::WriteText(stderr, UsageText(programName));
        return terminal::ExitFailure;
    }
    // Where it goes, in full: what the recipient is told before and after.
    std::error_code ignored;
    const fs::path folder =
        fs::absolute(platform::PathOfUtf8(arguments.directory), ignored).lexically_normal();
    if (!arguments.quiet)
        host.SetIntro(IntroText(probe, folder.has_filename() ? folder : folder.parent_path()));
    // The module's own file is never wiped: nothing but the restored file is written.
    engine::TJobOptions options;
    options.DecTestOutput = arguments.verify;
    options.Salvage = arguments.salvage;
    options.PasswordReading = arguments.passwordReading;
    // A name the container does not read itself is read as this system's Windows program would.
    options.OldCodePage =
        platform::SystemCodePage() == 1250 ? engine::TCodePage::Cp1250 : engine::TCodePage::Cp1252;
    engine::TJobResult result = engine::DecryptFile(
        host, options, self, platform::PathOfUtf8(arguments.directory), location);
    // Damaged, and a salvage would keep something: the recipient is asked once, where someone
    // can answer (a terminal, a console of its own, a dialog), and the same job keeps it beside.
    if (result.Outcome == TJobOutcome::Damaged && result.Salvageable && !arguments.salvage &&
        !arguments.force && !platform::TerminationSignal() &&
        (desktop.Tool != TDesktopTool::None || terminal::TerminalAvailable()) &&
        host.Confirm(engine::SalvageQuestionText(result)) == engine::TAnswer::Yes) {
        options.Salvage = options.SalvageOfRefused = true;
        result = engine::DecryptFile(host, options, self, platform::PathOfUtf8(arguments.directory),
                                     location);
    }
    // Ended by a signal (the terminal closed, Ctrl-C, kill): the job removed what it wrote; the
    // caller learns how the program ended as if no handler had been there.
    if (const int caught = platform::TerminationSignal())
        platform::EndBySignal(caught);
    if ((result.Outcome == TJobOutcome::Finished || result.Outcome == TJobOutcome::CrcMismatch) &&
        !result.OutputPath.empty())
        restoredIn = result.OutputPath.parent_path();
    return ExitStatusOf(result, host);
}

} // namespace

int RunExtractor(int argc, const char* const* argv)
{
    // A console opened for this program alone (a double click on Windows) closes when it ends:
    // the last lines stay until the user has read them.
    const bool ownConsole = platform::ConsoleIsOwn();
    fs::path restoredIn;
    const int status = RunJob(argc, argv, ownConsole, restoredIn);
    if (ownConsole) {
        std::fflush(stdout);
        std::fflush(stderr);
        char ignored[16];
        size_t length = 0;
        // Where a double click put the file may be far from where the recipient looks: the file
        // manager shows it, on request.
        char answer[16];
        size_t answered = 0;
        if (!restoredIn.empty() &&
            platform::ReadConsoleLine("\nShow the folder " + restoredIn.string() + "? [y/N] ",
                                      false, answer, sizeof answer, answered) &&
            answered > 0 && (answer[0] == 'y' || answer[0] == 'Y'))
            platform::ShowFolder(restoredIn);
        platform::ReadConsoleLine("\nPress Enter to close this window.", false, ignored,
                                  sizeof ignored, length);
    }
    return status;
}

} // namespace mv::sfx
