// The calls the engine makes of libdeflate, for the Windows module, made on zlib: Debian ships
// zlib for mingw-w64 (libz-mingw-w64-dev) but no libdeflate. Only the module's build sees this
// header; the Linux programs use the real library. The results follow libdeflate's: a raw deflate
// stream that ends properly within the output space is a success, one that needs more space is
// "insufficient space", anything else "bad data".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <zlib.h>

enum libdeflate_result
{
    LIBDEFLATE_SUCCESS = 0,
    LIBDEFLATE_BAD_DATA = 1,
    LIBDEFLATE_SHORT_OUTPUT = 2,
    LIBDEFLATE_INSUFFICIENT_SPACE = 3,
};

struct libdeflate_compressor
{
    int level;
};

struct libdeflate_decompressor
{
    z_stream stream;
};

inline libdeflate_compressor* libdeflate_alloc_compressor(int level)
{
    return new libdeflate_compressor{level};
}

inline void libdeflate_free_compressor(libdeflate_compressor* compressor)
{
    delete compressor;
}

inline size_t libdeflate_zlib_compress_bound(libdeflate_compressor*, size_t in_nbytes)
{
    return compressBound(static_cast<uLong>(in_nbytes));
}

inline size_t libdeflate_zlib_compress(libdeflate_compressor* compressor, const void* in,
                                       size_t in_nbytes, void* out, size_t out_nbytes_avail)
{
    uLongf length = static_cast<uLongf>(out_nbytes_avail);
    if (compress2(static_cast<Bytef*>(out), &length, static_cast<const Bytef*>(in),
                  static_cast<uLong>(in_nbytes), compressor->level) != Z_OK)
        return 0;
    return length;
}

inline libdeflate_decompressor* libdeflate_alloc_decompressor()
{
    auto* decompressor = new libdeflate_decompressor{};
    if (inflateInit2(&decompressor->stream, -15) != Z_OK) {
        delete decompressor;
        return nullptr;
    }
    return decompressor;
}

inline void libdeflate_free_decompressor(libdeflate_decompressor* decompressor)
{
    if (!decompressor)
        return;
    inflateEnd(&decompressor->stream);
    delete decompressor;
}

inline libdeflate_result libdeflate_deflate_decompress_ex(libdeflate_decompressor* decompressor,
                                                          const void* in, size_t in_nbytes,
                                                          void* out, size_t out_nbytes_avail,
                                                          size_t* actual_in_nbytes_ret,
                                                          size_t* actual_out_nbytes_ret)
{
    z_stream& z = decompressor->stream;
    inflateReset(&z);
    z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(in));
    z.avail_in = static_cast<uInt>(in_nbytes);
    z.next_out = static_cast<Bytef*>(out);
    z.avail_out = static_cast<uInt>(out_nbytes_avail);
    int status = inflate(&z, Z_FINISH);
    if (status != Z_STREAM_END && status != Z_DATA_ERROR && z.avail_out == 0) {
        // The output is full: the stream either ends right here (its end code not read yet) or
        // needs more space. One byte of room more tells which.
        Bytef spare = 0;
        z.next_out = &spare;
        z.avail_out = 1;
        status = inflate(&z, Z_FINISH);
        if (status == Z_STREAM_END && z.avail_out == 1)
            status = Z_STREAM_END;
        else if (status == Z_DATA_ERROR || status == Z_NEED_DICT)
            return LIBDEFLATE_BAD_DATA;
        else
            return LIBDEFLATE_INSUFFICIENT_SPACE;
    }
    if (status != Z_STREAM_END)
        return LIBDEFLATE_BAD_DATA;
    if (actual_in_nbytes_ret)
        *actual_in_nbytes_ret = in_nbytes - z.avail_in;
    if (actual_out_nbytes_ret)
        *actual_out_nbytes_ret = static_cast<size_t>(z.total_out);
    return LIBDEFLATE_SUCCESS;
}

// zlib's sums take at most 4 GiB minus one at a time.
template <class TSum>
uint32_t MorvaneSumInRuns(TSum sum, uint32_t value, const void* buffer, size_t len)
{
    const auto* bytes = static_cast<const Bytef*>(buffer);
    while (len > 0) {
        const uInt run = len > 0x40000000 ? 0x40000000u : static_cast<uInt>(len);
        value = static_cast<uint32_t>(sum(value, bytes, run));
        bytes += run;
        len -= run;
    }
    return value;
}

inline uint32_t libdeflate_crc32(uint32_t crc, const void* buffer, size_t len)
{
    return MorvaneSumInRuns(::crc32, crc, buffer, len);
}

inline uint32_t libdeflate_adler32(uint32_t adler, const void* buffer, size_t len)
{
    return MorvaneSumInRuns(::adler32, adler, buffer, len);
}
