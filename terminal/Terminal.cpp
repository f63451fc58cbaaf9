#include "terminal/Terminal.h"

#include "cipher/BitOps.h"
#include "platform/Console.h"
#include "platform/TerminationSignals.h"

#include <cstdarg>

namespace mv::terminal {

void TSecretText::Assign(const char* data, size_t count)
{
    Wipe();
    text.assign(data, count);
}

void TSecretText::Wipe()
{
    if (!text.empty())
        cipher::SecureFill(text.data(), text.size(), 0);
    text.clear();
}

bool TSecretText::operator==(const TSecretText& other) const
{
    return text.size() == other.text.size() &&
           cipher::SameBytes(text.data(), other.text.data(), static_cast<int32_t>(text.size()));
}

void Print(std::FILE* stream, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    platform::WriteText(stream, text);
}

bool TerminalAvailable()
{
    return platform::ConsoleAvailable();
}

bool StderrIsTerminal()
{
    return platform::StderrIsConsole();
}

bool ReadSecretLine(const std::string& prompt, TSecretText& line)
{
    char buffer[4096];
    size_t length = 0;
    const bool read = platform::ReadConsoleLine(prompt, true, buffer, sizeof buffer, length);
    if (read)
        line.Assign(buffer, length);
    cipher::SecureFill(buffer, sizeof buffer, 0);
    return read;
}

bool ReadAnswerLine(const std::string& prompt, std::string& line)
{
    char buffer[256];
    size_t length = 0;
    if (!platform::ReadConsoleLine(prompt, false, buffer, sizeof buffer, length))
        return false;
    line.assign(buffer, length);
    return true;
}

void WriteToTerminal(const std::string& text)
{
    platform::WriteToConsole(text);
}

void InstallInterruptHandler()
{
    platform::InstallTerminationHandlers();
}

bool InterruptRequested()
{
    return platform::TerminationSignal() != 0;
}

void ClearInterrupt()
{
    platform::ClearTerminationSignal();
}

} // namespace mv::terminal
