#include "engine/Salvage.h"

#include "cipher/BitOps.h"
#include "engine/Work.h"

#include <zlib.h>

#include <algorithm>

namespace mv::engine {

namespace {

// The longest stream a table entry can give.
constexpr size_t MaxStreamBytes = 0xFFFF;

// The most plain bytes that the stream's bytes after the last whole cipher block can still give:
// fewer than a block of them, less the four bytes of the Adler-32, each pair of bits at most a
// match of 258 bytes (and one match begun before). A search tries the end of a partial block
// only where the plain bytes still missing are no more than this.
constexpr int64_t MostFromOnePartialBlock = (16 - 4) * 8 / 2 * 258 + 2 * 258;

// The cipher sees a chunk's stream in the portions the writer gave it: whole buffers of
// StreamBufferSize, then the remainder, the chaining running on throughout.
void DecryptInPortions(cipher::TMV_blockcipher& cipher, uint8_t* bytes, size_t count)
{
    for (size_t at = 0; at < count; at += cipher::StreamBufferSize) {
        const auto n = static_cast<int32_t>(std::min<size_t>(cipher::StreamBufferSize, count - at));
        cipher.DecryptBuffer(bytes + at, bytes + at, n);
    }
}

// The zlib inflater of a search, ended on every way out.
struct TZStream
{
    z_stream z{};
    bool ready = false;
    TZStream() { ready = inflateInit(&z) == Z_OK; }
    // A copy of another's state, window included.
    explicit TZStream(z_stream& from) { ready = inflateCopy(&z, &from) == Z_OK; }
    ~TZStream()
    {
        if (ready)
            inflateEnd(&z);
    }
};

} // namespace

// ---- TCompressedSalvage -----------------------------------------------------------------------

TCompressedSalvage::TCompressedSalvage(const cipher::TMV_blockcipher& keyed,
                                       platform::TStream& source, int64_t containerSize,
                                       const TContainerHeader& header,
                                       std::span<const uint8_t> chunkTable, bool checked,
                                       platform::TStream* target, const TDamageTexts& texts)
    : cipher(keyed.Clone()), container(source), output(target), table(chunkTable),
      tableChecked(checked),
      lastChunkSize(header.LastChunkSize >= 0 && header.LastChunkSize < JobChunkSize
                        ? header.LastChunkSize
                        : -1)
{
    map.Compressed = true;
    map.Texts = texts;
    if (header.ChunkTableSize > 0 && header.ChunkTableSize % 2 == 0 &&
        header.ChunkTableSize <= MaxChunkTableSize)
        map.ChunkCount = header.ChunkTableSize / 2;
    bodyEnd = checked ? containerSize - static_cast<int64_t>(table.size()) : containerSize;
    pos = HeaderSize;
    if (!checked && !table.empty()) {
        int64_t sum = HeaderSize + static_cast<int64_t>(table.size());
        for (size_t k = 0; k < table.size() / 2; ++k)
            sum += ChunkTableEntry(table, k);
        tableExcess = sum - containerSize;
    }
    headerLastChunkSize = header.LastChunkSize;
}

TCompressedSalvage::~TCompressedSalvage() = default;

void TCompressedSalvage::FillWindow()
{
    const int64_t wanted = std::min<int64_t>(bodyEnd - pos, MaxStreamBytes + 32);
    window.assign(static_cast<size_t>(std::max<int64_t>(wanted, 0)), 0);
    if (window.empty())
        return;
    container.Seek(pos, platform::TSeekOrigin::Begin);
    size_t got = 0;
    while (got < window.size()) {
        const int64_t n =
            container.Read(window.data() + got, static_cast<int64_t>(window.size() - got));
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    window.resize(got);
}

bool TCompressedSalvage::DecryptTried(size_t length)
{
    if (length == 0 || length > window.size() || length > MaxStreamBytes)
        return false;
    tried = cipher->Clone();
    std::copy(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(length),
              decrypted.data());
    DecryptInPortions(*tried, decrypted.data(), length);
    return true;
}

bool TCompressedSalvage::TryLength(size_t length, size_t expected, TInflateResult* result)
{
    if (!DecryptTried(length))
        return false;
    const TInflateResult r =
        inflater.Inflate(std::span(decrypted.data(), length), plain.first(expected));
    if (result)
        *result = r;
    return r == TInflateResult::Inflated;
}

bool TCompressedSalvage::TryShort(size_t length, size_t& produced)
{
    produced = 0;
    return DecryptTried(length) &&
           inflater.InflateShort(std::span(decrypted.data(), length), plain.first(JobChunkSize),
                                 produced) == TInflateResult::Inflated;
}

std::optional<size_t> TCompressedSalvage::LocateShort(std::optional<size_t> entry,
                                                      size_t& produced)
{
    // An intact body whose header's sizes are wrong still ends in its table, one entry per chunk.
    const int64_t beforeTable =
        tableChecked ? bodyEnd - pos : bodyEnd - pos - 2 * (chunk + 1);
    // Where the header gives more chunks, a short stream is the last one only if nothing but the
    // table follows it: a damaged chunk in the middle stays a damaged chunk, and the chunks after
    // it keep their places.
    const bool mayBeLast = map.ChunkCount == 0 || chunk + 1 >= map.ChunkCount;
    if (entry && (mayBeLast || static_cast<int64_t>(*entry) == beforeTable) &&
        TryShort(*entry, produced))
        return entry;
    if (beforeTable > 0 && (!entry || static_cast<size_t>(beforeTable) != *entry) &&
        TryShort(static_cast<size_t>(beforeTable), produced))
        return static_cast<size_t>(beforeTable);
    return std::nullopt;
}

std::optional<size_t> TCompressedSalvage::SearchEnd(size_t expected)
{
    const size_t available = std::min(window.size(), MaxStreamBytes + 32);
    if (available < 2)
        return std::nullopt;
    const auto blockBytes = static_cast<size_t>(cipher->BlockBytes());
    const bool byteMode = cipher->CipherMode == cipher::cmCFB8bit;
    // Every whole block decrypts as the writer's portions did: only the end of the chunk, a
    // partial block of fewer than blockBytes bytes, depends on where the chunk ends. In the byte
    // mode every prefix decrypts right.
    const size_t step = byteMode ? available : blockBytes;
    const size_t whole = byteMode ? available : available / blockBytes * blockBytes;
    auto base = cipher->Clone();
    std::vector<uint8_t> startChain(base->Chain(), base->Chain() + blockBytes);
    std::copy(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(whole),
              decrypted.data());
    DecryptInPortions(*base, decrypted.data(), whole);
    base.reset();

    // The whole blocks inflated as far as they go. The stream ends on a block boundary (or
    // anywhere, in the byte mode) where zlib says it does; otherwise inside the partial block
    // after some boundary f, whose bytes are the cipher bytes XOR the encryption of the chaining
    // value at f, whatever their number: at each boundary close enough to the end, a copy of the
    // inflater is given those bytes.
    TZStream zs;
    if (!zs.ready)
        return std::nullopt;
    std::vector<uint8_t> sink(expected + 1);
    std::vector<uint8_t> tailSink(expected + 1);
    zs.z.next_out = sink.data();
    zs.z.avail_out = static_cast<uInt>(sink.size());
    std::vector<uint8_t> keyStream(blockBytes);
    std::vector<uint8_t> tailBytes(blockBytes);
    for (size_t f = 0;; f += step) {
        if (!byteMode && f < available &&
            static_cast<int64_t>(expected) - static_cast<int64_t>(zs.z.total_out) <=
                MostFromOnePartialBlock) {
            if (f == 0)
                std::copy(startChain.begin(), startChain.end(), keyStream.begin());
            else
                for (size_t i = 0; i < blockBytes; ++i)
                    keyStream[i] = cipher->CipherMode == cipher::cmOFB
                                       ? static_cast<uint8_t>(decrypted.data()[f - blockBytes + i] ^
                                                              window[f - blockBytes + i])
                                       : window[f - blockBytes + i];
            cipher->EncryptBlock(keyStream.data(), keyStream.data());
            const size_t tail = std::min(blockBytes - 1, available - f);
            for (size_t i = 0; i < tail; ++i)
                tailBytes[i] = static_cast<uint8_t>(window[f + i] ^ keyStream[i]);
            cipher::SecureFill(keyStream.data(), keyStream.size(), 0);
            TZStream copy(zs.z);
            if (copy.ready) {
                copy.z.next_in = tailBytes.data();
                copy.z.avail_in = static_cast<uInt>(tail);
                copy.z.next_out = tailSink.data();
                copy.z.avail_out = static_cast<uInt>(sink.size() - zs.z.total_out);
                const size_t end =
                    f + (inflate(&copy.z, Z_NO_FLUSH) == Z_STREAM_END ? tail - copy.z.avail_in : 0);
                if (end > f && copy.z.total_out == expected && TryLength(end, expected, nullptr))
                    return end;
            }
            cipher::SecureFill(tailBytes.data(), tailBytes.size(), 0);
        }
        if (f >= whole)
            break;
        zs.z.next_in = decrypted.data() + f;
        zs.z.avail_in = static_cast<uInt>(std::min(step, whole - f));
        const int rc = inflate(&zs.z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            const size_t end = zs.z.total_in;
            if (zs.z.total_out == expected && TryLength(end, expected, nullptr))
                return end;
            break;
        }
        if ((rc != Z_OK && rc != Z_BUF_ERROR) || zs.z.total_out > expected)
            break;
    }
    return std::nullopt;
}

namespace {

// Whether a zlib stream of compressedBytes can inflate to plainBytes at all: its header and
// Adler-32 take 6 bytes, and deflate makes at most 1032 bytes of one (runs of one byte, in matches
// of 258 coded in two bits each, roughly).
bool ChunkCanHold(size_t compressedBytes, size_t plainBytes)
{
    constexpr size_t MostPerByte = 1032;
    constexpr size_t ZlibFrame = 6;
    if (plainBytes == 0)
        return compressedBytes >= ZlibFrame + 1;
    return compressedBytes > ZlibFrame && (compressedBytes - ZlibFrame) * MostPerByte >= plainBytes;
}

} // namespace

std::optional<size_t> TCompressedSalvage::LocateChunk(size_t expected, std::optional<size_t> entry,
                                                      TInflateResult& firstResult)
{
    firstResult = TInflateResult::BadData;
    if (entry && TryLength(*entry, expected, &firstResult))
        return entry;
    if (tableChecked)
        return std::nullopt;
    // One wrong entry makes the table's sum differ from the container by as much.
    if (entry && tableExcess != 0) {
        const int64_t corrected = static_cast<int64_t>(*entry) - tableExcess;
        if (corrected > 0 && TryLength(static_cast<size_t>(corrected), expected, nullptr)) {
            map.Notes.push_back(
                FillText(map.Texts.EntryCorrected, {{"entry", std::to_string(chunk + 1)},
                                                    {"says", CountText(map.Texts, *entry)},
                                                    {"has", std::to_string(corrected)}}));
            tableExcess = 0;
            return static_cast<size_t>(corrected);
        }
    }
    return SearchEnd(expected);
}

void TCompressedSalvage::NoteShortLast(size_t produced)
{
    const TDamageTexts& texts = map.Texts;
    const std::string at = std::to_string(chunk + 1);
    const std::string bytes = CountText(texts, static_cast<int64_t>(produced));
    if (map.ChunkCount > 0 && chunk + 1 < map.ChunkCount)
        map.Notes.push_back(FillText(
            texts.LastByStreamCount,
            {{"chunk", at}, {"produced", bytes}, {"count", CountText(texts, map.ChunkCount)}}));
    else if (lastChunkSize < 0)
        map.Notes.push_back(FillText(
            texts.LastByStreamImpossible,
            {{"chunk", at}, {"produced", bytes}, {"size", std::to_string(headerLastChunkSize)}}));
    else
        map.Notes.push_back(FillText(
            texts.LastByStreamSize,
            {{"chunk", at}, {"produced", bytes}, {"size", std::to_string(lastChunkSize)}}));
    // The chunks the body really has.
    map.ChunkCount = chunk + 1;
}

void TCompressedSalvage::Finish(int64_t fromChunk, const std::string& why)
{
    done = true;
    TSalvageRange range;
    range.State = TSalvageRange::Missing;
    range.Begin = fromChunk * JobChunkSize;
    range.FirstChunk = fromChunk;
    range.Fault = why;
    if (map.ChunkCount > 0) {
        if (fromChunk >= map.ChunkCount)
            return;
        range.LastChunk = map.ChunkCount - 1;
        range.Size = (map.ChunkCount - 1 - fromChunk) * JobChunkSize + std::max(lastChunkSize, 0);
    }
    map.Ranges.push_back(range);
}

TLoopStep TCompressedSalvage::Step()
{
    const int64_t before = pos;
    const bool knownLast = map.ChunkCount > 0 && chunk == map.ChunkCount - 1;
    // The last chunk's plain length, when the header's LastChunkSize can be it.
    const bool lastKnownLength = knownLast && lastChunkSize >= 0;
    size_t expected = lastKnownLength ? static_cast<size_t>(lastChunkSize) : JobChunkSize;
    std::optional<size_t> entry;
    if (2 * static_cast<size_t>(chunk) + 1 < table.size())
        entry = ChunkTableEntry(table, static_cast<size_t>(chunk));
    FillWindow();
    if (window.empty()) {
        Finish(chunk,
               chunk + 1 < map.ChunkCount ? map.Texts.EndsBeforeThem : map.Texts.EndsBeforeIt);
        return TLoopStep{0, true, {}};
    }
    TInflateResult result = TInflateResult::BadData;
    std::optional<size_t> length;
    if (!knownLast || lastKnownLength)
        length = LocateChunk(expected, entry, result);
    bool last = knownLast;
    // A header whose table size is unusable does not say which chunk is the last: a chunk that
    // is not a whole one may be it.
    if (!length && map.ChunkCount == 0 && lastChunkSize >= 0) {
        TInflateResult ignored{};
        length = LocateChunk(static_cast<size_t>(lastChunkSize), entry, ignored);
        if (length) {
            expected = static_cast<size_t>(lastChunkSize);
            last = true;
        }
    }
    // Every chunk but the last holds JobChunkSize bytes: a stream that ends properly on fewer is
    // the whole last chunk, whatever the header's sizes say.
    if (!length) {
        size_t produced = 0;
        length = LocateShort(entry, produced);
        if (length) {
            if (produced != expected || !knownLast)
                NoteShortLast(produced);
            expected = produced;
            last = true;
        } else if (knownLast && !lastKnownLength) {
            Finish(chunk, map.Texts.LengthUnknown);
            return TLoopStep{0, true, {}};
        }
    }
    TSalvageRange range;
    range.Begin = chunk * JobChunkSize;
    range.Size = static_cast<int64_t>(expected);
    range.FirstChunk = range.LastChunk = chunk;
    if (length) {
        cipher = std::move(tried);
        if (output)
            output->Write(plain.data(), static_cast<int64_t>(expected));
        pos += static_cast<int64_t>(*length);
        map.Add(range);
    } else if ((tableChecked || tableExcess == 0) && entry && *entry > 0 &&
               *entry <= window.size() && ChunkCanHold(*entry, expected)) {
        // The table says where the chunk ends: its cipher bytes still move the chaining on, and
        // zero bytes keep every later byte at its offset.
        std::copy_n(window.begin(), *entry, decrypted.data());
        DecryptInPortions(*cipher, decrypted.data(), *entry);
        if (output) {
            zeros.assign(expected, 0);
            output->Write(zeros.data(), static_cast<int64_t>(expected));
        }
        pos += static_cast<int64_t>(*entry);
        range.State = TSalvageRange::Zeroed;
        range.Fault = InflateResultText(result, map.Texts);
        map.Add(range);
    } else if (entry && *entry > 0 && *entry <= window.size() && !ChunkCanHold(*entry, expected)) {
        // Zero bytes stand for a chunk only where its bytes could have held it: a table of
        // tiny entries would otherwise have a few kilobytes salvaged as gigabytes of zeros.
        Finish(chunk, FillText(map.Texts.EntryTooFew,
                               {{"chunk", std::to_string(chunk + 1)},
                                {"entry", CountText(map.Texts, static_cast<int64_t>(*entry))},
                                {"expected", std::to_string(expected)}}));
        return TLoopStep{pos - before, true, {}};
    } else {
        const bool cut = pos + static_cast<int64_t>(window.size()) >= bodyEnd;
        Finish(chunk,
               cut ? FillText(map.Texts.CutInsideChunk, {{"chunk", std::to_string(chunk + 1)}})
                   : map.Texts.DamageEndNotFound);
        return TLoopStep{pos - before, true, {}};
    }
    ++chunk;
    if (map.ChunkCount == 0 && pos >= bodyEnd)
        last = true;
    if (last && !tableChecked) {
        const int64_t rest = bodyEnd - pos;
        const int64_t tableBytes = 2 * chunk;
        if (rest < tableBytes)
            map.Notes.push_back(
                FillText(map.Texts.TableCut, {{"there", std::to_string(std::max<int64_t>(rest, 0))},
                                              {"whole", CountText(map.Texts, tableBytes)}}));
        else if (rest > tableBytes)
            map.Notes.push_back(FillText(map.Texts.BytesAfterTable,
                                         {{"n", CountText(map.Texts, rest - tableBytes)}}));
    }
    return TLoopStep{pos - before, last, {}};
}

} // namespace mv::engine
