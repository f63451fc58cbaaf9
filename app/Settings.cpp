#include "app/Settings.h"
#include "platform/FileSystem.h"

#include "app/Languages.h"
#include "app/MainControls.h"
#include "platform/Ini.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

namespace mv::app {

namespace {

enum class TKeyKind
{
    Flag,
    Index
};

struct TKey
{
    const char* Section;
    const char* Name;
    TKeyKind Kind;
    const char* Control;
    int Count; // entries of the list, for an index
    // The value of a key that is missing or not a number. The password check value and the CRC-32
    // start on: without them a wrong password passes for the right one.
    int Default = 0;
};

constexpr const char* CodePageKey = "CodePage";

// The keys in the order they are read and written.
constexpr TKey Keys[] = {
    {"Encoding", "Compress", TKeyKind::Flag, "chkEncCompress", 0},
    {"Encoding", "Wipe", TKeyKind::Flag, "chkEncWipeInput", 0},
    {"Encoding", "Test", TKeyKind::Flag, "chkEncTestOutput", 0},
    {"Encoding", "SelfExtract", TKeyKind::Flag, "chkEncSelfExtract", 0},
    // 0 Windows, 1 Linux: the entry of edtSfxTarget.
    {"Encoding", "SfxTarget", TKeyKind::Index, "edtSfxTarget", 2},
    {"Encoding", "IncludePass", TKeyKind::Flag, "chkIncludePass", 0, 1},
    {"Encoding", "IncludeCRC", TKeyKind::Flag, "chkIncludeCRC", 0, 1},
    {"Decoding", "Wipe", TKeyKind::Flag, "chkDecWipeInput", 0},
    {"Decoding", "Test", TKeyKind::Flag, "chkDecTestOutput", 0},
    {"Options", "Algorithm", TKeyKind::Index, "edtAlgorithm", 6},
    {"Options", "CipherMode", TKeyKind::Index, "edtCipherMode", 4},
    {"Options", "Language", TKeyKind::Index, "edtLanguage", 2},
    {"Options", "Associate", TKeyKind::Flag, "chkAssociate", 0},
    {"Options", "ShowHint", TKeyKind::Flag, "chkShowHint", 0},
    {"Options", "SecureWipe", TKeyKind::Flag, "chk3PassWipe", 0},
};

std::string Lower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string LookupKey(std::string_view section, std::string_view name)
{
    return Lower(section) + '\n' + Lower(name);
}

using TValues = std::map<std::string, std::string>;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::filesystem::path SettingsPath(const std::filesystem::path& programDirectory,
                                   const std::filesystem::path& configHome)
{
    const std::filesystem::path portable = programDirectory / SettingsFileName;
    if (configHome.empty())
        return portable;
    std::error_code error;
    // A FIFO or a device of that name is no settings file: reading it could wait forever.
    const bool rewritable =
        std::filesystem::is_regular_file(portable, error) && platform::MayReplaceFile(portable);
    if (rewritable)
        return portable;
    return configHome / SettingsDirectoryName / SettingsFileName;
}

std::optional<int32_t> ParseIniInteger(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // Hexadecimal may spell the whole 32-bit pattern ($FFFFFFFF is -1); decimal must fit.
        if (value > (base == 16 ? int64_t{0xFFFFFFFF} : int64_t{0x80000000}))
            return std::nullopt;
    }
    if (base == 16 && value > INT32_MAX)
        value -= int64_t{1} << 32;
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

void LoadSettings(TMainWindow& window, TVariabile& variabile,
                  const std::filesystem::path& settingsFile)
{
    TValues values;
    // A missing file and one that cannot be read both start the program with the defaults; an
    // unreadable file must not leave the window without any language at all. Only a regular file
    // is read, without waiting on a FIFO.
    if (std::optional<std::string> text = platform::ReadSmallFile(settingsFile)) {
        // The first occurrence of a key counts, as the system's INI reader does.
        platform::ParseIniText(*text, [&values](const std::string& section, const std::string& name,
                                                const std::string& value) {
            values.emplace(LookupKey(section, name), value);
        });
    }

    for (const TKey& key : Keys) {
        int32_t value = key.Default;
        if (auto it = values.find(LookupKey(key.Section, key.Name)); it != values.end())
            value = ParseIniInteger(it->second).value_or(key.Default);
        if (key.Kind == TKeyKind::Flag) {
            // Every box starts unchecked: a set flag changes the state and runs its handler.
            window.SetChecked(key.Control, value != 0);
        } else {
            // An index outside its list is read as the default rather than leaving the list
            // without a selection, which would hand the jobs an impossible index.
            window.SetItemIndex(key.Control, value >= 0 && value < key.Count ? value : 0);
        }
    }

    ApplyLanguage(window, variabile, window.ItemIndex("edtLanguage"));
    variabile.AlgorithmIndex = static_cast<uint8_t>(window.ItemIndex("edtAlgorithm"));
    variabile.CipherModeIndex = static_cast<uint8_t>(window.ItemIndex("edtCipherMode"));
    variabile.SelfExtract = window.Checked("chkEncSelfExtract");
    variabile.SfxTarget = SfxTargetOfItem(window.ItemIndex("edtSfxTarget"));
    ShowSfxTargetInCaption(window, variabile.SfxTarget);
    variabile.SecureWipe = window.Checked("chk3PassWipe");

    // "Code page of old containers" as the number itself. A file without it (or with another
    // number) leaves the choice to the language.
    std::optional<engine::TCodePage> codePage;
    if (auto it = values.find(LookupKey("Options", CodePageKey)); it != values.end())
        if (std::optional<int32_t> number = ParseIniInteger(it->second))
            codePage = engine::CodePageOfNumber(*number);
    variabile.OldCodePageChosen = codePage.has_value();
    variabile.OldCodePage = codePage.value_or(DefaultCodePage(variabile.CurrentLanguage));
    window.SetItemIndex("edtCodePage", ItemOfCodePage(variabile.OldCodePage));
}

bool SaveSettings(const TMainWindow& window, const std::filesystem::path& settingsFile,
                  std::string* error)
{
    std::vector<platform::TIniSection> sections;
    for (const TKey& key : Keys) {
        if (sections.empty() || sections.back().Name != key.Section)
            sections.push_back({key.Section, {}});
        const std::string value = key.Kind == TKeyKind::Flag
                                      ? (window.Checked(key.Control) ? "1" : "0")
                                      : std::to_string(std::max(0, window.ItemIndex(key.Control)));
        sections.back().Keys.emplace_back(key.Name, value);
    }
    // Written only when it is not the language's own: a user who never chose keeps following the
    // language.
    const engine::TCodePage codePage = CodePageOfItem(window.ItemIndex("edtCodePage"));
    const auto language = static_cast<uint8_t>(std::max(0, window.ItemIndex("edtLanguage")));
    if (codePage != DefaultCodePage(language))
        for (platform::TIniSection& section : sections)
            if (section.Name == "Options")
                section.Keys.emplace_back(CodePageKey, engine::CodePageName(codePage));
    // The user's own settings directory is nobody else's business.
    return platform::CreateDirectories(settingsFile.parent_path(), 0700, error) &&
           platform::WriteIniFile(settingsFile, sections, error);
}

} // namespace mv::app
