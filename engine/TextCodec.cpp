/*
 * Converts between typed UTF-8 text and the bytes a container stores in code page 1250, 1252 or
 * UTF-8, using the two high-half tables in both directions and a best-fit that writes the four
 * comma-below letters as their 1250 cedilla bytes. PasswordCandidates turns one typed password
 * into each distinct byte string it can stand for, with flags for the code pages that give it, so
 * the container's check can report which reading matched. TextForContainer picks one code page for
 * both password and name, stores them in it, and builds the name tag through NameTagFor. Strings
 * that may hold a password are zeroed with Wipe before they are freed or dropped.
 */
#include "engine/TextCodec.h"

#include "cipher/BitOps.h"
#include "engine/StoredName.h"

#include <algorithm>
#include <array>

namespace mv::engine {

namespace {

// The characters of bytes 0x80..0xFF; 0 where the code page defines none. The tests compare
// both tables with the system's iconv.
// clang-format off
constexpr std::array<char32_t, 128> Cp1250High = {
    0x20AC, 0, 0x201A, 0, 0x201E, 0x2026, 0x2020, 0x2021,
    0, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
constexpr std::array<char32_t, 128> Cp1252High = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};
// clang-format on

// The comma-below letters, which code page 1250 lacks, and the bytes of their cedilla forms.
struct TBestFit
{
    char32_t Letter;
    uint8_t Byte;
};
// A one-way mapping: ByteOf uses it to write these letters in 1250, and FromCodePage reads the
// same bytes back as the cedilla letters from the table. Only the name tag's marks, through
// CommaBelowLetterOf, recover the comma-below form.
constexpr std::array<TBestFit, 4> Cp1250BestFit = {{
    {0x0218, 0xAA}, // Ș as Ş
    {0x0219, 0xBA}, // ș as ş
    {0x021A, 0xDE}, // Ț as Ţ
    {0x021B, 0xFE}, // ț as ţ
}};

// Any page other than 1250 gets the 1252 table; every caller handles UTF-8 before calling.
const std::array<char32_t, 128>& HighHalf(TCodePage page)
{
    return page == TCodePage::Cp1250 ? Cp1250High : Cp1252High;
}

} // namespace

// Precondition: position < text.size(). Position advances only on success. Lead bytes 0x80 to 0xC1
// and 0xF5 and above fall outside every range and are refused. Example: C8 99 gives length 2 and
// value 0x08, then (0x08 << 6) | 0x19 = U+0219, and position moves by 2.
std::optional<char32_t> NextUtf8Character(std::string_view text, size_t& position)
{
    const auto lead = static_cast<uint8_t>(text[position]);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else
        return std::nullopt;
    if (position + length > text.size())
        return std::nullopt;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[position + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    position += length;
    return value;
}

// No check of c: callers pass values from the decoder or the tables. Example: U+0219 gives 0xC0 |
// 0x08 = C8 and 0x80 | 0x19 = 99.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// A character found in the high table maps to its index plus 0x80. For example, U+0160 sits at
// index 10 of the 1250 table and becomes 0x8A. The 0 entries never match because c is at least
// 0x80 here.
std::optional<uint8_t> ByteOf(char32_t c, TCodePage page)
{
    if (c < 0x80)
        return static_cast<uint8_t>(c);
    const auto& high = HighHalf(page);
    const auto found = std::find(high.begin(), high.end(), c);
    if (found != high.end())
        return static_cast<uint8_t>(0x80 + (found - high.begin()));
    if (page == TCodePage::Cp1250)
        for (const TBestFit& fit : Cp1250BestFit)
            if (fit.Letter == c)
                return fit.Byte;
    return std::nullopt;
}

// The bytes are overwritten with zeros before the string is emptied, so the buffer no longer holds
// them.
void Wipe(std::string& secret)
{
    cipher::SecureFill(secret.data(), secret.size(), 0);
    secret.clear();
}

} // namespace

// Any value that is neither 1250 nor 1252 leaves the switch and reads as "UTF-8".
std::string CodePageName(TCodePage page)
{
    switch (page) {
    case TCodePage::Cp1250:
        return "1250";
    case TCodePage::Cp1252:
        return "1252";
    case TCodePage::Utf8:
        break;
    }
    return "UTF-8";
}

std::optional<TCodePage> CodePageOfNumber(long number)
{
    if (number == 1250)
        return TCodePage::Cp1250;
    if (number == 1252)
        return TCodePage::Cp1252;
    return std::nullopt;
}

bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// An empty string counts as valid.
bool IsValidUtf8(std::string_view bytes)
{
    for (size_t position = 0; position < bytes.size();)
        if (!NextUtf8Character(bytes, position))
            return false;
    return true;
}

// All or nothing: a malformed sequence or a character the page lacks drops the partial output,
// wiped first because text may be a password. Example: "șa" gives BA 61 in 1250 and nothing in
// 1252.
std::optional<std::string> ToCodePage(std::string_view text, TCodePage page)
{
    if (page == TCodePage::Utf8)
        return IsValidUtf8(text) ? std::optional<std::string>(text) : std::nullopt;
    std::string out;
    out.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        const std::optional<char32_t> c = NextUtf8Character(text, position);
        const std::optional<uint8_t> byte = c ? ByteOf(*c, page) : std::nullopt;
        if (!byte) {
            Wipe(out);
            return std::nullopt;
        }
        out += static_cast<char>(*byte);
    }
    return out;
}

