// The damage map of a refused decryption and the salvage on request, on the damaged containers of
// tools/make-fixtures and on every golden compressed container cut short.
#include "engine/Work.h"

#include "engine/ContainerHeader.h"
#include "tests/support/DecryptDirs.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace mv::engine {
namespace {

using test::GoldenPassword;
using test::ReadBytes;
using test::TRecordingHost;
using test::TTempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// A stretch of the salvaged file: the original's bytes, zero bytes, or bytes that must differ
// from the original's (a CBC block cut in two).
struct TStretch
{
    // Offset of the stretch in the salvaged file; the offsets match the original's because a
    // salvage keeps bytes in place.
    int64_t Begin;
    int64_t Size;
    char Kind; // 'o' original, 'z' zero, 'w' wrong
};

// One damaged container: the outcome and map a plain decryption must give, and the exact layout,
// summary and report lines a salvage must give.
struct TSalvageCase
{
    // File name under fixtures/ without ".mvx"; it also names the parameterised case.
    const char* fixture;
    const char* plainFile; // in golden/
    const char* name;      // stored name
    TJobOutcome refused;   // the outcome without a salvage
    // The exact DamageMap lines, in order. The refusal also records each one as a job note and in
    // the last message box.
    std::vector<std::string> map;
    std::vector<TStretch> salvaged; // the whole salvaged file, in order
    // The summary line; the report and the salvaged job note must carry it too.
    const char* recovered;
    // Each must appear followed by a newline. An empty list requires nothing beyond the summary
    // and source lines.
    std::vector<std::string> report; // lines the report holds
};

// text.txt is 70000 bytes in chunks of 32767, 32767 and 4466. The percentages are cut, not
// rounded, to one decimal: 32767 + 4466 = 37233 of 70000 is 53.19 %, shown as 53.1, and 1000 of
// 33767 is 2.96 %, shown as 2.9.
const TSalvageCase SalvageCases[] = {
    {"salvage_chunk_flipped_bit",
     "text.txt",
     "text.txt",
     TJobOutcome::Damaged,
     {"chunk 2 of 3 (bytes 32767\u201365533 of the file) does not inflate: inflates to more "
      "bytes than the chunk holds",
      "2 chunks are intact"},
     {{0, 32767, 'o'}, {32767, 32767, 'z'}, {65534, 4466, 'o'}},
     "recovered 2 of 3 chunks, 53.1 % of the bytes",
     {"  bytes 0\u201332766 of the file (chunk 1 of 3)",
      "  bytes 65534\u201369999 of the file (chunk 3 of 3)",
      "  bytes 32767\u201365533 of the file (chunk 2 of 3): inflates to more bytes than the chunk "
      "holds"}},
    {"salvage_table_entry_short",
     "text.txt",
     "text.txt",
     TJobOutcome::Damaged,
     {"entry 1 of the chunk table says 1660 bytes; the chunk has 1663", "3 chunks are intact"},
     {{0, 70000, 'o'}},
     "recovered 3 of 3 chunks, 100.0 % of the bytes",
     {"  bytes 0\u201369999 of the file (chunks 1 to 3 of 3)"}},
    {"salvage_table_entry_long",
     "text.txt",
     "text.txt",
     TJobOutcome::Damaged,
     {"entry 1 of the chunk table says 1666 bytes; the chunk has 1663", "3 chunks are intact"},
     {{0, 70000, 'o'}},
     "recovered 3 of 3 chunks, 100.0 % of the bytes",
     {"  bytes 0\u201369999 of the file (chunks 1 to 3 of 3)"}},
    {"salvage_last_chunk_cut",
     "text.txt",
     "text.txt",
     TJobOutcome::Damaged,
     {"chunk 3 of 3 (bytes 65534\u201369999 of the file) is missing: the container is cut inside "
      "chunk 3",
      "2 chunks are intact"},
     {{0, 65534, 'o'}},
     "recovered 2 of 3 chunks, 93.6 % of the bytes",
     {"Missing (not in the salvaged file):",
      "  bytes 65534\u201369999 of the file (chunk 3 of 3): the container is cut inside chunk 3"}},
    {"salvage_table_cut",
     "text.txt",
     "text.txt",
     TJobOutcome::Damaged,
     {"the chunk table is cut: 3 of its 6 bytes are there", "3 chunks are intact"},
     {{0, 70000, 'o'}},
     "recovered 3 of 3 chunks, 100.0 % of the bytes",
     {"  the chunk table is cut: 3 of its 6 bytes are there"}},
    {"salvage_table_cut_ofb",
     "text.txt",
     "text.txt",
     TJobOutcome::Damaged,
     {"the chunk table is cut: 2 of its 6 bytes are there", "3 chunks are intact"},
     {{0, 70000, 'o'}},
     "recovered 3 of 3 chunks, 100.0 % of the bytes",
     {}},
    {"salvage_table_cut_cfb",
     "text.txt",
     "text.txt",
     TJobOutcome::Damaged,
     {"the chunk table is cut: 5 of its 6 bytes are there", "3 chunks are intact"},
     {{0, 70000, 'o'}},
     "recovered 3 of 3 chunks, 100.0 % of the bytes",
     {}},
    // The OFB fixtures of the reader: a chunk, or the last chunk, inflates to another length.
    {"chunk_inflates_short",
     nullptr,
     "small.txt",
     TJobOutcome::Damaged,
     {"chunk 1 of 2 (bytes 0\u201332766 of the file) does not inflate: inflates to fewer bytes "
      "than the chunk holds",
      "1 chunk is intact"},
     {{0, 32767, 'z'}, {32767, 1000, 'o'}},
     "recovered 1 of 2 chunks, 2.9 % of the bytes",
     {}},
    {"last_chunk_inflates_long",
     nullptr,
     "small.txt",
     TJobOutcome::Damaged,
     // The header's LastChunkSize says 999; the last chunk's stream ends, checked, on 1000.
     {"chunk 2 is the last: its zlib stream ends, checked, on 1000 bytes, where the header's "
      "LastChunkSize says 999",
      "2 chunks are intact"},
     {{0, 33767, 'o'}},
     "recovered 2 of 2 chunks, 100.0 % of the bytes",
     {}},
    // A plain body locates nothing: its CRC-32 differs, and that is all.
    {"salvage_plain_cut_at_block",
     "mixed.bin",
     "mixed.bin",
     TJobOutcome::CrcMismatch,
     {"bytes 0\u201316543 of the file: decrypted, unchecked: the CRC-32 of the whole differs: "
      "the body may be damaged or cut, and a CRC-32 does not say where"},
     {{0, 16544, 'o'}},
     "recovered 16544 bytes, unchecked",
     {"Unchecked (decrypted; nothing tells which bytes are right):"}},
    {"salvage_plain_cut_in_block",
     "mixed.bin",
     "mixed.bin",
     TJobOutcome::CrcMismatch,
     {"bytes 0\u201316543 of the file: decrypted, unchecked: the CRC-32 of the whole differs: "
      "the body may be damaged or cut, and a CRC-32 does not say where",
      "bytes 16544\u201316548 of the file: decrypted, unchecked: wrong if the body was cut inside "
      "this cipher block (CBC)"},
     {{0, 16544, 'o'}, {16544, 5, 'w'}},
     "recovered 16549 bytes, unchecked",
     {}},
};

// TDecryptDirs supplies the input and output directories and the host. Options start at their
// defaults, and each test sets the salvage and wipe flags it needs.
class SalvageTest : public test::TDecryptDirs
{
protected:
    // Works on a copy in the input directory, so a test may cut, rewrite or try to wipe it without
    // touching the data directory.
    fs::path CopyFixture(const std::string& fixture)
    {
        const fs::path container = inDir() / (fixture + ".mvx");
        fs::copy_file(test::DataPath("fixtures/" + fixture + ".mvx"), container);
        return container;
    }

