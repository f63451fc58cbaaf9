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

// Each test gets its own TTempDir holding the right and the wrong password files, an empty out
// folder and a copy of the damaged fixture, so tests may overwrite or corrupt damaged.mvx freely.
class CliSalvage : public ::testing::Test
{
protected:
    // The fixture is copied, never used in place, because some tests rewrite the container; out is
    // made here so OutNames can list it even when a refusal wrote nothing.
    void SetUp() override
    {
        WriteFile(dir / "pw", "golden password\n");
        WriteFile(dir / "wrong", "not the golden password\n");
        fs::create_directory(dir / "out");
        fs::copy_file(DataPath("fixtures/salvage_chunk_flipped_bit.mvx"), container());
    }

    fs::path container() const { return dir / "damaged.mvx"; }

    // password names a file inside dir ("pw" or "wrong"), not the password itself; the extra
    // options go between the fixed ones and the container, which is always the last argument.
    TRunResult Decrypt(std::vector<std::string> options, const char* password = "pw")
    {
        std::vector<std::string> args = {"decrypt",      "-q", "--password-file",
                                         dir / password, "-d", dir / "out"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(container());
        return RunCli(args, dir / "");
    }

    // Sorted so that comparisons with expected vectors do not depend on the order the directory
    // iterator happens to return.
    std::vector<std::string> OutNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir / "out"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Drops one trailing newline, then takes the text after the newline before it. Example
    // "a\nb\n": end 3, rfind from 2 finds 1, result substr(2, 1) = "b"; with no newline at all
    // begin is npos and begin + 1 wraps to 0, giving substr(0, end).
    static std::string LastLine(const std::string& text)
    {
        const size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
        const size_t begin = text.rfind('\n', end - 1);
        return text.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin + 1));
    }

    TTempDir dir;
};

// Without --salvage the refusal must locate the bad chunk by its byte range, count the good ones,
// end by pointing to --salvage, and leave out empty.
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

// The salvaged file keeps the original length: bytes of chunk 2 (offsets 32767 to 65533, 32767
// bytes) come back as zeros, while everything before and from 65534 on matches golden/text.txt.
TEST_F(CliSalvage, SalvageWritesTheFileAndItsReportAndSaysHowMuch)
{
    const TRunResult r = Decrypt({"--salvage"});
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_EQ(OutNames(), (std::vector<std::string>{"text.txt.salvaged", "text.txt.salvaged.txt"}));
    // What was kept, once, on the last line.
    const std::string salvagedPath = (dir / "out/text.txt.salvaged").string();
    EXPECT_TRUE(r.err.ends_with("morvane-cli: " + (dir / "damaged.mvx").string() +
                                ": What could be recovered was saved as: " + salvagedPath +
                                " (recovered 2 of 3 chunks, 53.1 % of the bytes).\n"
                                "  The report of the good and the zeroed ranges: " +
                                salvagedPath + ".txt\n"))
        << r.err;
    // find equal to rfind means the summary appears exactly once in stderr.
    EXPECT_EQ(r.err.find("recovered 2 of 3"), r.err.rfind("recovered 2 of 3"));
    const std::string text = ReadFile(DataPath("golden/text.txt"));
    const std::string salvaged = ReadFile(dir / "out/text.txt.salvaged");
    ASSERT_EQ(salvaged.size(), text.size());
    EXPECT_EQ(salvaged.substr(0, 32767), text.substr(0, 32767));
    EXPECT_EQ(salvaged.substr(32767, 32767), std::string(32767, '\0'));
    EXPECT_EQ(salvaged.substr(65534), text.substr(65534));
}

// --wipe is ignored on a salvage: the container's bytes stay identical and stderr says so, while
// both salvage files are still written.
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

// A salvage needs the right password: the wrong one fails with status 4 before any file appears.
TEST_F(CliSalvage, WrongPasswordSalvagesNothing)
{
    const TRunResult r = Decrypt({"--salvage"}, "wrong");
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_TRUE(OutNames().empty());
}

// --salvage given to encrypt is a usage error (status 2), yet decrypt's help text lists it.
TEST_F(CliSalvage, OnlyForDecrypt)
{
    const TRunResult r =
        RunCli({"encrypt", "--salvage", "--password-file", dir / "pw", container()}, dir / "");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(cli::HelpText(cli::TCommand::Decrypt).find("  --salvage "), std::string::npos);
}

