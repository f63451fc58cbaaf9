#include "engine/ChunkCodec.h"

#include "cipher/BitOps.h"
#include "engine/Deflate.h"
#include "engine/JobHost.h"
#include "engine/StageClock.h"
#include "platform/Exception.h"


namespace mv::engine {

TWipedBuffer::~TWipedBuffer()
{
    cipher::SecureFill(bytes.data(), bytes.size(), 0);
}

// ---- TChunkCompressor -------------------------------------------------------------------------

TChunkCompressor::TChunkCompressor()
    : compressor(ChunkLevel), stream(compressor.ZlibBound(JobChunkSize))
{
}

TChunkCompressor::~TChunkCompressor() = default;

std::span<uint8_t> TChunkCompressor::Compress(std::span<const uint8_t> plain)
{
    const TStageTimer compressing(TStage::Compress, static_cast<int64_t>(plain.size()));
    const size_t length =
        compressor.ZlibCompress(plain.data(), plain.size(), stream.data(), stream.size());
    // The bound makes room for stored blocks, so 0 (did not fit) cannot happen for a chunk; a
    // table entry must hold the length.
    if (length == 0 || length > 0xFFFF || plain.size() > size_t{JobChunkSize})
        throw platform::Exception("Internal error : chunk does not fit its table entry");
    return stream.first(length);
}

// ---- TChunkInflater ---------------------------------------------------------------------------

TChunkInflater::TChunkInflater() = default;

TChunkInflater::~TChunkInflater() = default;

TInflateResult TChunkInflater::LongOrCut(std::span<const uint8_t> stream)
{
    // A stream cut off inside its data also fills any buffer (the decoder reads zero bits behind
    // the end): only a stream that ends properly in a larger buffer really is too long. The
    // larger buffer exists only on this way out, and a stream longer even than it is called
    // invalid, which it is for every chunk.
    TWipedBuffer scratch(4 * size_t{JobChunkSize});
    size_t consumed = 0;
    size_t produced = 0;
    const flate::TInflate result = inflater.RawInflate(
        stream.data() + 2, stream.size() - 2, scratch.data(), scratch.size(), consumed, produced);
    return result == flate::TInflate::Done ? TInflateResult::TooLong : TInflateResult::BadData;
}

std::optional<TInflateResult> TChunkInflater::CheckZlibHeader(std::span<const uint8_t> stream)
{
    // RFC 1950 header: method 8 (deflate), window at most 32 KiB, check bits, no dictionary.
    if (stream.size() < 2)
        return TInflateResult::BadHeader;
    const unsigned cmf = stream[0];
    const unsigned flg = stream[1];
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf << 8 | flg) % 31 != 0)
        return TInflateResult::BadHeader;
    if (flg & 0x20)
        return TInflateResult::NeedsDictionary;
    return std::nullopt;
}

TInflateResult TChunkInflater::CheckTrailer(std::span<const uint8_t> stream, size_t consumed,
                                            std::span<const uint8_t> plain)
{
    const size_t trailer = stream.size() - 2 - consumed;
    if (trailer < 4)
        return TInflateResult::BadChecksum;
    const uint8_t* stored = stream.data() + 2 + consumed;
    const uint32_t expected = uint32_t{stored[0]} << 24 | uint32_t{stored[1]} << 16 |
                              uint32_t{stored[2]} << 8 | stored[3];
    if (flate::Adler32(1, plain.data(), plain.size()) != expected)
        return TInflateResult::BadChecksum;
    if (trailer > 4)
        return TInflateResult::TrailingBytes;
    return TInflateResult::Inflated;
}

TInflateResult TChunkInflater::Inflate(std::span<const uint8_t> stream, std::span<uint8_t> plain)
{
    if (const auto refused = CheckZlibHeader(stream))
        return *refused;
    // The deflate data are inflated on their own so that each way of being wrong has its name;
    // the output buffer is exactly the expected size, so a longer stream stops at once.
    size_t consumed = 0;
    size_t produced = 0;
    const TStageTimer inflating(TStage::Inflate, static_cast<int64_t>(plain.size()));
    const flate::TInflate result = inflater.RawInflate(
        stream.data() + 2, stream.size() - 2, plain.data(), plain.size(), consumed, produced);
    if (result == flate::TInflate::NoRoom)
        return LongOrCut(stream);
    if (result != flate::TInflate::Done)
        return TInflateResult::BadData;
    if (produced != plain.size())
        return TInflateResult::TooShort;
    return CheckTrailer(stream, consumed, plain);
}

