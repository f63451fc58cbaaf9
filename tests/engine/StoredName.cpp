// The stored name as every reader of this program reads it: the tag behind the name gives it back
// exactly as typed; names without one are read by the password, then by their letters, then by
// the setting; and what is shown of a name is what is there.
#include "engine/StoredName.h"

#include "engine/ContainerHeader.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mv::engine {
namespace {

const std::string CommaBelow = "raport_\xC8\x99"
                               "edin\xC8\x9B\xC4\x83.txt"; // ș ț ă
const std::string Cedilla = "raport_\xC5\x9F"
                            "edin\xC5\xA3\xC4\x83.txt"; // ş ţ ă
const std::string Romanian1250 = "raport_\xBA"
                                 "edin\xFE\xE3.txt";
const std::string Romanian1252Reading = "raport_\xC2\xBA"
                                        "edin\xC3\xBE\xC3\xA3.txt"; // º þ ã

// The stored bytes and the tail a new container gets for a typed name and password.
struct TWritten
{
    std::string Stored;
    std::string Tail;
};
TWritten Write(const std::string& typed, const std::string& password = "parola simpla")
{
    const TContainerText text = TextForContainer(password, typed, StoredNameBytes);
    return {text.Name, text.NameTail};
}

std::string Repeat(const std::string& piece, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(StoredName, EveryNameThisProgramWritesReadsBackExactly)
{
    // 250 bytes in UTF-8: "ș" is two bytes, one in the stored 1250 form, and one bit in the tag.
    const std::string long250 = Repeat("\xC8\x99", 100) + Repeat("a", 46) + ".txt";
    // 200 ș and ş mixed: 204 bytes stored, 25 bytes of marks.
    std::string mixed;
    for (int i = 0; i < 200; ++i)
        mixed += i % 3 == 0 ? "\xC5\x9F" : "\xC8\x99";
    mixed += ".txt";
    // 250 stored bytes: no room behind them for even the code page.
    const std::string long250Stored = Repeat("\xC8\x99", 246) + ".txt";
    const struct
    {
        std::string typed;
        std::string password;
        std::string restored; // what every reader restores; the typed name unless said
    } cases[] = {
        {CommaBelow, "parola simpla", CommaBelow},
        {Cedilla, "parola simpla", Cedilla},
        {CommaBelow, "par\xC4\x83ola", CommaBelow}, // Romanian password
        {CommaBelow,
         "contrase\xC3\xB1"
         "a",
         CommaBelow}, // Western password: UTF-8 for both
        {"ni\xC3\xB1o.txt", "parola simpla", "ni\xC3\xB1o.txt"},
        {"ni\xC3\xB1o.txt", "par\xC4\x83ola", "ni\xC3\xB1o.txt"},
        {"na\xC3\xAFve_\xC3\xBC.txt", "parola simpla", "na\xC3\xAFve_\xC3\xBC.txt"},
        {"\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt", "parola simpla",
         "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt"},
        {long250, "parola simpla", long250},
        {mixed, "parola simpla", mixed},
        // Cut to 255 stored bytes with no room for a tag: the cedilla forms are what the bytes
        // hold, and their letters tell the code page.
        {long250Stored, "parola simpla", Repeat("\xC5\x9F", 246) + ".txt"},
        {"report.txt", "parola simpla", "report.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + " / " + c.password);
        const TWritten written = Write(c.typed, c.password);
        ASSERT_LE(written.Stored.size() + written.Tail.size(), StoredNameBytes);
        for (const TCodePage fallback : {TCodePage::Cp1250, TCodePage::Cp1252})
            for (const auto& candidate : PasswordCandidates(c.password)) {
                const TNameReading name =
                    ReadStoredName(written.Stored, written.Tail, &candidate, fallback);
                EXPECT_EQ(name.Text, c.restored);
                EXPECT_FALSE(name.Guessed && c.restored == c.typed);
            }
    }
}

TEST(StoredName, TheStoredBytesStayWhatTheWindowsProgramReads)
{
    // Only the bytes behind the name carry the tag: the name itself is the 1250 form a Romanian
    // Windows system shows, the comma-below letters as the cedilla bytes it has.
    const TWritten written = Write(CommaBelow);
    EXPECT_EQ(written.Stored, Romanian1250);
    ASSERT_FALSE(written.Tail.empty());
    EXPECT_EQ(written.Tail.substr(0, 3), "MVn");
    // One mark byte: a bit for each of the two cedilla bytes.
    EXPECT_EQ(written.Tail.size(), NameTagOverhead + 1);
    // A name whose code page bytes read back as typed needs the code page alone.
    EXPECT_EQ(Write(Cedilla).Tail.size(), NameTagOverhead);
    EXPECT_TRUE(Write("report.txt").Tail.empty());
}

TEST(StoredName, LeftoversNeverPassForATag)
{
    const TWritten written = Write(CommaBelow);
    const std::string tag = written.Tail;
    // A tag of another name of the same length, as an earlier job of the Windows program would
    // leave it behind a new name.
    const TWritten other = Write("raport_\xC8\x9B"
                                 "edin\xC8\x99\xC4\x83.txt");
    ASSERT_EQ(other.Stored.size(), written.Stored.size());
    std::string flipped = tag;
    flipped[5] ^= 0x02; // ş for ș
    std::string badPage = tag;
    badPage[3] = 9;
    const struct
    {
        const char* what;
        std::string tail;
    } tails[] = {
        {"zeros", std::string(StoredNameBytes - written.Stored.size(), '\0')},
        {"another name's tag", other.Tail},
        {"a changed comma-below mark", flipped},
        {"an unknown code page", badPage},
        {"cut short", tag.substr(0, tag.size() - 1)},
        {"pseudo-random bytes",
         [] {
             const auto bytes = test::PseudoRandomBytes(200, 7);
             return std::string("MVn") + std::string(bytes.begin(), bytes.end());
         }()},
    };
    for (const auto& t : tails) {
        SCOPED_TRACE(t.what);
        EXPECT_FALSE(ReadNameTag(written.Stored, t.tail));
        const TNameReading name =
            ReadStoredName(written.Stored, t.tail, nullptr, TCodePage::Cp1252);
        EXPECT_NE(name.Basis, TNameBasis::Tag);
        // The bytes themselves still read by their letters.
        EXPECT_EQ(name.Text, Cedilla);
    }
    // The right tag behind a different name is a leftover too.
    EXPECT_FALSE(ReadNameTag(other.Stored, tag));
}

TEST(StoredName, NamesFromElsewhereAreReadByPasswordLettersThenSetting)
{
    const std::vector<TPasswordCandidate> romanian = PasswordCandidates("paro\xC4\x83");
    const std::vector<TPasswordCandidate> ascii = PasswordCandidates("password");
    const std::vector<TPasswordCandidate> both = PasswordCandidates("caf\xC3\xA9");
    const std::string nino = "ni\xF1o.bin";
    const std::string casa = "cas\xE3.bin";
    const struct
    {
        const char* what;
        std::string stored;
        const TPasswordCandidate* matched;
        TCodePage fallback;
        std::optional<TCodePage> chosen;
        std::string text;
        TNameBasis basis;
        std::string other;
    } cases[] = {
        {"ascii stays",
         "report.txt",
         &romanian[0],
         TCodePage::Cp1252,
         {},
         "report.txt",
         TNameBasis::Ascii,
         ""},
        {"1250 password",
         Romanian1250,
         &romanian[0],
         TCodePage::Cp1252,
         {},
         Cedilla,
         TNameBasis::Password,
         ""},
        {"utf-8 name whatever matched",
         Cedilla,
         &romanian[0],
         TCodePage::Cp1252,
         {},
         Cedilla,
         TNameBasis::Utf8,
         ""},
        {"utf-8 password keeps raw bytes",
         Romanian1250,
         &romanian[1],
         TCodePage::Cp1252,
         {},
         Romanian1250,
         TNameBasis::Password,
         ""},
        {"ascii password: the letters are Romanian",
         Romanian1250,
         &ascii[0],
         TCodePage::Cp1252,
         {},
         Cedilla,
         TNameBasis::Letters,
         Romanian1252Reading},
        {"no password (info): letters",
         Romanian1250,
         nullptr,
         TCodePage::Cp1252,
         {},
         Cedilla,
         TNameBasis::Letters,
         Romanian1252Reading},
        {"ñ before a vowel is Spanish, ń never",
         nino,
         &ascii[0],
         TCodePage::Cp1250,
         {},
         "ni\xC3\xB1o.bin",
         TNameBasis::Letters,
         "ni\xC5\x84o.bin"},
        {"ă or ã at a word's end: setting 1252",
         casa,
         &ascii[0],
         TCodePage::Cp1252,
         {},
         "cas\xC3\xA3.bin",
         TNameBasis::Setting,
         "cas\xC4\x83.bin"},
        {"ă or ã at a word's end: setting 1250",
         casa,
         &ascii[0],
         TCodePage::Cp1250,
         {},
         "cas\xC4\x83.bin",
         TNameBasis::Setting,
         "cas\xC3\xA3.bin"},
        {"shared password bytes tell nothing",
         casa,
         &both[0],
         TCodePage::Cp1252,
         {},
         "cas\xC3\xA3.bin",
         TNameBasis::Setting,
         "cas\xC4\x83.bin"},
        {"the chosen reading rules the password's", Romanian1250, &romanian[0], TCodePage::Cp1250,
         TCodePage::Cp1252, Romanian1252Reading, TNameBasis::Chosen, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TNameReading name = ReadStoredName(c.stored, {}, c.matched, c.fallback, c.chosen);
        EXPECT_EQ(name.Text, c.text);
        EXPECT_EQ(name.Basis, c.basis);
        EXPECT_EQ(name.Guessed, c.basis == TNameBasis::Letters || c.basis == TNameBasis::Setting);
        EXPECT_EQ(name.Other, c.other);
    }
    EXPECT_EQ(GuessedReadingLine(ReadStoredName(Romanian1250, {}, nullptr, TCodePage::Cp1252)),
              "1250, by its letters (1252 gives \"" + Romanian1252Reading + "\")");
}

// File names in the two code pages, typed as UTF-8: the letters decide right or not at all.
TEST(StoredName, LettersTellTheCodePageOfRealNames)
{
    const std::vector<std::string> central = {
        CommaBelow,
        Cedilla,
        "\xC3\xAEnv\xC4\x83\xC8\x9B\xC4\x83tur\xC4\x83.doc", // învățătură
        "ra\xC8\x9Bionament_final.pdf",                      // raționament
        "Bucure\xC8\x99ti 2024.jpg",                         // București
        "\xC5\x81\xC3\xB3"
        "d\xC5\xBA.jpg",                 // Łódź
        "\xC5\xBC\xC3\xB3\xC5\x82w.png", // żółw
        "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84.txt",
        "\xC4\x8D"
        "e\xC5\xA1tina.odt", // čeština
        "p\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBEluou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88.txt",
        "\xC4\x8Dl\xC3\xA1nok.doc",           // článok
        "\xC5\x91szi \xC3\xBCl\xC3\xA9s.xls", // őszi ülés
        "\xC3\xA1rv\xC3\xADzt\xC5\xB1r\xC5\x91 t\xC3\xBCk\xC3\xB6rf\xC3\xBAr\xC3\xB3g\xC3\xA9p",
        "\xC5\xA0ibenik_\xC4\x91"
        "ak.txt", // Šibenik đak
        "fa\xC8\x9B"
        "ad\xC4\x83.png",
        "\xC8\x9A"
        "ar\xC4\x83.txt",
        "m\xC4\x83r.txt",
        "Ia\xC8\x99i.zip",
        "cas\xC4\x83.txt",
        "m\xC3\xA2ine.txt",
    };
    const std::vector<std::string> western = {
        "ni\xC3\xB1o.txt",
        "na\xC3\xAFve_\xC3\xBC.txt",
        "r\xC3\xA9sum\xC3\xA9.pdf",
        "caf\xC3\xA9.jpg",
        "Gr\xC3\xBC\xC3\x9F"
        "e.txt",
        "M\xC3\xBCller.doc",
        "stra\xC3\x9F"
        "e.txt",
        "ma\xC3\xB1"
        "ana.txt",
        "a\xC3\xB1o.xls",
        "fran\xC3\xA7"
        "ais.txt",
        "gar\xC3\xA7on.doc",
        "p\xC3\xA8re_no\xC3\xABl.txt",
        "\xC3\xA0 bient\xC3\xB4t.txt",
        "S\xC3\xA3o Paulo.jpg",
        "cora\xC3\xA7\xC3\xA3o.txt",
        "\xC3\xA6"
        "ble_gr\xC3\xB8"
        "d.txt",
        "K\xC3\xB8"
        "benhavn.txt",
        "Malm\xC3\xB6.txt",
        "\xC3\x85rhus.txt",
        "\xC3\xBEing.txt",
        "\xC5\x93uvre.txt",
        "perch\xC3\xA9.txt",
    };
    auto measure = [](const std::vector<std::string>& names, TCodePage page) {
        int right = 0;
        int undecided = 0;
        int differing = 0;
        for (const std::string& name : names) {
            const std::string stored = *ToCodePage(name, page);
            // Where both code pages read the bytes alike there is nothing to decide.
            if (FromCodePage(stored, TCodePage::Cp1250) == FromCodePage(stored, TCodePage::Cp1252))
                continue;
            ++differing;
            const std::optional<TCodePage> decided = PlausibleCodePage(stored);
            if (!decided) {
                std::printf("  left to the setting: %s\n", name.c_str());
                ++undecided;
            } else if (*decided == page)
                ++right;
            else
                ADD_FAILURE() << name << " read as the other code page";
        }
        std::printf("code page %s: of %d names the two code pages read differently, %d decided "
                    "right, %d left to the setting\n",
                    CodePageName(page).c_str(), differing, right, undecided);
        return std::pair{right, differing};
    };
    const auto [central1250, centralDiffering] = measure(central, TCodePage::Cp1250);
    const auto [western1252, westernDiffering] = measure(western, TCodePage::Cp1252);
    // Most real names show their code page; the rest fall to the setting, never to the wrong one.
    EXPECT_GE(central1250, centralDiffering * 3 / 4);
    EXPECT_GE(western1252, westernDiffering * 3 / 4);
}

// 255 characters of the Windows program read as UTF-8 can be two or three times as many bytes:
// the name created is cut at a character, its extension kept, within the limit on one name.
TEST(StoredName, TheCreatedNameFitsTheLimitOnOneName)
{
    const std::string stored = std::string(251, '\xE3') + ".txt"; // ă × 251, in 1250
    const TNameReading name = ReadStoredName(stored, {}, nullptr, TCodePage::Cp1250);
    ASSERT_EQ(name.Text.size(), 251u * 2 + 4);
    const std::optional<std::string> created = RestoredFileName(name.Text);
    ASSERT_TRUE(created);
    EXPECT_LE(created->size(), 255u);
    EXPECT_GE(created->size(), 254u);
    EXPECT_TRUE(IsValidUtf8(*created));
    EXPECT_TRUE(created->ends_with("\xC4\x83.txt")) << *created;
    EXPECT_EQ(RestoredFileName("report.txt"), "report.txt");
    EXPECT_EQ(RestoredFileName("dir/../x.txt"), "x.txt");
    EXPECT_FALSE(RestoredFileName("a/.."));
}

TEST(StoredName, WhatIsShownIsWhatIsThere)
{
    const struct
    {
        std::string text;
        std::string shown;
        bool refused;
    } cases[] = {
        {CommaBelow, CommaBelow, false},
        {"invoice\xE2\x80\xAEtxt.exe", "invoice\\u202Etxt.exe", true}, // right-to-left override
        {"a\xE2\x81\xA6"
         "b\xE2\x81\xA9.txt",
         "a\\u2066b\\u2069.txt", true}, // isolates
        {"mark\xE2\x80\x8F.txt", "mark\\u200F.txt", true},
        {"c1\xC2\x9B"
         "31m.txt",
         "c1\\u009B31m.txt", true}, // C1 CSI
        {"bell\x07.txt", "bell\\x07.txt", true},
        {"raw\xFF.bin", "raw\\xFF.bin", false}, // not UTF-8: escaped, no character to refuse
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(EscapeForDisplay(c.text), c.shown);
        EXPECT_EQ(!DeceptiveNameReason(c.text).empty(), c.refused);
        if (c.refused) {
            EXPECT_FALSE(SafeFileName(c.text));
        }
    }
}

} // namespace
} // namespace mv::engine