// Every ending of a decryption that did not restore a confirmed file, as the terminal tells it:
// one line that says what happened, the detail indented under it, each fact once, and no line a
// terminal would have to wrap (the paths here are short). A cut plain container is called cut,
// and a salvage keeps exactly the bytes that are right.
TEST_F(CliSalvage, EveryEndingIsToldOnceAndRight)
{
    // 100,000 pseudo-random bytes as the plain file, so body offsets map directly to file offsets
    // in the uncompressed containers below.
    const std::string plain = [] {
        const std::vector<uint8_t> bytes = PseudoRandomBytes(100000, 9);
        return std::string(bytes.begin(), bytes.end());
    }();
    WriteFile(dir / "notes.txt", plain);
    // ASSERT_EQ inside the lambda only returns from the lambda; a failed encryption still marks
    // the test failed.
    auto encrypt = [&](const char* name, std::vector<std::string> options) {
        std::vector<std::string> args = {"encrypt", "-q", "--password-file", dir / "pw", "-o",
                                         dir / name};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(dir / "notes.txt");
        ASSERT_EQ(RunCli(args, dir / "").status, 0);
    };
    // whole.mvx carries a CRC-32; unchecked.mvx is written with --no-crc for the case that cannot
    // be confirmed.
    encrypt("whole.mvx", {});
    encrypt("unchecked.mvx", {"--no-crc"});
    const std::string whole = ReadFile(dir / "whole.mvx");
    std::string flipped = whole;
    // Flipping one bit inside the body keeps the container's length, so the damage shows only as a
    // CRC-32 mismatch (status 5).
    flipped[60000] = static_cast<char>(flipped[60000] ^ 0x10);
    const std::string compressed = ReadFile(DataPath("golden/aes-cbc-compressed.mvx"));
    // Prefix of every headline line; detail lines are instead indented by two spaces.
    const std::string subject = "morvane-cli: " + container().string() + ": ";

    const struct
    {
        std::string what;
        // Written over damaged.mvx before each run, so Decrypt always reads the case's bytes.
        std::string bytes;
        // When true, Decrypt is given --salvage and the expected lines include the saved-file
        // headline and the report line.
        bool salvage;
        int status;
        std::vector<std::string> lines;  // the beginnings of stderr's lines, in order
        std::vector<std::string> once;   // facts said exactly once
    } cases[] = {
        {"plain, cut",
         whole.substr(0, 50296), // 50,000 of the 100,000 body bytes
         false,
         6,
         {subject + "The container is cut: 50,000 of its 100,000 bytes are there.",
          // The step that was cut ends in a portion of 849 bytes: 53 whole blocks, then one byte
          // that needed the rest of its block.
          "  bytes 49999\u201399999 of the file are missing: the container ends before them",
          subject + "--salvage keeps what can be recovered"},
         {"50,000", "missing"}},
        {"plain, cut, salvaged",
         whole.substr(0, 50296),
         true,
         6,
         {subject + "The container is cut: 50,000 of its 100,000 bytes are there.",
          "  bytes 49999\u201399999 of the file are missing",
          subject + "What could be recovered was saved as: ",
          "  The report of the good and the zeroed ranges: "},
         {"50,000", "missing", "recovered 49999"}},
        {"plain, damaged",
         flipped,
         false,
         5,
         {subject + "Invalid CRC32 for output file !",
          "  bytes 0\u201399999 of the file: decrypted, unchecked: the CRC-32 of the whole "
          "differs: the body is damaged",
          subject + "The restored file was kept as "},
         {"CRC-32 of the whole", "kept as"}},
        {"plain, without a CRC-32",
         ReadFile(dir / "unchecked.mvx"),
         false,
         7,
         {subject + "Decryption not confirmed: Morvane could not check the password."},
         {"not confirmed", "The container was kept"}},
        {"compressed, damaged",
         ReadFile(DataPath("fixtures/salvage_chunk_flipped_bit.mvx")),
         false,
         6,
         {subject + "The container is damaged.",
          "  chunk 2 of 3 (bytes 32767\u201365533 of the file) does not inflate: ",
          "  2 chunks are intact", subject + "--salvage keeps what can be recovered"},
         {"chunk 2 of 3", "2 chunks are intact", "does not inflate"}},
        {"compressed, damaged, salvaged",
         ReadFile(DataPath("fixtures/salvage_chunk_flipped_bit.mvx")),
         true,
         6,
         {subject + "The container is damaged.", "  chunk 2 of 3 (bytes 32767\u201365533",
          "  2 chunks are intact", subject + "What could be recovered was saved as: ",
          "  The report of the good and the zeroed ranges: "},
         {"chunk 2 of 3", "2 chunks are intact", "recovered 2 of 3 chunks"}},
        {"compressed, cut in its second chunk",
         compressed.substr(0, 2400),
         false,
         6,
         {subject + "The container is damaged", "  chunks 2 to 3 of 3 (bytes 32767\u201369999 of "
          "the file) are missing: the container is cut inside chunk 2",
          "  1 chunk is intact", subject + "--salvage keeps what can be recovered"},
         {"cut inside chunk 2", "1 chunk is intact"}},
    };
    // out is emptied for every case so files from an earlier case are never counted as this one's.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        WriteFile(container(), c.bytes);
        const TRunResult r = Decrypt(c.salvage ? std::vector<std::string>{"--salvage"}
                                               : std::vector<std::string>{});
        EXPECT_EQ(r.status, c.status) << r.err;
        std::vector<std::string> lines;
        // Splits stderr into lines; a final newline adds no empty line because from jumps to size.
        // Example "x\ny\n" gives "x" and "y".
        for (size_t from = 0; from < r.err.size();) {
            const size_t end = r.err.find('\n', from);
            lines.push_back(r.err.substr(from, end - from));
            from = end == std::string::npos ? r.err.size() : end + 1;
        }
        // Asserted first so the prefix checks below never index past the lines actually printed.
        ASSERT_GE(lines.size(), c.lines.size()) << r.err;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(lines[i].substr(0, c.lines[i].size()), c.lines[i]) << r.err;
        // Measured with the test's folder as a short one: the user's paths are as long as they are.
        for (std::string line : lines) {
            // Every occurrence of the temporary folder becomes "/t", so the width limit measures
            // the message, not the random folder name.
            for (size_t at = line.find(dir.Path().string()); at != std::string::npos;
                 at = line.find(dir.Path().string()))
                line.replace(at, dir.Path().string().size(), "/t");
            // Each line, with short paths, must stay under 160 characters.
            EXPECT_LT(line.size(), 160u) << line;
        }
        // Each fact must appear, and its first and last occurrences must coincide: said once.
        for (const std::string& fact : c.once) {
            const size_t first = r.err.find(fact);
            EXPECT_NE(first, std::string::npos) << fact << "\n" << r.err;
            EXPECT_EQ(first, r.err.rfind(fact)) << fact << "\n" << r.err;
        }
        // None of these endings may suggest --force, since none of them is stopped by an existing
        // file.
        EXPECT_EQ(r.err.find("--force"), std::string::npos) << r.err;
    }
    // The salvage of the cut container: the 49,999 bytes before the block the cut went through,
    // exactly.
    WriteFile(container(), whole.substr(0, 50296));
    // The cut case is run once more with --salvage to check the salvaged content itself, not only
    // the messages.
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    EXPECT_EQ(Decrypt({"--salvage"}).status, 6);
    // Exactly the first 49,999 plain bytes are kept, nothing from the block the cut passed
    // through.
    EXPECT_EQ(ReadFile(dir / "out/notes.txt.salvaged"), plain.substr(0, 49999));
}

