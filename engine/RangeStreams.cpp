/*
 * Read views that a job takes its bytes through. TRangeStream maps a file's bytes begin..end to
 * positions from 0 and serves small reads from a 256 KiB read-ahead that every Seek drops;
 * TReadCounter passes reads through, counting them and summing a CRC-32 when asked, and refuses
 * writes and seeks; ReadFully repeats Read until it has count bytes or the stream gives nothing.
 */
#include "engine/RangeStreams.h"

#include "cipher/BitOps.h"
#include "engine/Deflate.h"
#include "engine/StageClock.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cstring>

namespace mv::engine {

using platform::EStreamError;
using platform::TFileStream;
using platform::TSeekOrigin;


// The file is placed at begin so the first Read starts at range offset 0.
TRangeStream::TRangeStream(TFileStream& source, int64_t rangeBegin, int64_t rangeEnd)
    : file(source), begin(rangeBegin), end(rangeEnd)
{
    file.Seek(begin, TSeekOrigin::Begin);
}

TRangeStream::~TRangeStream()
{
    // The run read ahead may be plain bytes (an input being encrypted).
    if (ahead)
        cipher::SecureFill(ahead.get(), ReadRunSize, 0);
}

// The request is clamped to what is left of the range: with a range of 1000 bytes at position 900,
// a read of 500 gives at most 100. With the read-ahead empty, a remainder of ReadRunSize or more
// goes to the file in one call and the loop ends, even if that call returns fewer bytes.
int64_t TRangeStream::Read(void* buffer, int64_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t wanted = std::min(count, std::max<int64_t>(0, end - begin - position));
    int64_t done = 0;
    while (done < wanted) {
        if (aheadNext == aheadBytes) {
            // Large reads go straight through; small ones are served from one long read.
            if (wanted - done >= static_cast<int64_t>(ReadRunSize)) {
                TStageTimer reading(TStage::Read);
                const int64_t n = file.Read(out + done, wanted - done);
                reading.SetBytes(n);
                done += n;
                break;
            }
            if (!ahead)
                ahead = std::make_unique<uint8_t[]>(ReadRunSize);
            // The read-ahead never reaches past end, so the file's position stays inside the
            // range.
            const int64_t run =
                std::min<int64_t>(static_cast<int64_t>(ReadRunSize), end - begin - position - done);
            {
                TStageTimer reading(TStage::Read);
                aheadBytes = static_cast<size_t>(file.Read(ahead.get(), run));
                reading.SetBytes(static_cast<int64_t>(aheadBytes));
            }
            aheadNext = 0;
            // The file ended before the range did: what was copied so far is returned.
            if (aheadBytes == 0)
                break;
        }
        const size_t n = std::min(aheadBytes - aheadNext, static_cast<size_t>(wanted - done));
        std::memcpy(out + done, ahead.get() + aheadNext, n);
        aheadNext += n;
        done += static_cast<int64_t>(n);
    }
    position += done;
    return done;
}

int64_t TRangeStream::Write(const void*, int64_t)
{
    throw EStreamError("Cannot write to a container being read");
}

// The position is not clamped; past the range's end Read gives 0. The read-ahead is dropped and
// the file moved, since its bytes no longer follow the new position.
int64_t TRangeStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int64_t base = origin == TSeekOrigin::Begin     ? 0
                         : origin == TSeekOrigin::Current ? position
                                                          : end - begin;
    position = base + offset;
    aheadBytes = aheadNext = 0;
    file.Seek(begin + position, TSeekOrigin::Begin);
    return position;
}

// ---- TReadCounter -------------------------------------------------------------------------------

int64_t TReadCounter::Read(void* buffer, int64_t wanted)
{
    // Only positive results are counted; the CRC-32 is updated, and timed as the Crc stage, only
    // when summing was asked for.
    const int64_t n = source.Read(buffer, wanted);
    if (n > 0) {
        count += n;
        if (sum) {
            const TStageTimer summing(TStage::Crc, n);
            crc32 = flate::Crc32(crc32, buffer, static_cast<size_t>(n));
        }
    }
    return n;
}

int64_t TReadCounter::Write(const void*, int64_t)
{
    throw EStreamError("Cannot write to an input");
}

int64_t TReadCounter::Seek(int64_t, TSeekOrigin)
{
    throw EStreamError("Cannot seek in an input read front to back");
}

// Stops at the first zero or negative result, so a return below count means the stream ended or
// failed.
int64_t ReadFully(platform::TStream& stream, uint8_t* buffer, int64_t count)
{
    int64_t got = 0;
    while (got < count) {
        const int64_t n = stream.Read(buffer + got, count - got);
        if (n <= 0)
            break;
        got += n;
    }
    return got;
}

} // namespace mv::engine
