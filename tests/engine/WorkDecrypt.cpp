/*
 * Tests DecryptFile end to end against containers made by EncryptFile, golden containers, damaged
 * fixtures, and byte-level truncation and flip sweeps. DecryptFileTest keeps containers in inDir()
 * and output in outDir(). It records the job through a TRecordingHost, so each test checks the
 * outcome and the Verified flag as well as the host's events, messages, job lines and updates. It
 * also checks the exact directory listings. MakeContainer encrypts through a separate host that
 * shares the password, then deletes the plain file, so the member plain is the only copy left to
 * compare with. Shared state that outlives a job, CurrentHeader and the wipe option, is checked
 * after finished, stopped and failed runs.
 */
#include "engine/Work.h"

#include "engine/ContainerHeader.h"
#include "tests/support/DecryptDirs.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace mv::engine {
namespace {

using test::GoldenPassword;
using test::ReadBytes;
using test::TRecordingHost;
using test::TTempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// The plain bytes behind every golden container; small_valid's body is its first 64 bytes, as the
// large-offset test shows.
std::vector<uint8_t> MixedBin()
{
    return ReadBytes(test::DataPath("golden/mixed.bin"));
}

// A container directory and an output directory side by side, so a test sees anything that
// lands outside the chosen one.
class DecryptFileTest : public test::TDecryptDirs
{
protected:
    // Works on a copy so a job that wipes or damages its input never touches the data directory;
    // overwrite_existing lets a test copy the same fixture again without an error.
    fs::path CopyFixture(const std::string& name)
    {
        const fs::path to = inDir() / (name + ".mvx");
        fs::copy_file(test::DataPath("fixtures/" + name + ".mvx"), to,
                      fs::copy_options::overwrite_existing);
        return to;
    }

    // Encrypts size pseudo-random bytes stored as name into inDir()/name.mvx.
    fs::path MakeContainer(size_t size, TJobOptions options, const std::string& name = "plain.bin")
    {
        // The seed follows the size, so each size gives different bytes; plain keeps them because
        // the file written next is deleted once encrypted.
        plain = test::PseudoRandomBytes(size, size + 7);
        WriteBytes(inDir() / name, plain);
        // A host of its own keeps the encryption's events and messages out of host, which the
        // tests inspect after decrypting; the copied password makes the later decrypt match.
        TRecordingHost writer;
        writer.PasswordText = host.PasswordText;
        const fs::path container = inDir() / (name + ".mvx");
        // Cleared first because loops reuse the same container name, and EncryptFile must not meet
        // an existing file there.
        fs::remove(container);
        EXPECT_EQ(EncryptFile(writer, options, inDir() / name, container).Outcome,
                  TJobOutcome::Finished);
        // After this, plain is the only copy of the bytes, so a match in the output can only come
        // from decryption.
        fs::remove(inDir() / name);
        return container;
    }

    // An empty range decrypts the whole file; a start and end pick out a container embedded in a
    // larger file, as the self-decrypting and 5 GiB tests do.
    TJobResult Decrypt(const fs::path& container, TContainerRange range = {})
    {
        return DecryptFile(host, options, container, outDir(), range);
    }

    std::vector<uint8_t> plain;
};

// ---- Round trips -------------------------------------------------------------------------------

class DecryptFileRoundTrip : public DecryptFileTest,
                             public ::testing::WithParamInterface<std::tuple<int, int>>
{
};

TEST_P(DecryptFileRoundTrip, RestoresEverySizeAndOptionSet)
{
    // algorithm runs over 0 to 5 and mode over 0 to 3, from the Combine in the instantiation
    // below.
    const auto [algorithm, mode] = GetParam();
    host.PasswordText = "round trip";
    // Besides empty and one-byte bodies, the sizes sit just below, at and just above 32767, plus
    // 40000 and twice 32767, so bodies end on and off that length.
    for (size_t size : {0u, 1u, 32766u, 32767u, 32768u, 40000u, 65534u}) {
        // Bit 0 of set turns on the check value and bit 1 the CRC-32: set 0 stores neither, set 3
        // stores both.
        for (int set = 0; set < 4; ++set) {
            TJobOptions writeOptions;
            writeOptions.AlgorithmIndex = static_cast<uint8_t>(algorithm);
            writeOptions.CipherModeIndex = static_cast<uint8_t>(mode);
            writeOptions.IncludePass = (set & 1) != 0;
            writeOptions.IncludeCRC = (set & 2) != 0;
            const fs::path container = MakeContainer(size, writeOptions);
            // Neither option nor cipher changes the size: a 1-byte body gives a 297-byte
            // container, so the header is always 296 bytes and the body is never padded.
            ASSERT_EQ(fs::file_size(container), 296 + size);
            const TJobResult result = Decrypt(container);
            ASSERT_EQ(result.Outcome, TJobOutcome::Finished)
                << size << " set " << set << host.AllMessages();
            // Only the CRC-32 confirms a plain body; a check value proves the password alone.
            EXPECT_EQ(result.Verified, (set & 2) != 0);
            // The output is named by the name stored in the container, not by the container's file
            // name plain.bin.mvx.
            EXPECT_EQ(result.OutputPath, outDir() / "plain.bin");
            EXPECT_EQ(ReadBytes(outDir() / "plain.bin"), plain) << size << " set " << set;
            EXPECT_EQ(OutNames(), std::vector<std::string>{"plain.bin"});
            // Removed so the next round finds the name free and is not asked whether to overwrite.
            fs::remove(outDir() / "plain.bin");
        }
    }
}

// 6 ciphers by 4 modes gives 24 instances, each running 7 sizes by 4 option sets, 28 round trips.
INSTANTIATE_TEST_SUITE_P(EveryCipherAndMode, DecryptFileRoundTrip,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Range(0, 4)));

