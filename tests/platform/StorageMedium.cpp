// What a file lives on: fed the answers the system would give (file system magic numbers,
// shared-extent flags, the /sys tree of partitions, device-mapper and loop devices), and asked
// for real about files on this machine.
#include "platform/StorageMedium.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <unistd.h>

namespace mv::test {
namespace {

using platform::TDeviceKind;
using platform::TMedium;
using platform::TMediumKind;

// A system made of tables: what statfs, FIEMAP and fstat answer for the one open file, and the
// /sys tree as links, files and directories.
class TFakeProbe : public platform::TMediumProbe
{
public:
    std::optional<uint64_t> Magic = 0xEF53;
    std::optional<bool> Shared = false;
    std::optional<std::string> Device = "8:1";
    std::map<std::string, std::string> DevicesOfPaths;
    std::map<std::string, std::string> Links;
    std::map<std::string, std::string> Files;
    std::map<std::string, std::vector<std::string>> Directories;

    std::optional<uint64_t> FileSystemMagic(int) const override { return Magic; }
    std::optional<bool> SharedExtents(int) const override { return Shared; }
    std::optional<std::string> DeviceOfHandle(int) const override { return Device; }
    std::optional<std::string> DeviceOfPath(const std::string& path) const override
    {
        return Find(DevicesOfPaths, path);
    }
    std::optional<std::string> ReadText(const std::string& path) const override
    {
        return Find(Files, path);
    }
    std::optional<std::string> Resolve(const std::string& path) const override
    {
        return Find(Links, path);
    }
    std::vector<std::string> List(const std::string& path) const override
    {
        const auto it = Directories.find(path);
        return it == Directories.end() ? std::vector<std::string>{} : it->second;
    }

