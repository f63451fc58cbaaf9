// Compression as the engine needs it, behind one interface: zlib streams out (each chunk of a
// compressed body), raw deflate data in with the bytes it took and gave, and the CRC-32 and
// Adler-32 sums. One implementation is built into each program: libdeflate where the system has
// it (Linux), zlib otherwise (the Windows programs; Debian's mingw-w64 has zlib only). Both give
// the same streams' meaning: a chunk written by one is read by the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mv::engine::flate {

// CRC-32 (IEEE 802.3) of count bytes continued from crc (0 to begin).
uint32_t Crc32(uint32_t crc, const void* data, size_t count);
// Adler-32 (RFC 1950) of count bytes continued from adler (1 to begin).
uint32_t Adler32(uint32_t adler, const void* data, size_t count);

class TCompressor
{
public:
    // Raises platform::Exception when out of memory.
    explicit TCompressor(int level);
    ~TCompressor();
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    // The most bytes the zlib stream of count bytes can take.
    size_t ZlibBound(size_t count) const;
    // The zlib stream (RFC 1950) of in into out; its length, 0 when it does not fit.
    size_t ZlibCompress(const void* in, size_t inBytes, void* out, size_t outBytes);

private:
    struct TState;
    std::unique_ptr<TState> state;
};

enum class TInflate
{
    Done,    // the data ended properly within the room given
    BadData, // invalid, or cut off before its last block
    NoRoom   // it would give more bytes than the room holds
};

class TInflater
{
public:
    // Raises platform::Exception when out of memory.
    TInflater();
    ~TInflater();
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;

    // Raw deflate data (RFC 1951) into out. On Done, consumed and produced give the bytes of in
    // the data took and the bytes it gave; whatever follows in in is not read.
    TInflate RawInflate(const void* in, size_t inBytes, void* out, size_t outBytes,
                        size_t& consumed, size_t& produced);

private:
    struct TState;
    std::unique_ptr<TState> state;
};

} // namespace mv::engine::flate
