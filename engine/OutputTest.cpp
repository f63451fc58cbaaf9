/*
 * Reads a finished output back through the job's open file and checks it against what was recorded
 * while it was written. TReadBackStream presents a byte range of the output in runs of
 * ReadBackStep bytes, each passed through the options' ReadBackFilter, and TDigestSink takes the
 * decrypted or restored bytes, keeping only their count, SHA-1 and CRC-32. TestContainer checks
 * the file's size, the header, the password check value, the plain digest and, for a
 * self-decrypting file, the trailer; TestRestoredFile checks size, digest and the optional stored
 * CR-32. Both first drop the output from the cache and close the progress loop with EndLoop before
 * judging what came back. TDigestingReader takes the input's SHA-1 on the encrypting side.
 */
#include "engine/OutputTest.h"
#include "engine/Deflate.h"

#include "cipher/BitOps.h"
#include "engine/ChunkCodec.h"
#include "engine/CompressedBody.h"
#include "engine/JobFrame.h"
#include "engine/SfxTrailer.h"
#include "engine/StageClock.h"
#include "engine/Work.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cstring>

namespace mv::engine {

namespace {

// Steps of the read-back of a restored file: as long as the gathered writes of TJobOutput.
constexpr int64_t ReadBackStep = 256 * 1024;

// AddBytes takes an int32_t count, so the bytes go in portions of at most 2^30: 3 GiB is fed as
// three portions of 1 GiB each.
void AddToSha(cipher::TMV_sha1& sha, const void* buffer, int64_t count)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (int64_t done = 0; done < count;) {
        const auto portion = static_cast<int32_t>(std::min<int64_t>(count - done, 1 << 30));
        sha.AddBytes(bytes + done, portion);
        done += portion;
    }
}

// The bytes begin..end of the output as read back from its file, in runs of ReadBackStep bytes;
// each run passes the options' ReadBackFilter at its offset in the file.
class TReadBackStream : public platform::TStream
{
public:
    // The run buffer is allocated once at ReadBackStep bytes; filter is held by reference, so the
    // options must outlive the stream.
    TReadBackStream(TJobOutput& output, int64_t begin, int64_t end, const TJobOptions& options)
        : output(output), begin(begin), end(end), filter(options.ReadBackFilter),
          run(static_cast<size_t>(ReadBackStep))
    {
    }
    // The run may hold a restored file's plain bytes, so it is wiped before it is freed.
    ~TReadBackStream() override { cipher::SecureFill(run.data(), run.size(), 0); }

    // Copies from the cached run and refills only when position leaves it. With begin 100 and end
    // 300000 (a range of 299900 bytes), the first Fill reads 262144 bytes from file offset 100;
    // reaching position 262144 refills with the remaining 37756. A short file makes Read return
    // fewer bytes than asked rather than fail.
    int64_t Read(void* buffer, int64_t count) override
    {
        auto* out = static_cast<uint8_t*>(buffer);
        int64_t done = 0;
        while (done < count && position < end - begin) {
            if (position < runStart || position >= runStart + runBytes)
                Fill();
            if (runBytes == 0 || position >= runStart + runBytes)
                break; // the file ends before the range does
            const int64_t offset = position - runStart;
            const int64_t n = std::min(count - done, runBytes - offset);
            std::memcpy(out + done, run.data() + offset, static_cast<size_t>(n));
            done += n;
            position += n;
        }
        return done;
    }
    int64_t Write(const void*, int64_t) override
    {
        throw platform::EStreamError("The output read back is not written to");
    }
    // Position is clamped to 0..end-begin, so a seek past the range lands on its end and the next
    // Read returns 0. The run is kept, so seeking back inside it serves bytes without reading the
    // file again.
    int64_t Seek(int64_t offset, platform::TSeekOrigin origin) override
    {
        const int64_t base = origin == platform::TSeekOrigin::Begin     ? 0
                             : origin == platform::TSeekOrigin::Current ? position
                                                                        : end - begin;
        position = std::clamp<int64_t>(base + offset, 0, end - begin);
        return position;
    }
    int64_t Size() override { return end - begin; }

private:
    // A run starts at the current position, not at a multiple of ReadBackStep. Reads repeat until
    // the run is full or the file gives nothing more, and the filter is given the absolute file
    // offset begin+runStart, not the range offset.
    void Fill()
    {
        runStart = position;
        const int64_t wanted = std::min<int64_t>(ReadBackStep, end - begin - position);
        output.Seek(begin + position, platform::TSeekOrigin::Begin);
        runBytes = 0;
        while (runBytes < wanted) {
            const int64_t n = output.Read(run.data() + runBytes, wanted - runBytes);
            if (n <= 0)
                break;
            runBytes += n;
        }
        if (filter && runBytes > 0)
            filter(run.data(), runBytes, begin + runStart);
    }