    // A whole disk and its first partition, as a SATA disk shows them.
    void Disk(const std::string& name, const std::string& major, const char* rotational)
    {
        const std::string disk = "/sys/devices/pci0000:00/ata1/host0/block/" + name;
        Links["/sys/dev/block/" + major + ":0"] = disk;
        Links["/sys/dev/block/" + major + ":1"] = disk + "/" + name + "1";
        Links["/sys/class/block/" + name] = disk;
        Links["/sys/class/block/" + name + "1"] = disk + "/" + name + "1";
        Files[disk + "/" + name + "1/partition"] = "1";
        if (rotational)
            Files[disk + "/queue/rotational"] = rotational;
    }

private:
    static std::optional<std::string> Find(const std::map<std::string, std::string>& table,
                                           const std::string& key)
    {
        const auto it = table.find(key);
        return it == table.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

TMedium Describe(const TFakeProbe& probe)
{
    return platform::DescribeMedium(-1, probe);
}

TEST(StorageMedium, FileSystemsByTheirMagicNumbers)
{
    const struct
    {
        uint64_t Magic;
        TMedium Expected;
    } cases[] = {
        {0x01021994, {TMediumKind::Memory, "tmpfs"}},
        {0x858458f6, {TMediumKind::Memory, "ramfs"}},
        {0x9123683E, {TMediumKind::CopyOnWrite, "btrfs"}},
        {0xca451a4e, {TMediumKind::CopyOnWrite, "bcachefs"}},
        {0x2fc12fc1, {TMediumKind::CopyOnWrite, "zfs"}},
        {0xF2F52010, {TMediumKind::LogStructured, "f2fs"}},
        {0x3434, {TMediumKind::LogStructured, "nilfs2"}},
        {0x6969, {TMediumKind::Network, "nfs"}},
        {0xFF534D42, {TMediumKind::Network, "cifs"}},
        {0xFE534D42, {TMediumKind::Network, "smb2"}},
        {0x65735546, {TMediumKind::OtherFileSystem, "fuse"}},
        {0x794c7630, {TMediumKind::OtherFileSystem, "overlay"}},
        {0x12345678, {TMediumKind::OtherFileSystem, "0x12345678"}},
    };
    for (const auto& c : cases) {
        TFakeProbe probe;
        probe.Disk("sda", "8", "1"); // the device does not count for these
        probe.Magic = c.Magic;
        probe.Shared = true; // nor do shared extents
        EXPECT_EQ(Describe(probe), c.Expected) << std::hex << c.Magic;
    }
    TFakeProbe failed;
    failed.Magic = std::nullopt;
    EXPECT_EQ(Describe(failed).Kind, TMediumKind::OtherFileSystem);
}

// An ordinary file system: shared extents first, then the device under it.
TEST(StorageMedium, OrdinaryFileSystemsByTheirSharingAndTheirDevice)
{
    const struct
    {
        const char* Rotational; // nullptr: no queue/rotational file
        std::optional<bool> Shared;
        std::optional<std::string> Device;
        TMediumKind Expected;
    } cases[] = {
        {"1", false, "8:1", TMediumKind::InPlace},
        {"0", false, "8:1", TMediumKind::SolidState},
        {"1", true, "8:1", TMediumKind::SharedBlocks},
        {"0", true, "8:1", TMediumKind::SharedBlocks},
        {"1", std::nullopt, "8:1", TMediumKind::InPlace}, // FIEMAP refused: the device decides
        {"1", false, "8:0", TMediumKind::InPlace},        // the whole disk, no partition
        {nullptr, false, "8:1", TMediumKind::UnknownDevice},
        {"yes", false, "8:1", TMediumKind::UnknownDevice},
        {"1", false, "9:1", TMediumKind::UnknownDevice}, // no such device in /sys
        {"1", false, std::nullopt, TMediumKind::UnknownDevice},
    };
    for (const auto& c : cases) {
        TFakeProbe probe;
        probe.Magic = 0x58465342; // xfs
        probe.Disk("sda", "8", c.Rotational);
        probe.Shared = c.Shared;
        probe.Device = c.Device;
        const TMedium medium = Describe(probe);
        EXPECT_EQ(medium.Kind, c.Expected)
            << (c.Rotational ? c.Rotational : "none") << " " << c.Shared.value_or(-1) << " "
            << c.Device.value_or("none");
        EXPECT_EQ(medium.FileSystem, "xfs");
    }
}

// Device-mapper (LVM, LUKS) and RAID devices are followed to the devices under them, a loop
// device to the device of its backing file, a virtual machine's disk is said to be one.
TEST(StorageMedium, StackedDevicesAreFollowedToTheirBase)
{
    TFakeProbe probe;
    probe.Disk("sda", "8", "1");
    probe.Disk("nvme0n", "259", "0");
    // dm-0 on sda1; dm-1 on sda1 and the NVMe partition; dm-2 on dm-0 (LUKS on LVM).
    const auto dm = [&](int n, std::vector<std::string> slaves) {
        const std::string path = "/sys/devices/virtual/block/dm-" + std::to_string(n);
        probe.Links["/sys/dev/block/254:" + std::to_string(n)] = path;
        probe.Links["/sys/class/block/dm-" + std::to_string(n)] = path;
        probe.Files[path + "/queue/rotational"] = "0"; // what the mapper says means nothing
        probe.Directories[path + "/slaves"] = std::move(slaves);
    };
    dm(0, {"sda1"});
    dm(1, {"sda1", "nvme0n1"});
    dm(2, {"dm-0"});
    dm(3, {"sdz1"}); // under it a device /sys does not know
    // loop0's file is on sda1, loop1's on loop0's file system, loop2's on a file system with no
    // block device (btrfs and tmpfs give anonymous numbers).
    const auto loop = [&](int n, const std::string& backingDevice) {
        const std::string path = "/sys/devices/virtual/block/loop" + std::to_string(n);
        probe.Links["/sys/dev/block/7:" + std::to_string(n)] = path;
        probe.Files[path + "/queue/rotational"] = "1"; // the loop driver's default
        const std::string file = "/images/disk" + std::to_string(n) + ".img";
        probe.Files[path + "/loop/backing_file"] = file;
        probe.DevicesOfPaths[file] = backingDevice;
        probe.Links["/sys/dev/block/0:44"] = "/sys/devices/virtual/none"; // not a block device
    };
    loop(0, "8:1");
    loop(1, "7:0");
    loop(2, "0:44");
    loop(3, "7:3"); // its own backing: a cycle ends as unknown
    probe.Links["/sys/dev/block/252:0"] = "/sys/devices/pci0000:00/0000:00:02.0/virtio1/block/vda";
    probe.Files["/sys/devices/pci0000:00/0000:00:02.0/virtio1/block/vda/queue/rotational"] = "1";

    const struct
    {
        const char* Device;
        TDeviceKind Expected;
    } cases[] = {
        {"8:1", TDeviceKind::Rotating},   {"259:1", TDeviceKind::SolidState},
        {"254:0", TDeviceKind::Rotating}, {"254:1", TDeviceKind::SolidState},
        {"254:2", TDeviceKind::Rotating}, {"254:3", TDeviceKind::Unknown},
        {"7:0", TDeviceKind::Rotating},   {"7:1", TDeviceKind::Rotating},
        {"7:2", TDeviceKind::Unknown},    {"7:3", TDeviceKind::Unknown},
        {"252:0", TDeviceKind::Virtual},  {"1:1", TDeviceKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::DeviceKindOf(c.Device, probe), c.Expected) << c.Device;

    probe.Device = "252:0";
    EXPECT_EQ(Describe(probe).Kind, TMediumKind::VirtualDisk);
    probe.Device = "254:1";
    EXPECT_EQ(Describe(probe).Kind, TMediumKind::SolidState);
}

// For real: a file on tmpfs, and one in the build's own directory (whatever that is, the
// answer names its file system and no call failed).
TEST(StorageMedium, FilesOnThisMachine)
{
    const struct
    {
        std::filesystem::path Directory;
        const char* Expected; // nullptr: whatever it is
    } places[] = {{"/dev/shm", "tmpfs"}, {std::filesystem::current_path(), nullptr}};
    for (const auto& place : places) {
        if (!std::filesystem::is_directory(place.Directory)) {
            std::cout << "[  SKIPPED ] " << place.Directory << " is not here\n";
            continue;
        }
        std::string name = (place.Directory / "morvane-medium-XXXXXX").string();
        const int handle = ::mkstemp(name.data());
        ASSERT_GE(handle, 0) << name;
        ASSERT_EQ(::write(handle, "bytes", 5), 5);
        const TMedium medium = platform::DescribeMedium(handle);
        ::close(handle);
        std::filesystem::remove(name);
        std::cout << place.Directory << ": " << medium.FileSystem << ", kind "
                  << static_cast<int>(medium.Kind) << "\n";
        if (place.Expected) {
            EXPECT_EQ(medium.FileSystem, place.Expected);
            EXPECT_EQ(medium.Kind, TMediumKind::Memory);
        }
        EXPECT_NE(medium.FileSystem, "?");
    }
}

// For real, where the test can make one: a btrfs image on a loop device, a file and a reflinked
// copy of it. The file system says copy-on-write, and FIEMAP marks the copy's extents shared
// (the system's own answer, which the tables above only stand for).
TEST(StorageMedium, ABtrfsImageWithAReflinkedCopy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a loop device needs root";
    if (RunCommand({"mkfs.btrfs", "--version"}).Status != 0)
        GTEST_SKIP() << "mkfs.btrfs is not installed (Debian's btrfs-progs)";
    TTempDir dir;
    const auto image = dir / "btrfs.img";
    const auto mountPoint = dir / "mnt";
    std::filesystem::create_directory(mountPoint);
    WriteBytes(image, {});
    std::filesystem::resize_file(image, 128 * 1024 * 1024);
    ASSERT_EQ(RunCommand({"mkfs.btrfs", "-q", image.string()}).Status, 0);
    const TCommandResult mounted = RunCommand({"mount", "-o", "loop", image, mountPoint});
    if (mounted.Status != 0)
        GTEST_SKIP() << "the kernel refused the loop mount: " << mounted.Output;
    struct TUnmount
    {
        std::filesystem::path Point;
        ~TUnmount() { RunCommand({"umount", Point.string()}); }
    } unmount{mountPoint};

    WriteFile(mountPoint / "original", std::string(256 * 1024, 'x'));
    ASSERT_EQ(RunCommand({"cp", "--reflink=always", (mountPoint / "original").string(),
                          (mountPoint / "copy").string()})
                  .Status,
              0);
    WriteFile(mountPoint / "alone", "bytes");
    ASSERT_EQ(RunCommand({"sync"}).Status, 0);
    const auto look = [](const std::filesystem::path& path) {
        const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(handle, 0) << path;
        const auto shared = platform::SystemMediumProbe().SharedExtents(handle);
        const TMedium medium = platform::DescribeMedium(handle);
        ::close(handle);
        return std::make_pair(medium, shared);
    };
    const auto [copy, copyShared] = look(mountPoint / "copy");
    EXPECT_EQ(copy, (TMedium{TMediumKind::CopyOnWrite, "btrfs"}));
    EXPECT_EQ(copyShared, std::optional<bool>(true));
    const auto [alone, aloneShared] = look(mountPoint / "alone");
    EXPECT_EQ(alone.Kind, TMediumKind::CopyOnWrite);
    EXPECT_EQ(aloneShared, std::optional<bool>(false));
}

} // namespace
} // namespace mv::test
