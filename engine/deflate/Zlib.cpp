// The engine's compression on zlib, for systems without libdeflate. The inflater's answers are
// libdeflate's: raw data that ends properly within the room is Done, data that needs more room
// is NoRoom, anything else BadData.
#include "engine/Deflate.h"

#include "platform/Exception.h"

#include <zlib.h>

namespace mv::engine::flate {

namespace {

// zlib's sums take at most 4 GiB minus one at a time.
template <class TSum>
uint32_t SumInRuns(TSum sum, uint32_t value, const void* data, size_t count)
{
    const auto* bytes = static_cast<const Bytef*>(data);
    while (count > 0) {
        const uInt run = count > 0x40000000 ? 0x40000000u : static_cast<uInt>(count);
        value = static_cast<uint32_t>(sum(value, bytes, run));
        bytes += run;
        count -= run;
    }
    return value;
}

} // namespace

uint32_t Crc32(uint32_t crc, const void* data, size_t count)
{
    return SumInRuns(::crc32, crc, data, count);
}

uint32_t Adler32(uint32_t adler, const void* data, size_t count)
{
    return SumInRuns(::adler32, adler, data, count);
}

struct TCompressor::TState
{
    int level = 9;
};

TCompressor::TCompressor(int level) : state(std::make_unique<TState>())
{
    state->level = level;
}

TCompressor::~TCompressor() = default;

size_t TCompressor::ZlibBound(size_t count) const
{
    return compressBound(static_cast<uLong>(count));
}

size_t TCompressor::ZlibCompress(const void* in, size_t inBytes, void* out, size_t outBytes)
{
    uLongf length = static_cast<uLongf>(outBytes);
    if (compress2(static_cast<Bytef*>(out), &length, static_cast<const Bytef*>(in),
                  static_cast<uLong>(inBytes), state->level) != Z_OK)
        return 0;
    return length;
}

struct TInflater::TState
{
    z_stream stream{};
};

TInflater::TInflater() : state(std::make_unique<TState>())
{
    if (inflateInit2(&state->stream, -15) != Z_OK)
        throw platform::Exception("Insufficient memory");
}

TInflater::~TInflater()
{
    inflateEnd(&state->stream);
}

TInflate TInflater::RawInflate(const void* in, size_t inBytes, void* out, size_t outBytes,
                               size_t& consumed, size_t& produced)
{
    consumed = produced = 0;
    z_stream& z = state->stream;
    inflateReset(&z);
    z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(in));
    z.avail_in = static_cast<uInt>(inBytes);
    Bytef none = 0;
    z.next_out = outBytes == 0 ? &none : static_cast<Bytef*>(out);
    z.avail_out = static_cast<uInt>(outBytes);
    int status = inflate(&z, Z_FINISH);
    if (status != Z_STREAM_END && status != Z_DATA_ERROR && z.avail_out == 0) {
        // The room is full: the data either ends right here (its end code not read yet) or needs
        // more room. One byte more tells which.
        Bytef spare = 0;
        z.next_out = &spare;
        z.avail_out = 1;
        status = inflate(&z, Z_FINISH);
        if (status == Z_DATA_ERROR || status == Z_NEED_DICT)
            return TInflate::BadData;
        if (status != Z_STREAM_END || z.avail_out != 1)
            return TInflate::NoRoom;
    }
    if (status != Z_STREAM_END)
        return TInflate::BadData;
    consumed = inBytes - z.avail_in;
    produced = static_cast<size_t>(z.total_out);
    return TInflate::Done;
}

} // namespace mv::engine::flate
