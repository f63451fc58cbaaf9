// The engine's compression on libdeflate.
#include "engine/Deflate.h"

#include "platform/Exception.h"

#include <libdeflate.h>

namespace mv::engine::flate {

// Continues a running CRC-32 from crc, so a file can be summed in pieces by feeding each result
// back in; the first call takes 0.
uint32_t Crc32(uint32_t crc, const void* data, size_t count)
{
    return libdeflate_crc32(crc, data, count);
}

uint32_t Adler32(uint32_t adler, const void* data, size_t count)
{
    return libdeflate_adler32(adler, data, count);
}

struct TCompressor::TState
{
    libdeflate_compressor* compressor = nullptr;
};

TCompressor::TCompressor(int level) : state(std::make_unique<TState>())
{
    state->compressor = libdeflate_alloc_compressor(level);
    if (!state->compressor)
        throw platform::Exception("Insufficient memory");
}

TCompressor::~TCompressor()
{
    // The destructor frees the handle that the constructor allocated for this compressor.
    libdeflate_free_compressor(state->compressor);
}

size_t TCompressor::ZlibBound(size_t count) const
{
    // This is the worst case zlib output for count input bytes; an out buffer of this size leaves
    // ZlibCompress no reason to run short.
    return libdeflate_zlib_compress_bound(state->compressor, count);
}

size_t TCompressor::ZlibCompress(const void* in, size_t inBytes, void* out, size_t outBytes)
{
    // This gives the zlib stream's length, or 0 when the stream does not fit in outBytes.
    return libdeflate_zlib_compress(state->compressor, in, inBytes, out, outBytes);
}

struct TInflater::TState
{
    libdeflate_decompressor* decompressor = nullptr;
};

TInflater::TInflater() : state(std::make_unique<TState>())
{
    state->decompressor = libdeflate_alloc_decompressor();
    if (!state->decompressor)
        throw platform::Exception("Insufficient memory");
}

TInflater::~TInflater()
{
    libdeflate_free_decompressor(state->decompressor);
}

TInflate TInflater::RawInflate(const void* in, size_t inBytes, void* out, size_t outBytes,
                               size_t& consumed, size_t& produced)
{
    consumed = produced = 0;
    // libdeflate wants somewhere to write even when there is no room.
    uint8_t none = 0;
    // The data is decoded as one raw deflate stream from its start, with no zlib header, and each
    // call stands on its own; consumed tells where the stream ended in in.
    switch (libdeflate_deflate_decompress_ex(state->decompressor, in, inBytes,
                                             outBytes == 0 ? &none : out, outBytes, &consumed,
                                             &produced)) {
    case LIBDEFLATE_SUCCESS:
        return TInflate::Done;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
        // NoRoom means out filled before the stream's end, so a larger out can be tried.
        return TInflate::NoRoom;
    default:
        return TInflate::BadData;
    }
}

} // namespace mv::engine::flate
