// morvane-cli decrypt on damaged containers: the damage map in the refusal, --salvage with its
// files and its last line, and what a salvage never does (wipe, use a wrong password).
#include "cli/CliArguments.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace mv::test {
namespace {

namespace fs = std::filesystem;

class CliSalvage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteFile(dir / "pw", "golden password\n");
        WriteFile(dir / "wrong", "not the golden password\n");
        fs::create_directory(dir / "out");
        fs::copy_file(DataPath("fixtures/salvage_chunk_flipped_bit.mvx"), container());
    }

    fs::path container() const { return dir / "damaged.mvx"; }

    TRunResult Decrypt(std::vector<std::string> options, const char* password = "pw")
    {
        std::vector<std::string> args = {"decrypt",      "-q", "--password-file",
                                         dir / password, "-d", dir / "out"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(container());
        return RunCli(args, dir / "");
    }

    std::vector<std::string> OutNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir / "out"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string LastLine(const std::string& text)
    {
        const size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
        const size_t begin = text.rfind('\n', end - 1);
        return text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin + 1));
    }

    TTempDir dir;
};

TEST_F(CliSalvage, RefusalMapsTheDamageAndWritesNothing)
{
    const TRunResult r = Decrypt({});
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_NE(r.err.find("chunk 2 of 3 (bytes 32767\u201365533 of the file) does not inflate"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("2 chunks are intact"), std::string::npos) << r.err;
    EXPECT_EQ(LastLine(r.err),
              "morvane-cli: " + container().string() + ": --salvage keeps what can be recovered");
    EXPECT_TRUE(OutNames().empty());
}

TEST_F(CliSalvage, SalvageWritesTheFileAndItsReportAndSaysHowMuch)
{
    const TRunResult r = Decrypt({"--salvage"});
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_EQ(OutNames(), (std::vector<std::string>{"text.txt.salvaged", "text.txt.salvaged.txt"}));
    // What was kept, once, on the last line.
    const std::string salvagedPath = (dir / "out/text.txt.salvaged").string();
    EXPECT_EQ(LastLine(r.err), "morvane-cli: " + (dir / "damaged.mvx").string() +
                                   ": What could be recovered was saved as: " + salvagedPath +
                                   " (recovered 2 of 3 chunks, 53.1 % of the bytes). The report of "
                                   "the good and the zeroed ranges: " +
                                   salvagedPath + ".txt");
    EXPECT_EQ(r.err.find("recovered 2 of 3"), r.err.rfind("recovered 2 of 3"));
    const std::string text = ReadFile(DataPath("golden/text.txt"));
    const std::string salvaged = ReadFile(dir / "out/text.txt.salvaged");
    ASSERT_EQ(salvaged.size(), text.size());
    EXPECT_EQ(salvaged.substr(0, 32767), text.substr(0, 32767));
    EXPECT_EQ(salvaged.substr(32767, 32767), std::string(32767, '\0'));
    EXPECT_EQ(salvaged.substr(65534), text.substr(65534));
}

TEST_F(CliSalvage, SalvageWithWipeKeepsTheContainer)
{
    const std::string before = ReadFile(container());
    const TRunResult r = Decrypt({"--salvage", "--wipe"});
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_EQ(ReadFile(container()), before);
    EXPECT_NE(r.err.find("The container was not wiped: " + container().string()), std::string::npos)
        << r.err;
    EXPECT_EQ(OutNames().size(), 2u);
}

TEST_F(CliSalvage, WrongPasswordSalvagesNothing)
{
    const TRunResult r = Decrypt({"--salvage"}, "wrong");
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_TRUE(OutNames().empty());
}

TEST_F(CliSalvage, OnlyForDecrypt)
{
    const TRunResult r =
        RunCli({"encrypt", "--salvage", "--password-file", dir / "pw", container()}, dir / "");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(cli::HelpText(cli::TCommand::Decrypt).find("  --salvage "), std::string::npos);
}

// The messages of a damaged and of a cut container: one short line that says what happened,
// the map's lines indented under it, each fact once, no line longer than a terminal's width
// allows to read; a cut plain container is called cut, and a salvage keeps exactly the bytes that
// are right.
TEST_F(CliSalvage, DamagedAndCutContainersAreToldOnceAndRight)
{
    const std::string plain = [] {
        const std::vector<uint8_t> bytes = PseudoRandomBytes(100000, 9);
        return std::string(bytes.begin(), bytes.end());
    }();
    WriteFile(dir / "notes.txt", plain);
    ASSERT_EQ(RunCli({"encrypt", "-q", "--password-file", dir / "pw", "-o", dir / "whole.mvx",
                      dir / "notes.txt"},
                     dir / "")
                  .status,
              0);
    const std::string whole = ReadFile(dir / "whole.mvx");
    WriteFile(container(), whole.substr(0, 50296)); // 50,000 of the 100,000 body bytes

    const struct
    {
        std::string what;
        std::vector<std::string> lines; // the beginnings of stderr's lines, in order
    } cases[] = {
        {"cut",
         {"morvane-cli: " + container().string() +
              ": The container is cut: 50,000 of its 100,000 bytes are there.",
          // The step that was cut ends in a portion of 849 bytes: 53 whole blocks, then one byte
          // that needed the rest of its block.
          "  bytes 49999\u201399999 of the file are missing: the container ends before them",
          "morvane-cli: " + container().string() + ": --salvage keeps what can be recovered"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TRunResult r = Decrypt({});
        EXPECT_EQ(r.status, 6) << r.err;
        EXPECT_TRUE(OutNames().empty());
        std::vector<std::string> lines;
        for (size_t from = 0; from < r.err.size();) {
            const size_t end = r.err.find('\n', from);
            lines.push_back(r.err.substr(from, end - from));
            from = end == std::string::npos ? r.err.size() : end + 1;
        }
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines)
            EXPECT_LT(line.size(), 160u) << line;
    }
    // The salvage: the 49,999 bytes before the block the cut went through, exactly.
    const TRunResult salvaged = Decrypt({"--salvage"});
    EXPECT_EQ(salvaged.status, 6) << salvaged.err;
    EXPECT_EQ(ReadFile(dir / "out/notes.txt.salvaged"), plain.substr(0, 49999));
    EXPECT_EQ(salvaged.err.find("--force"), std::string::npos) << salvaged.err;
}

} // namespace
} // namespace mv::test
