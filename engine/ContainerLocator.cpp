#include "engine/ContainerLocator.h"

#include "engine/JobInput.h"

#include "engine/ChunkCodec.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace mv::engine {

namespace {

// Reads of the file at offsets, each whole or failed; a failure keeps the system's reason.
class TReader
{
public:
    explicit TReader(platform::TStream& stream) : file(stream) {}

    // Exactly count bytes at offset: false on a short read (Failure() empty) or an error.
    bool ReadAt(void* buffer, int64_t count, int64_t offset)
    {
        auto* bytes = static_cast<uint8_t*>(buffer);
        try {
            file.Seek(offset, platform::TSeekOrigin::Begin);
            int64_t done = 0;
            while (done < count) {
                const int64_t n = file.Read(bytes + done, count - done);
                if (n <= 0)
                    return false;
                done += n;
            }
        } catch (const platform::Exception& e) {
            failure = e.what();
            return false;
        }
        return true;
    }

    const std::string& Failure() const { return failure; }

private:
    platform::TStream& file;
    std::string failure;
};

// The header at offset, when the container's mark is there.
bool ReadHeader(TReader& reader, int64_t offset, int64_t end, TContainerHeader& header)
{
    THeaderBytes bytes{};
    if (offset < 0 || end - offset < HeaderSize || !reader.ReadAt(bytes.data(), HeaderSize, offset))
        return false;
    header = TContainerHeader::Decode(bytes);
    return header.HasMark();
}

// The refusals of the decrypt job before it creates anything, in its order.
void CheckFields(TReader& reader, TContainerProbe& probe, TCodePage oldCodePage)
{
    const TContainerHeader& h = probe.Header;
    if (!HasKnownCipherAndMode(h)) {
        probe.Refusal = "the cipher or mode it names is unknown";
        return;
    }
    probe.Name = ReadStoredName(h.FileName, h.NameTail, nullptr, oldCodePage);
    if (HeaderRefusal(h).empty())
        probe.RestoredName = RestoredFileName(probe.Name.Text).value_or("");
    if (!h.IsCompressed)
        return;
    // The table lies at the end of the range; its size comes from the header, which is input
    // like everything else in the file.
    const int64_t containerSize = probe.ContainerSize();
    if (auto fault = CheckChunkTableSize(h.ChunkTableSize, containerSize)) {
        probe.Damage = *fault;
        return;
    }
    probe.Table.resize(static_cast<size_t>(h.ChunkTableSize));
    if (!reader.ReadAt(probe.Table.data(), h.ChunkTableSize, probe.Range.End - h.ChunkTableSize)) {
        probe.Table.clear();
        probe.Damage = "the chunk table is cut off";
        return;
    }
    if (auto fault = CheckChunkLayout(h, probe.Table, containerSize))
        probe.Damage = *fault;
}

TContainerProbe Unreadable(TContainerProbe probe, const std::string& reason)
{
    probe.Fault = TProbeFault::Unreadable;
    probe.Reason = reason.empty() ? "the file ended early" : reason;
    probe.Kind = TContainerKind::None;
    return probe;
}

} // namespace

TContainerProbe LocateContainer(platform::TStream& file, TCodePage oldCodePage,
                                std::optional<TContainerRange> where)
{
    TContainerProbe probe;
    TReader reader(file);
    try {
        probe.FileSize = file.Size();
    } catch (const platform::Exception& e) {
        return Unreadable(probe, e.what());
    }
    if (where) {
        // Where the caller found it: the range, kept inside the file.
        const int64_t end = where->End < 0 ? probe.FileSize : std::min(where->End, probe.FileSize);
        probe.Range = {std::clamp<int64_t>(where->Begin, 0, probe.FileSize),
                       std::max(std::clamp<int64_t>(where->Begin, 0, probe.FileSize), end)};
        if (!ReadHeader(reader, probe.Range.Begin, probe.Range.End, probe.Header))
            return reader.Failure().empty() ? probe : Unreadable(probe, reader.Failure());
        probe.Kind = probe.Range.End == probe.FileSize && probe.Range.Begin == 0
                         ? TContainerKind::Container
                         : TContainerKind::SelfDecrypting;
    } else if (ReadHeader(reader, 0, probe.FileSize, probe.Header)) {
        probe.Kind = TContainerKind::Container;
        probe.Range = {0, probe.FileSize};
    } else {
        if (!reader.Failure().empty())
            return Unreadable(probe, reader.Failure());
        TSfxTrailerBytes trailer{};
        if (probe.FileSize >= SfxTrailerSize &&
            !reader.ReadAt(trailer.data(), SfxTrailerSize, probe.FileSize - SfxTrailerSize))
            return Unreadable(probe, reader.Failure());
        const TSfxLocation location = LocateSfxContainer(probe.FileSize, trailer);
        probe.Trailer = location.Fault;
        if (location.Fault != TSfxFault::None)
            return probe;
        probe.Range = location.Range;
        if (!ReadHeader(reader, location.Range.Begin, location.Range.End, probe.Header))
            return reader.Failure().empty() ? probe : Unreadable(probe, reader.Failure());
        probe.Kind = TContainerKind::SelfDecrypting;
        probe.Range = location.Range;
    }
    CheckFields(reader, probe, oldCodePage);
    if (!reader.Failure().empty())
        return Unreadable(probe, reader.Failure());
    return probe;
}

TContainerProbe LocateContainer(const std::filesystem::path& path, TCodePage oldCodePage)
{
    TContainerProbe probe;
    // Standard input by its handle (its name is this program's own, which Windows does not know):
    // a file is looked at like any other; a pipe cannot be read by offsets.
    if (IsStandardInputPath(path)) {
        bool stream = false;
        std::string ignored;
        const std::unique_ptr<platform::TFileStream> input =
            platform::OpenStandardInput(path, stream, ignored);
        if (!input || stream) {
            probe.Fault = TProbeFault::NotRegular;
            return probe;
        }
        return LocateContainer(*input, oldCodePage);
    }
    const platform::TNameLook look = platform::LookAtName(path, true);
    if (look.Kind == platform::TNameKind::Absent) {
        probe.Fault = errno == ENOENT ? TProbeFault::Missing : TProbeFault::Unreadable;
        probe.Reason = std::strerror(errno);
        return probe;
    }
    if (look.Kind != platform::TNameKind::Regular) {
        probe.Fault = TProbeFault::NotRegular;
        return probe;
    }
    std::string ignored;
    const std::unique_ptr<platform::TFileStream> file =
        platform::OpenRegularFile(path, false, ignored);
    if (!file) {
        // Replaced between the two looks, or a dangling symlink.
        const int reason = errno;
        probe.Fault = reason == ENOENT ? TProbeFault::Missing
                      : reason == 0    ? TProbeFault::NotRegular
                                       : TProbeFault::Unreadable;
        probe.Reason = std::strerror(reason);
        return probe;
    }
    return LocateContainer(*file, oldCodePage);
}

int64_t PlainSizeOf(const TContainerProbe& probe)
{
    const TContainerHeader& h = probe.Header;
    if (!h.IsCompressed)
        return probe.ContainerSize() - HeaderSize;
    return (h.ChunkTableSize / 2 - 1) * int64_t{JobChunkSize} + h.LastChunkSize;
}

} // namespace mv::engine
