#include "engine/DecryptTexts.h"

namespace mv::engine {

std::string ReadingName(const TPasswordCandidate& candidate)
{
    const std::string pages = candidate.MatchedCodePages();
    return pages.empty() ? std::string("typed (UTF-8)") : "code page " + pages;
}

std::string NameGuessNote(const TJobTexts& texts, const TNameReading& name)
{
    const TCodePage other = name.Page == TCodePage::Cp1250 ? TCodePage::Cp1252 : TCodePage::Cp1250;
    const std::string& text =
        name.Basis == TNameBasis::Letters ? texts.NameByLetters : texts.NameBySetting;
    return FillText(text, {{"page", CodePageName(name.Page)},
                           {"other", CodePageName(other)},
                           {"text", "\"" + name.Other + "\""}});
}

std::string RestoredLine(const TJobTexts& texts, const std::filesystem::path& restored)
{
    // The folder in full: "." says nothing to someone who double-clicked a file.
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(restored, error).parent_path();
    if (error || folder.empty())
        folder = restored.parent_path().empty() ? "." : restored.parent_path();
    folder = folder.lexically_normal();
    if (folder.has_relative_path() && folder.filename().empty())
        folder = folder.parent_path();
    return FillText(texts.RestoredAs,
                    {{"name", restored.filename().string()}, {"folder", folder.string()}});
}

std::string OtherReadings(const std::vector<TPasswordCandidate>& candidates, size_t used)
{
    std::string others;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i == used)
            continue;
        if (!others.empty())
            others += i + 1 == candidates.size() || (i + 2 == candidates.size() && used == i + 1)
                          ? " or "
                          : ", ";
        others += ReadingName(candidates[i]);
    }
    return others;
}

} // namespace mv::engine
