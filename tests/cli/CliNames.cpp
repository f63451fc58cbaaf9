// Names through morvane-cli as a Romanian user meets them: a name the program wrote comes back
// exactly whatever the password, the locale and --codepage; the job says what it restored and
// where; names of other writers are read as the password, their letters or the setting say; the
// kept copy of a long name fits; one reading of the password can be asked for.
#include "engine/ContainerHeader.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mv::test {
namespace {

namespace fs = std::filesystem;

const std::string CommaBelow = "raport_\xC8\x99"
                               "edin\xC8\x9B\xC4\x83.txt"; // raport_ședință.txt
const std::string Cedilla = "raport_\xC5\x9F"
                            "edin\xC5\xA3\xC4\x83.txt"; // raport_şedinţă.txt

std::string Repeat(const std::string& piece, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

class CliNames : public ::testing::Test
{
protected:
    TRunResult Run(std::vector<std::string> args, std::vector<std::string> environment = {})
    {
        TProcessOptions options;
        options.environment = std::move(environment);
        return RunCli(std::move(args), dir / "", options);
    }

    // name (its bytes: content) encrypted with password into in/name.mvx.
    fs::path Encrypt(const std::string& name, const std::string& password,
                     std::vector<std::string> options = {})
    {
        fs::create_directories(dir / "in");
        WriteFile(dir / "in" / name, "content of " + name);
        WriteFile(dir / "pw", password + "\n");
        const fs::path container = dir / "in" / "c.mvx";
        fs::remove(container);
        std::vector<std::string> args = {"encrypt", "-q", "--password-file", dir / "pw"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-o", container, dir / "in" / name});
        const TRunResult r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        fs::remove(dir / "in" / name);
        return container;
    }

    void FreshOut()
    {
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
    }

    TTempDir dir;
};

TEST_F(CliNames, EveryNameComesBackAsItWasTypedWhateverTheReading)
{
    const std::vector<std::string> names = {
        CommaBelow,
        Cedilla,
        "ni\xC3\xB1o.txt",
        "na\xC3\xAFve_\xC3\xBC.txt",
        "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt",     // отчёт.txt
        Repeat("\xC8\x9B", 100) + Repeat("x", 46) + ".txt", // 250 bytes
    };
    const std::vector<std::string> passwords = {"parola simpla", "par\xC4\x83la sigur\xC4\x83",
                                                "contrase\xC3\xB1"
                                                "a"};
    const struct
    {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::string> environment;
    } readers[] = {
        {"default, English locale", {}, {"LANG=en_US.UTF-8", "LC_ALL=", "LC_CTYPE="}},
        {"Romanian locale", {}, {"LANG=ro_RO.UTF-8", "LC_ALL=", "LC_CTYPE="}},
        {"--codepage 1250", {"--codepage", "1250"}, {}},
        {"--codepage 1252", {"--codepage", "1252"}, {}},
    };
    for (const std::string& name : names)
        for (const std::string& password : passwords) {
            const fs::path container = Encrypt(name, password, {"--no-crc"});
            for (const auto& reader : readers) {
                SCOPED_TRACE(name + " / " + password + " / " + reader.what);
                FreshOut();
                std::vector<std::string> args = {"decrypt", "--password-file", dir / "pw", "-d",
                                                 dir / "out"};
                args.insert(args.end(), reader.options.begin(), reader.options.end());
                args.push_back(container);
                const TRunResult r = Run(args, reader.environment);
                // Without a CRC-32 the check value alone confirms nothing: status 7, the name
                // is what is looked at here.
                EXPECT_EQ(r.status, 7) << r.err;
                EXPECT_EQ(test::NamesIn(dir / "out"), std::vector<std::string>{name});
                EXPECT_NE(r.out.find("  restored as " + name + " in " + (dir / "out").string()),
                          std::string::npos)
                    << r.out;
                // A name the container told is no guess.
                EXPECT_EQ(r.out.find("name read as"), std::string::npos) << r.out;
            }
        }
}

TEST_F(CliNames, InfoShowsTheNameOnceAndTheCodePageOnlyWhereItWasAGuess)
{
    const fs::path container = Encrypt(CommaBelow, "parola simpla");
    const TRunResult own = Run({"info", container});
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.out.rfind("name:            " + CommaBelow + "\ncipher:", 0), 0u) << own.out;

    // The Windows program's container of the same name (no tag behind it): its letters are
    // Romanian in 1250 and a jumble in 1252.
    const std::string golden = DataPath("golden/cp1250-twofish-cbc-plain.mvx").string();
    const TRunResult other = Run({"info", golden}, {"LANG=en_US.UTF-8", "LC_ALL="});
    EXPECT_EQ(other.out.rfind("name:            " + Cedilla +
                                  "\nname code page:  1250, by its letters (1252 gives "
                                  "\"raport_\xC2\xBA"
                                  "edin\xC3\xBE\xC3\xA3.txt\")\ncipher:",
                              0),
              0u)
        << other.out;
}

TEST_F(CliNames, TheKeptCopyOfALongNameFitsAndIsNamed)
{
    // 248 stored bytes: with ".crc-mismatch" the name would be 261.
    const std::string name = Repeat("r", 244) + ".txt";
    const fs::path container = Encrypt(name, "parola simpla", {"--no-check"});
    // A damaged byte of the body: the CRC-32 no longer matches.
    {
        std::fstream file(container, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(engine::HeaderSize + 3);
        file.put('\x7F');
    }
    FreshOut();
    const TRunResult r =
        Run({"decrypt", "--password-file", dir / "pw", "-d", dir / "out", container});
    EXPECT_EQ(r.status, 5) << r.err;
    const std::vector<std::string> kept = test::NamesIn(dir / "out");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_LE(kept[0].size(), 255u);
    EXPECT_TRUE(kept[0].ends_with(".txt.crc-mismatch")) << kept[0];
    EXPECT_NE(r.err.find(kept[0]), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(".part"), std::string::npos) << r.err;
}

TEST_F(CliNames, OneReadingOfThePasswordCanBeAskedFor)
{
    // No check value and no CRC-32: every reading of the password "opens" it; the first, 1250,
    // is taken and said, with the others.
    const std::string password = "par\xC4\x83la";
    const fs::path container = Encrypt("notes.txt", password, {"--no-check", "--no-crc"});
    FreshOut();
    const TRunResult first =
        Run({"decrypt", "--password-file", dir / "pw", "-d", dir / "out", container});
    EXPECT_EQ(first.status, 7) << first.err;
    EXPECT_NE(first.err.find("The password was used as code page 1250; it can also be read as "
                             "typed (UTF-8)."),
              std::string::npos)
        << first.err;

    const struct
    {
        const char* reading;
        int status;
        const char* message;
    } cases[] = {
        {"1250", 7, ""},
        {"utf8", 7, ""},
        {"1252", 4, "The password cannot be read as code page 1252"},
        {"437", 2, "--password-reading: unknown reading \"437\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        FreshOut();
        const TRunResult r = Run({"decrypt", "--password-reading", c.reading, "--password-file",
                                  dir / "pw", "-d", dir / "out", container});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.status == 7) {
            EXPECT_EQ(r.err.find("can also be read as"), std::string::npos) << r.err;
        }
    }
}

TEST_F(CliNames, NamesThatWouldShowAsAnotherAreRefusedAndEscaped)
{
    // A right-to-left override makes "invoice\u202Etxt.exe" show as "invoiceexe.txt".
    const std::string name = "invoice\xE2\x80\xAEtxt.exe";
    const fs::path container = Encrypt(name, "parola simpla");
    FreshOut();
    const TRunResult r =
        Run({"decrypt", "--password-file", dir / "pw", "-d", dir / "out", container});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("invoice\\u202Etxt.exe"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("\xE2\x80\xAE"), std::string::npos) << r.err;
    EXPECT_TRUE(test::NamesIn(dir / "out").empty());
    const TRunResult info = Run({"info", container});
    EXPECT_EQ(info.out.find("\xE2\x80\xAE"), std::string::npos) << info.out;
}

} // namespace
} // namespace mv::test