// The inverse of the best-fit, for the tag's marks. For example, byte 0xBA gives U+0219.
std::optional<char32_t> CommaBelowLetterOf(uint8_t byte)
{
    for (const TBestFit& fit : Cp1250BestFit)
        if (fit.Byte == byte)
            return fit.Letter;
    return std::nullopt;
}

// UTF-8 passes through unchecked. A byte the page leaves undefined (a 0 entry) becomes U+FFFD;
// byte 0 stays NUL. For example, 0x81 in 1250 becomes EF BF BD.
std::string FromCodePage(std::string_view bytes, TCodePage page)
{
    if (page == TCodePage::Utf8)
        return std::string(bytes);
    const auto& high = HighHalf(page);
    std::string out;
    for (const char b : bytes) {
        const auto u = static_cast<uint8_t>(b);
        const char32_t c = u < 0x80 ? u : high[u - 0x80];
        AppendUtf8(out, c != 0 || u == 0 ? c : 0xFFFD);
    }
    return out;
}

// A moved-from string is left in an unspecified state that may still hold the bytes, so it is
// wiped.
TPasswordCandidate::TPasswordCandidate(TPasswordCandidate&& other) noexcept
    : Bytes(std::move(other.Bytes)), Cp1250(other.Cp1250), Cp1252(other.Cp1252), Utf8(other.Utf8)
{
    Wipe(other.Bytes);
}

// The self-assignment guard keeps Wipe from erasing the source before it is copied.
TPasswordCandidate& TPasswordCandidate::operator=(const TPasswordCandidate& other)
{
    if (this != &other) {
        Wipe(Bytes);
        Bytes = other.Bytes;
        Cp1250 = other.Cp1250;
        Cp1252 = other.Cp1252;
        Utf8 = other.Utf8;
    }
    return *this;
}

TPasswordCandidate& TPasswordCandidate::operator=(TPasswordCandidate&& other) noexcept
{
    // Both the old bytes and whatever the moved-from string keeps are wiped.
    if (this != &other) {
        Wipe(Bytes);
        Bytes = std::move(other.Bytes);
        Wipe(other.Bytes);
        Cp1250 = other.Cp1250;
        Cp1252 = other.Cp1252;
        Utf8 = other.Utf8;
    }
    return *this;
}

TPasswordCandidate::~TPasswordCandidate()
{
    Wipe(Bytes);
}

// A page is returned only when exactly one of 1250 and 1252 gave these bytes and UTF-8 did not.
// For example, "ș" as BA is 1250 alone. "é" is E9 in both pages, so the result is nothing.
std::optional<TCodePage> TPasswordCandidate::SoleCodePage() const
{
    if (Utf8 || Cp1250 == Cp1252)
        return std::nullopt;
    return Cp1250 ? TCodePage::Cp1250 : TCodePage::Cp1252;
}

std::string TPasswordCandidate::MatchedCodePages() const
{
    // Empty when UTF-8 gives the same bytes (ASCII, since equal bytes share one candidate) or when
    // no page is flagged (raw bytes).
    if (Utf8 || (!Cp1250 && !Cp1252))
        return {};
    if (Cp1250 && Cp1252)
        return "1250 or 1252";
    return Cp1250 ? "1250" : "1252";
}

// One candidate is made for each distinct byte string, tried in the order 1250, 1252, UTF-8. An
// ASCII password yields one candidate with all three flags set.
std::vector<TPasswordCandidate> PasswordCandidates(std::string_view typed)
{
    std::vector<TPasswordCandidate> candidates;
    if (!IsValidUtf8(typed)) {
        // Bytes a password file held: tried as they are, and they tell nothing about the name.
        TPasswordCandidate asGiven;
        asGiven.Bytes = std::string(typed);
        candidates.push_back(std::move(asGiven));
        return candidates;
    }
    // A duplicate byte string is wiped, and only the page's flag is added to the existing
    // candidate.
    auto add = [&](std::string bytes, TCodePage page) {
        auto same = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const TPasswordCandidate& c) { return c.Bytes == bytes; });
        if (same == candidates.end()) {
            candidates.emplace_back();
            same = candidates.end() - 1;
            same->Bytes = std::move(bytes);
        } else
            Wipe(bytes);
        (page == TCodePage::Cp1250   ? same->Cp1250
         : page == TCodePage::Cp1252 ? same->Cp1252
                                     : same->Utf8) = true;
    };
    for (const TCodePage page : {TCodePage::Cp1250, TCodePage::Cp1252})
        if (std::optional<std::string> bytes = ToCodePage(typed, page))
            add(std::move(*bytes), page);
    add(std::string(typed), TCodePage::Utf8);
    return candidates;
}

