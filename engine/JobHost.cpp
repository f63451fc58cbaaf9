#include "engine/JobHost.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace mv::engine {

const TJobTexts& TJobHost::Texts() const
{
    static const TJobTexts english;
    return english;
}

std::string FillText(std::string text,
                     std::initializer_list<std::pair<const char*, std::string>> values)
{
    // One pass from the start: what was put in is never read again for a mark.
    std::string filled;
    size_t from = 0;
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', from)) {
        filled.append(text, from, at - from);
        from = at + 1;
        const size_t close = text.find('}', at);
        const auto value = close == std::string::npos
                               ? values.end()
                               : std::find_if(values.begin(), values.end(), [&](const auto& entry) {
                                     return text.compare(at + 1, close - at - 1, entry.first) == 0;
                                 });
        if (value == values.end()) {
            filled += '{';
            continue;
        }
        filled += value->second;
        from = close + 1;
    }
    filled.append(text, from, std::string::npos);
    return filled;
}

bool IsLargeCount(int64_t n)
{
    const int64_t lastTwo = n % 100;
    return n >= 20 && (lastTwo == 0 || lastTwo >= 20);
}

std::string CountText(const TDamageTexts& texts, int64_t n)
{
    return std::to_string(n) + (IsLargeCount(n) ? texts.LargeCountLink : std::string());
}

std::string CountWith(const TDamageTexts& texts, int64_t n, const std::string& one,
                      const std::string& many)
{
    return FillText(n == 1 ? one : many, {{"n", CountText(texts, n)}});
}

std::string TriesLeftText(const TJobTexts& texts, int triesLeft)
{
    if (triesLeft == 1)
        return texts.LastTry;
    return FillText(texts.TriesLeft, {{"tries", std::to_string(triesLeft)}});
}

int64_t TJobHost::MonotonicSecond()
{
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace mv::engine
