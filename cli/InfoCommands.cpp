// info and crc: what files say about themselves, without a password.
#include "cli/CliArguments.h"
#include "cli/Commands.h"
#include "engine/ContainerLocator.h"
#include "platform/FileSystem.h"
#include "terminal/ExitStatus.h"
#include "terminal/Terminal.h"
#include "cli/TerminalHost.h"

#include "cipher/CipherIds.h"
#include "engine/ContainerHeader.h"
#include "engine/StoredName.h"
#include "engine/Work.h"

#include <cstdio>
#include <filesystem>

namespace mv::cli {

namespace {

namespace fs = std::filesystem;

bool CheckInputFile(const fs::path& path)
{
    const platform::TNameKind kind = platform::LookAtName(path, true).Kind;
    if (kind == platform::TNameKind::Absent) {
        ShowFileError(path, engine::TJobTexts{}.InputMissing);
        return false;
    }
    if (kind != platform::TNameKind::Regular) {
        ShowFileError(path, "not a regular file");
        return false;
    }
    return true;
}

// The exit status of a probe that found nothing to show, with its message; success otherwise.
int ProbeStatus(const fs::path& path, const engine::TContainerProbe& probe)
{
    const engine::TJobTexts texts;
    switch (probe.Fault) {
    case engine::TProbeFault::Missing:
        ShowFileError(path, texts.InputMissing);
        return terminal::ExitFailure;
    case engine::TProbeFault::NotRegular:
        ShowFileError(path, "not a regular file");
        return terminal::ExitFailure;
    case engine::TProbeFault::Unreadable:
        ShowFileError(path, texts.UnableToOpenInput + ": " + probe.Reason);
        return terminal::ExitFailure;
    case engine::TProbeFault::None:
        break;
    }
    // The decrypt job's refusals, with its statuses: what it would not decrypt is not shown as
    // a container, and sizes computed from fields it rejects would be nonsense.
    if (probe.Kind == engine::TContainerKind::None) {
        ShowFileError(path, texts.InvalidFileType);
        return terminal::ExitInvalidFileType;
    }
    if (!probe.Refusal.empty()) {
        ShowFileError(path, texts.InvalidFileType + " (" + probe.Refusal + ")");
        return terminal::ExitInvalidFileType;
    }
    if (!probe.Damage.empty()) {
        ShowFileError(path, engine::TextDamagedContainer + probe.Damage);
        return terminal::ExitDamaged;
    }
    return terminal::ExitSuccess;
}

void PrintFields(const fs::path& path, const engine::TContainerProbe& probe, bool nameTheFile)
{
    const engine::TContainerHeader& h = probe.Header;
    const int64_t containerSize = probe.Range.End - probe.Range.Begin;
    if (nameTheFile)
        terminal::Print(stdout, "file:            %s\n", PrintableName(path.string()).c_str());
    if (probe.Kind == engine::TContainerKind::SelfDecrypting)
        terminal::Print(stdout, "self-decrypting: yes (a program of %lld bytes, the container after it)\n",
                    static_cast<long long>(probe.Range.Begin));
    terminal::Print(stdout, "name:            %s\n", PrintableName(probe.Name.Text).c_str());
    // An 8-bit name without this program's tag, whose code page nothing told: the guess, and what
    // the other code page gives. Decrypt reads it in the code page the password matches.
    if (const std::string guess = engine::GuessedReadingLine(probe.Name); !guess.empty())
        terminal::Print(stdout, "name code page:  %s\n", PrintableName(guess).c_str());
    // Said only when it matters: decryption takes the last element of the stored name, and
    // refuses a name with nothing usable left.
    if (probe.RestoredName.empty())
        terminal::Print(stdout, "restored as:     nothing: decrypt refuses a stored name with no usable file "
                    "name\n");
    else if (probe.RestoredName != probe.Name.Text)
        terminal::Print(stdout, "restored as:     %s\n", PrintableName(probe.RestoredName).c_str());
    terminal::Print(stdout, "cipher:          %s (id %d)\n",
                AlgorithmNames[cipher::AlgorithmIndexOfId(h.CipherId)], h.CipherId);
    terminal::Print(stdout, "mode:            %s (%d)\n", ModeNames[h.ModeIndex], h.ModeIndex);
    terminal::Print(stdout, "password check:  %s\n", h.HasPasswordCheck ? "yes" : "no");
    if (h.HasCrc)
        terminal::Print(stdout, "crc32:           %08x\n", h.Crc32);
    else
        terminal::Print(stdout, "crc32:           none\n");
    terminal::Print(stdout, "compressed:      %s\n", h.IsCompressed ? "yes" : "no");
    terminal::Print(stdout, "container size:  %lld bytes\n", static_cast<long long>(containerSize));
    if (h.IsCompressed) {
        // Its chunk table, checked above, gives the plain size below.
        const int64_t chunks = h.ChunkTableSize / 2;
        terminal::Print(stdout, "chunk table:     %d bytes (%lld chunks)\n", h.ChunkTableSize,
                    static_cast<long long>(chunks));
    }
    terminal::Print(stdout, "plain size:      %lld bytes\n", static_cast<long long>(engine::PlainSizeOf(probe)));
}

} // namespace

int RunInfo(const TCliArguments& arguments)
{
    const bool several = arguments.inputs.size() > 1;
    int status = terminal::ExitSuccess;
    bool printed = false;
    for (const std::string& given : arguments.inputs) {
        const fs::path path = platform::PathOfUtf8(given);
        const engine::TContainerProbe probe = engine::LocateContainer(path, OldCodePageOf(arguments));
        const int fileStatus = ProbeStatus(path, probe);
        if (fileStatus == terminal::ExitSuccess) {
            if (printed)
                terminal::Print(stdout, "\n");
            PrintFields(path, probe, several);
            printed = true;
        } else if (status == terminal::ExitSuccess)
            status = fileStatus;
        std::fflush(stdout);
    }
    return status;
}

int RunCrc(const TCliArguments& arguments)
{
    const bool several = arguments.inputs.size() > 1;
    int status = terminal::ExitSuccess;
    // Nothing to clean up: Ctrl-C ends the pass as it always did.
    TTerminalHost host(TTerminalHost::TSettings{});
    for (const std::string& given : arguments.inputs) {
        const fs::path path = platform::PathOfUtf8(given);
        if (!CheckInputFile(path)) {
            status = status == terminal::ExitSuccess ? terminal::ExitFailure : status;
            continue;
        }
        std::string error;
        const uint32_t crc = engine::FileCRC32(host, path, &error);
        if (!error.empty()) {
            ShowFileError(path, error);
            status = status == terminal::ExitSuccess ? terminal::ExitFailure : status;
            continue;
        }
        if (several)
            terminal::Print(stdout, "%08x  %s\n", crc, PrintableName(path.string()).c_str());
        else
            terminal::Print(stdout, "%08x\n", crc);
        std::fflush(stdout);
    }
    return status;
}

} // namespace mv::cli
