// The engine's compression interface, run once against each implementation (libdeflate, zlib):
// the sums' known values, streams that one writes and the other reads, and the inflater's three
// answers with the bytes it took and gave, as the chunk reader relies on them.
#include "engine/Deflate.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace mv::engine::flate {
namespace {

std::vector<uint8_t> Text(size_t count)
{
    const std::string line = "Raport de activitate, sedinta din 12 martie; punctul 4.\n";
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(line[i % line.size()] + (i / 997) % 3);
    return bytes;
}

TEST(Deflate, SumsAreTheStandardOnes)
{
    const std::string check = "123456789";
    EXPECT_EQ(Crc32(0, check.data(), check.size()), 0xCBF43926u);
    EXPECT_EQ(Adler32(1, check.data(), check.size()), 0x091E01DEu);
    // Continued in parts, the same as at once.
    const std::vector<uint8_t> text = Text(100000);
    EXPECT_EQ(Crc32(Crc32(0, text.data(), 40000), text.data() + 40000, 60000),
              Crc32(0, text.data(), text.size()));
    EXPECT_EQ(Adler32(Adler32(1, text.data(), 1), text.data() + 1, text.size() - 1),
              static_cast<uint32_t>(adler32(1, text.data(), static_cast<uInt>(text.size()))));
}

TEST(Deflate, ZlibStreamsEitherWay)
{
    TCompressor compressor(9);
    TInflater inflater;
    for (const size_t size : {size_t{0}, size_t{1}, size_t{1000}, size_t{32767}}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> plain = Text(size);
        // Ours, read by zlib.
        std::vector<uint8_t> stream(compressor.ZlibBound(plain.size()));
        stream.resize(compressor.ZlibCompress(plain.data(), plain.size(), stream.data(),
                                              stream.size()));
        ASSERT_GT(stream.size(), 6u);
        std::vector<uint8_t> back(plain.size() + 1);
        uLongf length = static_cast<uLongf>(back.size());
        ASSERT_EQ(uncompress(back.data(), &length, stream.data(), static_cast<uLong>(stream.size())),
                  Z_OK);
        back.resize(length);
        EXPECT_EQ(back, plain);
        // zlib's, read by ours (raw data after the two header bytes), with bytes after it.
        std::vector<uint8_t> theirs(compressBound(static_cast<uLong>(plain.size())));
        uLongf theirsLength = static_cast<uLongf>(theirs.size());
        ASSERT_EQ(compress2(theirs.data(), &theirsLength, plain.data(),
                            static_cast<uLong>(plain.size()), 6),
                  Z_OK);
        theirs.resize(theirsLength);
        theirs.insert(theirs.end(), {0xAA, 0xBB});
        std::vector<uint8_t> out(plain.size());
        size_t consumed = 0;
        size_t produced = 0;
        EXPECT_EQ(inflater.RawInflate(theirs.data() + 2, theirs.size() - 2, out.data(), out.size(),
                                      consumed, produced),
                  TInflate::Done);
        EXPECT_EQ(produced, plain.size());
        EXPECT_EQ(out, plain);
        // What follows the data: the Adler-32 and the two extra bytes.
        EXPECT_EQ(theirs.size() - 2 - consumed, 4u + 2u);
    }
}

TEST(Deflate, TheInflatersThreeAnswers)
{
    TCompressor compressor(9);
    TInflater inflater;
    const std::vector<uint8_t> plain = Text(5000);
    std::vector<uint8_t> stream(compressor.ZlibBound(plain.size()));
    stream.resize(
        compressor.ZlibCompress(plain.data(), plain.size(), stream.data(), stream.size()));
    const uint8_t* raw = stream.data() + 2;
    const size_t rawBytes = stream.size() - 6;
    std::vector<uint8_t> out(8000);
    size_t consumed = 0;
    size_t produced = 0;
    // Exactly the room it needs.
    EXPECT_EQ(inflater.RawInflate(raw, rawBytes, out.data(), plain.size(), consumed, produced),
              TInflate::Done);
    EXPECT_EQ(produced, plain.size());
    EXPECT_EQ(consumed, rawBytes);
    // One byte too little, and none at all.
    EXPECT_EQ(inflater.RawInflate(raw, rawBytes, out.data(), plain.size() - 1, consumed, produced),
              TInflate::NoRoom);
    EXPECT_EQ(inflater.RawInflate(raw, rawBytes, out.data(), 0, consumed, produced),
              TInflate::NoRoom);
    // Cut off, and not deflate data at all (a block type 3 is reserved).
    EXPECT_EQ(inflater.RawInflate(raw, rawBytes / 2, out.data(), out.size(), consumed, produced),
              TInflate::BadData);
    const uint8_t reserved[] = {0x07, 0x00, 0x00};
    EXPECT_EQ(inflater.RawInflate(reserved, sizeof reserved, out.data(), out.size(), consumed,
                                  produced),
              TInflate::BadData);
    // After every answer the next call starts afresh.
    EXPECT_EQ(inflater.RawInflate(raw, rawBytes, out.data(), out.size(), consumed, produced),
              TInflate::Done);
    EXPECT_EQ(produced, plain.size());
}

} // namespace
} // namespace mv::engine::flate
