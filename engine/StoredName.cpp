/*
 * Chooses and records how a file name's stored bytes should be read as text, and makes names fit
 * to show or to restore. NameTagFor writes a small tag after the stored bytes, holding a code page
 * code, optional bits telling which ambiguous code page 1250 bytes were comma-below letters, and a
 * CRC-32 over the name and the tag. ReadNameTag checks and decodes that tag. ReadStoredName tries
 * the ways of reading a name in a fixed order: ASCII, tag, UTF-8, a chosen page, the matched
 * password's page, a guess from the letters through Plausible, and finally the fallback setting.
 * The escaping helpers turn control and direction characters and invalid bytes into visible
 * escapes.
 */
#include "engine/StoredName.h"
#include "engine/Deflate.h"

#include "engine/ContainerHeader.h"
#include "platform/FileSystem.h"


#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace mv::engine {

namespace {

constexpr std::array<uint8_t, 3> TagMark = {'M', 'V', 'n'};

// The codes are the tag's page byte; PageOfCode must stay their inverse, and any other byte makes
// ReadNameTag reject the tag.
uint8_t PageCode(TCodePage page)
{
    switch (page) {
    case TCodePage::Cp1250:
        return 1;
    case TCodePage::Cp1252:
        return 2;
    case TCodePage::Utf8:
        break;
    }
    return 3;
}

std::optional<TCodePage> PageOfCode(uint8_t code)
{
    switch (code) {
    case 1:
        return TCodePage::Cp1250;
    case 2:
        return TCodePage::Cp1252;
    case 3:
        return TCodePage::Utf8;
    default:
        return std::nullopt;
    }
}

// The bytes code page 1250 stores for both ş and ș (ţ ț, Ş Ș, Ţ Ț).
bool IsCedillaByte(uint8_t b)
{
    // Such a byte reads as a cedilla letter in code page 1250; the tag's marks say, for each one,
    // whether the comma-below letter was meant.
    return CommaBelowLetterOf(b).has_value();
}

uint32_t TagChecksum(std::string_view storedBytes, std::string_view tagBody)
{
    // The checksum runs over the name's stored bytes and then the tag body, so a tag copied beside
    // a different name fails the check.
    uint32_t crc = flate::Crc32(0, storedBytes.data(), storedBytes.size());
    return flate::Crc32(crc, tagBody.data(), tagBody.size());
}

// The characters of text; nothing when it is not UTF-8.
std::optional<std::u32string> Characters(std::string_view text)
{
    std::u32string characters;
    for (size_t position = 0; position < text.size();) {
        const std::optional<char32_t> c = NextUtf8Character(text, position);
        if (!c)
            return std::nullopt;
        characters += *c;
    }
    return characters;
}

// Lower case of the Latin letters the two code pages hold.
char32_t Lower(char32_t c)
{
    // Code points 0xC0 to 0xDE, except 0xD7, go up by 0x20: 0xC9 gives 0xE9.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    if (c == 0x178)
        return 0xFF;
    // In these ranges the upper case is odd and the lower case follows it: 0x139 gives 0x13A,
    // while 0x13A stays as it is.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c % 2 == 1) ? c + 1 : c;
    // Here the upper case is even: 0x100 gives 0x101.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x218 && c <= 0x21B))
        return (c % 2 == 0) ? c + 1 : c;
    return c;
}

struct TLanguage
{
    const char* Name;
    std::u32string_view Letters; // lower case, beyond ASCII
};

// The letters beyond ASCII of the languages each code page is the system code page for. The
// scorer asks only whether a name's letters fit one of them, so the lists need every letter a
// language uses in words, not their frequencies.
// clang-format off
constexpr std::array<TLanguage, 8> Languages1250 = {{
    {"Romanian",  U"\u0103\u00E2\u00EE\u0219\u021B\u015F\u0163"},
    {"Polish",    U"\u0105\u0107\u0119\u0142\u0144\u00F3\u015B\u017A\u017C"},
    {"Czech",     U"\u00E1\u010D\u010F\u00E9\u011B\u00ED\u0148\u00F3\u0159\u0161\u0165\u00FA\u016F\u00FD\u017E"},
    {"Slovak",    U"\u00E1\u00E4\u010D\u010F\u00E9\u00ED\u013A\u013E\u0148\u00F3\u00F4\u0155\u0161\u0165\u00FA\u00FD\u017E"},
    {"Hungarian", U"\u00E1\u00E9\u00ED\u00F3\u00F6\u0151\u00FA\u00FC\u0171"},
    {"Croatian",  U"\u010D\u0107\u0111\u0161\u017E"},
    {"German",    U"\u00E4\u00F6\u00FC\u00DF"},
    {"Albanian",  U"\u00E7\u00EB"},
}};
constexpr std::array<TLanguage, 12> Languages1252 = {{
    {"French",     U"\u00E0\u00E2\u00E6\u00E7\u00E9\u00E8\u00EA\u00EB\u00EE\u00EF\u00F4\u0153\u00F9\u00FB\u00FC\u00FF"},
    {"German",     U"\u00E4\u00F6\u00FC\u00DF"},
    {"Spanish",    U"\u00E1\u00E9\u00ED\u00F1\u00F3\u00FA\u00FC"},
    {"Portuguese", U"\u00E1\u00E2\u00E3\u00E0\u00E7\u00E9\u00EA\u00ED\u00F3\u00F4\u00F5\u00FA\u00FC"},
    {"Italian",    U"\u00E0\u00E8\u00E9\u00EC\u00ED\u00EE\u00F2\u00F3\u00F9\u00FA"},
    {"Dutch",      U"\u00E1\u00E9\u00ED\u00F3\u00FA\u00E8\u00EB\u00EF\u00F6\u00FC"},
    {"Danish",     U"\u00E6\u00F8\u00E5\u00E9"},
    {"Swedish",    U"\u00E5\u00E4\u00F6\u00E9"},
    {"Finnish",    U"\u00E5\u00E4\u00F6\u0161\u017E"},
    {"Icelandic",  U"\u00E1\u00F0\u00E9\u00ED\u00F3\u00FA\u00FD\u00FE\u00E6\u00F6"},
    {"Catalan",    U"\u00E0\u00E7\u00E8\u00E9\u00ED\u00EF\u00F2\u00F3\u00FA\u00FC"},
    {"English",    U"\u00E9\u00EF"}, // "café", "naïve" in English names
}};
// clang-format on

bool IsLetterOf(const TLanguage& language, char32_t lower)
{
    return language.Letters.find(lower) != std::u32string_view::npos;
}

bool IsVowel(char32_t lower)
{
    return std::u32string_view(U"aeiouy\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6\u00E8\u00E9"
                               U"\u00EA\u00EB\u00EC\u00ED\u00EE\u00EF\u00F2\u00F3\u00F4\u00F5"
                               U"\u00F6\u00F8\u00F9\u00FA\u00FB\u00FC\u00FD\u00FF\u0103\u0105"
                               U"\u0119\u011B\u0151\u016F\u0171\u0153")
               .find(lower) != std::u32string_view::npos;
}

bool IsLetter(char32_t lower)
{
    // Only letters listed for some language of either code page count beyond ASCII; other
    // characters end a word in Plausible.
    if ((lower >= 'a' && lower <= 'z'))
        return true;
    if (lower < 0x80)
        return false;
    for (const TLanguage& language : Languages1250)
        if (IsLetterOf(language, lower))
            return true;
    for (const TLanguage& language : Languages1252)
        if (IsLetterOf(language, lower))
            return true;
    return false;
}

// Where a letter may stand in a word of its languages: the few rules that tell apart the letters
// one byte gives in the two code pages (ń or ñ, ă or ã, ř or ø, ţ or þ ...).
bool StandsWhereItMay(const std::u32string& word, size_t i)
{
    const char32_t c = word[i];
    const bool first = i == 0;
    const bool last = i + 1 == word.size();
    const bool vowelBefore = !first && IsVowel(word[i - 1]);
    const bool vowelAfter = !last && IsVowel(word[i + 1]);
    switch (c) {
    case 0x0144: // ń ś ź ć: Polish writes "ni", "si", "zi", "ci" before a vowel
    case 0x015B:
    case 0x017A:
    case 0x0107:
        return !vowelAfter;
    case 0x0155: // ŕ ĺ: Slovak syllabic r and l, between consonants
    case 0x013A:
        return !first && !last && !vowelBefore && !vowelAfter;
    case 0x0159: // ř: next to a vowel
        return vowelBefore || vowelAfter;
    case 0x00FE: // þ: Icelandic, at the start of a word
        return first;
    case 0x00F0: // ð: Icelandic, never at the start of a word
        return !first;
    case 0x00E3: // ã õ: Portuguese "ão", "ãe", "õe", or at the end of a word ("irmã", "irmãs")
    case 0x00F5:
        // word[i + 1] is read only after last has been ruled out, so it always stays inside the
        // word.
        return last || word[i + 1] == 'o' || word[i + 1] == 'e' ||
               (word[i + 1] == 's' && i + 2 == word.size());
    default:
        return true;
    }
}

// Whether the code page's reading of bytes is a name of one of its languages.
bool Plausible(std::string_view bytes, TCodePage page)
{
    const TCodePage other = page == TCodePage::Cp1250 ? TCodePage::Cp1252 : TCodePage::Cp1250;
    std::u32string letters;
    std::u32string word;
    auto wordIsPlausible = [&] {
        for (size_t i = 0; i < word.size(); ++i)
            if (!StandsWhereItMay(word, i))
                return false;
        word.clear();
        return true;
    };
    for (const char b : bytes) {
        // Each byte is read by itself, since both pages give one character per byte; a byte the
        // page leaves without a character makes the page implausible.
        const std::u32string here = *Characters(FromCodePage(std::string_view(&b, 1), page));
        const char32_t c = here[0];
        if (c == 0xFFFD)
            return false;
        // ASCII goes through std::tolower and the rest through Lower, so the letter tables and the
        // rules only ever see lower case.
        const char32_t lower = Lower(c < 0x80 ? static_cast<char32_t>(std::tolower(int(c))) : c);
        const bool isLetter = IsLetter(lower);
        if (isLetter)
            word += lower;
        else if (!wordIsPlausible())
            return false;
        // ASCII bytes read the same in both pages, so only the bytes at 0x80 and above can tell
        // the pages apart, and only those join letters.
        if (static_cast<uint8_t>(b) < 0x80)
            continue;
        const std::u32string there = *Characters(FromCodePage(std::string_view(&b, 1), other));
        // A byte both code pages read alike tells nothing by itself ("–", "’", "©", "Ä").
        if (here != there && !isLetter)
            return false;
        if (isLetter)
            letters += lower;
    }
    if (!wordIsPlausible())
        return false;
    // All the non-ASCII letters of the name must belong to a single language of the page; letters
    // spread over two languages fail.
    auto fitsOne = [&](const auto& languages) {
        return std::any_of(languages.begin(), languages.end(), [&](const TLanguage& language) {
            return std::all_of(letters.begin(), letters.end(),
                               [&](char32_t c) { return IsLetterOf(language, c); });
        });
    };
    return page == TCodePage::Cp1250 ? fitsOne(Languages1250) : fitsOne(Languages1252);
}

} // namespace

