/*
 * Records, as an ordered list of ranges, which stretches of a salvaged output came through good,
 * zeroed, missing or unchecked, and turns that list into text. Add merges each range onto the one
 * before it when it simply continues it, and the counting methods (good bytes, known bytes, good
 * chunks, chunks seen) all sum over that list. Lines gives the short damage lines, Recovered gives
 * the one-line summary, and Report builds the full text from the summary plus one section per
 * state. Chunk numbers are kept zero-based and shown one-based; a LastChunk below zero marks a
 * range whose end is unknown.
 */
#include "engine/Salvage.h"

#include "engine/Work.h"

#include <cmath>

namespace mv::engine {

namespace {

std::string ByteCount(const TDamageTexts& texts, int64_t n)
{
    return CountWith(texts, n, texts.OneByte, texts.Bytes);
}

std::string BytesText(const TDamageTexts& texts, int64_t begin, int64_t size)
{
    // A zero or negative size has no first and last byte to name. Otherwise the range is
    // inclusive, so begin 100 with size 50 reads 100 to 149.
    if (size <= 0)
        return texts.NoBytes;
    return FillText(texts.ByteRange,
                    {{"first", std::to_string(begin)}, {"last", std::to_string(begin + size - 1)}});
}

std::string ChunksText(const TDamageTexts& texts, const TSalvageRange& range, int64_t count)
{
    // The total is appended only when it is known (count above zero), and never to an open-ended
    // range.
    const std::string of =
        count > 0 ? FillText(texts.OfCount, {{"count", std::to_string(count)}}) : std::string();
    if (range.LastChunk < 0)
        return FillText(texts.ChunksOnward, {{"first", std::to_string(range.FirstChunk + 1)}});
    if (range.FirstChunk == range.LastChunk)
        return FillText(texts.OneChunkAt, {{"chunk", std::to_string(range.FirstChunk + 1)}}) + of;
    return FillText(texts.ChunkRange, {{"first", std::to_string(range.FirstChunk + 1)},
                                       {"last", std::to_string(range.LastChunk + 1)}}) +
           of;
}

// A share in per cent with one decimal, rounded down: 100.0 only for everything.
std::string Percent(int64_t part, int64_t whole, char separator)
{
    // With no whole to divide by, the share is 100.0 when the part reaches it and 0.0 otherwise.
    // Otherwise it is floored in tenths: 999 of 1000 gives 999 tenths, "99.9", so 1 byte short
    // never shows as 100.0.
    int64_t tenths = part >= whole ? 1000 : 0;
    if (whole > 0)
        tenths = static_cast<int64_t>(
            std::floor(static_cast<double>(part) * 1000.0 / static_cast<double>(whole)));
    return std::to_string(tenths / 10) + separator + std::to_string(tenths % 10);
}

} // namespace

// ---- TDamageMap -------------------------------------------------------------------------------

void TDamageMap::Add(const TSalvageRange& range)
{
    if (!Ranges.empty()) {
        TSalvageRange& last = Ranges.back();
        // Merging needs the same state and fault, a known end on the last range and a first chunk
        // right after it: chunks 0-2 then 3-4 become 0-4 with the sizes added. A range with an
        // open end is never extended.
        if (last.State == range.State && last.Fault == range.Fault && last.LastChunk >= 0 &&
            range.FirstChunk == last.LastChunk + 1) {
            last.Size += range.Size;
            last.LastChunk = range.LastChunk;
            return;
        }
    }
    Ranges.push_back(range);
}

int64_t TDamageMap::GoodBytes() const
{
    int64_t n = 0;
    for (const TSalvageRange& range : Ranges)
        if (range.State == TSalvageRange::Good)
            n += range.Size;
    return n;
}

// Sums every range whatever its state, so the result is the denominator for the share of good
// bytes.
int64_t TDamageMap::KnownBytes() const
{
    int64_t n = 0;
    for (const TSalvageRange& range : Ranges)
        n += range.Size;
    return n;
}

int64_t TDamageMap::GoodChunks() const
{
    int64_t n = 0;
    // Ranges without a chunk position (FirstChunk below zero) have no chunks to count.
    for (const TSalvageRange& range : Ranges)
        if (range.State == TSalvageRange::Good && range.FirstChunk >= 0)
            n += range.LastChunk - range.FirstChunk + 1;
    return n;
}

int64_t TDamageMap::ChunksSeen() const
{
    int64_t n = 0;
    // Only ranges with both ends known count, so an open-ended range adds nothing.
    for (const TSalvageRange& range : Ranges)
        if (range.FirstChunk >= 0 && range.LastChunk >= 0)
            n += range.LastChunk - range.FirstChunk + 1;
    return n;
}

bool TDamageMap::AnythingRecoverable() const
{
    // Unchecked bytes count as recoverable: they are there, only unproven.
    return std::any_of(Ranges.begin(), Ranges.end(), [](const TSalvageRange& range) {
        return range.State == TSalvageRange::Good || range.State == TSalvageRange::Unchecked;
    });
}

bool TDamageMap::AllGood() const
{
    // An empty map counts as all good, since all_of holds on no elements.
    return std::all_of(Ranges.begin(), Ranges.end(), [](const TSalvageRange& range) {
        return range.State == TSalvageRange::Good;
    });
}

std::vector<std::string> TDamageMap::Lines() const
{
    std::vector<std::string> lines;
    for (const TSalvageRange& range : Ranges) {
        // A range with an open end counts as several chunks here.
        const bool several = range.LastChunk != range.FirstChunk;
        const std::string bytes = BytesText(Texts, range.Begin, range.Size);
        const std::string chunks = ChunksText(Texts, range, ChunkCount);
        switch (range.State) {
        // Good ranges need no line of their own; the intact-chunk count at the end covers them.
        case TSalvageRange::Good:
            break;
        case TSalvageRange::Zeroed:
            lines.push_back(
                FillText(several ? Texts.ZeroedMany : Texts.ZeroedOne,
                         {{"chunks", chunks}, {"bytes", bytes}, {"fault", range.Fault}}));
            break;
        case TSalvageRange::Missing:
            // Without compression there are no chunks to name, only bytes. With compression, an
            // open end names the chunks onward without a byte range.
            if (!Compressed)
                lines.push_back(
                    FillText(Texts.MissingBytes, {{"bytes", bytes}, {"fault", range.Fault}}));
            else if (range.LastChunk < 0)
                lines.push_back(
                    FillText(Texts.MissingOnward, {{"chunks", chunks}, {"fault", range.Fault}}));
            else
                lines.push_back(
                    FillText(several ? Texts.MissingMany : Texts.MissingOne,
                             {{"chunks", chunks}, {"bytes", bytes}, {"fault", range.Fault}}));
            break;
        case TSalvageRange::Unchecked:
            lines.push_back(
                FillText(Texts.UncheckedBytes, {{"bytes", bytes}, {"fault", range.Fault}}));
            break;
        }
    }
    lines.insert(lines.end(), Notes.begin(), Notes.end());
    if (Compressed) {
        const int64_t good = GoodChunks();
        lines.push_back(good == 0
                            ? Texts.NoChunkIntact
                            : CountWith(Texts, good, Texts.OneChunkIntact, Texts.ChunksIntact));
    }
    return lines;
}

std::string TDamageMap::Recovered() const
{
    if (!Compressed) {
        int64_t there = 0;
        // Zeroed and unchecked bytes are still present in the output; only missing ones are
        // absent.
        for (const TSalvageRange& range : Ranges)
            there += range.State == TSalvageRange::Missing ? 0 : range.Size;
        if (there == KnownBytes())
            return FillText(Texts.RecoveredUnchecked, {{"bytes", ByteCount(Texts, there)}});
        return FillText(Texts.RecoveredPartUnchecked, {{"there", std::to_string(there)},
                                                       {"bytes", ByteCount(Texts, KnownBytes())}});
    }
    // When the container gave no chunk total, the chunks seen in ranges with known ends stand in
    // for it.
    const int64_t count = ChunkCount > 0 ? ChunkCount : ChunksSeen();
    const std::string good = std::to_string(GoodChunks());
    const std::string chunks = CountWith(Texts, count, Texts.OneChunk, Texts.Chunks);
    // A share of the bytes only where every stretch's length is known: a last chunk whose length
    // nothing gives would otherwise leave "100 %" beside a chunk that was not recovered.
    const bool sizesKnown = std::none_of(Ranges.begin(), Ranges.end(), [](const TSalvageRange& r) {
        // Good ranges are exempt: an unknown size is what matters only for the part that was not
        // recovered.
        return r.State != TSalvageRange::Good && r.Size <= 0;
    });
    if (!sizesKnown)
        return FillText(
            Texts.RecoveredRestUnknown,
            {{"good", good}, {"chunks", chunks}, {"bytes", ByteCount(Texts, GoodBytes())}});
    return FillText(Texts.RecoveredShare,
                    {{"good", good},
                     {"chunks", chunks},
                     {"percent", Percent(GoodBytes(), KnownBytes(), Texts.DecimalSeparator)}});
}

std::string TDamageMap::Report(const std::string& containerPath,
                               const std::string& salvagedPath) const
{
    std::string text = FillText(Texts.ReportContainer, {{"path", containerPath}}) + "\n" +
                       FillText(Texts.ReportSalvaged, {{"path", salvagedPath}}) + "\n" +
                       Recovered() + "\n";
    // Appends one section per state and prints its title only before the first range that has that
    // state, so states with no ranges leave no empty heading.
    auto section = [&](TSalvageRange::TState state, const std::string& title) {
        bool any = false;
        for (const TSalvageRange& range : Ranges) {
            if (range.State != state)
                continue;
            if (!any)
                text += "\n" + title + "\n";
            any = true;
            text += "  " + BytesText(Texts, range.Begin, range.Size);
            // The chunk position is shown only for ranges that have one.
            if (range.FirstChunk >= 0)
                text += " (" + ChunksText(Texts, range, ChunkCount) + ")";
            if (!range.Fault.empty())
                text += ": " + range.Fault;
            text += "\n";
        }
    };
    // The sections follow a fixed order that does not depend on how the ranges were added.
    section(TSalvageRange::Good, Texts.ReportGood);
    section(TSalvageRange::Zeroed, Texts.ReportZeroed);
    section(TSalvageRange::Missing, Texts.ReportMissing);
    section(TSalvageRange::Unchecked, Texts.ReportUnchecked);
    if (!Notes.empty()) {
        text += "\n" + Texts.ReportNotes + "\n";
        for (const std::string& note : Notes)
            text += "  " + note + "\n";
    }
    return text;
}

} // namespace mv::engine