    TJobResult Decrypt(const fs::path& container)
    {
        return DecryptFile(host, options, container, outDir());
    }

    TJobOptions options;
};

// Builds the plaintext each stretch is compared against, indexed by the same offsets as the
// salvaged file.
std::vector<uint8_t> Original(const TSalvageCase& c)
{
    if (c.plainFile)
        return ReadBytes(test::DataPath(std::string("golden/") + c.plainFile));
    // The reader's OFB fixtures restore the first 33,767 bytes of text.txt.
    auto text = ReadBytes(test::DataPath("golden/text.txt"));
    // 33767 = 32767 + 1000: a full first chunk and a 1000-byte last chunk.
    text.resize(33767);
    return text;
}

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class SalvageFixture : public SalvageTest, public ::testing::WithParamInterface<TSalvageCase>
{
};

// Without a salvage, the map is shown and recorded but the damaged body yields no file. Recovered
// stays empty and the container is kept.
TEST_P(SalvageFixture, RefusedWithTheMapAndNothingWritten)
{
    const TSalvageCase& c = GetParam();
    const fs::path container = CopyFixture(c.fixture);
    const TJobResult result = Decrypt(container);
    EXPECT_EQ(result.Outcome, c.refused) << host.AllMessages();
    EXPECT_EQ(result.DamageMap, c.map);
    EXPECT_EQ(host.JobNotes, c.map);
    ASSERT_FALSE(host.Messages.empty());
    for (const std::string& line : c.map)
        EXPECT_NE(host.Messages.back().Text.find(line), std::string::npos)
            << host.Messages.back().Text;
    EXPECT_TRUE(result.Recovered.empty());
    // A damaged chunked body writes nothing and is flagged salvageable. A plain body's CRC
    // mismatch instead leaves a file with ".crc-mismatch" appended to the stored name.
    if (c.refused == TJobOutcome::Damaged) {
        EXPECT_TRUE(result.Salvageable);
        EXPECT_TRUE(OutNames().empty());
    } else {
        // A plain body's result is kept as it always was, beside the name.
        EXPECT_EQ(OutNames(), std::vector<std::string>{std::string(c.name) + ".crc-mismatch"});
    }
    EXPECT_TRUE(fs::exists(container));
}

TEST_P(SalvageFixture, SalvageKeepsTheGoodBytesAtTheirOffsets)
{
    const TSalvageCase& c = GetParam();
    const fs::path container = CopyFixture(c.fixture);
    const auto before = ReadBytes(container);
    options.Salvage = true;
    const TJobResult result = Decrypt(container);
    // Once a salvage is asked for, even a CRC mismatch ends as Damaged.
    EXPECT_EQ(result.Outcome, TJobOutcome::Damaged) << host.AllMessages();
    const std::string salvagedName = std::string(c.name) + ".salvaged";
    ASSERT_EQ(OutNames(), (std::vector<std::string>{salvagedName, salvagedName + ".txt"}))
        << host.AllMessages();
    EXPECT_EQ(result.OutputPath, outDir() / salvagedName);
    EXPECT_EQ(result.SalvageReport, outDir() / (salvagedName + ".txt"));
    EXPECT_EQ(result.Recovered, c.recovered);
    EXPECT_EQ(result.DamageMap, c.map);

    const auto original = Original(c);
    const auto salvaged = ReadBytes(outDir() / salvagedName);
    int64_t expectedSize = 0;
    // The stretches must tile the file from offset 0 with no gap or overlap, so their sizes add up
    // to the file's.
    for (const TStretch& s : c.salvaged) {
        ASSERT_EQ(s.Begin, expectedSize) << "the stretches follow each other";
        expectedSize += s.Size;
    }
    ASSERT_EQ(static_cast<int64_t>(salvaged.size()), expectedSize);
    for (const TStretch& s : c.salvaged) {
        const auto got =
            std::vector<uint8_t>(salvaged.begin() + s.Begin, salvaged.begin() + s.Begin + s.Size);
        const auto was =
            std::vector<uint8_t>(original.begin() + s.Begin, original.begin() + s.Begin + s.Size);
        // 'o' must match the original exactly and 'z' must be all zero. 'w' only has to differ
        // from the original, in any way.
        if (s.Kind == 'o')
            EXPECT_TRUE(got == was) << "bytes from " << s.Begin;
        else if (s.Kind == 'z')
            EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](uint8_t b) { return b == 0; }))
                << "bytes from " << s.Begin;
        else
            EXPECT_FALSE(got == was) << "bytes from " << s.Begin;
    }

    // The report names its source container and holds the summary and every listed line, each
    // ending in a newline.
    const std::string report = Text(ReadBytes(result.SalvageReport));
    EXPECT_NE(report.find("Salvaged from: " + container.string() + "\n"), std::string::npos);
    EXPECT_NE(report.find(std::string(c.recovered) + "\n"), std::string::npos) << report;
    for (const std::string& line : c.report)
        EXPECT_NE(report.find(line + "\n"), std::string::npos) << report;

    // The job ends refused, with the map and the salvage's own line under it.
    ASSERT_FALSE(host.JobLines.empty());
    EXPECT_EQ(host.JobLines.back().rfind("Decryption FAILED", 0), 0u);
    ASSERT_FALSE(host.JobNotes.empty());
    // The last job note joins the fixed salvaged text, the output path and the summary in
    // parentheses.
    EXPECT_EQ(host.JobNotes.back(),
              TJobTexts{}.LineSalvaged + result.OutputPath.string() + " (" + c.recovered + ")");
    EXPECT_EQ(host.Messages.back().Kind, TMessageKind::Warning);
    // The container must be byte-for-byte what it was before the job.
    EXPECT_EQ(ReadBytes(container), before);
    EXPECT_TRUE(host.ControlsEnabled);
}