std::string NameTagFor(std::string_view storedBytes, std::string_view typed, TCodePage page,
                       size_t tailRoom)
{
    // An ASCII name reads alike in every page and needs no tag, and a tail too small for even an
    // empty tag gets none.
    if (IsAscii(storedBytes) || tailRoom < NameTagOverhead)
        return {};
    const std::optional<std::string> asStored = ToCodePage(typed, page);
    // The tag is written only when the typed name encodes to exactly the stored bytes in page, so
    // the reader's decoding brings back the same text.
    if (!asStored || *asStored != storedBytes)
        return {};
    std::string marks;
    if (page == TCodePage::Cp1250) {
        size_t count = 0;
        bool any = false;
        // Code page 1250 stores one byte per character, so typed is stepped one character per
        // stored byte. The step is taken before the continue so that the two stay aligned.
        for (size_t position = 0, i = 0; i < storedBytes.size(); ++i) {
            const char32_t c = *NextUtf8Character(typed, position);
            if (!IsCedillaByte(static_cast<uint8_t>(storedBytes[i])))
                continue;
            // One bit for each cedilla byte, in order, eight to a byte. Three cedilla bytes with
            // only the second typed as comma-below give a single byte of value 2.
            if (count % 8 == 0)
                marks += '\0';
            if (c == CommaBelowLetterOf(static_cast<uint8_t>(storedBytes[i]))) {
                marks.back() = static_cast<char>(marks.back() | (1 << (count % 8)));
                any = true;
            }
            ++count;
        }
        // With no comma-below letter at all, or with no room for the marks, the tag is written
        // with no marks, and the reader then takes every cedilla byte as cedilla.
        if (!any || NameTagOverhead + marks.size() > tailRoom)
            marks.clear();
    }
    std::string tag(TagMark.begin(), TagMark.end());
    tag += static_cast<char>(PageCode(page));
    tag += static_cast<char>(marks.size());
    tag += marks;
    const uint32_t crc = TagChecksum(storedBytes, tag);
    // The checksum follows the body, least significant byte first; ReadNameTag reads it back in
    // the same order.
    for (int shift = 0; shift < 32; shift += 8)
        tag += static_cast<char>((crc >> shift) & 0xFF);
    return tag;
}

