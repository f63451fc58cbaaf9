// What a damaged container still holds. A compressed body is a series of chunks, each its own
// zlib stream with its length and Adler-32, so every chunk that inflates to exactly its length is
// known good and the others are known bad: the damage map names them. A salvage writes the good
// chunks at their places and as many zero bytes as each bad chunk held, so every good byte keeps
// its offset in the file. A plain body locates nothing: its CRC-32 says that something is wrong,
// never where.
#pragma once

#include "cipher/CipherBase.h"
#include "engine/ChunkCodec.h"
#include "engine/ContainerHeader.h"
#include "engine/JobFrame.h"
#include "engine/JobHost.h"
#include "platform/Stream.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mv::engine {

// One stretch of the restored file and what became of it.
struct TSalvageRange
{
    int64_t Begin = 0; // its first byte in the restored file
    int64_t Size = 0;
    enum TState
    {
        Good,     // restored and known good
        Zeroed,   // damaged: zero bytes in its place
        Missing,  // not in the container (it is cut before it), or not to be found in it
        Unchecked // restored, but nothing tells whether it is right (a plain body)
    } State = Good;
    std::string Fault;       // why it is not good: "invalid or cut-off deflate data"
    int64_t FirstChunk = -1; // compressed: its chunks, counted from 0
    int64_t LastChunk = -1;
};

class TDamageMap
{
public:
    bool Compressed = false;
    // Compressed: the chunks the header gives the body (0 when its table size is unusable).
    int64_t ChunkCount = 0;
    // In file order, without gaps from byte 0 on.
    std::vector<TSalvageRange> Ranges;
    // Said after the ranges: what is known about the whole ("the chunk table is wrong in entry
    // 12").
    std::vector<std::string> Notes;
    // The words of the lines, the recovered line and the report; the faults and notes above are
    // written in them by whoever makes the map.
    TDamageTexts Texts;

    // Adds a range, merging it with the one before when they are alike.
    void Add(const TSalvageRange& range);
    int64_t GoodBytes() const;
    int64_t KnownBytes() const; // the restored file's bytes as far as they are known
    int64_t GoodChunks() const;
    int64_t ChunksSeen() const; // good, zeroed and missing
    // Something that a salvage would keep: a good chunk, or unchecked bytes.
    bool AnythingRecoverable() const;
    bool AllGood() const;

    // One line per stretch that is not good, and a last one for the whole:
    // "chunk 12 of 40 (bytes 360437–393203 of the file) does not inflate: ...; 39 chunks are
    // intact".
    std::vector<std::string> Lines() const;
    // "recovered 39 of 40 chunks, 97.5 % of the bytes"
    std::string Recovered() const;
    // The report kept beside a salvaged file: every range, good and zeroed.
    std::string Report(const std::string& container, const std::string& salvaged) const;
};

// Walks a compressed body chunk by chunk, one chunk per step of RunChunkLoop, and writes (when
// output is given) every good chunk and zeros for every bad one. keyed is the job's cipher just
// past the check value; container stands anywhere (it is positioned itself). table holds what was
// read as the chunk table, tableChecked when it passed CheckChunkLayout: then every entry is where
// its chunk ends. Otherwise the entries are only hints, and a chunk whose entry does not fit is
// found from its own stream, which ends where its zlib data and checksum say (a cut container, an
// entry too short or too long). The map is written in texts.
class TCompressedSalvage
{
public:
    TCompressedSalvage(const cipher::TMV_blockcipher& keyed, platform::TStream& container,
                       int64_t containerSize, const TContainerHeader& header,
                       std::span<const uint8_t> table, bool tableChecked, platform::TStream* output,
                       const TDamageTexts& texts = {});
    ~TCompressedSalvage();
    TCompressedSalvage(const TCompressedSalvage&) = delete;
    TCompressedSalvage& operator=(const TCompressedSalvage&) = delete;

    TLoopStep Step();
    const TDamageMap& Map() const { return map; }

private:
    // The length of the stream of chunk at pos, tried from the table and then searched; empty
    // when no length gives a good chunk. plainBytes: what it must inflate to.
    std::optional<size_t> LocateChunk(size_t expected, std::optional<size_t> entry,
                                      TInflateResult& firstResult);
    // Whether the chunk at pos is length bytes long: decrypted by a copy of the cipher and
    // inflated; the copy and the plain bytes are kept when it is.
    bool TryLength(size_t length, size_t expected, TInflateResult* result);
    // The first length bytes at pos decrypted by a copy of the cipher (kept in tried); false when
    // the window does not hold them.
    bool DecryptTried(size_t length);
    // Whether the chunk at pos is a last chunk of length bytes, whatever the header says of its
    // plain length (a stream that ends properly on fewer than JobChunkSize bytes); produced says
    // how many it gives. The copy of the cipher and the plain bytes are kept when it is.
    bool TryShort(size_t length, size_t& produced);
    // The last chunk by its own stream: the table's entry, or the bytes up to where a table of
    // this chunk's entries would begin.
    std::optional<size_t> LocateShort(std::optional<size_t> entry, size_t& produced);
    std::optional<size_t> SearchEnd(size_t expected);
    // Fills the window with the body's bytes from pos on (at most a stream's longest plus a block).
    void FillWindow();
    void Finish(int64_t fromChunk, const std::string& why);
    // Says that the chunk at pos is the last by its own stream, and where the header differs.
    void NoteShortLast(size_t produced);

    std::unique_ptr<cipher::TMV_blockcipher> cipher;
    std::unique_ptr<cipher::TMV_blockcipher> tried;
    platform::TStream& container;
    platform::TStream* output;
    std::span<const uint8_t> table;
    const bool tableChecked;
    const int32_t lastChunkSize; // -1 when the header's cannot be a last chunk's
    int32_t headerLastChunkSize = 0;
    int64_t bodyEnd = 0;
    // The body's next chunk starts pos bytes into the container.
    int64_t pos = 0;
    int64_t chunk = 0;
    // The difference between what the table sums to and what the container has, for an entry
    // that is wrong; cleared once that entry is found.
    int64_t tableExcess = 0;
    bool done = false;
    std::vector<uint8_t> window;
    TWipedBuffer plain{JobChunkSize};
    TWipedBuffer decrypted{0x10000 + 32};
    std::vector<uint8_t> zeros;
    TChunkInflater inflater;
    TDamageMap map;
};

} // namespace mv::engine
