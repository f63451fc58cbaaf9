// The rule between typed UTF-8 text and the 8-bit strings of a container: the code page tables
// against the system's iconv, the readings of a password and the choice for a new container (the
// reading of a stored name: StoredName.cpp).
#include "engine/TextCodec.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

namespace mv::engine {
namespace {

// What iconv makes of one byte of a code page: its UTF-8, or nothing when undefined.
std::optional<std::string> IconvByte(const char* codePage, uint8_t byte)
{
    iconv_t cd = iconv_open("UTF-8", codePage);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << codePage;
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1))
        return std::nullopt;
    return std::string(out, sizeof out - outLeft);
}

TEST(TextCodec, CodePageTablesAgreeWithIconvBothWays)
{
    const struct
    {
        TCodePage page;
        const char* iconvName;
    } pages[] = {{TCodePage::Cp1250, "CP1250"}, {TCodePage::Cp1252, "CP1252"}};
    for (const auto& page : pages) {
        for (int b = 0; b < 256; ++b) {
            SCOPED_TRACE(std::string(page.iconvName) + " byte " + std::to_string(b));
            const std::string byte(1, static_cast<char>(b));
            const std::optional<std::string> expected = IconvByte(page.iconvName, uint8_t(b));
            const std::string decoded = FromCodePage(byte, page.page);
            if (expected) {
                EXPECT_EQ(decoded, *expected);
                // And back: every defined character has exactly this byte.
                EXPECT_EQ(ToCodePage(*expected, page.page), byte);
            } else {
                EXPECT_EQ(decoded, "\xEF\xBF\xBD"); // U+FFFD
            }
        }
    }
}

TEST(TextCodec, CommaBelowLettersTakeTheCedillaBytesOf1250Only)
{
    EXPECT_EQ(ToCodePage("\xC8\x98\xC8\x99\xC8\x9A\xC8\x9B", TCodePage::Cp1250),
              std::string("\xAA\xBA\xDE\xFE"));
    EXPECT_EQ(ToCodePage("\xC8\x99", TCodePage::Cp1252), std::nullopt);
    // Read back, the bytes are the cedilla letters: the comma-below ones have no byte of their own.
    EXPECT_EQ(FromCodePage("\xBA\xFE", TCodePage::Cp1250), "\xC5\x9F\xC5\xA3");
}