std::optional<TTaggedName> ReadNameTag(std::string_view storedBytes, std::string_view tail)
{
    if (tail.size() < NameTagOverhead || !std::equal(TagMark.begin(), TagMark.end(), tail.begin()))
        return std::nullopt;
    const std::optional<TCodePage> page = PageOfCode(static_cast<uint8_t>(tail[3]));
    const size_t length = static_cast<uint8_t>(tail[4]);
    // The length byte must leave room in tail for the marks and the checksum after them, or the
    // reads at 5 + length onward would go past tail.
    if (!page || NameTagOverhead + length > tail.size())
        return std::nullopt;
    const std::string_view body = tail.substr(0, 5 + length);
    uint32_t stored = 0;
    for (int i = 3; i >= 0; --i)
        stored = (stored << 8) | static_cast<uint8_t>(tail[5 + length + i]);
    if (stored != TagChecksum(storedBytes, body))
        return std::nullopt;
    // A tag claiming UTF-8 is believed only when the stored bytes really are UTF-8.
    if (*page == TCodePage::Utf8 && !IsValidUtf8(storedBytes))
        return std::nullopt;
    const std::string_view marks = body.substr(5);
    size_t cedillas = 0;
    for (const char b : storedBytes)
        cedillas += IsCedillaByte(static_cast<uint8_t>(b)) ? 1 : 0;
    // Marks only in 1250, exactly one bit for each cedilla byte, and no bit beyond the last.
    if (!marks.empty() &&
        (*page != TCodePage::Cp1250 || marks.size() != (cedillas + 7) / 8 ||
         (cedillas % 8 != 0 && (static_cast<uint8_t>(marks.back()) >> (cedillas % 8)) != 0)))
        return std::nullopt;
    TTaggedName tagged;
    tagged.Page = *page;
    if (marks.empty()) {
        tagged.Text = FromCodePage(storedBytes, *page);
        return tagged;
    }
    size_t count = 0;
    for (const char b : storedBytes) {
        const auto u = static_cast<uint8_t>(b);
        // The && skips count++ for bytes that are not cedilla bytes, so count numbers only the
        // cedilla bytes, just as NameTagFor numbered them.
        if (IsCedillaByte(u) && ((static_cast<uint8_t>(marks[count / 8]) >> (count++ % 8)) & 1))
            AppendUtf8(tagged.Text, *CommaBelowLetterOf(u));
        else
            tagged.Text += FromCodePage(std::string_view(&b, 1), *page);
    }
    return tagged;
}