TInflateResult TChunkInflater::InflateShort(std::span<const uint8_t> stream,
                                            std::span<uint8_t> room, size_t& produced)
{
    produced = 0;
    if (const auto refused = CheckZlibHeader(stream))
        return *refused;
    if (room.empty())
        return TInflateResult::TooLong;
    size_t consumed = 0;
    size_t made = 0;
    const flate::TInflate result = inflater.RawInflate(
        stream.data() + 2, stream.size() - 2, room.data(), room.size(), consumed, made);
    if (result == flate::TInflate::NoRoom)
        return LongOrCut(stream);
    if (result != flate::TInflate::Done)
        return TInflateResult::BadData;
    if (made >= room.size())
        return TInflateResult::TooLong;
    const TInflateResult checked = CheckTrailer(stream, consumed, room.first(made));
    if (checked == TInflateResult::Inflated)
        produced = made;
    return checked;
}

std::string InflateResultText(TInflateResult result)
{
    return InflateResultText(result, TDamageTexts{});
}

std::string InflateResultText(TInflateResult result, const TDamageTexts& texts)
{
    switch (result) {
    case TInflateResult::Inflated:
        return texts.InflateInflated;
    case TInflateResult::BadHeader:
        return texts.InflateBadHeader;
    case TInflateResult::NeedsDictionary:
        return texts.InflateNeedsDictionary;
    case TInflateResult::BadData:
        return texts.InflateBadData;
    case TInflateResult::TooLong:
        return texts.InflateTooLong;
    case TInflateResult::TooShort:
        return texts.InflateTooShort;
    case TInflateResult::BadChecksum:
        return texts.InflateBadChecksum;
    case TInflateResult::TrailingBytes:
        return texts.InflateTrailingBytes;
    }
    return texts.InflateUnknown;
}

// ---- Layout checks ----------------------------------------------------------------------------

std::optional<std::string> CheckChunkTableSize(int32_t chunkTableSize, int64_t containerSize)
{
    if (chunkTableSize <= 0)
        return "ChunkTableSize " + std::to_string(chunkTableSize) + " is not positive";
    if (chunkTableSize % 2 != 0)
        return "ChunkTableSize " + std::to_string(chunkTableSize) + " is odd";
    if (chunkTableSize > MaxChunkTableSize)
        return "ChunkTableSize " + std::to_string(chunkTableSize) + " exceeds " +
               std::to_string(MaxChunkTableSize) + " (more than " + std::to_string(MaxChunkCount) +
               " chunks)";
    if (containerSize - HeaderSize < chunkTableSize)
        return "the chunk table of " + std::to_string(chunkTableSize) +
               " bytes does not fit behind the header";
    return std::nullopt;
}

std::optional<std::string> CheckChunkLayout(const TContainerHeader& header,
                                            std::span<const uint8_t> table, int64_t containerSize)
{
    if (header.LastChunkSize < 0 || header.LastChunkSize >= JobChunkSize)
        return "LastChunkSize " + std::to_string(header.LastChunkSize) + " is outside 0..32766";
    int64_t body = 0;
    for (size_t k = 0; k < table.size() / 2; ++k) {
        const uint16_t entry = ChunkTableEntry(table, k);
        if (entry == 0)
            return "entry " + std::to_string(k) + " of the chunk table is 0";
        body += entry;
    }
    const int64_t expected = int64_t{HeaderSize} + body + static_cast<int64_t>(table.size());
    // No figure from the table: read from the end of a cut container it is noise.
    if (expected != containerSize)
        return std::string("the chunk table does not add up to the container's size: the "
                           "container may be cut, or its table damaged");
    return std::nullopt;
}

} // namespace mv::engine