TEST(TextCodec, Utf8Validity)
{
    const struct
    {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"paro\xC4\x83", true},
        {"\xE6\x8A\xA5\xE5\x91\x8A", true}, // CJK
        {"\xF0\x9F\x94\x92", true},         // outside the BMP
        {"paro\xE3", false},                // cp1250 byte alone
        {"\xC0\xAF", false},                // overlong '/'
        {"\xED\xA0\x80", false},            // surrogate
        {"\xF4\x90\x80\x80", false},        // beyond U+10FFFF
        {"\xE6\x8A", false},                // cut sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

struct TCandidateCase
{
    const char* typed;
    std::vector<std::string> bytes; // in order
    std::vector<std::string> pages; // MatchedCodePages of each
};

TEST(TextCodec, PasswordCandidatesInOrderWithoutDuplicates)
{
    const TCandidateCase cases[] = {
        // ASCII: one reading, which tells nothing.
        {"golden password", {"golden password"}, {""}},
        // Romanian: 1250 and UTF-8; 1252 has no ă.
        {"paro\xC4\x83", {"paro\xE3", "paro\xC4\x83"}, {"1250", ""}},
        // Comma-below letters read as the cedilla bytes.
        {"\xC8\x99i \xC8\x9B", {"\xBAi \xFE", "\xC8\x99i \xC8\x9B"}, {"1250", ""}},
        // Spanish: 1252 and UTF-8; 1250 has no ñ.
        {"ni\xC3\xB1o", {"ni\xF1o", "ni\xC3\xB1o"}, {"1252", ""}},
        // Both code pages give the same bytes: one reading for the two.
        {"caf\xC3\xA9", {"caf\xE9", "caf\xC3\xA9"}, {"1250 or 1252", ""}},
        // Cyrillic: neither code page.
        {"\xD0\xBF\xD0\xB0", {"\xD0\xBF\xD0\xB0"}, {""}},
        // Bytes that are not UTF-8 (a password file of the old kind) are tried as they are.
        {"paro\xE3", {"paro\xE3"}, {""}},
    };
    for (const TCandidateCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::vector<TPasswordCandidate> candidates = PasswordCandidates(c.typed);
        ASSERT_EQ(candidates.size(), c.bytes.size());
        for (size_t i = 0; i < candidates.size(); ++i) {
            EXPECT_EQ(candidates[i].Bytes, c.bytes[i]) << i;
            EXPECT_EQ(candidates[i].MatchedCodePages(), c.pages[i]) << i;
        }
    }
}

TEST(TextCodec, NewContainerTakesOneEncodingForPasswordAndName)
{
    const struct
    {
        const char* password;
        const char* name;
        TCodePage page;
        std::string passwordBytes;
        std::string nameBytes;
    } cases[] = {
        {"secret", "report.txt", TCodePage::Utf8, "secret", "report.txt"},
        // ă is not in 1252: 1250 for both, the comma-below letters as the cedilla bytes.
        {"paro\xC4\x83",
         "raport_\xC8\x99"
         "edin\xC8\x9B\xC4\x83.txt",
         TCodePage::Cp1250, "paro\xE3",
         "raport_\xBA"
         "edin\xFE\xE3.txt"},
        // é is in both: 1252, the Western one.
        {"caf\xC3\xA9", "r\xC3\xA9sum\xC3\xA9.txt", TCodePage::Cp1252, "caf\xE9",
         "r\xE9sum\xE9.txt"},
        // An ASCII password and a Spanish name: 1252.
        {"secret", "ni\xC3\xB1o.bin", TCodePage::Cp1252, "secret", "ni\xF1o.bin"},
        // ă and ñ together fit neither: UTF-8 for both.
        {"paro\xC4\x83", "ni\xC3\xB1o.bin", TCodePage::Utf8, "paro\xC4\x83", "ni\xC3\xB1o.bin"},
        // Cyrillic and CJK: UTF-8.
        {"\xD0\xBF\xD0\xB0", "\xE6\x8A\xA5.txt", TCodePage::Utf8, "\xD0\xBF\xD0\xB0",
         "\xE6\x8A\xA5.txt"},
        // A raw name of this system is stored as it is; the password follows its own text.
        {"paro\xC4\x83", "raw\xFF.bin", TCodePage::Cp1250, "paro\xE3", "raw\xFF.bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TContainerText text = TextForContainer(c.password, c.name, 255);
        EXPECT_EQ(text.Page, c.page);
        EXPECT_EQ(text.Password, c.passwordBytes);
        EXPECT_EQ(text.Name, c.nameBytes);
    }
}

TEST(TextCodec, NamesAreCutAtACharacter)
{
    std::string cyrillic;
    for (int i = 0; i < 200; ++i)
        cyrillic += "\xD1\x8F"; // я, two bytes
    const TContainerText utf8 = TextForContainer("x", cyrillic, 255);
    EXPECT_EQ(utf8.Name.size(), 254u);
    EXPECT_TRUE(IsValidUtf8(utf8.Name));

    std::string romanian;
    for (int i = 0; i < 300; ++i)
        romanian += "\xC4\x83"; // ă, one byte in 1250
    const TContainerText cp = TextForContainer("x", romanian, 255);
    EXPECT_EQ(cp.Page, TCodePage::Cp1250);
    EXPECT_EQ(cp.Name, std::string(255, '\xE3'));

    EXPECT_EQ(CutAtCharacter("ab\xE6\x8A\xA5", 4), "ab");
    EXPECT_EQ(CutAtCharacter("ab\xE6\x8A\xA5", 5), "ab\xE6\x8A\xA5");
    EXPECT_EQ(CutAtCharacter("ab\xFF\xFE\xFD", 4), "ab\xFF\xFE"); // not UTF-8: bytes
}

} // namespace
} // namespace mv::engine
