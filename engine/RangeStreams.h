// The streams a job reads through: a container as a byte range of its file, and the bytes of an
// input counted and summed as they go by.
#pragma once

#include "platform/FileStream.h"

#include <cstdint>
#include <memory>

namespace mv::engine {

// The bytes begin..end of a file as a stream of their own: position 0 is begin, reads end at end.
// Reading moves the file's own position ahead of the stream's: go back to the file itself only
// after a Seek of the file.
class TRangeStream : public platform::TStream
{
public:
    TRangeStream(platform::TFileStream& file, int64_t begin, int64_t end);
    ~TRangeStream() override;
    TRangeStream(const TRangeStream&) = delete;
    TRangeStream& operator=(const TRangeStream&) = delete;

    // Reads of less than ReadRunSize bytes are served from one long read of the file: the cipher
    // reads in portions of 8192 bytes, and a system call per portion is a tenth of its time.
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, platform::TSeekOrigin origin) override;
    int64_t Size() override { return end - begin; }
    // Bytes delivered so far from position 0 (after seeks: the current position).
    int64_t Position() const { return position; }

private:
    static constexpr size_t ReadRunSize = 256 * 1024;

    platform::TFileStream& file;
    int64_t begin;
    int64_t end;
    int64_t position = 0;
    std::unique_ptr<uint8_t[]> ahead;
    size_t aheadBytes = 0;
    size_t aheadNext = 0;
};

// The bytes of another stream as they are read, counted and, when asked, summed into a CRC-32:
// the encryption's checksum comes from the very bytes it encrypts, in the same pass.
class TReadCounter : public platform::TStream
{
public:
    TReadCounter(platform::TStream& source, bool sumCrc32) : source(source), sum(sumCrc32) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, platform::TSeekOrigin origin) override;
    int64_t Size() override { return source.Size(); }

    int64_t Count() const { return count; }
    uint32_t Crc32() const { return crc32; }

private:
    platform::TStream& source;
    const bool sum;
    int64_t count = 0;
    uint32_t crc32 = 0;
};

// Reads count bytes unless the stream ends first; returns how many it got.
int64_t ReadFully(platform::TStream& stream, uint8_t* buffer, int64_t count);

} // namespace mv::engine
