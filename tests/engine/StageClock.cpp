/*
 * Checks the stage clock: timers add pieces, bytes and nanoseconds to a per-stage figure only
 * while the clock is on, sums from several threads add up, and StageReport prints one line per
 * stage that ran. The clock is global state, so the fixture resets it before each test and turns
 * it off and resets it after. The second test runs a real encryption and decryption and checks the
 * bytes each stage counted.
 */
#include "engine/StageClock.h"

#include "engine/Work.h"
#include "tests/support/DecryptDirs.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

namespace mv::engine {
namespace {

namespace fs = std::filesystem;

// Picks one stage's entry from the array StageFigures returns, indexed by the stage's enum value.
const TStageFigures& Figures(const std::array<TStageFigures, size_t(TStage::Count)>& all,
                             TStage stage)
{
    return all[static_cast<size_t>(stage)];
}

class StageClockTest : public test::TDecryptDirs
{
protected:
    void SetUp() override
    {
        TDecryptDirs::SetUp();
        // Reset after the base setup so that nothing counted by an earlier test shows up here.
        ResetStageClock();
    }
    void TearDown() override
    {
        // Turning the clock off and then resetting it leaves the next test starting from nothing,
        // however this test ended.
        EnableStageClock(false);
        ResetStageClock();
    }
};

TEST_F(StageClockTest, CountsOnlyWhileOnAndSumsOverThreads)
{
    EnableStageClock(false);
    {
        // A timer made with 100 bytes while the clock is off must add nothing, so the report stays
        // empty.
        const TStageTimer off(TStage::Cipher, 100);
    }
    EXPECT_EQ(StageReport(), "");

    EnableStageClock(true);
    auto piece = [] {
        TStageTimer timer(TStage::Write);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        timer.SetBytes(1000);
    };
    std::thread other(piece);
    // The piece runs on this thread and on another at once, so Write sums two pieces: 2 × 1000
    // bytes and at least 2 × 5 ms, which is 10,000,000 ns.
    piece();
    other.join();
    const auto figures = StageFigures();
    EXPECT_EQ(Figures(figures, TStage::Write).Pieces, 2);
    EXPECT_EQ(Figures(figures, TStage::Write).Bytes, 2000);
    EXPECT_GE(Figures(figures, TStage::Write).Nanoseconds, 10'000'000);
    EXPECT_EQ(Figures(figures, TStage::Cipher).Pieces, 0);

    // One line per stage that ran, after the prefix: name, seconds, bytes, pieces.
    std::istringstream report(StageReport("stage "));
    std::string prefix, name;
    double seconds = 0;
    int64_t bytes = 0, pieces = 0;
    ASSERT_TRUE(report >> prefix >> name >> seconds >> bytes >> pieces);
    EXPECT_EQ(prefix, "stage");
    EXPECT_EQ(name, "write");
    EXPECT_GE(seconds, 0.01);
    EXPECT_EQ(bytes, 2000);
    EXPECT_EQ(pieces, 2);
    // Only Write ran, so the report has no second line to read.
    EXPECT_FALSE(report >> prefix);

    ResetStageClock();
    EXPECT_EQ(StageReport(), "");
}

// The stages of real jobs count the bytes they handled: an encryption reads, sums and encrypts
// the input's bytes and writes the container's; its decryption decrypts the body and writes and
// sums the restored bytes, and the test reads them back.
TEST_F(StageClockTest, AJobsStagesCountItsBytes)
{
    // 3 << 20 is 3,145,728, so the input is 3,146,727 bytes.
    const size_t size = (3 << 20) + 999;
    const std::vector<uint8_t> plain = test::PseudoRandomBytes(size, 5);
    test::WriteBytes(inDir() / "plain.bin", plain);
    TJobOptions options;
    options.IncludeCRC = true;
    options.DecTestOutput = true;
    EnableStageClock(true);
    const fs::path container = inDir() / "plain.bin.mvx";
    ASSERT_EQ(EncryptFile(host, options, inDir() / "plain.bin", container).Outcome,
              TJobOutcome::Finished);
    auto figures = StageFigures();
    EXPECT_EQ(Figures(figures, TStage::Read).Bytes, int64_t(size));
    EXPECT_EQ(Figures(figures, TStage::Crc).Bytes, int64_t(size));
    EXPECT_EQ(Figures(figures, TStage::Cipher).Bytes, int64_t(size));
    // Write counts the whole container, so it is checked against the file's size and not the
    // input's.
    EXPECT_EQ(Figures(figures, TStage::Write).Bytes, int64_t(fs::file_size(container)));
    EXPECT_EQ(Figures(figures, TStage::Commit).Pieces, 1);

    // Reset so that the decryption's figures are counted on their own.
    ResetStageClock();
    ASSERT_EQ(DecryptFile(host, options, container, outDir()).Outcome, TJobOutcome::Finished)
        << host.AllMessages();
    figures = StageFigures();
    EXPECT_EQ(Figures(figures, TStage::Cipher).Bytes, int64_t(size));
    EXPECT_EQ(Figures(figures, TStage::Write).Bytes, int64_t(size));
    EXPECT_EQ(Figures(figures, TStage::Crc).Bytes, int64_t(size));
    // With DecTestOutput set, the decryption reads its output back once as a single Test piece.
    EXPECT_EQ(Figures(figures, TStage::Test).Pieces, 1);
    EXPECT_EQ(test::ReadBytes(outDir() / "plain.bin"), plain);
}

} // namespace
} // namespace mv::engine
