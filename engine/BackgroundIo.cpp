/*
 * Moves a job's file reading and writing onto helper threads so they overlap its work.
 * TReadAheadStream has a reader thread fill a ring of fixed-size runs ahead of the consumer, who
 * reads or takes them in order. TWriteBehind gathers the caller's bytes into runs and hands full
 * ones to a writer thread that passes them to a sink. Each side tracks its ring with two growing
 * counters under one mutex, a run's index being a counter modulo the ring size. A helper's
 * exception is stored and raised later on the caller's thread, and without a thread both do their
 * I/O in the caller.
 */
#include "engine/BackgroundIo.h"

#include "engine/StageClock.h"

#include "cipher/BitOps.h"
#include "platform/Exception.h"
#include "platform/TerminationSignals.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace mv::engine {

std::thread StartQuietThread(std::function<void()> body)
{
    return platform::StartThreadWithoutSignals(std::move(body));
}

// ---- TReadAheadStream --------------------------------------------------------------------------

TReadAheadStream::TReadAheadStream(platform::TStream& stream, size_t bytesPerRun, size_t runCount)
    : source(stream), runSize(std::max<size_t>(bytesPerRun, 1)), size(stream.Size()),
      runs(std::max<size_t>(runCount, 2))
{
    // The ring holds at least two runs, so the reader can fill one while the consumer empties
    // another; all buffers exist before the thread starts.
    for (TRun& run : runs)
        run.Bytes = std::make_unique<uint8_t[]>(runSize);
    try {
        reader = StartQuietThread([this] { ReaderLoop(); });
    } catch (const std::system_error&) {
        // No thread to be had: the source is read here, as it would be without this stream.
        direct = true;
    }
}

TReadAheadStream::~TReadAheadStream()
{
    Finish();
    // The runs held the input's bytes, so they are zeroed before they are freed.
    for (TRun& run : runs)
        cipher::SecureFill(run.Bytes.get(), runSize, 0);
}

void TReadAheadStream::ReaderLoop()
{
    std::unique_lock guard(lock);
    for (;;) {
        // Waits while the ring is full, filled - taken counting runs not yet released: with 4
        // runs, filled 7 and taken 3, it waits until Release raises taken to 4.
        freedOne.wait(guard, [&] { return stopping || filled - taken < runs.size(); });
        if (stopping)
            return;
        TRun& run = runs[filled % runs.size()];
        // The run is filled without the lock; the consumer does not touch it until filled moves
        // past it.
        guard.unlock();
        run.Size = 0;
        run.Last = false;
        run.Failure = nullptr;
        try {
            run.Size = static_cast<size_t>(
                std::max<int64_t>(0, source.Read(run.Bytes.get(), static_cast<int64_t>(runSize))));
            // A stream delivers fewer bytes than asked only at its end.
            run.Last = run.Size < runSize;
        } catch (...) {
            // The failure is kept with its run and ends the stream, so the consumer meets it in
            // order, after the earlier runs' bytes.
            run.Failure = std::current_exception();
            run.Last = true;
        }
        guard.lock();
        ++filled;
        filledOne.notify_one();
        if (run.Last)
            return;
    }
}

bool TReadAheadStream::AwaitRun()
{
    // ready holds the filled count last seen under the lock, so runs already known to be filled
    // are used without locking.
    if (taken < ready)
        return true;
    std::unique_lock guard(lock);
    // Only a wait that actually blocks is counted as time spent waiting for reads.
    if (!stopping && filled <= taken) {
        const TStageTimer waiting(TStage::WaitRead);
        filledOne.wait(guard, [&] { return stopping || filled > taken; });
    }
    ready = filled;
    // False only when stopping leaves no new run, as after Finish.
    return taken < ready;
}

void TReadAheadStream::Release()
{
    {
        std::lock_guard guard(lock);
        ++taken;
    }
    // The next run is read from its start.
    offset = 0;
    freedOne.notify_one();
}

