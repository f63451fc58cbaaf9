#include "engine/JobHost.h"

#include <chrono>
#include <string>

namespace mv::engine {

const TJobTexts& TJobHost::Texts() const
{
    static const TJobTexts english;
    return english;
}

std::string TriesLeftText(const TJobTexts& texts, int triesLeft)
{
    if (triesLeft == 1)
        return texts.LastTry;
    std::string text = texts.TriesLeft;
    const size_t at = text.find("{tries}");
    if (at != std::string::npos)
        text.replace(at, 7, std::to_string(triesLeft));
    return text;
}

int64_t TJobHost::MonotonicSecond()
{
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace mv::engine
