// A decryption in a child process, signalled while its step loop runs: what a killed job leaves
// behind is what the tests look at. Header-only: it needs the engine, which only the engine's
// tests link.
#pragma once

#include "engine/JobOptions.h"
#include "engine/Work.h"
#include "platform/TerminationSignals.h"
#include "tests/support/RecordingHost.h"

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace mv::test {

// Decrypts container into outputDirectory in a child and sends it signal once its step loop
// runs; returns the signal that ended the child, or -1 when it ended otherwise.
inline int DecryptAndSignal(const std::filesystem::path& container,
                            const std::filesystem::path& outputDirectory, int signal)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        platform::InstallTerminationHandlers();
        TRecordingHost childHost;
        bool told = false;
        childHost.OnProcessMessages = [&] {
            if (!told) {
                told = true;
                const char byte = 1;
                (void)!::write(ready[1], &byte, 1);
            }
        };
        engine::TJobOptions childOptions;
        engine::DecryptFile(childHost, childOptions, container, outputDirectory);
        if (const int caught = platform::TerminationSignal())
            platform::EndBySignal(caught);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (started)
        ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    return started && WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

} // namespace mv::test