int64_t TReadAheadStream::Read(void* buffer, int64_t count)
{
    // Without a thread the source is read as it is; once Finish has set ended, nothing more is
    // read.
    if (direct && !ended) {
        const int64_t n = source.Read(buffer, count);
        delivered += std::max<int64_t>(n, 0);
        return n;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const TRun* run = RunWithBytes();
        if (!run)
            break;
        // Copies across runs until count is met or the input ends: with 4096-byte runs, offset
        // 4000 and count 200, 96 bytes come from this run and 104 from the next.
        const size_t n = std::min(run->Size - offset, static_cast<size_t>(count - done));
        std::memcpy(out + done, run->Bytes.get() + offset, n);
        offset += n;
        done += static_cast<int64_t>(n);
    }
    delivered += done;
    return done;
}

const TReadAheadStream::TRun* TReadAheadStream::RunWithBytes()
{
    while (!ended && AwaitRun()) {
        const TRun& run = runs[taken % runs.size()];
        if (offset < run.Size)
            return &run;
        // The synchronous read would have raised here, having delivered what came before.
        if (run.Failure)
            std::rethrow_exception(run.Failure);
        if (run.Last) {
            ended = true;
            break;
        }
        // An emptied run that is not the last goes back to the reader, and the loop moves to the
        // next.
        Release();
    }
    return nullptr;
}

std::span<const uint8_t> TReadAheadStream::Take(size_t count)
{
    // Take points into a run instead of copying; in direct mode there is no run, so it returns
    // empty.
    if (direct)
        return {};
    const TRun* run = RunWithBytes();
    if (!run)
        return {};
    const size_t available = run->Size - offset;
    // A request larger than the run's remainder is refused unless this run is the last: with 100
    // bytes left and 300 asked, the span is empty, or those 100 bytes if last.
    if (available < count && !run->Last)
        return {};
    const size_t n = std::min(available, count);
    // The span stays valid only until a later call releases this run to the reader.
    const std::span<const uint8_t> bytes(run->Bytes.get() + offset, n);
    offset += n;
    delivered += static_cast<int64_t>(n);
    return bytes;
}

int64_t TReadAheadStream::Write(const void*, int64_t)
{
    throw platform::EStreamError("Cannot write to an input");
}

int64_t TReadAheadStream::Seek(int64_t offset, platform::TSeekOrigin origin)
{
    // The only seek allowed reports the position, counted in bytes given to the consumer, not
    // bytes the thread has read.
    if (offset == 0 && origin == platform::TSeekOrigin::Current)
        return delivered;
    throw platform::EStreamError("Cannot seek in an input read front to back");
}

void TReadAheadStream::Finish()
{
    if (reader.joinable()) {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        freedOne.notify_one();
        filledOne.notify_one();
        reader.join();
    }
    ended = true;
}

// ---- TWriteBehind ------------------------------------------------------------------------------

TWriteBehind::TWriteBehind(TSink writeRun, bool onThread, size_t bytesPerRun, size_t runCount)
    : sink(std::move(writeRun)), threaded(onThread), runSize(std::max<size_t>(bytesPerRun, 1)),
      runs(onThread ? std::max<size_t>(runCount, 2) : 1)
{
}

TWriteBehind::~TWriteBehind()
{
    Abandon();
}

bool TWriteBehind::Failed() const
{
    std::lock_guard guard(lock);
    return failure != nullptr;
}

void TWriteBehind::RaiseIfFailed() const
{
    std::exception_ptr raised;
    {
        std::lock_guard guard(lock);
        raised = failure;
    }
    if (raised)
        std::rethrow_exception(raised);
}

void TWriteBehind::Write(const void* bytes, size_t count)
{
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        RaiseIfFailed();
        // handed % runs.size() is the run being filled; its buffer is allocated the first time it
        // is used.
        TRun& run = runs[handed % runs.size()];
        if (!run.Bytes)
            run.Bytes = std::make_unique<uint8_t[]>(runSize);
        const size_t n = std::min(count, runSize - filling);
        std::memcpy(run.Bytes.get() + filling, in, n);
        filling += n;
        in += n;
        count -= n;
        // A full run is handed over at once; a partial one waits for more bytes, Room or Flush.
        if (filling == runSize)
            HandOver();
    }
}