// Names each instance after its fixture.
INSTANTIATE_TEST_SUITE_P(Fixtures, SalvageFixture, ::testing::ValuesIn(SalvageCases),
                         [](const auto& info) { return std::string(info.param.fixture); });

// With no chunk intact, even a salvage writes no file, and the last two map lines say so.
TEST_F(SalvageTest, EveryChunkBadWritesNothingAndSaysSo)
{
    const fs::path container = CopyFixture("salvage_every_chunk_bad");
    options.Salvage = true;
    const TJobResult result = Decrypt(container);
    EXPECT_EQ(result.Outcome, TJobOutcome::Damaged);
    EXPECT_FALSE(result.Salvageable);
    EXPECT_TRUE(result.Recovered.empty());
    EXPECT_TRUE(OutNames().empty());
    ASSERT_FALSE(result.DamageMap.empty());
    EXPECT_EQ(result.DamageMap.end()[-2], "no chunk is intact");
    EXPECT_EQ(result.DamageMap.back(), "nothing can be recovered, and nothing was written");
    EXPECT_EQ(host.Messages.back().Kind, TMessageKind::Error);
}

// A table of tiny entries that adds up with the body: zero bytes stand for a chunk only where
// its bytes could have held it, so a few kilobytes never salvage as hundreds of megabytes.
TEST_F(SalvageTest, ATableOfTinyEntriesWritesNoMountainOfZeros)
{
    const auto real = ReadBytes(test::DataPath("fixtures/salvage_chunk_flipped_bit.mvx"));
    constexpr int32_t Entries = 4000;
    std::vector<uint8_t> bytes(real.begin(), real.begin() + HeaderSize);
    // 2 × 4000 = 8000, stored little-endian as bytes 0x40, 0x1F, 0, 0, which declares 4000
    // two-byte table entries.
    const std::array<uint8_t, 4> tableSize = {static_cast<uint8_t>(2 * Entries),
                                              static_cast<uint8_t>((2 * Entries) >> 8), 0, 0};
    std::copy(tableSize.begin(), tableSize.end(), bytes.begin() + OffsetChunkTableSize);
    // A zero LastChunkSize leaves the header no length for a last chunk.
    std::fill(bytes.begin() + OffsetLastChunkSize, bytes.begin() + OffsetLastChunkSize + 4, 0);
    // Only 4000 body bytes follow, then 4000 entries of {0, 1}, which the map reports as chunks of
    // 1 byte each. Zero-filling 4000 chunks of 32767 bytes would write 131068000 bytes, far over
    // the 1 MiB allowed.
    bytes.insert(bytes.end(), real.begin() + HeaderSize, real.begin() + HeaderSize + Entries);
    for (int32_t i = 0; i < Entries; ++i)
        bytes.insert(bytes.end(), {0, 1});
    const fs::path container = inDir() / "tiny.mvx";
    WriteBytes(container, bytes);
    options.Salvage = true;
    const TJobResult result = Decrypt(container);
    EXPECT_EQ(result.Outcome, TJobOutcome::Damaged);
    uintmax_t written = 0;
    for (const std::string& name : OutNames())
        written += fs::file_size(outDir() / name);
    EXPECT_LT(written, 1024u * 1024u) << "zeros for chunks the table cannot be right about";
    const std::string map = [&] {
        std::string all;
        for (const std::string& line : result.DamageMap)
            all += line + "\n";
        return all;
    }();
    EXPECT_NE(map.find("1 bytes, too few to hold its 32767"), std::string::npos) << map;
}

