// The one front door of every reader: what a file holds, found from its bytes and never from its
// name, read without a password and without writing anything. A container from its first byte,
// a container before the trailer of a self-decrypting file of either system, or neither; and for
// a container, its header, whether the decrypt job would refuse it before it begins and why, the
// stored name's reading, and the state of a compressed body's chunk table. The window's drops and
// Decrypt page, info, the terminal tool's planning, both modules and the decrypt readers ask here.
#pragma once

#include "engine/ContainerHeader.h"
#include "engine/SfxTrailer.h"
#include "engine/StoredName.h"
#include "engine/TextCodec.h"
#include "engine/Work.h"
#include "platform/Stream.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mv::engine {

enum class TProbeFault
{
    None,
    Missing,    // no such file
    NotRegular, // a directory, FIFO, device or socket: never opened for reading
    Unreadable  // cannot be opened or read; Reason says why
};

enum class TContainerKind
{
    None,          // neither: "Invalid input file type !"
    Container,     // a container from the file's first byte (or where the caller said it lies)
    SelfDecrypting // a container before the trailer of a self-decrypting file
};

struct TContainerProbe
{
    TProbeFault Fault = TProbeFault::None;
    std::string Reason; // the system's reason of Unreadable
    TContainerKind Kind = TContainerKind::None;
    int64_t FileSize = 0;
    // The container's bytes in the file: Begin..End, End resolved (never -1). Where a trailer
    // leads to bytes without a container's mark, the bytes it leads to (Kind stays None).
    TContainerRange Range;
    // No container at the first byte: why the trailer led to none (None when it led somewhere).
    TSfxFault Trailer = TSfxFault::None;
    TContainerHeader Header;
    // A header the decrypt job refuses as "Invalid input file type !" for its cipher or mode.
    // Empty when it would be accepted.
    std::string Refusal;
    // The stored name read as text without a password: an 8-bit name in the code page given.
    TNameReading Name;
    // Name reduced to what decryption would create; empty when nothing usable is left (the
    // decrypt job refuses such a container too, but the name is what one inspects).
    std::string RestoredName;
    // A compressed body: the ChunkTableSize bytes at the end of the container, as far as they
    // could be read (empty when the header's size cannot be used), and, when its fields cannot
    // be right, the reason (the decrypt job refuses it as damaged before it writes anything).
    std::vector<uint8_t> Table;
    std::string Damage;

    bool IsContainer() const { return Fault == TProbeFault::None && Kind != TContainerKind::None; }
    int64_t ContainerSize() const { return Range.End - Range.Begin; }
};

// What the open file holds. where: the container's bytes when the caller knows them (End -1: to
// the end of the file); without it they are found, from the first byte or through the trailer.
// Never raises: a read that fails is Unreadable with its reason.
TContainerProbe LocateContainer(platform::TStream& file, TCodePage oldCodePage,
                                std::optional<TContainerRange> where = std::nullopt);

// The same for a file named by path, opened read-only without ever blocking in open (a FIFO
// named by mistake is NotRegular, never opened).
TContainerProbe LocateContainer(const std::filesystem::path& path,
                                TCodePage oldCodePage = TCodePage::Cp1252);

// The plain size the header gives: the body of a plain container, the chunk table's count and
// the last chunk's size of a compressed one.
int64_t PlainSizeOf(const TContainerProbe& probe);

} // namespace mv::engine
