/*
 * Handles Windows console input and output for prompts and messages. Lines are read from the
 * console's own input, CONIN$, with echo set for each line, and prompts go to CONOUT$ as UTF-16;
 * when there is no console, the bytes go to standard error as UTF-8. Buffers that held typed text
 * are wiped with SecureZeroMemory before they are released, and a recorded termination signal ends
 * a read.
 */
#include "platform/Console.h"

#include "platform/TerminationSignals.h"
#include "platform/windows/WindowsText.h"

#include <cstdio>
#include <io.h>
#include <vector>

namespace mv::platform {

using windows::Utf8OfWide;
using windows::WideOfUtf8;

namespace {

// The console's own input and screen, whatever standard input and output are: a password is
// never read from data piped in.
class TConsoleFile
{
public:
    explicit TConsoleFile(const wchar_t* name)
        : handle(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr))
    {
        DWORD mode = 0;
        // A handle that opens but is not a console, because GetConsoleMode fails on it, is closed
        // and treated as absent.
        if (handle != INVALID_HANDLE_VALUE && !GetConsoleMode(handle, &mode)) {
            CloseHandle(handle);
            handle = INVALID_HANDLE_VALUE;
        }
    }
    ~TConsoleFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    TConsoleFile(const TConsoleFile&) = delete;
    TConsoleFile& operator=(const TConsoleFile&) = delete;

    bool Open() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return handle; }

private:
    HANDLE handle;
};

void WriteWide(HANDLE screen, const std::string& text)
{
    const std::wstring wide = WideOfUtf8(text);
    DWORD written = 0;
    // WriteConsoleW fails on a handle that is not a console, so a missing or redirected screen
    // falls through to standard error.
    if (screen != INVALID_HANDLE_VALUE &&
        WriteConsoleW(screen, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
        return;
    // No console screen: standard error, as UTF-8.
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

// The console mode for one line: echo off for a secret, restored in every case.
class TLineMode
{
public:
    TLineMode(HANDLE input, bool secret) : handle(input)
    {
        if (!GetConsoleMode(handle, &saved))
            return;
        // Line input makes Enter end the read, and processed input leaves Ctrl-C to the system;
        // echo is cleared only for a secret.
        DWORD mode = (saved | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
        if (secret)
            mode &= ~static_cast<DWORD>(ENABLE_ECHO_INPUT);
        else
            mode |= ENABLE_ECHO_INPUT;
        // Only a mode that was actually set is restored; if reading the mode failed, nothing is
        // changed and nothing is restored.
        active = SetConsoleMode(handle, mode) != 0;
    }
    ~TLineMode()
    {
        if (active)
            SetConsoleMode(handle, saved);
    }
    TLineMode(const TLineMode&) = delete;
    TLineMode& operator=(const TLineMode&) = delete;

private:
    HANDLE handle;
    DWORD saved = 0;
    bool active = false;
};

} // namespace

bool ConsoleAvailable()
{
    // Opening CONIN$ succeeds only when the process has a console, whatever standard input is
    // redirected to.
    return TConsoleFile(L"CONIN$").Open();
}

bool StderrIsConsole()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

size_t ConsoleWidth()
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        // Counts the visible window's columns, not the buffer's; for example, Left 0 and Right 119
        // give 120, while a width of 1 or less, or no console on standard error, gives 80.
        const int width = info.srWindow.Right - info.srWindow.Left + 1;
        if (width > 1)
            return static_cast<size_t>(width);
    }
    return 80;
}

bool ReadConsoleLine(const std::string& prompt, bool secret, char* buffer, size_t capacity,
                     size_t& length)
{
    // length is zero on every failure path, so a caller never sees a stale count.
    length = 0;
    const TConsoleFile input(L"CONIN$");
    const TConsoleFile screen(L"CONOUT$");
    if (!input.Open())
        return false;
    std::vector<wchar_t> line;
    bool ended = false;
    bool read = true;
    {
        // The echo mode is restored when this scope ends, before the closing line break and the
        // copy below.
        TLineMode mode(input.Handle(), secret);
        WriteWide(screen.Handle(), prompt);
        wchar_t chunk[256];
        while (!ended) {
            DWORD n = 0;
            // A failed read, a zero count or a termination signal recorded by the handler ends the
            // read; the function then returns false and copies nothing.
            if (!ReadConsoleW(input.Handle(), chunk, 256, &n, nullptr) || n == 0 ||
                TerminationSignal() != 0) {
                read = false; // Ctrl-C, Ctrl-Z or the console gone
                break;
            }
            // Characters after the newline in the same chunk are dropped, and carriage returns are
            // skipped, so CR LF ends the line once.
            for (DWORD i = 0; i < n && !ended; ++i) {
                if (chunk[i] == L'\n')
                    ended = true;
                else if (chunk[i] != L'\r')
                    line.push_back(chunk[i]);
            }
            // Each chunk is wiped as soon as its characters have been moved into line.
            SecureZeroMemory(chunk, sizeof chunk);
        }
    }
    // With echo off, the user's Enter was not shown, and an interrupted read leaves the cursor
    // mid-line, so a line break is written in both cases.
    if (secret || !read)
        WriteWide(screen.Handle(), "\r\n");
    if (read) {
        std::string text = Utf8OfWide(line.data(), line.size());
        // The text is cut to capacity bytes with no terminating zero; for example, capacity 4 and
        // "abcdef" copy "abcd" and set length to 4.
        length = std::min(capacity, text.size());
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), buffer);
        SecureZeroMemory(text.data(), text.size());
    }
    // line is wiped before the vector frees its storage; text was already wiped above.
    SecureZeroMemory(line.data(), line.size() * sizeof(wchar_t));
    return read;
}

void UseUtf8Console()
{
    // Both the output and the input code page are set, so bytes written and read through the C
    // library are taken as UTF-8.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

bool ConsoleIsOwn()
{
    DWORD processes[2];
    // The call returns the number of processes attached to the console; exactly one means this
    // process alone uses it, while a larger count, or 0 on failure, gives false.
    return GetConsoleProcessList(processes, 2) == 1;
}

void WriteToConsole(const std::string& text)
{
    const TConsoleFile screen(L"CONOUT$");
    WriteWide(screen.Handle(), text);
}

void WriteText(std::FILE* stream, const std::string& text)
{
    // Flushes first so that bytes already buffered in the C stream come out before the direct
    // console write.
    std::fflush(stream);
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        // The console draws UTF-16; the C library's byte output would go through its code page.
        const std::wstring wide = WideOfUtf8(text);
        DWORD written = 0;
        if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr))
            return;
    }
    // A file or pipe, or a failed console write, gets the UTF-8 bytes unchanged through the C
    // stream.
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

} // namespace mv::platform