uint8_t* TWriteBehind::Room(size_t count)
{
    RaiseIfFailed();
    // Room offers contiguous space within one run, so no request above the run size can be met.
    if (count > runSize)
        throw std::length_error("TWriteBehind::Room: more than a run");
    // A run without enough room is handed over partly filled, its tail left unused.
    if (runSize - filling < count)
        HandOver();
    TRun& run = runs[handed % runs.size()];
    if (!run.Bytes)
        run.Bytes = std::make_unique<uint8_t[]>(runSize);
    return run.Bytes.get() + filling;
}

void TWriteBehind::Filled(size_t count)
{
    filling += count;
    if (filling == runSize)
        HandOver();
}

void TWriteBehind::HandOver()
{
    // An empty run never reaches the sink.
    if (filling == 0)
        return;
    TRun& run = runs[handed % runs.size()];
    run.Size = filling;
    filling = 0;
    // The writer thread starts at the first handover.
    if (threaded && !writer.joinable()) {
        try {
            writer = StartQuietThread([this] { WriterLoop(); });
        } catch (const std::system_error&) {
            // No thread to be had: written here, as it would be without this writer.
            threaded = false;
        }
    }
    // Here the sink is called in place; after a failure the run is skipped but still counted, so
    // handed and written stay equal.
    if (!threaded) {
        std::exception_ptr raised;
        if (!Failed()) {
            try {
                sink(run.Bytes.get(), run.Size);
            } catch (...) {
                raised = std::current_exception();
            }
        }
        std::lock_guard guard(lock);
        ++handed;
        ++written;
        // Only the first failure is kept.
        if (raised && !failure)
            failure = raised;
        return;
    }
    std::unique_lock guard(lock);
    ++handed;
    handedOne.notify_one();
    // The run filled next must not be one still waiting for the sink.
    if (handed - written >= runs.size()) {
        const TStageTimer waiting(TStage::WaitWrite);
        writtenOne.wait(guard, [&] { return handed - written < runs.size(); });
    }
}

void TWriteBehind::WriterLoop()
{
    std::unique_lock guard(lock);
    for (;;) {
        handedOne.wait(guard, [&] { return stopping || written < handed; });
        if (stopping)
            return;
        if (failure) {
            // Nothing goes to the sink after a failure, not even a run handed over meanwhile.
            written = handed;
            writtenOne.notify_all();
            continue;
        }
        // The run is read without the lock; the filler cannot reach it until written moves past
        // it.
        const TRun& run = runs[written % runs.size()];
        guard.unlock();
        std::exception_ptr raised;
        try {
            sink(run.Bytes.get(), run.Size);
        } catch (...) {
            raised = std::current_exception();
        }
        guard.lock();
        if (raised) {
            failure = raised;
            written = handed; // the runs waiting are dropped
        } else {
            ++written;
        }
        writtenOne.notify_all();
    }
}

void TWriteBehind::Wait()
{
    std::unique_lock guard(lock);
    // Wait raises nothing; Flush checks the failure before and after it.
    if (written != handed) {
        const TStageTimer waiting(TStage::WaitWrite);
        writtenOne.wait(guard, [&] { return written == handed; });
    }
}

void TWriteBehind::Flush()
{
    // Raising first passes nothing more to a failed sink; raising last reports a failure among the
    // runs just written.
    RaiseIfFailed();
    HandOver();
    Wait();
    RaiseIfFailed();
}

std::span<const uint8_t> TWriteBehind::Gathered() const
{
    // The bytes gathered but not yet handed over, shorter than a run.
    const TRun& run = runs[handed % runs.size()];
    if (!run.Bytes)
        return {};
    return {run.Bytes.get(), filling};
}

void TWriteBehind::Abandon()
{
    if (writer.joinable()) {
        {
            std::lock_guard guard(lock);
            stopping = true;
        }
        handedOne.notify_one();
        writer.join();
    }
    std::lock_guard guard(lock);
    // Runs the writer had not reached are dropped; clearing stopping lets a later handover start a
    // new writer.
    stopping = false;
    written = handed;
    filling = 0;
    for (TRun& run : runs) {
        if (run.Bytes)
            cipher::SecureFill(run.Bytes.get(), runSize, 0);
    }
}

} // namespace mv::engine