std::string GuessedReadingLine(const TNameReading& name)
{
    // Only a guessed reading whose other page gives different text gets a line, for example
    // "<page>, by its letters (<other> gives "…")".
    if (!name.Guessed || name.Other.empty())
        return {};
    const TCodePage other = name.Page == TCodePage::Cp1250 ? TCodePage::Cp1252 : TCodePage::Cp1250;
    return CodePageName(name.Page) +
           (name.Basis == TNameBasis::Letters ? ", by its letters (" : ", assumed (") +
           CodePageName(other) + " gives \"" + name.Other + "\")";
}

std::optional<TCodePage> PlausibleCodePage(std::string_view bytes)
{
    if (IsAscii(bytes))
        return std::nullopt;
    const bool as1250 = Plausible(bytes, TCodePage::Cp1250);
    const bool as1252 = Plausible(bytes, TCodePage::Cp1252);
    // When both pages, or neither, give a plausible name, the letters decide nothing and the
    // caller falls back to its setting.
    if (as1250 == as1252)
        return std::nullopt;
    return as1250 ? TCodePage::Cp1250 : TCodePage::Cp1252;
}

TNameReading ReadStoredName(std::string_view storedBytes, std::string_view tail,
                            const TPasswordCandidate* matched, TCodePage fallback,
                            std::optional<TCodePage> chosen)
{
    auto reading = [&](std::string text, TCodePage page, TNameBasis basis) {
        TNameReading name;
        name.Text = std::move(text);
        name.Page = page;
        name.Basis = basis;
        // Only the letter guess and the setting are guesses; for them Other keeps the other page's
        // reading when it differs, for GuessedReadingLine to show.
        name.Guessed = basis == TNameBasis::Letters || basis == TNameBasis::Setting;
        if (name.Guessed) {
            const TCodePage other =
                page == TCodePage::Cp1250 ? TCodePage::Cp1252 : TCodePage::Cp1250;
            std::string otherText = FromCodePage(storedBytes, other);
            if (otherText != name.Text)
                name.Other = std::move(otherText);
        }
        return name;
    };
    if (IsAscii(storedBytes))
        return reading(std::string(storedBytes), TCodePage::Utf8, TNameBasis::Ascii);
    // A valid tag outranks a UTF-8 check, since cp1250 or cp1252 bytes can also form valid UTF-8.
    if (std::optional<TTaggedName> tagged = ReadNameTag(storedBytes, tail))
        return reading(std::move(tagged->Text), tagged->Page, TNameBasis::Tag);
    if (IsValidUtf8(storedBytes))
        return reading(std::string(storedBytes), TCodePage::Utf8, TNameBasis::Utf8);
    if (chosen && *chosen != TCodePage::Utf8)
        return reading(FromCodePage(storedBytes, *chosen), *chosen, TNameBasis::Chosen);
    // Choosing UTF-8 for bytes that are not valid UTF-8 keeps the raw bytes as they are.
    if (chosen)
        return reading(std::string(storedBytes), TCodePage::Utf8, TNameBasis::Chosen);
    if (matched) {
        // A password that matched in only one page's encoding points to the page the name was
        // stored in.
        if (const std::optional<TCodePage> page = matched->SoleCodePage())
            return reading(FromCodePage(storedBytes, *page), *page, TNameBasis::Password);
        // An earlier build of this program stored this system's raw name, and the password's
        // UTF-8 bytes with it.
        if (matched->Utf8 && !matched->Cp1250 && !matched->Cp1252)
            return reading(std::string(storedBytes), TCodePage::Utf8, TNameBasis::Password);
    }
    if (const std::optional<TCodePage> page = PlausibleCodePage(storedBytes))
        return reading(FromCodePage(storedBytes, *page), *page, TNameBasis::Letters);
    return reading(FromCodePage(storedBytes, fallback), fallback, TNameBasis::Setting);
}