// Only a password that the check value confirms reads a single chunk: whether the damage shows
// during the body or in the table before it, a wrong one writes nothing.
TEST_F(SalvageTest, WrongPasswordWritesNothing)
{
    // The expected outcomes differ by fixture, yet in every case the map stays empty, nothing is
    // marked salvageable and nothing is written.
    const struct
    {
        const char* fixture;
        TJobOutcome outcome;
    } cases[] = {{"salvage_chunk_flipped_bit", TJobOutcome::InvalidPassword},
                 {"salvage_last_chunk_cut", TJobOutcome::Damaged},
                 {"salvage_table_cut_ofb", TJobOutcome::Damaged},
                 {"salvage_plain_cut_in_block", TJobOutcome::InvalidPassword}};
    options.Salvage = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // A fresh host per case, so notes and messages from the previous fixture cannot carry
        // over.
        host = TRecordingHost{};
        host.PasswordText = "not the golden password";
        const TJobResult result = Decrypt(CopyFixture(c.fixture));
        EXPECT_EQ(result.Outcome, c.outcome) << host.AllMessages();
        EXPECT_TRUE(result.DamageMap.empty());
        EXPECT_FALSE(result.Salvageable);
        EXPECT_TRUE(OutNames().empty());
        EXPECT_TRUE(host.JobNotes.empty());
    }
}

