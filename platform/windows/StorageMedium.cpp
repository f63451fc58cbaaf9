// What a file on Windows lives on, for the wipe's report: the volume's file system by name, a
// network share by the path the system gives the open file, and the disk under a local volume by
// whether reading it incurs a seek penalty (a rotating disk does; an SSD, a memory card and most
// USB sticks do not).
#include "platform/StorageMedium.h"

#include "platform/FileStream.h"
#include "platform/windows/WindowsText.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include <windows.h>
#include <winioctl.h>

namespace mv::platform {

namespace {

std::wstring FinalPath(HANDLE handle)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(),
                                                       static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

// The seek penalty of the disk under the volume that holds path ("\\?\C:\..."); nothing when
// the volume cannot be opened or the driver does not say.
std::optional<bool> SeekPenalty(const std::wstring& path)
{
    std::wstring volume(MAX_PATH + 1, L'\0');
    if (!GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size())))
        return std::nullopt;
    volume.resize(wcslen(volume.c_str()));
    // "\\?\C:\" opens the directory; "\\.\C:" (no backslash at the end) the volume itself.
    if (volume.rfind(L"\\\\?\\", 0) == 0)
        volume.replace(0, 4, L"\\\\.\\");
    else
        volume.insert(0, L"\\\\.\\");
    if (!volume.empty() && volume.back() == L'\\')
        volume.pop_back();
    // No access asked: the query needs none, and an ordinary user may make it.
    const HANDLE device = CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return std::nullopt;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR penalty{};
    DWORD returned = 0;
    const BOOL answered = DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query,
                                          sizeof query, &penalty, sizeof penalty, &returned,
                                          nullptr);
    CloseHandle(device);
    if (!answered || returned < sizeof penalty)
        return std::nullopt;
    return penalty.IncursSeekPenalty != FALSE;
}

bool SameName(const std::wstring& a, const wchar_t* b)
{
    return std::equal(a.begin(), a.end(), b, b + wcslen(b), [](wchar_t x, wchar_t y) {
        return std::towlower(x) == std::towlower(y);
    });
}

} // namespace

TMedium DescribeMedium(TFileStream& file)
{
    TMedium medium;
    const HANDLE handle = file.Handle();
    wchar_t fileSystem[MAX_PATH + 1] = {};
    if (GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr, fileSystem,
                                      MAX_PATH + 1))
        medium.FileSystem = windows::Utf8OfWide(fileSystem, wcslen(fileSystem));
    else
        medium.FileSystem = "unknown";
    const std::wstring name(fileSystem);
    const std::wstring path = FinalPath(handle);
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        medium.Kind = TMediumKind::Network;
        return medium;
    }
    // ReFS writes changed data to new places (and clones blocks between files): as btrfs.
    if (SameName(name, L"ReFS")) {
        medium.Kind = TMediumKind::CopyOnWrite;
        return medium;
    }
    if (path.empty()) {
        medium.Kind = TMediumKind::UnknownDevice;
        return medium;
    }
    std::wstring root(MAX_PATH + 1, L'\0');
    if (GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        root.resize(wcslen(root.c_str()));
        switch (GetDriveTypeW(root.c_str())) {
        case DRIVE_REMOTE:
            medium.Kind = TMediumKind::Network;
            return medium;
        case DRIVE_RAMDISK:
            medium.Kind = TMediumKind::Memory;
            return medium;
        default:
            break;
        }
    }
    const bool ordinary = SameName(name, L"NTFS") || SameName(name, L"FAT32") ||
                          SameName(name, L"FAT") || SameName(name, L"exFAT");
    if (!ordinary && !name.empty()) {
        medium.Kind = TMediumKind::OtherFileSystem;
        return medium;
    }
    const std::optional<bool> penalty = SeekPenalty(path);
    medium.Kind = !penalty ? TMediumKind::UnknownDevice
                  : *penalty ? TMediumKind::InPlace
                             : TMediumKind::SolidState;
    return medium;
}

} // namespace mv::platform
