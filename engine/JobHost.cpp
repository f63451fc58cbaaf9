#include "engine/JobHost.h"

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
    for (const auto& [key, value] : values) {
        const std::string mark = std::string("{") + key + "}";
        for (size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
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