// A body of many groups: they grow from 4 steps to 64 as they go and the last one is partial, the
// cipher bytes are read ahead and the output written behind on threads of their own. Every
// chaining value at a group's edge must be the serial one (a 64-bit and a 128-bit block, the
// block modes and 8-bit CFB), and the stored CRC-32 must still be taken.
class DecryptFileManyGroups : public DecryptFileTest,
                              public ::testing::WithParamInterface<std::tuple<int, int>>
{
};

TEST_P(DecryptFileManyGroups, RestoresEveryByteAcrossTheGroups)
{
    const auto [algorithm, mode] = GetParam();
    host.PasswordText = "many groups";
    TJobOptions writeOptions;
    writeOptions.AlgorithmIndex = static_cast<uint8_t>(algorithm);
    writeOptions.CipherModeIndex = static_cast<uint8_t>(mode);
    writeOptions.IncludeCRC = true;
    // (5 << 20) + 12345 = 5255225 bytes, enough for many groups and a partial last one.
    const fs::path container = MakeContainer((5 << 20) + 12345, writeOptions);
    const TJobResult result = Decrypt(container);
    ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
    EXPECT_TRUE(result.Verified);
    // Compared with == inside EXPECT_TRUE so a failure does not print two 5 MiB vectors.
    EXPECT_TRUE(ReadBytes(outDir() / "plain.bin") == plain);
}

// AES (128-bit blocks) in every mode; Blowfish (64-bit blocks) in CBC and 8-bit CFB.
INSTANTIATE_TEST_SUITE_P(BlockSizesAndModes, DecryptFileManyGroups,
                         ::testing::Values(std::tuple{1, 0}, std::tuple{1, 1}, std::tuple{1, 2},
                                           std::tuple{1, 3}, std::tuple{5, 0}, std::tuple{5, 1}));

// ---- Containers of the independent writer ------------------------------------------------------

class DecryptFileGolden : public DecryptFileTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(DecryptFileGolden, RestoresMixedBin)
{
    const fs::path container = test::DataPath("golden/" + GetParam());
    // The output directory is given with a trailing separator to check that such a path is still
    // taken as the directory.
    const TJobResult result = DecryptFile(host, options, container, outDir().string() + "/");
    ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
    // Every golden container but the one named nocheck must come out verified.
    EXPECT_EQ(result.Verified, GetParam() != "twofish-cbc-nocheck.mvx");
    EXPECT_EQ(OutNames(), std::vector<std::string>{"mixed.bin"});
    EXPECT_EQ(ReadBytes(outDir() / "mixed.bin"), MixedBin());
}

std::vector<std::string> GoldenPlainContainers()
{
    // One unverified container plus 6 ciphers by 4 modes, 25 names in all.
    std::vector<std::string> names = {"twofish-cbc-nocheck.mvx"};
    for (const char* cipher : {"twofish", "aes", "rc2", "gost", "cast128", "blowfish"})
        for (const char* mode : {"cbc", "cfb8", "cfb", "ofb"})
            names.push_back(std::string(cipher) + "-" + mode + "-plain.mvx");
    return names;
}