bool IsDeceptiveCharacter(char32_t c)
{
    // The control characters, DEL and the C1 range, plus the characters above 0x9F that
    // DeceptiveNameReason counts as changing the text's direction.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string EscapeForDisplay(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    char escape[16];
    for (size_t position = 0; position < text.size();) {
        const size_t start = position;
        const std::optional<char32_t> c = NextUtf8Character(text, position);
        // A byte that starts no valid character is shown as \xNN, and reading starts again at the
        // next byte, so a bad byte never swallows the ones after it.
        if (!c) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<uint8_t>(text[start]));
            shown += escape;
            position = start + 1;
        } else if (IsDeceptiveCharacter(*c)) {
            if (*c < 0x80)
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(*c));
            else
                std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(*c));
            shown += escape;
        } else
            shown.append(text.substr(start, position - start));
    }
    return shown;
}

std::string EscapeLinesForDisplay(std::string_view text)
{
    std::string shown;
    // The newlines are kept, since EscapeForDisplay would escape them as control characters.
    // Because start may equal the size, a trailing newline gives an empty last line, and an empty
    // text gives one empty piece.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        shown += EscapeForDisplay(text.substr(start, end - start));
        if (end < text.size())
            shown += '\n';
        start = end + 1;
    }
    return shown;
}

std::optional<std::string> RestoredFileName(const std::string& text)
{
    std::optional<std::string> name = SafeFileName(text);
    if (!name)
        return std::nullopt;
    // Without a safe name there is nothing to restore; the Windows form of the name applies only
    // where the platform uses Windows names.
    if constexpr (platform::WindowsNames)
        *name = WindowsFileName(*name);
    return platform::NameWithSuffix(*name, "");
}

std::string DeceptiveNameReason(std::string_view text)
{
    bool control = false;
    bool bidirectional = false;
    for (size_t position = 0; position < text.size();) {
        const std::optional<char32_t> c = NextUtf8Character(text, position);
        // Invalid bytes are skipped one at a time, since here only valid characters matter.
        if (!c) {
            ++position;
            continue;
        }
        if (IsDeceptiveCharacter(*c))
            (*c <= 0x9F ? control : bidirectional) = true;
    }
    // Direction characters are reported before control characters, and an empty result means the
    // name is not deceptive.
    if (bidirectional)
        return "the file name stored in it holds characters that change the direction of the "
               "text, so it would show as another name (" +
               std::string(text) + ")";
    if (control)
        return "the file name stored in it holds control characters";
    return {};
}

} // namespace mv::engine
