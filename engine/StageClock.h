// Where a job's time goes: the time spent in each stage of its passes (reading the input, the
// cipher, the checksums, deflate, writing the output, the commit, the read-back test) and in the
// job's thread waiting for its reader or writer, summed over the threads that ran the stage, with
// the bytes each stage handled.
//
// Off unless a front end turns it on (morvane-cli does when MORVANE_STAGE_TIMES names a file, for
// bench/jobs): then each timed piece costs two readings of the monotonic clock, and the pieces
// are runs of kilobytes, never single blocks. Off, a piece costs one relaxed load.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace mv::engine {

enum class TStage
{
    Read,      // the input's reads from the file system
    Crc,       // CRC-32 of the plain bytes (the stored one, or the output's in a decryption)
    Digest,    // SHA-1 of the plain bytes for the read-back test and the wipe
    Cipher,    // encryption or decryption (the parallel calls: the caller's wait for all threads)
    Compress,  // deflate of the chunks (busy time of every worker)
    Inflate,   // inflate of the chunks (busy time of every worker)
    Write,     // the output's writes to the file system
    WaitRead,  // the job's thread waiting for bytes not read yet
    WaitWrite, // the job's thread waiting for a run still being written
    Commit,    // the output forced to the disk and given its name
    Test,      // reading the output back and checking it
    Count
};

// The stages' names as the report gives them.
const char* StageName(TStage stage);

void EnableStageClock(bool enabled);

namespace detail {
extern std::atomic<bool> stageClockOn;
void AddStageTime(TStage stage, int64_t nanoseconds, int64_t bytes);
} // namespace detail

inline bool StageClockOn()
{
    return detail::stageClockOn.load(std::memory_order_relaxed);
}

// Adds the time from its construction to its destruction to stage, with bytes (which may be set
// later, when the piece knows how many it handled).
class TStageTimer
{
public:
    explicit TStageTimer(TStage stage, int64_t bytes = 0)
        : stage(stage), bytes(bytes), on(StageClockOn())
    {
        if (on)
            start = std::chrono::steady_clock::now();
    }
    ~TStageTimer()
    {
        if (on)
            detail::AddStageTime(
                stage,
                std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now() - start)
                    .count(),
                bytes);
    }
    TStageTimer(const TStageTimer&) = delete;
    TStageTimer& operator=(const TStageTimer&) = delete;

    void SetBytes(int64_t count) { bytes = count; }

private:
    TStage stage;
    int64_t bytes;
    bool on;
    std::chrono::steady_clock::time_point start{};
};

struct TStageFigures
{
    int64_t Nanoseconds = 0;
    int64_t Bytes = 0;
    int64_t Pieces = 0;
};

// What was added since the clock was turned on (or reset).
std::array<TStageFigures, static_cast<size_t>(TStage::Count)> StageFigures();
void ResetStageClock();
// One line per stage that ran: "stage seconds bytes pieces" (the seconds with six decimals),
// each after linePrefix.
std::string StageReport(const std::string& linePrefix = {});

} // namespace mv::engine
