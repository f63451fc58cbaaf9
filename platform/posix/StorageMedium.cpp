/*
 * Classifies the storage under an open file. DescribeMedium first maps the file system's statfs
 * magic to a name and kind through a table. Only ordinary file systems go on, first to a check for
 * shared extents and then to the block device. SysDeviceKind walks /sys from a partition to its
 * disk, from a loop device to its backing file's device, and from device-mapper or RAID volumes to
 * their members. All system access goes through a TMediumProbe, so the decision logic can run
 * against another probe; TSystemMediumProbe is the live one.
 */
#include "platform/StorageMedium.h"

#include "platform/FileStream.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <vector>

namespace mv::platform {

namespace {

// One row of the magic table: the statfs f_type value, the name reported to callers, and the kind
// DescribeMedium returns for it.
struct TKnownFileSystem
{
    uint64_t Magic;
    const char* Name;
    TMediumKind Kind; // UnknownDevice: ordinary, the device decides
};

// statfs magic numbers, as linux/magic.h and the file systems' own sources define them.
// clang-format off
constexpr TKnownFileSystem KnownFileSystems[] = {
    {0xEF53,     "ext4",     TMediumKind::UnknownDevice}, // ext2, ext3 and ext4 share it
    {0x58465342, "xfs",      TMediumKind::UnknownDevice}, // reflinks show as shared extents
    {0x4d44,     "vfat",     TMediumKind::UnknownDevice},
    {0x2011BAB0, "exfat",    TMediumKind::UnknownDevice},
    {0x5346544e, "ntfs",     TMediumKind::UnknownDevice},
    {0x3153464a, "jfs",      TMediumKind::UnknownDevice},
    {0x52654973, "reiserfs", TMediumKind::UnknownDevice},
    {0x482b,     "hfsplus",  TMediumKind::UnknownDevice},
    {0x15013346, "udf",      TMediumKind::UnknownDevice},
    {0x01021994, "tmpfs",    TMediumKind::Memory},
    {0x858458f6, "ramfs",    TMediumKind::Memory},
    {0x9123683E, "btrfs",    TMediumKind::CopyOnWrite},
    {0xca451a4e, "bcachefs", TMediumKind::CopyOnWrite},
    {0x2fc12fc1, "zfs",      TMediumKind::CopyOnWrite},
    {0xF2F52010, "f2fs",     TMediumKind::LogStructured},
    {0x3434,     "nilfs2",   TMediumKind::LogStructured},
    {0x6969,     "nfs",      TMediumKind::Network},
    {0xFF534D42, "cifs",     TMediumKind::Network},
    {0xFE534D42, "smb2",     TMediumKind::Network},
    {0x517B,     "smb",      TMediumKind::Network},
    {0x01021997, "9p",       TMediumKind::Network},
    {0x00c36400, "ceph",     TMediumKind::Network},
    {0x5346414F, "afs",      TMediumKind::Network},
    {0x65735546, "fuse",     TMediumKind::OtherFileSystem},
    {0x794c7630, "overlay",  TMediumKind::OtherFileSystem},
    {0xf15f,     "ecryptfs", TMediumKind::OtherFileSystem},
};
// clang-format on

// A loop device on a file on a loop device on ...: a few levels are real, more is a cycle.
constexpr int MaxDepth = 8;

// Gives the parent of a slash-separated path; for example, /sys/block/sda/sda1 gives
// /sys/block/sda, while a path with no slash or only a leading slash gives "/".
std::string Parent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Declared ahead because this function and NumberedDeviceKind call each other.
TDeviceKind SysDeviceKind(const std::string& sysPath, const TMediumProbe& probe, int depth);

// Turns a major:minor string into its device directory by resolving the /sys/dev/block link, then
// classifies that directory; a number that does not resolve counts as Unknown.
TDeviceKind NumberedDeviceKind(const std::string& device, const TMediumProbe& probe, int depth)
{
    const auto sysPath = probe.Resolve("/sys/dev/block/" + device);
    if (!sysPath)
        return TDeviceKind::Unknown;
    return SysDeviceKind(*sysPath, probe, depth);
}

// Of several devices under one: the one that reaches the fewest copies speaks for them all.
TDeviceKind Weakest(TDeviceKind a, TDeviceKind b)
{
    // The kind with the larger underlying value wins, so the ranking rests on the declaration
    // order of TDeviceKind.
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

TDeviceKind SysDeviceKind(const std::string& sysPath, const TMediumProbe& probe, int depth)
{
    // depth grows by one at each backing file and at each member device; beyond MaxDepth the
    // answer is Unknown, which ends any cycle.
    if (depth > MaxDepth)
        return TDeviceKind::Unknown;
    // A partition has no queue of its own: its disk, one level up, has.
    std::string device = sysPath;
    // Only the presence of the partition file matters, not its content.
    if (probe.ReadText(device + "/partition"))
        device = Parent(device);
    // A loop device says "rotational" whatever holds its file: the file's own device decides.
    if (const auto backing = probe.ReadText(device + "/loop/backing_file")) {
        const auto backingDevice = probe.DeviceOfPath(*backing);
        // A backing file that cannot be stat'ed, for example because it has been deleted, leaves
        // the kind Unknown.
        if (!backingDevice)
            return TDeviceKind::Unknown;
        return NumberedDeviceKind(*backingDevice, probe, depth + 1);
    }
    // Device-mapper and RAID devices: the devices under them.
    const std::vector<std::string> slaves = probe.List(device + "/slaves");
    if (!slaves.empty()) {
        // The result starts at Rotating, and each member can only move it toward a larger-valued
        // kind; a member whose link does not resolve contributes Unknown.
        TDeviceKind kind = TDeviceKind::Rotating;
        for (const std::string& slave : slaves) {
            const auto slavePath = probe.Resolve("/sys/class/block/" + slave);
            kind = Weakest(kind, slavePath ? SysDeviceKind(*slavePath, probe, depth + 1)
                                           : TDeviceKind::Unknown);
        }
        return kind;
    }
    // A virtual machine's disk is a file or a volume of the host, on storage the guest cannot
    // see; the flag it shows is the driver's default.
    if (device.find("/virtio") != std::string::npos || device.find("/vbd-") != std::string::npos)
        return TDeviceKind::Virtual;
    // ReadText returns the first line without its newline, so the value compares directly with "0"
    // or "1"; a missing file or any other text gives Unknown.
    const auto rotational = probe.ReadText(device + "/queue/rotational");
    if (rotational == "0")
        return TDeviceKind::SolidState;
    if (rotational == "1")
        return TDeviceKind::Rotating;
    return TDeviceKind::Unknown;
}

std::string DeviceText(dev_t device)
{
    // Gives major:minor in decimal, the form /sys/dev/block uses for its link names, such as 8:1.
    return std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

// Each method is one system call or one file read, and failures come back as nullopt or an empty
// list rather than as exceptions.
class TSystemMediumProbe : public TMediumProbe
{
public:
    std::optional<uint64_t> FileSystemMagic(int handle) const override
    {
        struct statfs info
        {
        };
        if (::fstatfs(handle, &info) != 0)
            return std::nullopt;
        // f_type is cut to 32 bits before widening, so a magic with its high bit set that arrives
        // sign-extended still matches the table, for example 0xFF534D42.
        return static_cast<uint64_t>(static_cast<uint32_t>(info.f_type));
    }

    std::optional<bool> SharedExtents(int handle) const override
    {
        // Extents are fetched 64 at a time; each round asks for the range from the end of the last
        // extent seen to the largest offset.
        constexpr unsigned Batch = 64;
        std::vector<uint8_t> buffer(sizeof(fiemap) + Batch * sizeof(fiemap_extent));
        uint64_t start = 0;
        for (;;) {
            // The whole request is zeroed each round because the kernel writes its results into
            // this same buffer.
            std::fill(buffer.begin(), buffer.end(), 0);
            auto* map = reinterpret_cast<fiemap*>(buffer.data());
            map->fm_start = start;
            map->fm_length = FIEMAP_MAX_OFFSET - start;
            map->fm_extent_count = Batch;
            // A file system without FIEMAP support fails here, giving nullopt, which
            // DescribeMedium treats the same as no shared extents.
            if (::ioctl(handle, FS_IOC_FIEMAP, map) != 0)
                return std::nullopt;
            // A file with no mapped extents in the range, such as an empty or fully sparse file,
            // shares nothing.
            if (map->fm_mapped_extents == 0)
                return false;
            for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
                const fiemap_extent& extent = map->fm_extents[i];
                if (extent.fe_flags & FIEMAP_EXTENT_SHARED)
                    return true;
                // A single shared extent is enough to return true; the extent marked last ends the
                // scan, and a full batch without that mark continues from the new start.
                if (extent.fe_flags & FIEMAP_EXTENT_LAST)
                    return false;
                start = extent.fe_logical + extent.fe_length;
            }
        }
    }

    std::optional<std::string> DeviceOfHandle(int handle) const override
    {
        struct stat info
        {
        };
        if (::fstat(handle, &info) != 0)
            return std::nullopt;
        return DeviceText(info.st_dev);
    }

    std::optional<std::string> DeviceOfPath(const std::string& path) const override
    {
        struct stat info
        {
        };
        if (::stat(path.c_str(), &info) != 0)
            return std::nullopt;
        return DeviceText(info.st_dev);
    }

    std::optional<std::string> ReadText(const std::string& path) const override
    {
        std::ifstream file(path);
        std::string line;
        // Only the first line is returned; a file that cannot be opened or is empty gives nullopt.
        if (!file || !std::getline(file, line))
            return std::nullopt;
        return line;
    }

    std::optional<std::string> Resolve(const std::string& path) const override
    {
        std::array<char, PATH_MAX> buffer{};
        // realpath follows every link, so /sys/dev/block/8:1 becomes the device's real directory,
        // and Parent can then reach the disk above a partition.
        if (!::realpath(path.c_str(), buffer.data()))
            return std::nullopt;
        return std::string(buffer.data());
    }

    std::vector<std::string> List(const std::string& path) const override
    {
        std::vector<std::string> names;
        DIR* directory = ::opendir(path.c_str());
        if (!directory)
            return names;
        while (const dirent* entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(directory);
        // Sorted because readdir returns names in no set order; members are therefore scanned in
        // name order.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

const TMediumProbe& SystemMediumProbe()
{
    // One instance is built on first use and shared; it holds no state.
    static const TSystemMediumProbe probe;
    return probe;
}

TMedium FileSystemOfMagic(uint64_t magic)
{
    for (const TKnownFileSystem& known : KnownFileSystems)
        if (known.Magic == magic)
            return {known.Kind, known.Name};
    // An unknown magic becomes OtherFileSystem, named by its value in hex, for example "0x1234".
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(magic));
    return {TMediumKind::OtherFileSystem, hex};
}

TDeviceKind DeviceKindOf(const std::string& device, const TMediumProbe& probe)
{
    return NumberedDeviceKind(device, probe, 0);
}

TMedium DescribeMedium(int handle, const TMediumProbe& probe)
{
    const auto magic = probe.FileSystemMagic(handle);
    if (!magic)
        return {TMediumKind::OtherFileSystem, "?"};
    TMedium medium = FileSystemOfMagic(*magic);
    // Memory, copy-on-write, log-structured, network and other file systems are decided by the
    // table alone; the device is looked at only for rows of kind UnknownDevice.
    if (medium.Kind != TMediumKind::UnknownDevice)
        return medium;
    // An ordinary file system: another copy sharing the blocks keeps them, whatever the disk.
    if (probe.SharedExtents(handle) == true) {
        medium.Kind = TMediumKind::SharedBlocks;
        return medium;
    }
    const auto device = probe.DeviceOfHandle(handle);
    // When the handle's device cannot be found, the kind stays UnknownDevice, but the file
    // system's name from the table is kept.
    switch (device ? DeviceKindOf(*device, probe) : TDeviceKind::Unknown) {
    case TDeviceKind::Rotating:
        medium.Kind = TMediumKind::InPlace;
        break;
    case TDeviceKind::SolidState:
        medium.Kind = TMediumKind::SolidState;
        break;
    case TDeviceKind::Virtual:
        medium.Kind = TMediumKind::VirtualDisk;
        break;
    case TDeviceKind::Unknown:
        medium.Kind = TMediumKind::UnknownDevice;
        break;
    }
    return medium;
}

TMedium DescribeMedium(TFileStream& file)
{
    // Classifies the stream through its descriptor.
    return DescribeMedium(file.Handle());
}

} // namespace mv::platform
