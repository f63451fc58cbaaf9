// info and crc: what files say about themselves, without a password.
#include "cli/CliArguments.h"
#include "cli/Commands.h"
#include "engine/ContainerLocator.h"
#include "platform/FileSystem.h"
#include "terminal/ExitStatus.h"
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
        std::printf("file:            %s\n", PrintableName(path.string()).c_str());
    if (probe.Kind == engine::TContainerKind::SelfDecrypting)
        std::printf("self-decrypting: yes (a program of %lld bytes, the container after it)\n",
                    static_cast<long long>(probe.Range.Begin));
    std::printf("name:            %s\n", PrintableName(probe.Name.Text).c_str());
    // An 8-bit name without this program's tag, whose code page nothing told: the guess, and what
    // the other code page gives. Decrypt reads it in the code page the password matches.
    if (const std::string guess = engine::GuessedReadingLine(probe.Name); !guess.empty())
        std::printf("name code page:  %s\n", PrintableName(guess).c_str());
    // Said only when it matters: decryption takes the last element of the stored name, and
    // refuses a name with nothing usable left.
    if (probe.RestoredName.empty())
        std::printf("restored as:     nothing: decrypt refuses a stored name with no usable file "
                    "name\n");
    else if (probe.RestoredName != probe.Name.Text)
        std::printf("restored as:     %s\n", PrintableName(probe.RestoredName).c_str());
    std::printf("cipher:          %s (id %d)\n",
                AlgorithmNames[cipher::AlgorithmIndexOfId(h.CipherId)], h.CipherId);
    std::printf("mode:            %s (%d)\n", ModeNames[h.ModeIndex], h.ModeIndex);
    std::printf("password check:  %s\n", h.HasPasswordCheck ? "yes" : "no");
    if (h.HasCrc)
        std::printf("crc32:           %08x\n", h.Crc32);
    else
        std::printf("crc32:           none\n");
    std::printf("compressed:      %s\n", h.IsCompressed ? "yes" : "no");
    std::printf("container size:  %lld bytes\n", static_cast<long long>(containerSize));
    if (h.IsCompressed) {
        // Its chunk table, checked above, gives the plain size below.
        const int64_t chunks = h.ChunkTableSize / 2;
        std::printf("chunk table:     %d bytes (%lld chunks)\n", h.ChunkTableSize,
                    static_cast<long long>(chunks));
    }
    std::printf("plain size:      %lld bytes\n", static_cast<long long>(engine::PlainSizeOf(probe)));
}

} // namespace

int RunInfo(const TCliArguments& arguments)
{
    const bool several = arguments.inputs.size() > 1;
    int status = terminal::ExitSuccess;
    bool printed = false;
    for (const std::string& given : arguments.inputs) {
        const fs::path path = given;
        const engine::TContainerProbe probe = engine::LocateContainer(path, OldCodePageOf(arguments));
        const int fileStatus = ProbeStatus(path, probe);
        if (fileStatus == terminal::ExitSuccess) {
            if (printed)
                std::printf("\n");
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
        const fs::path path = given;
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
            std::printf("%08x  %s\n", crc, PrintableName(path.string()).c_str());
        else
            std::printf("%08x\n", crc);
        std::fflush(stdout);
    }
    return status;
}

} // namespace mv::cli
