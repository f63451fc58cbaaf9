#include "terminal/Terminal.h"

#include "cipher/BitOps.h"
#include "platform/Console.h"
#include "platform/TerminationSignals.h"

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
