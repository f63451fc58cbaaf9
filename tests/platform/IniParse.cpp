// How the settings file's text is read: on Linux by libinih, on Windows by the platform's own
// reader (platform/windows/Ini.cpp). The same table runs on both sides (windows-tests.exe under
// Wine), so a settings file reads the same on either system.
#include "platform/Ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mv::test {
namespace {

std::vector<std::string> Read(const std::string& text)
{
    std::vector<std::string> keys;
    platform::ParseIniText(text, [&keys](const std::string& section, const std::string& key,
                                         const std::string& value) {
        keys.push_back(section + "|" + key + "|" + value);
    });
    return keys;
}

struct TCase
{
    const char* Name;
    std::string Text;
    std::vector<std::string> Keys;
};

const TCase Cases[] = {
    {"sections and keys in order",
     "[Encoding]\nCompress=1\nWipe=0\n\n[Options]\nLanguage=1\n",
     {"Encoding|Compress|1", "Encoding|Wipe|0", "Options|Language|1"}},
    {"a key before any section", "Loose=5\n[A]\nB=2\n", {"|Loose|5", "A|B|2"}},
    {"spaces around names and values",
     "[ A ]\n  \t\n Key  =  some value \t\n",
     {" A |Key|some value"}},
    {"a colon separates too", "[A]\nKey: 7\n", {"A|Key|7"}},
    {"the first separator counts", "[A]\nKey=a=b:c\n", {"A|Key|a=b:c"}},
    {"line-end comments after a space",
     "[A]\nKey=1 ; note\nOther=2;no\n",
     {"A|Key|1", "A|Other|2;no"}},
    {"whole-line comments", "; top\n# hash\n[A]\n;Key=1\n#Key=2\nKey=3\n", {"A|Key|3"}},
    {"Windows line ends", "[A]\r\nKey=1\r\nOther=2\r\n", {"A|Key|1", "A|Other|2"}},
    {"a byte-order mark", "\xEF\xBB\xBF[A]\nKey=1\n", {"A|Key|1"}},
    {"an indented line continues the key",
     "[A]\nKey=1\n  more\nNext=2\n",
     {"A|Key|1", "A|Key|more", "A|Next|2"}},
    {"broken lines are passed over",
     "[A\nnot a key\nKey=1\n[B]x\nOther=2\n",
     {"|Key|1", "B|Other|2"}},
    {"an empty value", "[A]\nKey=\n", {"A|Key|"}},
    {"no newline at the end", "[A]\nKey=9", {"A|Key|9"}},
    {"nothing", "", {}},
};

TEST(IniParse, ReadsTheSettingsFilesLines)
{
    for (const TCase& c : Cases)
        EXPECT_EQ(Read(c.Text), c.Keys) << c.Name;
}

} // namespace
} // namespace mv::test
