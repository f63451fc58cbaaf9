#include "terminal/ProgressLine.h"
#include "terminal/Terminal.h"

#include "platform/Console.h"

#include <chrono>
#include <cstdio>

namespace mv::terminal {

namespace {

constexpr int64_t RedrawIntervalMs = 100;

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool TProgressLine::Due(int progress)
{
    if (!shown)
        return false;
    const int64_t now = NowMs();
    if (progress < 100 && lastDrawMs >= 0 && now - lastDrawMs < RedrawIntervalMs)
        return false;
    lastDrawMs = now;
    return true;
}

void TProgressLine::Draw(const std::string& line)
{
    if (!shown)
        return;
    const size_t width = platform::ConsoleWidth();
    const std::string text = line.substr(0, width > 1 ? width - 1 : 0);
    const size_t padding = text.size() < drawnLength ? drawnLength - text.size() : 0;
    Print(stderr, "\r%s%s", text.c_str(), std::string(padding, ' ').c_str());
    std::fflush(stderr);
    drawn = true;
    drawnLength = text.size();
}

void TProgressLine::Clear()
{
    if (!drawn)
        return;
    Print(stderr, "\r%s\r", std::string(drawnLength, ' ').c_str());
    std::fflush(stderr);
    drawn = false;
    drawnLength = 0;
}

} // namespace mv::terminal