// A salvage asks nothing about a file at the restored name and needs no --force: a damaged
// container is kept beside it (the taken .salvaged name numbered); a whole one would replace it,
// and that only as asked (here, without a terminal, not at all).
TEST_F(CliSalvage, SalvageNeedsNoForceForTheRestoredName)
{
    // Files already at the restored name and at the plain .salvaged name; neither may be touched.
    WriteFile(dir / "out/text.txt", "mine");
    WriteFile(dir / "out/text.txt.salvaged", "an earlier salvage");
    const TRunResult r = Decrypt({"--salvage"});
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_EQ(r.err.find("--force"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir / "out/text.txt"), "mine");
    EXPECT_EQ(ReadFile(dir / "out/text.txt.salvaged"), "an earlier salvage");
    // The two earlier files plus the new salvage under a numbered name and its report.
    EXPECT_EQ(OutNames().size(), 4u) << r.err;

    // An intact container makes the same command a normal restore, which does collide with
    // text.txt.
    fs::copy_file(DataPath("golden/aes-cbc-compressed.mvx"), container(),
                  fs::copy_options::overwrite_existing);
    const TRunResult intact = Decrypt({"--salvage"});
    // Without --force and without a terminal the existing file is refused (status 1) and left as
    // it was.
    EXPECT_EQ(intact.status, 1) << intact.err;
    EXPECT_NE(intact.err.find("use --force to replace it"), std::string::npos) << intact.err;
    EXPECT_EQ(ReadFile(dir / "out/text.txt"), "mine");
    EXPECT_EQ(OutNames().size(), 4u);
    // -f allows the replacement: status 0 and text.txt now holds the golden text.
    const TRunResult forced = Decrypt({"--salvage", "-f"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(ReadFile(dir / "out/text.txt"), ReadFile(DataPath("golden/text.txt")));
}

} // namespace
} // namespace mv::test
