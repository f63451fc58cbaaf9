// The signals that end a process unless it catches them: a terminal closed (HUP), Ctrl-C (INT),
// kill (TERM), Ctrl-\ (QUIT), a reader gone (PIPE), a timer (ALRM) and the two user signals.
// A program that writes files catches them all, so a running job sees the signal as a request to
// stop, removes its unfinished output (wiping it when it holds plain bytes) and only then ends
// the process with the signal's own status. A second signal during that clean-up is recorded and
// changes nothing: the clean-up runs to its end.
#pragma once

#include <csignal>
#include <functional>
#include <thread>

namespace mv::platform {

// On Windows the console's Ctrl-C, Ctrl-Break, close, logoff and shutdown events take their
// place: they are recorded as SIGINT (Ctrl-C), SIGBREAK (Ctrl-Break) and SIGHUP's number (the
// rest), and the process ends with 128 + that number, as a POSIX shell would report it.
#ifndef _WIN32
inline constexpr int TerminationSignalList[] = {SIGHUP,  SIGINT,  SIGTERM, SIGQUIT,
                                                SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2};
#endif

// Installs the recording handler for every signal of the list (once per process; later calls do
// nothing). Without SA_RESTART: a read or write blocked on a terminal, pipe or FIFO returns
// EINTR, so a job waiting there is not held past the signal.
void InstallTerminationHandlers();

// The first termination signal caught since the handlers were installed (or last cleared), 0
// when none.
int TerminationSignal();

// Forgets a caught signal (the terminal's prompts treat Ctrl-C at a question as an answer).
void ClearTerminationSignal();

#ifndef _WIN32
// Adds the signals of the list to set (for sigprocmask/ppoll windows).
void AddTerminationSignals(sigset_t& set);
#endif

// Starts body on a new thread that takes none of the termination signals, from its first
// instruction: they then reach the job's thread, where the step loop sees them and where they
// interrupt a read or write that waits on a terminal or pipe.
std::thread StartThreadWithoutSignals(std::function<void()> body);

// Ends the process as signal would have ended it without a handler: the default action restored,
// the signal unblocked and raised, so the parent sees "killed by signal" (a shell: 128 + signal).
// Should the signal not end the process, it exits with 128 + signal.
[[noreturn]] void EndBySignal(int signal);

} // namespace mv::platform
