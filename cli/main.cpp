// morvane-cli: the file jobs of Morvane from a terminal (on Windows its arguments come as UTF-16
// through wmain and are taken as UTF-8 like everywhere else).
#include "cli/CliArguments.h"
#include "cli/Commands.h"
#include "engine/StageClock.h"
#include "terminal/ExitStatus.h"
#include "terminal/Terminal.h"
#include "platform/Console.h"
#include "platform/ProcessGuard.h"
#include "platform/ProgramPath.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

int Run(const std::vector<std::string>& words)
{
    using namespace mv::cli;
    namespace terminal = mv::terminal;
    mv::platform::UseUtf8Console();
    std::vector<const char*> argv;
    for (const std::string& word : words)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);
    TCliArguments arguments;
    const TParseResult parsed = ParseArguments(static_cast<int>(words.size()), argv.data(), arguments);
    if (parsed.outcome == TParseOutcome::Error) {
        ShowError(parsed.message);
        terminal::Print(stderr, "%s", UsageText(parsed.command).c_str());
        return terminal::ExitUsage;
    }
    // For bench/jobs: where the jobs' time went, on standard error once they are done.
    const char* stageTimes = std::getenv("MORVANE_STAGE_TIMES");
    const bool timed = stageTimes && *stageTimes && std::string(stageTimes) != "0";
    mv::engine::EnableStageClock(timed);
    try {
        const int status = RunCommand(arguments);
        if (timed)
            std::fprintf(stderr, "%s", mv::engine::StageReport("stage ").c_str());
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

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
{
    mv::platform::KeepMemoryOutOfCoreDumps();
    return Run(mv::platform::Utf8Arguments(argc, argv));
}
#else
int main(int argc, char** argv)
{
    mv::platform::KeepMemoryOutOfCoreDumps();
    return Run(std::vector<std::string>(argv, argv + argc));
}
#endif
