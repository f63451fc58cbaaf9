/*
 * Keeps running totals of time, bytes and timed pieces for each stage, one set of atomic counters
 * per stage, which TStageTimer destructors add to through AddStageTime while the clock is on. The
 * counters are shared by every thread and use only relaxed operations, so adding never blocks and
 * orders nothing else. StageFigures copies them, ResetStageClock zeroes them, and StageReport
 * formats a copy.
 */
#include "engine/StageClock.h"

#include <cinttypes>
#include <cstdio>

namespace mv::engine {

namespace {

constexpr size_t StageCount = static_cast<size_t>(TStage::Count);

struct TStageCounters
{
    std::atomic<int64_t> Nanoseconds{0};
    std::atomic<int64_t> Bytes{0};
    std::atomic<int64_t> Pieces{0};
};

// A function-local static is built on its first call, whichever thread makes it, so adding and
// reading never depend on the order in which globals are initialized.
std::array<TStageCounters, StageCount>& Counters()
{
    static std::array<TStageCounters, StageCount> counters;
    return counters;
}

} // namespace

namespace detail {

std::atomic<bool> stageClockOn{false};

void AddStageTime(TStage stage, int64_t nanoseconds, int64_t bytes)
{
    TStageCounters& counters = Counters()[static_cast<size_t>(stage)];
    counters.Nanoseconds.fetch_add(nanoseconds, std::memory_order_relaxed);
    counters.Bytes.fetch_add(bytes, std::memory_order_relaxed);
    counters.Pieces.fetch_add(1, std::memory_order_relaxed);
}

} // namespace detail

const char* StageName(TStage stage)
{
    // The names follow the order of TStage, so a stage added to the enum needs its name at the
    // same place here; an index outside the array gives "?".
    static const char* const names[StageCount] = {
        "read",   "crc",        "digest",     "cipher", "compress", "inflate",
        "write",  "wait-read",  "wait-write", "commit", "test"};
    const auto index = static_cast<size_t>(stage);
    return index < StageCount ? names[index] : "?";
}

void EnableStageClock(bool enabled)
{
    detail::stageClockOn.store(enabled, std::memory_order_relaxed);
}

std::array<TStageFigures, StageCount> StageFigures()
{
    std::array<TStageFigures, StageCount> figures;
    // Each counter is loaded on its own, so figures read while other threads are still adding may
    // come from slightly different moments.
    for (size_t i = 0; i < StageCount; ++i) {
        figures[i].Nanoseconds = Counters()[i].Nanoseconds.load(std::memory_order_relaxed);
        figures[i].Bytes = Counters()[i].Bytes.load(std::memory_order_relaxed);
        figures[i].Pieces = Counters()[i].Pieces.load(std::memory_order_relaxed);
    }
    return figures;
}

void ResetStageClock()
{
    for (TStageCounters& counters : Counters()) {
        counters.Nanoseconds.store(0, std::memory_order_relaxed);
        counters.Bytes.store(0, std::memory_order_relaxed);
        counters.Pieces.store(0, std::memory_order_relaxed);
    }
}

std::string StageReport(const std::string& linePrefix)
{
    std::string report;
    const auto figures = StageFigures();
    for (size_t i = 0; i < StageCount; ++i) {
        if (figures[i].Pieces == 0)
            continue;
        char line[160];
        // Seconds come from nanoseconds / 1e9: 1500000000 ns, 1048576 bytes and 12 pieces give
        // "read 1.500000 1048576 12". A longer line is cut to fit the buffer.
        std::snprintf(line, sizeof line, "%s %.6f %" PRId64 " %" PRId64 "\n",
                      StageName(static_cast<TStage>(i)), figures[i].Nanoseconds / 1e9,
                      figures[i].Bytes, figures[i].Pieces);
        report += linePrefix + line;
    }
    return report;
}

} // namespace mv::engine