    TJobOutput& output;
    const int64_t begin;
    const int64_t end;
    const std::function<void(uint8_t*, int64_t, int64_t)>& filter;
    std::vector<uint8_t> run;
    int64_t runStart = 0;
    int64_t runBytes = 0;
    int64_t position = 0;
};

// Where the test puts the plain bytes it gets back: only their count, SHA-1 and CRC-32 stay.
class TDigestSink : public platform::TStream
{
public:
    // The SHA-1 starts here and ends in Finish, so Finish gives the digest once.
    TDigestSink() { sha.Start(); }
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* buffer, int64_t count) override
    {
        if (count <= 0)
            return 0;
        AddToSha(sha, buffer, count);
        crc = flate::Crc32(crc, buffer, static_cast<size_t>(count));
        bytes += count;
        return count;
    }
    // Nothing is stored, so seeking moves nothing: the position reported is always the count
    // written.
    int64_t Seek(int64_t, platform::TSeekOrigin) override { return bytes; }
    int64_t Size() override { return bytes; }

    int64_t Count() const { return bytes; }
    uint32_t Crc32() const { return crc; }
    TDigest Finish()
    {
        TDigest sum{};
        sha.Finish(sum.data());
        return sum;
    }

private:
    cipher::TMV_sha1 sha;
    uint32_t crc = 0;
    int64_t bytes = 0;
};

// Dropping the cached pages makes the read that follows come from the device rather than from
// memory.
void BeginTestPhase(TJobHost& host, TJobOutput& output)
{
    host.BeginDisplay(TextTaskTesting + output.FinalPath().string());
    output.DropCache();
}

TTestResult Failed(std::string reason)
{
    return {TTestEnd::Failed, std::move(reason)};
}

} // namespace

TDigestingReader::TDigestingReader(platform::TStream& source) : source(source)
{
    sha.Start();
}

// Only bytes actually delivered (n > 0) are summed and timed as the Digest stage; a zero or
// negative result is passed through unchanged.
int64_t TDigestingReader::Read(void* buffer, int64_t count)
{
    const int64_t n = source.Read(buffer, count);
    if (n > 0) {
        const TStageTimer digesting(TStage::Digest, n);
        AddToSha(sha, buffer, n);
    }
    return n;
}

int64_t TDigestingReader::Write(const void*, int64_t)
{
    throw platform::EStreamError("The input is not written to");
}

// Seeks pass straight to the source; the running SHA-1 is left as it is.
int64_t TDigestingReader::Seek(int64_t offset, platform::TSeekOrigin origin)
{
    return source.Seek(offset, origin);
}

int64_t TDigestingReader::Size()
{
    return source.Size();
}

TDigest TDigestingReader::Finish()
{
    TDigest sum{};
    sha.Finish(sum.data());
    return sum;
}

