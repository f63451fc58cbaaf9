// The SFX module: the program at the head of every self-decrypting file ("extractor.dat" for
// Linux, "extractor-win64.dat" for Windows, where its arguments come as UTF-16 through wmain).
#include "terminal/ExitStatus.h"
#include "platform/Console.h"
#include "platform/ProcessGuard.h"
#include "platform/ProgramPath.h"
#include "sfx/Extractor.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

int Run(const std::vector<std::string>& arguments)
{
    mv::platform::UseUtf8Console();
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    try {
        return mv::sfx::RunExtractor(static_cast<int>(arguments.size()), argv.data());
    } catch (const std::exception& e) {
        // The job reports through its host and never throws; this is what is left (no memory).
        std::fprintf(stderr, "%s\n", e.what());
        return mv::terminal::ExitFailure;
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
