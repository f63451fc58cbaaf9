// What a container's stored name stands for. The Windows program reads FileName by its length
// byte in its system's 8-bit code page, and no reader looks at the bytes behind that length. A
// new container keeps the name there as it was typed (the name tag), so every reader of this
// program restores it exactly, comma-below letters included, while the 8-bit bytes before it stay
// what the Windows program shows. A name without a tag (another writer's container) is read by
// the password's matching reading, then by its own letters, and only then by the setting.
#pragma once

#include "engine/TextCodec.h"

#include <optional>
#include <string>
#include <string_view>

namespace mv::engine {

// The name tag, right behind the stored bytes: "MVn", the code page of the stored bytes (1 1250,
// 2 1252, 3 UTF-8), a length L, L bytes of comma-below marks, and the CRC-32 of the stored bytes
// and everything of the tag before it, little-endian. Code page 1250 stores ș ț Ș Ț as the bytes
// of their cedilla forms; every other character of a code page reads back as itself. So the
// stored bytes and one bit for each of those four bytes in the name (bit i, lowest first, for the
// i-th of them: 1 for the comma-below letter) give the typed name exactly; L is 0 when every bit
// would be 0 (always outside 1250). The checksum over the stored bytes keeps an earlier job's
// leftovers from passing for the tag of another name.
inline constexpr size_t NameTagOverhead = 9;
// The room of FileName behind its length byte: the stored name and whatever follows it.
inline constexpr size_t StoredNameBytes = 255;

// The bytes to write behind storedBytes (typed as the container stores it, in page) so that a
// reader restores typed exactly; empty when the name needs none (ASCII), when typed is not what
// storedBytes hold, or when the tail of FileName has no room (tailRoom is 255 minus the stored
// length). Where the marks do not fit, the tag holds the code page alone.
std::string NameTagFor(std::string_view storedBytes, std::string_view typed, TCodePage page,
                       size_t tailRoom);

// The tag behind storedBytes, when tail begins with a whole and consistent one: the name as it
// was typed, and the code page of the stored bytes.
struct TTaggedName
{
    std::string Text;
    TCodePage Page = TCodePage::Utf8;
};
std::optional<TTaggedName> ReadNameTag(std::string_view storedBytes, std::string_view tail);

// How a stored name was read.
enum class TNameBasis : uint8_t
{
    Ascii,    // nothing to read
    Tag,      // this program's tag: exact
    Utf8,     // well-formed UTF-8 beyond ASCII, which no 8-bit name of real words is
    Password, // the code page of the password's reading that the container confirmed
    Letters,  // only one code page reads the bytes as the letters of one language
    Chosen,   // the reading the user chose for this job
    Setting   // nothing told: the setting (the system's code page) decided
};

// How a stored name was read, for the restored file and for info.
struct TNameReading
{
    std::string Text;                 // UTF-8, or the stored bytes as they are (see ReadStoredName)
    TCodePage Page = TCodePage::Utf8; // the reading taken
    TNameBasis Basis = TNameBasis::Ascii;
    bool Guessed = false; // by the letters or the setting: the user is told, with the other
    std::string Other;    // the other code page's reading, when guessed and it differs
};

// The text of a stored name (storedBytes, with the bytes behind it in FileName as tail):
//  - ASCII as it is; a valid tag gives the typed name;
//  - well-formed UTF-8 with a non-ASCII sequence stays UTF-8;
//  - chosen (the user's choice for this job), when given, is taken;
//  - the code page of the password candidate that matched, when only one code page gives its
//    bytes; a match of the UTF-8 bytes alone keeps the name's bytes as they are (an earlier build
//    stored this system's raw name);
//  - the code page whose reading alone is the letters of one language;
//  - else fallback.
TNameReading ReadStoredName(std::string_view storedBytes, std::string_view tail,
                            const TPasswordCandidate* matched, TCodePage fallback,
                            std::optional<TCodePage> chosen = std::nullopt);

// What info says of a guessed reading, in one short line: the code page, why, and what the other
// one gives ("1250, by its letters (1252 gives \"raport_ºedinþã.txt\")"); empty when the
// reading was no guess or the other code page reads the same.
std::string GuessedReadingLine(const TNameReading& name);

// The 8-bit code page (1250 or 1252) whose reading of bytes is alone plausible: every letter that
// reads differently in the two is a letter, and all of the name's letters beyond ASCII belong to
// one language written in that code page. Nothing when both or neither are.
std::optional<TCodePage> PlausibleCodePage(std::string_view bytes);

// A character that shows as something other than itself: C0 and C1 controls, DEL, and the
// bidirectional marks, embeddings, overrides and isolates (U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069), which can make "invoice\u202Etxt.exe" show as "invoiceexe.txt".
bool IsDeceptiveCharacter(char32_t c);
// Text with such characters and bytes that are no UTF-8 escaped (\xNN, \u202E), so that what is
// shown is what is there. Unchanged when it holds none.
std::string EscapeForDisplay(std::string_view text);
// The same for a message of several lines: the line breaks stay. The window and the modules
// show every job line and message through this; the terminal tool through its own escaping,
// which also marks the backslash.
std::string EscapeLinesForDisplay(std::string_view text);

// The name a decryption creates for a name as read: its last path element (SafeFileName), changed
// where Windows takes it otherwise (on Windows), and cut at a character to the file system's limit
// on one name, the extension kept: 255 8-bit characters read as UTF-8 can take 510 bytes and more.
// Nothing when no usable name is left.
std::optional<std::string> RestoredFileName(const std::string& text);

// Why a name as read cannot be restored: control or bidirectional characters; empty when it can.
std::string DeceptiveNameReason(std::string_view text);

} // namespace mv::engine
