// Windows has no signals to catch: the console's events stand for them. Ctrl-C and Ctrl-Break
// are answered at once (the job sees the request and removes what it wrote); closing the console
// window, logging off and shutting down end the process as soon as the handler returns, so the
// handler waits (up to the system's grace of about five seconds) until the job has cleaned up.
#include "platform/TerminationSignals.h"

#include <atomic>
#include <cstdio>

#include <windows.h>

namespace mv::platform {

namespace {

// The numbers a POSIX shell would report for the same event.
constexpr int HangUp = 1;
constexpr int Interrupt = 2;
constexpr int Break = 21;

std::atomic<int> caughtSignal{0};
HANDLE cleanedUp = nullptr;
bool installed = false;

BOOL WINAPI RecordConsoleEvent(DWORD event)
{
    const int signal = event == CTRL_C_EVENT       ? Interrupt
                       : event == CTRL_BREAK_EVENT ? Break
                                                   : HangUp;
    int none = 0;
    caughtSignal.compare_exchange_strong(none, signal);
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && cleanedUp)
        WaitForSingleObject(cleanedUp, 4500);
    return TRUE;
}

} // namespace

void InstallTerminationHandlers()
{
    if (installed)
        return;
    installed = true;
    cleanedUp = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(RecordConsoleEvent, TRUE);
}

int TerminationSignal()
{
    return caughtSignal.load();
}

void ClearTerminationSignal()
{
    caughtSignal.store(0);
}

std::thread StartThreadWithoutSignals(std::function<void()> body)
{
    // The console's events come on a thread of their own: no thread has anything to block.
    return std::thread(std::move(body));
}

void EndBySignal(int signal)
{
    std::fflush(nullptr);
    if (cleanedUp)
        SetEvent(cleanedUp);
    ExitProcess(static_cast<UINT>(128 + signal));
}

} // namespace mv::platform