// Raw bytes are never filtered. When the page cannot write typed, the result is empty: for
// example, only 1252 with "ș".
std::vector<TPasswordCandidate> PasswordCandidates(std::string_view typed,
                                                   std::optional<TCodePage> only)
{
    std::vector<TPasswordCandidate> candidates = PasswordCandidates(typed);
    if (!only || !IsValidUtf8(typed))
        return candidates;
    std::vector<TPasswordCandidate> kept;
    for (TPasswordCandidate& candidate : candidates)
        if (*only == TCodePage::Cp1250   ? candidate.Cp1250
            : *only == TCodePage::Cp1252 ? candidate.Cp1252
                                         : candidate.Utf8)
            kept.push_back(std::move(candidate));
    return kept;
}

// The numbers must match exactly; the UTF-8 names are matched case-insensitively in ASCII only.
std::optional<TCodePage> ReadingOfName(std::string_view name)
{
    if (name == "1250")
        return TCodePage::Cp1250;
    if (name == "1252")
        return TCodePage::Cp1252;
    std::string lower;
    for (const char c : name)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "utf8" || lower == "utf-8")
        return TCodePage::Utf8;
    return std::nullopt;
}

std::string ReadingName(TCodePage page)
{
    return page == TCodePage::Utf8 ? std::string("UTF-8") : "code page " + CodePageName(page);
}

TContainerText::~TContainerText()
{
    Wipe(Password);
}

// Both parts get one page. It is 1250 only when 1252 cannot write the text parts, 1252 when it
// can, and UTF-8 when everything is ASCII or neither page fits. For example, "ș" gives 1250, "é"
// gives 1252, and "șñ" gives UTF-8.
TContainerText TextForContainer(std::string_view password, std::string_view name,
                                size_t maxNameBytes)
{
    TContainerText text;
    const bool nameIsText = IsValidUtf8(name);
    const bool passwordIsText = IsValidUtf8(password);
    // The characters that decide: those of every part that is text.
    std::string deciding;
    if (passwordIsText)
        deciding += password;
    if (nameIsText)
        deciding += name;
    TCodePage page = TCodePage::Utf8;
    if (!IsAscii(deciding)) {
        std::optional<std::string> in1250 = ToCodePage(deciding, TCodePage::Cp1250);
        std::optional<std::string> in1252 = ToCodePage(deciding, TCodePage::Cp1252);
        if (in1250 && !in1252)
            page = TCodePage::Cp1250;
        else if (in1252)
            page = TCodePage::Cp1252;
        if (in1250)
            Wipe(*in1250);
        if (in1252)
            Wipe(*in1252);
    }
    Wipe(deciding);
    text.Page = page;
    // The dereference holds: the page is either UTF-8, which a valid password passes, or a page
    // that wrote deciding, which contains the password.
    text.Password = passwordIsText ? *ToCodePage(password, page) : std::string(password);
    // One byte a character in a code page; UTF-8 and raw names are cut where a character begins.
    if (nameIsText && page != TCodePage::Utf8)
        text.Name = ToCodePage(name, page)->substr(0, maxNameBytes);
    else
        text.Name = CutAtCharacter(name, maxNameBytes);
    if (nameIsText) {
        // The typed name as far as the stored bytes go: one character a byte in a code page.
        std::string typed;
        if (page == TCodePage::Utf8)
            typed = text.Name;
        else
            for (size_t position = 0, count = 0; count < text.Name.size(); ++count)
                AppendUtf8(typed, *NextUtf8Character(name, position));
        // The tag may use only what FileName has left behind the stored name.
        text.NameTail = NameTagFor(text.Name, typed, page, StoredNameBytes - text.Name.size());
    }
    return text;
}

// Bytes that are not UTF-8 are cut at the byte. Otherwise text[cut] is the first byte dropped, and
// the cut backs off while that byte is a continuation byte. Example: 61 C8 99 with maxBytes 2
// finds 0x99 at index 2, backs off to 1, and keeps "a".
std::string CutAtCharacter(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    if (!IsValidUtf8(text))
        return std::string(text.substr(0, maxBytes));
    size_t cut = maxBytes;
    // Back to the lead byte of the sequence the cut would split.
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut));
}

} // namespace mv::engine