TEST_F(SalvageTest, SalvageNeverWipesTheContainer)
{
    // Covers a chunked body and a plain one. Both end Damaged with the wipe skipped and the
    // container unchanged, and the message names the container as not wiped.
    for (const char* fixture : {"salvage_chunk_flipped_bit", "salvage_plain_cut_at_block"}) {
        SCOPED_TRACE(fixture);
        const fs::path container = CopyFixture(fixture);
        const auto before = ReadBytes(container);
        options.Salvage = true;
        options.DecWipeInput = true;
        host = TRecordingHost{};
        host.PasswordText = GoldenPassword;
        const TJobResult result = Decrypt(container);
        EXPECT_EQ(result.Outcome, TJobOutcome::Damaged) << host.AllMessages();
        EXPECT_TRUE(result.WipeSkipped);
        EXPECT_EQ(ReadBytes(container), before);
        EXPECT_NE(
            host.Messages.back().Text.find(TJobTexts{}.NotConfirmedNotWiped + container.string()),
            std::string::npos);
        // Clearing the outputs keeps the next fixture from meeting the previous salvage's names.
        for (const std::string& name : OutNames())
            fs::remove(outDir() / name);
    }
}

// A salvage is kept beside the output's name: never under it, never replacing what stands there
// or at its own name.
TEST_F(SalvageTest, SalvageReplacesNothing)
{
    // Files already stand at both the stored name and the plain salvage name; neither may change.
    WriteBytes(outDir() / "text.txt", {'o', 'l', 'd'});
    WriteBytes(outDir() / "text.txt.salvaged", {'e', 'a', 'r', 'l', 'i', 'e', 'r'});
    options.Salvage = true;
    // Yes to replacing text.txt: a salvage is still no restored file, and replaces nothing.
    host.Answers.push_back(TAnswer::Yes);
    const TJobResult result = Decrypt(CopyFixture("salvage_chunk_flipped_bit"));
    EXPECT_EQ(result.Outcome, TJobOutcome::Damaged);
    EXPECT_EQ(ReadBytes(outDir() / "text.txt"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(ReadBytes(outDir() / "text.txt.salvaged"),
              (std::vector<uint8_t>{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_NE(result.OutputPath, outDir() / "text.txt.salvaged");
    EXPECT_EQ(result.OutputPath.parent_path(), outDir());
    // The salvage is full length: zeros for the bad chunk and the original bytes elsewhere.
    EXPECT_EQ(ReadBytes(result.OutputPath).size(), 70000u);
    EXPECT_TRUE(fs::exists(result.SalvageReport));
    // The two old files plus the new salvage and its report.
    EXPECT_EQ(OutNames().size(), 4u);
}

TEST_F(SalvageTest, StopRemovesThePartialSalvage)
{
    options.Salvage = true;
    // Asking to stop on the first message round ends the job early; the partial salvage must then
    // be removed.
    host.OnProcessMessages = [&] { host.Stop = true; };
    const TJobResult result = Decrypt(CopyFixture("salvage_last_chunk_cut"));
    EXPECT_EQ(result.Outcome, TJobOutcome::Stopped);
    EXPECT_TRUE(OutNames().empty());
}

// An intact body under header sizes that cannot be its own: the last chunk is found by its own
// stream, which ends properly on fewer than a whole chunk's bytes, and the map says where the
// header differs. Nothing of the file is dropped.
TEST_F(SalvageTest, TheLastChunkByItsOwnStreamWhateverTheHeaderSays)
{
    const auto text = ReadBytes(test::DataPath("golden/text.txt"));
    const auto whole = ReadBytes(test::DataPath("golden/aes-cbc-compressed.mvx"));
    const struct
    {
        const char* what;
        size_t offset;
        int32_t value;
        const char* note;
    } cases[] = {
        {"an impossible LastChunkSize", OffsetLastChunkSize, 40000,
         "chunk 3 is the last: its zlib stream ends, checked, on 4466 bytes; the header's "
         "LastChunkSize 40000 is impossible"},
        {"a negative LastChunkSize", OffsetLastChunkSize, -5,
         "chunk 3 is the last: its zlib stream ends, checked, on 4466 bytes; the header's "
         "LastChunkSize -5 is impossible"},
        {"a possible but wrong LastChunkSize", OffsetLastChunkSize, 100,
         "chunk 3 is the last: its zlib stream ends, checked, on 4466 bytes, where the header's "
         "LastChunkSize says 100"},
        {"a ChunkTableSize of more chunks", OffsetChunkTableSize, 10,
         "chunk 3 is the last: its zlib stream ends, checked, on 4466 bytes, where the header's "
         "ChunkTableSize gives 5 chunks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = whole;
        // Writes value little-endian. -5 becomes 0xFFFFFFFB, so the bytes are FB FF FF FF.
        for (int i = 0; i < 4; ++i)
            bytes[c.offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.value) >> (8 * i));
        const fs::path container = inDir() / "sizes.mvx";
        WriteBytes(container, bytes);
        // Each header change is decrypted twice, without and with a salvage. The damage map must
        // be the same both times, and only the salvage writes the whole file.
        for (const bool salvage : {false, true}) {
            host = TRecordingHost{};
            host.PasswordText = GoldenPassword;
            options.Salvage = salvage;
            const TJobResult result = Decrypt(container);
            ASSERT_EQ(result.Outcome, TJobOutcome::Damaged) << host.AllMessages();
            EXPECT_NE(std::find(result.DamageMap.begin(), result.DamageMap.end(), c.note),
                      result.DamageMap.end())
                << host.AllMessages();
            // ChunkTableSize 10, with entries of two bytes, gives the 5 chunks the note names.
            EXPECT_EQ(result.DamageMap.back(), "3 chunks are intact");
            if (salvage) {
                EXPECT_EQ(ReadBytes(result.OutputPath), text);
                EXPECT_EQ(result.Recovered, "recovered 3 of 3 chunks, 100.0 % of the bytes");
            } else {
                EXPECT_TRUE(OutNames().empty());
            }
        }
        // Clears the outputs and the container so the next header change starts from an empty
        // directory.
        for (const std::string& left : OutNames())
            fs::remove(outDir() / left);
        fs::remove(container);
    }
}

// Every cipher in every mode: a golden compressed container cut inside its table, or inside its
// last chunk, gives back every chunk whose stream is whole, each found from its own stream.
TEST_F(SalvageTest, EveryGoldenContainerCutShort)
{
    const auto text = ReadBytes(test::DataPath("golden/text.txt"));
    options.Salvage = true;
    // Six ciphers in four modes with two cuts each: 48 containers, all salvaged through the same
    // options.
    for (const char* cipher : {"twofish", "aes", "rc2", "gost", "cast128", "blowfish"})
        for (const char* mode : {"cbc", "cfb8", "cfb", "ofb"}) {
            const std::string name = std::string(cipher) + "-" + mode + "-compressed.mvx";
            const auto whole = ReadBytes(test::DataPath("golden/" + name));
            // Cut 1 byte into the table, and 40 bytes before the table (inside the last chunk).
            for (const size_t cut : {size_t{5}, size_t{46}}) {
                SCOPED_TRACE(name + " less " + std::to_string(cut) + " bytes");
                const fs::path container = inDir() / name;
                WriteBytes(container, std::vector<uint8_t>(whole.begin(), whole.end() - cut));
                host = TRecordingHost{};
                host.PasswordText = GoldenPassword;
                const TJobResult result = Decrypt(container);
                ASSERT_EQ(result.Outcome, TJobOutcome::Damaged) << host.AllMessages();
                const auto salvaged = ReadBytes(result.OutputPath);
                // A cut of 46 removes the 6 table bytes and 40 bytes of the last chunk. Only the
                // first two chunks, 2 × 32767 = 65534 bytes, come back, which is 93.6 % of 70000.
                const size_t expected = cut == 5 ? text.size() : 2 * size_t{32767};
                EXPECT_EQ(salvaged.size(), expected);
                // Whatever the length, the salvage must be a prefix of text.txt.
                EXPECT_TRUE(std::equal(salvaged.begin(), salvaged.end(), text.begin()));
                EXPECT_EQ(result.Recovered, cut == 5
                                                ? "recovered 3 of 3 chunks, 100.0 % of the bytes"
                                                : "recovered 2 of 3 chunks, 93.6 % of the bytes");
                for (const std::string& left : OutNames())
                    fs::remove(outDir() / left);
                fs::remove(container);
            }
        }
}

} // namespace
} // namespace mv::engine