INSTANTIATE_TEST_SUITE_P(PlainBodies, DecryptFileGolden,
                         ::testing::ValuesIn(GoldenPlainContainers()), [](const auto& info) {
                             // Drops the 4-character ".mvx" and turns '-' into '_', since gtest
                             // parameter names may hold only letters, digits and underscores.
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(DecryptFileTest, SelfDecryptingFileIsAContainerInARange)
{
    const fs::path exe = test::DataPath("golden/sfx-twofish-cbc-plain.exe");
    // Read as a whole, the executable is not a container and nothing is written.
    EXPECT_EQ(Decrypt(exe).Outcome, TJobOutcome::InvalidFileType);
    EXPECT_TRUE(OutNames().empty());
    const auto size = static_cast<int64_t>(fs::file_size(exe));
    // The range starts 50000 bytes in and stops 16 bytes short of the end, where the container
    // lies inside the executable.
    const TJobResult result = Decrypt(exe, {50000, size - 16});
    ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
    EXPECT_EQ(ReadBytes(outDir() / "mixed.bin"), MixedBin());
}

TEST_F(DecryptFileTest, CompressedContainersAreHandedOn)
{
    // Both compressed containers restore the same text.txt; the file is removed each round so the
    // second one finds the name free.
    for (const char* name : {"aes-cbc-compressed.mvx", "twofish-ofb-compressed.mvx"}) {
        EXPECT_EQ(Decrypt(test::DataPath(std::string("golden/") + name)).Outcome,
                  TJobOutcome::Finished)
            << host.AllMessages();
        EXPECT_EQ(ReadBytes(outDir() / "text.txt"), ReadBytes(test::DataPath("golden/text.txt")));
        fs::remove(outDir() / "text.txt");
    }
}

// ---- Bad containers ----------------------------------------------------------------------------

struct TFixtureCase
{
    // Name of a file under fixtures/, without the .mvx ending.
    const char* fixture;
    // The outcome DecryptFile must report for this fixture.
    TJobOutcome outcome;
    const char* output; // the one name left in the output directory, or nullptr
    // Byte length the one output file must have; 0 where there is none.
    size_t outputSize;
    // Said after "Invalid input file type !" where there is more to say; nullptr: nothing.
    const char* reason = nullptr;
};

// Reasons shared by several fixtures, compared word for word with the host's message.
constexpr const char* UnknownCipher = "the cipher or mode it names is unknown";
constexpr const char* NoFileName =
    "the file name stored in it is empty or names a directory, not a file";

class DecryptFileFixture : public DecryptFileTest,
                           public ::testing::WithParamInterface<TFixtureCase>
{
};

TEST_P(DecryptFileFixture, ReactsToItsFault)
{
    const TFixtureCase& c = GetParam();
    const fs::path container = CopyFixture(c.fixture);
    // Read before decrypting so the test can prove the job never changed its input.
    const auto before = ReadBytes(container);
    const TJobResult result = Decrypt(container);
    EXPECT_EQ(result.Outcome, c.outcome) << host.AllMessages();
    if (c.output) {
        EXPECT_EQ(OutNames(), std::vector<std::string>{c.output});
        const auto restored = ReadBytes(outDir() / c.output);
        EXPECT_EQ(restored.size(), c.outputSize);
        // Only a finished output is compared, and only with the first outputSize bytes of
        // mixed.bin, as std::equal stops at the end of restored.
        if (c.outcome == TJobOutcome::Finished) {
            const auto mixed = MixedBin();
            EXPECT_TRUE(std::equal(restored.begin(), restored.end(), mixed.begin()));
        }
    } else {
        EXPECT_TRUE(OutNames().empty());
    }
    // Nothing beside the two directories, the container unchanged.
    EXPECT_EQ(root.Names(), (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(ReadBytes(container), before);
    // A refused file type ends before any password is read and gives exactly two events, the
    // refusal line and an error message.
    if (c.outcome == TJobOutcome::InvalidFileType) {
        // For name_control_char this gives "Message:Invalid input file type !\n(the file name
        // stored in it holds control characters)"; without a reason, only the first line.
        const std::string said = std::string("Message:Invalid input file type !") +
                                 (c.reason ? std::string("\n(") + c.reason + ")" : "");
        EXPECT_EQ(host.Events, (std::vector<std::string>{
                                   "Refused:Decryption FAILED >> " + container.string(), said}));
        EXPECT_EQ(host.Messages.back().Kind, TMessageKind::Error);
        EXPECT_EQ(host.PasswordReads, 0);
    }
}

// Header faults are refused with no output. The set compressed flag reports Damaged. Body faults
// are written beside the stored name with .crc-mismatch, at the body length found: 64 flipped, 40
// truncated, 80 appended. An altered check value reports InvalidPassword.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, DecryptFileFixture,
    ::testing::Values(
        TFixtureCase{"small_valid", TJobOutcome::Finished, "small.bin", 64},
        TFixtureCase{"header_short", TJobOutcome::InvalidFileType, nullptr, 0},
        TFixtureCase{"header_only_partial", TJobOutcome::InvalidFileType, nullptr, 0},
        TFixtureCase{"header_bad_mark_length", TJobOutcome::InvalidFileType, nullptr, 0},
        TFixtureCase{"header_bad_mark_case", TJobOutcome::InvalidFileType, nullptr, 0},
        TFixtureCase{"header_unlisted_cipher", TJobOutcome::InvalidFileType, nullptr, 0,
                     UnknownCipher},
        TFixtureCase{"header_cipher_id_262", TJobOutcome::InvalidFileType, nullptr, 0,
                     UnknownCipher},
        TFixtureCase{"header_unlisted_mode", TJobOutcome::InvalidFileType, nullptr, 0,
                     UnknownCipher},
        TFixtureCase{"header_mode_high_bytes", TJobOutcome::InvalidFileType, nullptr, 0,
                     UnknownCipher},
        TFixtureCase{"header_compressed_flag", TJobOutcome::Damaged, nullptr, 0},
        TFixtureCase{"name_with_parent_dir", TJobOutcome::Finished, "escaped.bin", 64},
        TFixtureCase{"name_absolute", TJobOutcome::Finished, "absolute.bin", 64},
        TFixtureCase{"name_windows_path", TJobOutcome::Finished, "windows.bin", 64},
        TFixtureCase{"name_drive_relative", TJobOutcome::Finished, "drive.bin", 64},
        TFixtureCase{"name_empty", TJobOutcome::InvalidFileType, nullptr, 0, NoFileName},
        TFixtureCase{"name_dot_dot", TJobOutcome::InvalidFileType, nullptr, 0, NoFileName},
        TFixtureCase{"name_trailing_separator", TJobOutcome::InvalidFileType, nullptr, 0,
                     NoFileName},
        TFixtureCase{"name_control_char", TJobOutcome::InvalidFileType, nullptr, 0,
                     "the file name stored in it holds control characters"},
        TFixtureCase{"body_flipped_byte", TJobOutcome::CrcMismatch, "small.bin.crc-mismatch", 64},
        TFixtureCase{"body_truncated", TJobOutcome::CrcMismatch, "small.bin.crc-mismatch", 40},
        TFixtureCase{"body_appended", TJobOutcome::CrcMismatch, "small.bin.crc-mismatch", 80},
        TFixtureCase{"check_value_altered", TJobOutcome::InvalidPassword, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.fixture); });

TEST_F(DecryptFileTest, TruncationAtEveryOffset)
{
    TJobOptions writeOptions;
    writeOptions.IncludePass = writeOptions.IncludeCRC = true;
    // A 100-byte body gives a 396-byte container, so the loop runs 397 cuts from empty to whole.
    const auto whole = ReadBytes(MakeContainer(100, writeOptions, "cut.bin"));
    const fs::path container = inDir() / "cut.mvx";
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        WriteBytes(container, std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        // A fresh host for each cut, so no answers or events carry over from the cut before.
        TRecordingHost cutHost;
        cutHost.PasswordText = host.PasswordText;
        const TJobOutcome outcome = DecryptFile(cutHost, options, container, outDir()).Outcome;
        // Below 296 bytes not even the header is whole, so the file type is refused.
        if (cut < 296) {
            EXPECT_EQ(outcome, TJobOutcome::InvalidFileType) << cut;
            EXPECT_TRUE(OutNames().empty()) << cut;
        } else if (cut == whole.size()) {
            EXPECT_EQ(outcome, TJobOutcome::Finished);
            ASSERT_EQ(OutNames(), std::vector<std::string>{"cut.bin"});
            fs::remove(outDir() / "cut.bin");
        } else {
            // The header carries the plain length: a cut body is told as cut, and nothing is
            // written.
            EXPECT_EQ(outcome, TJobOutcome::Damaged) << cut;
            EXPECT_TRUE(OutNames().empty()) << cut;
            // A salvage keeps the bytes that are right: all that is there but a CBC block cut
            // in two (this Twofish body's first step is one portion, its blocks 16 bytes).
            TRecordingHost salvageHost;
            salvageHost.PasswordText = host.PasswordText;
            // Same options as the plain run with Salvage on; the outcome stays Damaged but the
            // output differs.
            TJobOptions salvaging = options;
            salvaging.Salvage = true;
            EXPECT_EQ(DecryptFile(salvageHost, salvaging, container, outDir()).Outcome,
                      TJobOutcome::Damaged);
            // there is the body bytes present, right the whole 16-byte blocks among them: a cut at
            // 350 gives 54 and keeps 48; a cut at 300 gives 4 and keeps 0.
            const int64_t there = static_cast<int64_t>(cut) - 296;
            const int64_t right = there - there % 16;
            if (right == 0) {
                EXPECT_TRUE(OutNames().empty()) << cut << ": nothing to keep";
                continue;
            }
            const auto restored = ReadBytes(outDir() / "cut.bin.salvaged");
            ASSERT_EQ(static_cast<int64_t>(restored.size()), right) << cut;
            EXPECT_TRUE(std::equal(restored.begin(), restored.end(), plain.begin())) << cut;
            // Salvaged output is cleared so the next cut starts with an empty output directory.
            for (const std::string& name : OutNames())
                fs::remove(outDir() / name);
        }
    }
}

TEST_F(DecryptFileTest, FlippedHeaderBytes)
{
    TJobOptions writeOptions;
    writeOptions.IncludePass = writeOptions.IncludeCRC = true;
    // A 1000-byte body, so the container is 1296 bytes; only the 296 header bytes are flipped
    // below.
    const auto whole = ReadBytes(MakeContainer(1000, writeOptions, "flip.bin"));
    const fs::path container = inDir() / "flip.mvx";
    // The outcome each flipped header byte must cause: 0 to 3 a CRC-32 mismatch, 4 to 9 and 268 to
    // 275 a refused file type, 284 to 291 a wrong password, 293 Damaged, any other offset a
    // finished job.
    const auto expectedAt = [](int offset) {
        if (offset <= 3)
            return TJobOutcome::CrcMismatch;
        if (offset <= 9) // the mark; a name length that reaches into the zero tail
            return TJobOutcome::InvalidFileType;
        if (offset >= 268 && offset <= 275)
            return TJobOutcome::InvalidFileType;
        if (offset >= 284 && offset <= 291)
            return TJobOutcome::InvalidPassword;
        if (offset == 293) // a plain body read as compressed: no chunk table there
            return TJobOutcome::Damaged;
        return TJobOutcome::Finished; // name bytes, padding, chunk fields, true stays true
    };
    for (int offset = 0; offset < 296; ++offset) {
        auto bytes = whole;
        // XOR with 0xFF inverts all eight bits, so the byte always changes whatever its value.
        bytes[offset] ^= 0xFF;
        WriteBytes(container, bytes);
        TRecordingHost flipHost;
        flipHost.PasswordText = host.PasswordText;
        const TJobResult result = DecryptFile(flipHost, options, container, outDir());
        ASSERT_EQ(result.Outcome, expectedAt(offset)) << offset;
        const auto names = OutNames();
        if (result.Outcome == TJobOutcome::Finished) {
            ASSERT_EQ(names.size(), 1u) << offset;
            // Only a flip in bytes 10 to 17 may finish under another name; for a flip at 12, the
            // output is still the right bytes, under a changed name.
            EXPECT_EQ(names[0] == "flip.bin", offset < 10 || offset > 17) << offset;
            EXPECT_EQ(ReadBytes(outDir() / names[0]), plain) << offset;
        } else if (result.Outcome == TJobOutcome::CrcMismatch) {
            EXPECT_EQ(names, std::vector<std::string>{"flip.bin.crc-mismatch"});
        } else {
            EXPECT_TRUE(names.empty()) << offset;
        }
        for (const auto& name : names)
            fs::remove(outDir() / name);
        // Whatever the flipped byte, nothing is written outside the two directories.
        EXPECT_EQ(root.Names(), (std::vector<std::string>{"in", "out"}));
    }
}

// ---- Passwords ---------------------------------------------------------------------------------

TEST_F(DecryptFileTest, WrongPassword)
{
    // One row per option pair: the job line prefix expected and the start of the one message, or
    // nullptr where no message is checked.
    const struct
    {
        bool pass, crc;
        TJobOutcome outcome;
        const char* line;
        const char* message;
    } cases[] = {
        {true, true, TJobOutcome::InvalidPassword, "Decryption FAILED >> ", "Invalid password !"},
        {true, false, TJobOutcome::InvalidPassword, "Decryption FAILED >> ", "Invalid password !"},
        {false, true, TJobOutcome::CrcMismatch,
         "Decryption FAILED : ", "Invalid CRC32 for output file !"},
        // Nothing tells this one: said to be unconfirmed, with a warning.
        {false, false, TJobOutcome::Finished, "Decryption not confirmed >> ", nullptr},
    };
    for (const auto& c : cases) {
        TJobOptions writeOptions;
        writeOptions.IncludePass = c.pass;
        writeOptions.IncludeCRC = c.crc;
        // Containers are written with "right" and read by a separate host that answers "wrong".
        host.PasswordText = "right";
        const fs::path container = MakeContainer(50000, writeOptions);
        TRecordingHost wrong;
        wrong.PasswordText = "wrong";
        const TJobResult result = DecryptFile(wrong, options, container, outDir());
        EXPECT_EQ(result.Outcome, c.outcome);
        EXPECT_FALSE(result.Verified);
        // Exactly one job line: the row's prefix followed by the container path.
        EXPECT_EQ(wrong.JobLines, std::vector<std::string>{c.line + container.string()});
        if (c.message) {
            ASSERT_EQ(wrong.Messages.size(), 1u);
            EXPECT_EQ(wrong.Messages[0].Kind, TMessageKind::Information);
            // rfind at position 0 returning 0 is a starts-with test, so the message may carry more
            // after the prefix.
            EXPECT_EQ(wrong.Messages[0].Text.rfind(c.message, 0), 0u) << wrong.Messages[0].Text;
            // After these failures the wrong password is kept, not cleared.
            EXPECT_FALSE(wrong.PasswordCleared);
        }
        if (c.outcome == TJobOutcome::InvalidPassword) {
            // A failed check value stops the job before any byte is written or any progress update
            // is sent.
            EXPECT_TRUE(OutNames().empty()); // nothing left in the output directory
            EXPECT_TRUE(wrong.Updates.empty());
        } else {
            // Without a check value the wrong bytes are written, of the right length: known
            // wrong beside the real name, or unconfirmed under it (the name was free).
            const std::string name =
                c.outcome == TJobOutcome::CrcMismatch ? "plain.bin.crc-mismatch" : "plain.bin";
            ASSERT_EQ(OutNames(), std::vector<std::string>{name});
            EXPECT_EQ(fs::file_size(outDir() / name), 50000u);
            // Same length as the plain bytes but different content, since the wrong key decrypted
            // them.
            EXPECT_NE(ReadBytes(outDir() / name), plain);
            fs::remove(outDir() / name);
        }
        // No outcome here removes the container.
        EXPECT_TRUE(fs::exists(container));
    }
}

// ---- Where the output goes ---------------------------------------------------------------------

TEST_F(DecryptFileTest, SameFileUnderAnyNameIsRefusedUntouched)
{
    const auto bytes = ReadBytes(test::DataPath("fixtures/small_valid.mvx"));
    TTempDir elsewhere;
    WriteBytes(elsewhere / "c.mvx", bytes);
    const struct
    {
        const char* how;
        // Sets up one layout and returns the path to hand DecryptFile as the container.
        std::function<fs::path()> make; // returns the container path
    } cases[] = {
        {"named as its stored name",
         [&] {
             // The container itself sits at out/small.bin, the path its stored name asks for.
             WriteBytes(outDir() / "small.bin", bytes);
             return outDir() / "small.bin";
         }},
        {"symlink at the output",
         [&] {
             // The output name is a symlink that leads to the container kept elsewhere.
             fs::create_symlink(elsewhere / "c.mvx", outDir() / "small.bin");
             return elsewhere / "c.mvx";
         }},
        {"hard link at the output",
         [&] {
             // The output name is a second directory entry for the container's own file.
             fs::create_hard_link(elsewhere / "c.mvx", outDir() / "small.bin");
             return elsewhere / "c.mvx";
         }},
    };
    for (const auto& c : cases) {
        const fs::path container = c.make();
        TRecordingHost same;
        same.PasswordText = GoldenPassword;
        // A Yes is ready for any overwrite question, yet none may be asked: the same-file refusal
        // comes first.
        same.Answers = {TAnswer::Yes};
        EXPECT_EQ(DecryptFile(same, options, container, outDir()).Outcome, TJobOutcome::SameFile)
            << c.how;
        ASSERT_EQ(same.Messages.size(), 1u) << c.how;
        EXPECT_EQ(same.Messages[0].Kind, TMessageKind::Plain);
        EXPECT_EQ(same.Messages[0].Text, "Input and output must not be the same !");
        // The message points at the decrypt output field.
        EXPECT_EQ(same.Messages[0].Focus, TFocus::DecOutput);
        EXPECT_TRUE(same.Questions.empty());
        EXPECT_EQ(ReadBytes(container), bytes) << c.how;
        // The entry at out/small.bin is left in place and removed before the next case builds its
        // own.
        EXPECT_EQ(OutNames(), std::vector<std::string>{"small.bin"});
        fs::remove(outDir() / "small.bin");
    }
}

TEST_F(DecryptFileTest, ASymlinkPlantedAtTheOutputIsReplacedNotFollowed)
{
    TTempDir elsewhere;
    const std::vector<uint8_t> victim = {1, 2, 3, 4};
    WriteBytes(elsewhere / "victim", victim);
    // A symlink at the output name leads to a file outside both directories.
    fs::create_symlink(elsewhere / "victim", outDir() / "small.bin");
    const fs::path container = CopyFixture("small_valid");
    // Declining the overwrite must leave the symlink as it was.
    host.Answers = {TAnswer::No};
    EXPECT_EQ(Decrypt(container).Outcome, TJobOutcome::OverwriteDeclined);
    EXPECT_TRUE(fs::is_symlink(outDir() / "small.bin"));
    // Accepting replaces the link itself with a 64-byte regular file; the file it pointed to keeps
    // its bytes and gains no neighbour.
    host.Answers = {TAnswer::Yes};
    EXPECT_EQ(Decrypt(container).Outcome, TJobOutcome::Finished);
    EXPECT_FALSE(fs::is_symlink(outDir() / "small.bin"));
    EXPECT_EQ(fs::file_size(outDir() / "small.bin"), 64u);
    EXPECT_EQ(ReadBytes(elsewhere / "victim"), victim);
    EXPECT_EQ(elsewhere.Names(), std::vector<std::string>{"victim"});
}

TEST_F(DecryptFileTest, MissingAndUnopenableInputsAndUncreatableOutput)
{
    EXPECT_EQ(Decrypt(inDir() / "missing.mvx").Outcome, TJobOutcome::InputMissing);
    EXPECT_EQ(host.Messages.back().Text, "Input file doesn't exist !");
    EXPECT_EQ(host.Messages.back().Focus, TFocus::DecInput);
    // A directory given as the container exists but is refused as not a regular file.
    EXPECT_EQ(Decrypt(inDir()).Outcome, TJobOutcome::InputUnopenable);
    EXPECT_EQ(host.Messages.back().Text, "Unable to open input file\n\"" + inDir().string() +
                                             "\" is a directory, not a regular file");
    const fs::path container = CopyFixture("small_valid");
    // The output directory does not exist, so no output file can be created in it.
    const TJobResult result = DecryptFile(host, options, container, root / "no-such-dir");
    EXPECT_EQ(result.Outcome, TJobOutcome::OutputUncreatable);
    EXPECT_EQ(host.Messages.back().Text.rfind("Unable to create output file\n", 0), 0u);
    EXPECT_NE(host.Messages.back().Text.find("no-such-dir"), std::string::npos);
    // None of these three refusals added a job line, and nothing was left in root.
    EXPECT_TRUE(host.JobLines.empty());
    EXPECT_EQ(root.Names(), (std::vector<std::string>{"in", "out"}));
}

// ---- Endings -----------------------------------------------------------------------------------

TEST_F(DecryptFileTest, FinishedJobShowsItsStepsAndCleansUp)
{
    const fs::path container = CopyFixture("small_valid");
    const TJobResult result = Decrypt(container);
    ASSERT_EQ(result.Outcome, TJobOutcome::Finished);
    EXPECT_TRUE(result.Verified);
    const std::string in = container.string();
    const std::string out = (outDir() / "small.bin").string();
    // Begin, one loop with its end, then Finished: the whole event list of a finished job.
    EXPECT_EQ(host.Events, (std::vector<std::string>{"Begin:Task : Decrypting " + in,
                                                     "Loop:Compressed to : 100 %", "EndLoop",
                                                     "Finished:focus:Decryption OK >> " + in}));
    // The CRC-32 was taken while the bytes were written: no second pass over the output.
    EXPECT_TRUE(host.WaitWindows.empty());
    // One update for a 64-byte body: 64 body bytes processed out of 360, the 296-byte header plus
    // the body.
    ASSERT_EQ(host.Updates.size(), 1u);
    EXPECT_EQ(host.Updates[0].ProcessedBytes, 64);
    EXPECT_EQ(host.Updates[0].TotalBytes, 360);
    EXPECT_EQ(host.Updates[0].SpeedText.rfind("Decryption speed : ", 0), 0u);
    EXPECT_TRUE(host.PasswordCleared);
    // The shared CurrentHeader is back to its default-constructed bytes once the job ends.
    EXPECT_EQ(CurrentHeader.Encode(), THeaderBytes{});
}

TEST_F(DecryptFileTest, StopWipesThePartialOutputAndKeepsTheContainer)
{
    // A body of one group is decrypted on the calling thread; a longer one on the machine's
    // threads, stopped after its second group.
    for (const size_t size : {size_t{100000}, size_t{20} * 32767 + 5}) {
        const fs::path container = MakeContainer(size, {});
        const auto before = ReadBytes(container);
        // A fresh host per size, so events and wait windows from the first run do not add to the
        // second.
        host = TRecordingHost();
        host.PasswordText = GoldenPassword;
        // Wiping the input is asked for, yet a stopped job must leave the container unchanged.
        options.DecWipeInput = true;
        // Stops in the first loop round for the one-group body and the second round for the longer
        // one.
        host.StopInLoopRound = size == 100000 ? 1 : 2;
        EXPECT_EQ(Decrypt(container).Outcome, TJobOutcome::Stopped) << size;
        ASSERT_EQ(host.WaitWindows.size(), 1u) << size;
        // The one wait window is the partial output in outDir() being wiped.
        EXPECT_EQ(host.WaitWindows[0].rfind("  Wipping file  |" + outDir().string() + "/", 0), 0u);
        EXPECT_EQ(host.JobLines,
                  std::vector<std::string>{"Decryption STOPPED >> " + container.string()});
        EXPECT_TRUE(host.PasswordCleared);
        EXPECT_TRUE(OutNames().empty()) << size;
        EXPECT_EQ(ReadBytes(container), before) << size;
        // Unlike a finished job or a CRC-32 mismatch, a stop leaves the header mark in
        // CurrentHeader.
        EXPECT_TRUE(CurrentHeader.HasMark());
    }
}

TEST_F(DecryptFileTest, InputIsWipedOnlyAfterAVerifiedSuccess)
{
    options.DecWipeInput = true;
    const fs::path damaged = CopyFixture("body_flipped_byte");
    // A CRC-32 mismatch is not a verified success, so the container survives despite DecWipeInput.
    EXPECT_EQ(Decrypt(damaged).Outcome, TJobOutcome::CrcMismatch);
    EXPECT_TRUE(fs::exists(damaged));
    EXPECT_EQ(CurrentHeader.Encode(), THeaderBytes{}); // cleared after a CRC-32 mismatch too
    fs::remove(outDir() / "small.bin.crc-mismatch");
    const fs::path good = CopyFixture("small_valid");
    EXPECT_EQ(Decrypt(good).Outcome, TJobOutcome::Finished);
    // Only the finished, verified job removes its container.
    EXPECT_FALSE(fs::exists(good));
    EXPECT_EQ(OutNames(), std::vector<std::string>{"small.bin"});
}

// ---- Failing writes and large offsets ----------------------------------------------------------

void ExpectCleanWriteFailure(const TRecordingHost& host, const TJobResult& result,
                             const fs::path& output, const std::vector<uint8_t>& oldOutput,
                             const fs::path& container, const std::vector<uint8_t>& containerBytes)
{
    // Shared checks for a write that fails partway. The outcome is IoFailed, and the last message
    // names the output path. A failed job line was logged and the partial output was wiped. The
    // directory holds only the output name, which keeps its old bytes. The container is unchanged.
    EXPECT_EQ(result.Outcome, TJobOutcome::IoFailed);
    ASSERT_FALSE(host.Messages.empty());
    EXPECT_NE(host.Messages.back().Text.find(output.string()), std::string::npos)
        << host.Messages.back().Text;
    EXPECT_EQ(host.JobLines.back().rfind("Decryption FAILED >> ", 0), 0u);
    // The partial plain output was wiped, not just deleted.
    ASSERT_FALSE(host.WaitWindows.empty());
    EXPECT_EQ(host.WaitWindows.back().rfind("  Wipping file  |", 0), 0u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(output.parent_path()))
        names.push_back(entry.path().filename().string());
    // Only the output's own name is left in its directory; no other file remains after the
    // failure.
    EXPECT_EQ(names, std::vector<std::string>{output.filename().string()});
    EXPECT_EQ(ReadBytes(output), oldOutput);
    EXPECT_EQ(ReadBytes(container), containerBytes);
}

TEST_F(DecryptFileTest, FullDiskOnASmallTmpfs)
{
    // A 64 KiB tmpfs cannot hold the 300000-byte output, so the write must fail for lack of space.
    test::TSmallTmpfs tmpfs(root / "disk", 64 * 1024);
    if (!tmpfs.Mounted())
        GTEST_SKIP() << "needs root and tmpfs mounts";
    const fs::path container = MakeContainer(300000, {});
    const auto containerBytes = ReadBytes(container);
    const std::vector<uint8_t> old = {4, 4};
    // An existing file at the output name, to prove a failed job leaves its old bytes in place.
    WriteBytes(root / "disk" / "plain.bin", old);
    options.DecWipeInput = true;
    // Yes lets the job overwrite the existing plain.bin, so it gets as far as writing.
    host.Answers = {TAnswer::Yes};
    const TJobResult result = DecryptFile(host, options, container, root / "disk");
    ExpectCleanWriteFailure(host, result, root / "disk" / "plain.bin", old, container,
                            containerBytes);
    EXPECT_NE(host.Messages.back().Text.find("No space left on device"), std::string::npos);
}

TEST_F(DecryptFileTest, FailingWriteUnderAFileSizeLimit)
{
    const fs::path container = MakeContainer(200000, {});
    const auto containerBytes = ReadBytes(container);
    const std::vector<uint8_t> old = {8};
    WriteBytes(outDir() / "plain.bin", old);
    options.DecWipeInput = true;
    host.Answers = {TAnswer::Yes};
    TJobResult result;
    {
        // The limit lives in its own scope, so it is lifted before the checks below read and
        // compare files.
        test::TFileSizeLimit limit(100000);
        result = Decrypt(container);
    }
    ExpectCleanWriteFailure(host, result, outDir() / "plain.bin", old, container, containerBytes);
}

TEST_F(DecryptFileTest, ContainerBeyondFourGibibytesInAFile)
{
    // A sparse file with the container at 5 GiB and a trailer behind it: every offset and size
    // of the job is beyond 32 bits.
    const auto bytes = ReadBytes(test::DataPath("fixtures/small_valid.mvx"));
    const fs::path big = inDir() / "big.bin";
    // 5 << 30 is 5368709120, an offset past 32 bits.
    const int64_t at = int64_t{5} << 30;
    {
        // Writing at that offset leaves a sparse file, so the test needs no 5 GiB of real data.
        const int handle = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(handle, 0);
        ASSERT_EQ(::pwrite(handle, bytes.data(), bytes.size(), at),
                  static_cast<ssize_t>(bytes.size()));
        // Sixteen bytes after the container, outside the range given, so the job must stop at the
        // range end.
        ASSERT_EQ(::pwrite(handle, "TRAILER-16-BYTES", 16, at + static_cast<int64_t>(bytes.size())),
                  16);
        ::close(handle);
    }
    const int64_t end = at + static_cast<int64_t>(bytes.size());
    const TJobResult result = Decrypt(big, {at, end});
    ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
    ASSERT_EQ(host.Updates.size(), 1u);
    // The total is counted from the range start: 360 as for the container on its own.
    EXPECT_EQ(host.Updates[0].TotalBytes, 360);
    const auto mixed = MixedBin();
    EXPECT_EQ(ReadBytes(outDir() / "small.bin"),
              std::vector<uint8_t>(mixed.begin(), mixed.begin() + 64));
}

// Four GiB and more through both jobs: minutes of disk traffic, so run by hand with
// --gtest_also_run_disabled_tests --gtest_filter='*FourGibibyte*'.
TEST_F(DecryptFileTest, DISABLED_RoundTripOfFourGibibytesAndMore)
{
    const fs::path input = inDir() / "huge.bin";
    // (4 << 30) + 1000 = 4294968296 bytes, just past 32 bits.
    const int64_t size = (int64_t{4} << 30) + 1000;
    {
        // Pseudo-random blocks, so no two steps of the body repeat.
        std::ofstream file(input, std::ios::binary);
        // Written in 1 MiB blocks, each seeded by its offset; the last block holds the remaining
        // 1000 bytes.
        for (int64_t at = 0; at < size; at += 1 << 20) {
            const auto block =
                test::PseudoRandomBytes(static_cast<size_t>(std::min<int64_t>(1 << 20, size - at)),
                                        static_cast<uint64_t>(at));
            file.write(reinterpret_cast<const char*>(block.data()),
                       static_cast<std::streamsize>(block.size()));
        }
    }
    TJobOptions writeOptions;
    writeOptions.AlgorithmIndex = 1; // AES, the fastest
    writeOptions.IncludePass = writeOptions.IncludeCRC = true;
    ASSERT_EQ(EncryptFile(host, writeOptions, input, inDir() / "huge.mvx").Outcome,
              TJobOutcome::Finished);
    // The container is the body plus the 296-byte header, as for small bodies.
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(inDir() / "huge.mvx")), 296 + size);
    fs::rename(input, inDir() / "huge.orig");
    const TJobResult result = Decrypt(inDir() / "huge.mvx");
    ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages(); // the CRC-32 agrees
    EXPECT_EQ(static_cast<int64_t>(fs::file_size(outDir() / "huge.bin")), size);
    EXPECT_EQ(host.Updates.back().Progress, 99); // the header counts in the decrypt total
}

} // namespace
} // namespace mv::engine
