// morvane-cli: the file jobs of Morvane from a terminal.
#include "cli/CliArguments.h"
#include "cli/Commands.h"
#include "terminal/ExitStatus.h"
#include "platform/ProcessGuard.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    mv::platform::KeepMemoryOutOfCoreDumps();
    using namespace mv::cli;
    namespace terminal = mv::terminal;
    TCliArguments arguments;
    const TParseResult parsed = ParseArguments(argc, argv, arguments);
    if (parsed.outcome == TParseOutcome::Error) {
        ShowError(parsed.message);
        std::fputs(UsageText(parsed.command).c_str(), stderr);
        return terminal::ExitUsage;
    }
    try {
        const int status = RunCommand(arguments);
        // A full disk or a closed pipe behind standard output is a failure, not a success.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            ShowError("standard output: write error");
            return status == terminal::ExitSuccess ? terminal::ExitFailure : status;
        }
        return status;
    } catch (const std::exception& e) {
        // The jobs report through the host and never throw; this is what is left (out of memory).
        ShowError(e.what());
        return terminal::ExitFailure;
    }
}
