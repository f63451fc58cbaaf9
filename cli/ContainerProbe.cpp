#include "cli/ContainerProbe.h"

#include "engine/ChunkCodec.h"
#include "engine/SfxTrailer.h"

#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/SystemCodePage.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace mv::cli {

namespace {

// The file opened for reading without ever blocking in open (a FIFO named by mistake).
class TReadOnlyFile
{
public:
    explicit TReadOnlyFile(const std::filesystem::path& path)
    {
        std::string ignored;
        file = platform::OpenRegularFile(path, false, ignored);
        failure = file ? 0 : errno;
    }

    bool Open() const { return file != nullptr; }
    // The system's reason when it could not be opened.
    int Failure() const { return failure; }
    platform::TFileStream& File() const { return *file; }

    // Exactly count bytes at offset; false on a short read (errno 0) or an error.
    bool ReadAt(void* buffer, size_t count, int64_t offset) const
    {
        auto* bytes = static_cast<uint8_t*>(buffer);
        size_t done = 0;
        errno = 0;
        try {
            while (done < count) {
                const int64_t n = file->ReadAt(bytes + done, static_cast<int64_t>(count - done),
                                               offset + int64_t(done));
                if (n <= 0)
                    return false;
                done += size_t(n);
            }
        } catch (const platform::EStreamError&) {
            if (errno == 0)
                errno = EIO;
            return false;
        }
        return true;
    }

private:
    std::unique_ptr<platform::TFileStream> file;
    int failure = 0;
};

bool ReadHeader(const TReadOnlyFile& file, int64_t offset, int64_t fileSize,
                engine::TContainerHeader& header)
{
    engine::THeaderBytes bytes{};
    errno = 0;
    if (offset < 0 || fileSize - offset < engine::HeaderSize ||
        !file.ReadAt(bytes.data(), bytes.size(), offset))
        return false;
    header = engine::TContainerHeader::Decode(bytes);
    return header.HasMark();
}

// The refusals of the decrypt job before it creates anything, in its order.
void CheckFields(const TReadOnlyFile& file, TContainerProbe& probe, engine::TCodePage oldCodePage)
{
    const engine::TContainerHeader& h = probe.Header;
    if (!engine::HasKnownCipherAndMode(h)) {
        probe.Refusal = "the cipher or mode it names is unknown";
        return;
    }
    probe.Name = engine::ReadStoredName(h.FileName, h.NameTail, nullptr, oldCodePage);
    if (engine::HeaderRefusal(h).empty())
        probe.RestoredName = engine::RestoredFileName(probe.Name.Text).value_or("");
    if (!h.IsCompressed)
        return;
    const int64_t containerSize = probe.Range.End - probe.Range.Begin;
    if (auto fault = engine::CheckChunkTableSize(h.ChunkTableSize, containerSize)) {
        probe.Damage = *fault;
        return;
    }
    std::vector<uint8_t> table(static_cast<size_t>(h.ChunkTableSize));
    if (!file.ReadAt(table.data(), table.size(), probe.Range.End - h.ChunkTableSize)) {
        probe.Damage = "the chunk table is cut off";
        return;
    }
    if (auto fault = engine::CheckChunkLayout(h, table, containerSize))
        probe.Damage = *fault;
}

} // namespace

int64_t PlainSizeOf(const TContainerProbe& probe)
{
    const engine::TContainerHeader& h = probe.Header;
    const int64_t containerSize = probe.Range.End - probe.Range.Begin;
    if (!h.IsCompressed)
        return containerSize - engine::HeaderSize;
    return (h.ChunkTableSize / 2 - 1) * int64_t{engine::JobChunkSize} + h.LastChunkSize;
}

engine::TCodePage OldCodePageOf(const TCliArguments& arguments)
{
    // The parser let through nothing but 1250, 1252 or nothing; nothing follows the system.
    const int page = arguments.codePage.empty()     ? platform::SystemCodePage()
                     : arguments.codePage == "1250" ? 1250
                                                    : 1252;
    return page == 1250 ? engine::TCodePage::Cp1250 : engine::TCodePage::Cp1252;
}

TContainerProbe ProbeContainer(const std::filesystem::path& path, engine::TCodePage oldCodePage)
{
    TContainerProbe probe;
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
    const TReadOnlyFile file(path);
    if (!file.Open()) {
        // Replaced between the two looks, or a dangling symlink.
        const int reason = file.Failure();
        probe.Fault = reason == ENOENT ? TProbeFault::Missing
                      : reason == 0    ? TProbeFault::NotRegular
                                       : TProbeFault::Unreadable;
        probe.Reason = std::strerror(reason);
        return probe;
    }
    try {
        probe.FileSize = file.File().Size();
    } catch (const platform::EStreamError&) {
        probe.Fault = TProbeFault::Unreadable;
        probe.Reason = std::strerror(errno);
        return probe;
    }
    auto readFailed = [&] {
        probe.Fault = TProbeFault::Unreadable;
        probe.Reason = errno ? std::strerror(errno) : "the file ended early";
        return probe;
    };
    if (ReadHeader(file, 0, probe.FileSize, probe.Header)) {
        probe.Kind = TContainerKind::Container;
        probe.Range = {0, probe.FileSize};
    } else {
        if (errno != 0)
            return readFailed();
        engine::TSfxTrailerBytes trailer{};
        if (probe.FileSize >= engine::SfxTrailerSize &&
            !file.ReadAt(trailer.data(), trailer.size(), probe.FileSize - engine::SfxTrailerSize))
            return readFailed();
        const engine::TSfxLocation location = engine::LocateSfxContainer(probe.FileSize, trailer);
        if (location.Fault != engine::TSfxFault::None)
            return probe;
        if (!ReadHeader(file, location.Range.Begin, probe.FileSize, probe.Header)) {
            if (errno != 0)
                return readFailed();
            return probe;
        }
        probe.Kind = TContainerKind::SelfDecrypting;
        probe.Range = location.Range;
    }
    errno = 0;
    CheckFields(file, probe, oldCodePage);
    if (errno != 0 && !probe.Damage.empty())
        return readFailed();
    return probe;
}

} // namespace mv::cli
