// The one place where text of this system (UTF-8) meets the strings of a container. The Windows
// program stores its password's characters and the file name as 8-bit ANSI strings of its
// system's code page: 1250 on Central European (Romanian) systems, 1252 on Western ones. Earlier
// builds of this program stored UTF-8. Everything here decides which bytes a typed password and a
// name become, and what text stored bytes stand for; the window, the terminal tool and the
// self-decrypting module hand over UTF-8 text and take UTF-8 text back, and never decide this
// themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::engine {

enum class TCodePage : uint16_t
{
    Utf8 = 0,
    Cp1250 = 1250, // Central European: Romanian, Polish, Czech, Hungarian ...
    Cp1252 = 1252  // Western: English, German, French, Spanish ...
};

// "1250", "1252" or "UTF-8".
std::string CodePageName(TCodePage page);
// 1250 or 1252 as the settings and the terminal tool spell them; nothing otherwise.
std::optional<TCodePage> CodePageOfNumber(long number);

bool IsAscii(std::string_view bytes);
// The character of UTF-8 text at position, which moves past it; nothing for a malformed sequence
// (position unmoved).
std::optional<char32_t> NextUtf8Character(std::string_view text, size_t& position);
void AppendUtf8(std::string& out, char32_t c);
// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// UTF-8 text as the bytes of an 8-bit code page; nothing when a character has no byte there (or
// the text is not UTF-8). Code page 1250 has no comma-below letters: ș ț Ș Ț take the bytes of
// their cedilla forms (BA FE AA DE), the only bytes a Windows system of that code page can have
// stored for them, as its own best-fit conversion does.
std::optional<std::string> ToCodePage(std::string_view text, TCodePage page);
// The comma-below letter (ș ț Ș Ț) whose code page 1250 stores as byte, the byte of its cedilla
// form; nothing for every other byte.
std::optional<char32_t> CommaBelowLetterOf(uint8_t byte);
// Bytes of an 8-bit code page as UTF-8; the five bytes a code page leaves undefined read as
// U+FFFD. Utf8 returns the bytes unchanged.
std::string FromCodePage(std::string_view bytes, TCodePage page);

// One reading of a typed password as the bytes SHA-1 receives. Its bytes are wiped when it goes.
struct TPasswordCandidate
{
    std::string Bytes;
    // Which readings give these bytes (several when they agree, as for "café" in 1250 and 1252).
    bool Cp1250 = false;
    bool Cp1252 = false;
    bool Utf8 = false;

    TPasswordCandidate() = default;
    TPasswordCandidate(const TPasswordCandidate& other) = default;
    TPasswordCandidate(TPasswordCandidate&& other) noexcept;
    TPasswordCandidate& operator=(const TPasswordCandidate& other);
    TPasswordCandidate& operator=(TPasswordCandidate&& other) noexcept;
    ~TPasswordCandidate();

    // An 8-bit code page and nothing else gives these bytes: the code page a name is read in.
    std::optional<TCodePage> SoleCodePage() const;
    // The code pages of these bytes when they are not the typed UTF-8 ones: "1250", "1252", or
    // "1250 or 1252" when both give them; empty otherwise (the job line then says nothing).
    std::string MatchedCodePages() const;
};

// The byte strings to try for a typed password, without duplicates, in this order: code page
// 1250, code page 1252 (each only when every character has a byte there), the UTF-8 bytes
// themselves. A pure-ASCII password gives one; so does text that is not UTF-8 (bytes a password
// file held), which is tried as it is.
std::vector<TPasswordCandidate> PasswordCandidates(std::string_view typed);
// The same, reduced to the one reading asked for (when asked): empty when the password has no
// bytes in that code page. Text that is not UTF-8 is tried as it is whatever was asked.
std::vector<TPasswordCandidate> PasswordCandidates(std::string_view typed,
                                                   std::optional<TCodePage> only);
// The reading a user names: "1250", "1252", "utf8" (or "utf-8", any case); nothing otherwise.
std::optional<TCodePage> ReadingOfName(std::string_view name);
// "code page 1250", "code page 1252", "UTF-8": a reading as messages name it.
std::string ReadingName(TCodePage page);

// The password's and the name's bytes for a new container, both in one encoding so that a
// Windows user types the same password and sees the same name: code page 1250 when every
// character has a byte there and at least one is not in 1252, else 1252 when every character has
// one there, else UTF-8. A name that is not UTF-8 (raw bytes of this system's file name) is stored
// as it is, and the password then follows its own text alone. The name is cut to at most
// maxNameBytes at a character boundary. NameTail is what goes behind the name in FileName: the
// name tag (engine/StoredName.h) that gives the name back exactly as typed.
struct TContainerText
{
    std::string Password; // wiped when it goes
    std::string Name;
    std::string NameTail;
    TCodePage Page = TCodePage::Utf8;

    TContainerText() = default;
    TContainerText(const TContainerText&) = delete;
    TContainerText& operator=(const TContainerText&) = delete;
    TContainerText(TContainerText&&) = default;
    ~TContainerText();
};
TContainerText TextForContainer(std::string_view password, std::string_view name,
                                size_t maxNameBytes);

// The first at most maxBytes bytes of text, never cutting a UTF-8 sequence in two (bytes that are
// not UTF-8 are cut at maxBytes).
std::string CutAtCharacter(std::string_view text, size_t maxBytes);

} // namespace mv::engine
