// What a file lives on, for the wipe to say what its overwrite achieved. An overwrite in place
// reaches the old bytes only where the file system writes a block where it was and the device
// keeps it there: a rotating disk under an ordinary file system. A copy-on-write or
// log-structured file system writes new blocks, a file whose blocks another copy shares (a
// reflink, a snapshot) keeps them for the other, an SSD remaps every write to fresh flash, and a
// network or FUSE file system does what its server does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mv::platform {

class TFileStream;

enum class TMediumKind
{
    InPlace,         // a rotating disk under an ordinary file system
    Memory,          // tmpfs, ramfs: the pages themselves are overwritten
    SolidState,      // an ordinary file system on a device that is not rotational
    CopyOnWrite,     // btrfs, bcachefs, zfs
    LogStructured,   // f2fs, nilfs2
    SharedBlocks,    // the file's extents are shared with another copy
    Network,         // nfs, cifs, smb, 9p, ceph, ...
    OtherFileSystem, // FUSE, overlay and every file system not known here
    VirtualDisk,     // an ordinary file system on a virtual machine's disk: the host decides
    UnknownDevice    // an ordinary file system on a device that could not be followed
};

// What a block device is, as far as the overwrite is concerned.
enum class TDeviceKind
{
    Rotating,
    SolidState,
    Virtual, // a virtual machine's disk (virtio, Xen): its "rotational" says nothing of the host
    Unknown
};

struct TMedium
{
    TMediumKind Kind = TMediumKind::UnknownDevice;
    std::string FileSystem; // "ext4", "btrfs", "tmpfs", "fuse", or the magic number in hex
    bool operator==(const TMedium&) const = default;
};

// What the system tells of an open file and of the block devices, so the tests can feed each
// answer. Every question has "no answer" (nullopt, empty) for a call that failed.
class TMediumProbe
{
public:
    virtual ~TMediumProbe() = default;
    // statfs's f_type of the file system that holds the open file.
    virtual std::optional<uint64_t> FileSystemMagic(int handle) const = 0;
    // Whether FIEMAP marks any extent of the open file shared (FIEMAP_EXTENT_SHARED).
    virtual std::optional<bool> SharedExtents(int handle) const = 0;
    // The device the open file's file system is on ("MAJ:MIN"), and that of a path.
    virtual std::optional<std::string> DeviceOfHandle(int handle) const = 0;
    virtual std::optional<std::string> DeviceOfPath(const std::string& path) const = 0;
    // A file of /sys, its contents without the line end.
    virtual std::optional<std::string> ReadText(const std::string& path) const = 0;
    // The path a /sys link leads to, every link resolved.
    virtual std::optional<std::string> Resolve(const std::string& path) const = 0;
    // The names in a /sys directory.
    virtual std::vector<std::string> List(const std::string& path) const = 0;
};

// The probe that asks this system.
const TMediumProbe& SystemMediumProbe();

// What the open file lives on.
TMedium DescribeMedium(int handle, const TMediumProbe& probe = SystemMediumProbe());
// The same for an open file of a job (on Windows from the volume's file system, its drive type
// and the disk's seek penalty).
TMedium DescribeMedium(TFileStream& file);

// The name and kind of a file system's statfs magic number (TMediumKind::OtherFileSystem and the
// number in hex for one not known here; TMediumKind::UnknownDevice for an ordinary one, whose
// device then decides).
TMedium FileSystemOfMagic(uint64_t magic);

// What the block device "MAJ:MIN" is, following a partition to its disk, a device-mapper or RAID
// device to the devices under it (rotating only if all of them rotate) and a loop device to the
// device of its backing file; Unknown when it cannot be followed.
TDeviceKind DeviceKindOf(const std::string& device, const TMediumProbe& probe);

} // namespace mv::platform