TTestResult TestContainer(TJobHost& host, const TJobOptions& options, TJobOutput& output,
                          cipher::TMV_blockcipher& cipher, const TWrittenContainer& written)
{
    const TJobTexts& texts = host.Texts();
    BeginTestPhase(host, output);
    const TStageTimer testing(TStage::Test, output.BytesWritten());
    // With a trailer the file must end at TrailerEnd, otherwise at End: a container ending at 5000
    // with a trailer ending at 5016 needs a 5016-byte file.
    const int64_t expectedEnd = written.TrailerEnd >= 0 ? written.TrailerEnd : written.End;
    if (output.Size() != expectedEnd)
        return Failed("the file on the disk has " + std::to_string(output.Size()) +
                      " bytes instead of " + std::to_string(expectedEnd));

    // Offsets in back are relative to written.Begin, so offset 0 is the container's header and any
    // bytes before Begin are never read here.
    TReadBackStream back(output, written.Begin, written.End, options);
    const int64_t containerSize = written.End - written.Begin;
    THeaderBytes headerBytes{};
    if (back.Read(headerBytes.data(), HeaderSize) != HeaderSize || headerBytes != written.Header)
        return Failed("the header read back is not the one written");
    TContainerHeader header = TContainerHeader::Decode(headerBytes);
    // The 8 check bytes are decrypted in place with the test's own cipher, and the two values they
    // carry must be equal.
    if (header.HasPasswordCheck || header.IsCompressed) {
        auto check = header.CheckBytes();
        cipher.DecryptBuffer(check.data(), check.data(), 8);
        header.SetCheckBytes(check);
        if (header.CheckValue1 != header.CheckValue2)
            return Failed("the password check value read back does not decrypt");
    }

    TDigestSink sink;
    TLoopEnd end = TLoopEnd::Finished;
    // The chunk table sits at the container's end: with containerSize 10000 and ChunkTableSize 40
    // it is read from 9960. Its size is checked before any allocation, and the body read then
    // restarts at HeaderSize.
    if (header.IsCompressed) {
        std::optional<std::string> fault =
            CheckChunkTableSize(header.ChunkTableSize, containerSize);
        std::vector<uint8_t> table;
        if (!fault) {
            table.resize(static_cast<size_t>(header.ChunkTableSize));
            back.Seek(containerSize - header.ChunkTableSize, platform::TSeekOrigin::Begin);
            if (back.Read(table.data(), header.ChunkTableSize) != header.ChunkTableSize)
                fault = "the chunk table is cut off";
            back.Seek(HeaderSize, platform::TSeekOrigin::Begin);
        }
        if (!fault)
            fault = CheckChunkLayout(header, table, containerSize);
        if (fault)
            return Failed(*fault);
        // A damaged chunk raises EDamagedContainer; EndLoop is called on that path too, so the
        // progress loop is closed before the failure is returned.
        try {
            TCompressedBodyReader reader(cipher, back, table, header.LastChunkSize, sink);
            // The steps count the chunks' cipher bytes: the bar ends full.
            end = RunChunkLoop(host, texts.TestingSpeed, {},
                               containerSize - HeaderSize - header.ChunkTableSize,
                               [&] { return reader.ReadChunk(); });
        } catch (const EDamagedContainer& e) {
            host.EndLoop();
            return Failed(e.what());
        }
    } else {
        // Uncompressed, the cipher decrypts straight from back into the sink in JobChunkSize steps
        // over every byte after the header.
        end = RunStepLoop(host, texts.TestingSpeed, {}, containerSize - HeaderSize,
                          [&] { return cipher.DecryptFromStream(back, sink, JobChunkSize); });
    }
    host.EndLoop();
    if (end == TLoopEnd::Stopped)
        return {TTestEnd::Stopped, {}};
    // The count is compared first, so the digest is finished only when the sizes agree.
    if (sink.Count() != written.PlainSize || sink.Finish() != written.PlainDigest)
        return Failed("the container read back does not decrypt to the input");

    // The trailer is checked only when there are bytes beyond End; it is read through its own
    // stream and must decode to the container size less the header.
    if (written.TrailerEnd > written.End) {
        TReadBackStream trailerBack(output, written.End, written.TrailerEnd, options);
        TSfxTrailerBytes trailer{};
        if (trailerBack.Read(trailer.data(), SfxTrailerSize) != SfxTrailerSize ||
            DecodeSfxTrailer(trailer) != containerSize - HeaderSize)
            return Failed("the trailer read back does not lead to the container");
    }
    return {};
}

// The expected size is BytesWritten, the disk's size must equal it, and the file is read from
// offset 0 in ReadBackStep pieces.
TTestResult TestRestoredFile(TJobHost& host, const TJobOptions& options, TJobOutput& output,
                             const TDigest& written, std::optional<uint32_t> storedCrc)
{
    const TJobTexts& texts = host.Texts();
    BeginTestPhase(host, output);
    const TStageTimer testing(TStage::Test, output.BytesWritten());
    const int64_t size = output.BytesWritten();
    if (output.Size() != size)
        return Failed("the file on the disk has " + std::to_string(output.Size()) +
                      " bytes instead of " + std::to_string(size));
    TReadBackStream back(output, 0, size, options);
    TDigestSink sink;
    TWipedBuffer buffer(static_cast<size_t>(ReadBackStep));
    // A step reports the end when a read gives fewer than ReadBackStep bytes: 600000 bytes come as
    // 262144, 262144 and 75712, the last ending the loop. For exactly 524288 bytes a third read of
    // 0 ends it, and the sink ignores that empty write.
    const TLoopEnd end = RunChunkLoop(host, texts.TestingSpeed, {}, size, [&] {
        const int64_t n = back.Read(buffer.data(), ReadBackStep);
        sink.Write(buffer.data(), n);
        return TLoopStep{n, n < ReadBackStep, {}};
    });
    host.EndLoop();
    if (end == TLoopEnd::Stopped)
        return {TTestEnd::Stopped, {}};
    if (sink.Count() != size || sink.Finish() != written)
        return Failed("the file read back is not the one written");
    // The CRC-32 is compared only when the container stored one.
    if (storedCrc && sink.Crc32() != *storedCrc)
        return Failed("the file read back does not match the stored CRC-32");
    return {};
}

// Only a PassThrough target is untestable; every other kind gives an empty text.
std::string UntestableOutputText(const TOutputTarget& target)
{
    if (target.Kind != TOutputKind::PassThrough)
        return {};
    return "\"" + target.Path.string() + "\" is " + target.What +
           ": what is written there cannot be read back, so the output cannot be tested and the "
           "input cannot be wiped (a wipe needs a tested output). Nothing was written";
}

} // namespace mv::engine
