#include "platform/FileSystem.h"

#include "platform/FileStream.h"
#include "platform/windows/WindowsText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mv::platform {

using windows::ReasonOf;
using windows::SetErrnoFrom;
using windows::Wide;

namespace {

bool Failed(std::string* error)
{
    const DWORD reason = GetLastError();
    const std::string text = ReasonOf(reason);
    if (error)
        *error = text;
    return false;
}

int64_t Ticks(const LARGE_INTEGER& time)
{
    return time.QuadPart;
}

// Volume serial number and file id: equal for every name of one file. FileIdInfo gives the
// 128-bit id (ReFS needs all of it; on NTFS and FAT its upper half is zero), folded into 64
// bits; where the system lacks it (before Windows 8), the 64-bit file index.
std::optional<TFileIdentity> IdentityOfHandle(HANDLE handle)
{
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        uint64_t low = 0;
        uint64_t high = 0;
        std::memcpy(&low, id.FileId.Identifier, 8);
        std::memcpy(&high, id.FileId.Identifier + 8, 8);
        return TFileIdentity{id.VolumeSerialNumber, low ^ (high * 0x9E3779B97F4A7C15ull)};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    return TFileIdentity{info.dwVolumeSerialNumber,
                         (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Opens a name to look at it only (no read or write access, so no sharing mode stands in the way).
HANDLE OpenToLook(const std::filesystem::path& path, bool followLinks)
{
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

std::optional<TFileIdentity> IdentityOfOpened(const std::filesystem::path& path, bool followLinks)
{
    HANDLE handle = OpenToLook(path, followLinks);
    if (handle == INVALID_HANDLE_VALUE) {
        SetErrnoFrom(GetLastError());
        return std::nullopt;
    }
    const auto identity = IdentityOfHandle(handle);
    CloseHandle(handle);
    return identity;
}

} // namespace

std::optional<TFileIdentity> IdentityOfPath(const std::filesystem::path& path)
{
    return IdentityOfOpened(path, true);
}

std::optional<TFileIdentity> IdentityOfStandardStream(bool output)
{
    const HANDLE handle = GetStdHandle(output ? STD_OUTPUT_HANDLE : STD_INPUT_HANDLE);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType(handle) != FILE_TYPE_DISK)
        return std::nullopt;
    return IdentityOfHandle(handle);
}

std::optional<TFileIdentity> IdentityOfName(const std::filesystem::path& path)
{
    return IdentityOfOpened(path, false);
}

std::optional<TFileSnapshot> SnapshotOf(TFileStream& file)
{
    HANDLE handle = file.Handle();
    // A pipe or a console (standard input) has no file id or times: read as a stream, it is never
    // looked at again, and its identity (zero, which no file has) matches no file's.
    if (const DWORD type = GetFileType(handle); type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR)
        return TFileSnapshot{TFileIdentity{}, 0, 0, 0, 0, 0};
    const auto identity = IdentityOfHandle(handle);
    FILE_BASIC_INFO times{};
    LARGE_INTEGER size{};
    if (!identity || !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return std::nullopt;
    if (GetFileType(handle) == FILE_TYPE_DISK && !GetFileSizeEx(handle, &size))
        return std::nullopt;
    // Times in 100 ns ticks; ChangeTime moves with every change of the file, as ctime does.
    return TFileSnapshot{*identity,
                         size.QuadPart,
                         Ticks(times.LastWriteTime) / 10000000,
                         Ticks(times.LastWriteTime) % 10000000 * 100,
                         Ticks(times.ChangeTime) / 10000000,
                         Ticks(times.ChangeTime) % 10000000 * 100};
}

std::optional<TFileIdentity> IdentityOf(TFileStream& file)
{
    return IdentityOfHandle(file.Handle());
}

uint64_t NameCount(TFileStream& file)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Handle(), &info))
        return 1;
    return info.nNumberOfLinks;
}

TNameLook LookAtName(const std::filesystem::path& path, bool followLinks)
{
    TNameLook look;
    HANDLE handle = OpenToLook(path, followLinks);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        // A name that cannot be opened even to look at it (in use with no sharing at all, or
        // refused): it is there, and is a file to the job.
        const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            SetErrnoFrom(reason);
            return look; // Absent
        }
        look.Kind =
            (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TNameKind::Directory : TNameKind::Regular;
        look.What = look.Kind == TNameKind::Directory ? "a directory" : "a regular file";
        return look;
    }
    look.Identity = IdentityOfHandle(handle);
    const DWORD nameAttributes = GetFileAttributesW(Wide(path).c_str());
    look.IsLink = nameAttributes != INVALID_FILE_ATTRIBUTES &&
                  (nameAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = GetFileType(handle);
    const bool described = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
        // NUL, CON, COM1, a named pipe: written through.
        look.Kind = TNameKind::PassThrough;
        look.What = type == FILE_TYPE_CHAR ? "a character device" : "a FIFO (named pipe)";
        look.Identity.reset();
    } else if (described && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
               !(!followLinks && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
        look.Kind = TNameKind::Directory;
        look.What = "a directory";
    } else {
        look.Kind = TNameKind::Regular;
        look.What = (described && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                        ? "a symbolic link"
                        : "a regular file";
    }
    return look;
}

bool NameExists(const std::filesystem::path& path)
{
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool StandardInputIsFile()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    return input != INVALID_HANDLE_VALUE && input != nullptr &&
           GetFileType(input) == FILE_TYPE_DISK;
}

bool MayReplaceFile(const std::filesystem::path& path)
{
    // A read-only file is not replaced; a folder that refuses this user's new files is found
    // out by trying, as Windows decides it by the folder's access list.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    wchar_t probe[MAX_PATH + 1];
    if (GetTempFileNameW(Wide(folder).c_str(), L"mvw", 0, probe) == 0)
        return false;
    DeleteFileW(probe);
    return true;
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string* error)
{
    // Without MOVEFILE_REPLACE_EXISTING the system refuses a taken name in the same step.
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    return Failed(error);
}

bool RenameOverPlaceholder(const std::filesystem::path& from, const std::filesystem::path& to,
                           std::string* error)
{
    // Every Windows file system refuses a taken name in the rename itself.
    return RenameNoReplace(from, to, error);
}

bool NoHardLinks(int error)
{
    return error == EPERM || error == ENOSYS || error == EMLINK;
}

bool NoPermissions(int error)
{
    return error == EPERM || error == ENOSYS;
}

bool RenameReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string* error)
{
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    return Failed(error);
}

bool ExchangeNames(const std::filesystem::path&, const std::filesystem::path&, std::string* error)
{
    // Windows has no exchange of two names in one step: the caller looks, then replaces.
    errno = EINVAL;
    if (error)
        *error = "Windows cannot exchange two names";
    return false;
}

std::string FileKindText(unsigned)
{
    return "not a regular file";
}

unsigned ProcessUmask()
{
    return 0;
}

std::vector<std::filesystem::path> DeadHiddenOutputs(const std::filesystem::path&)
{
    // A hidden output here is marked for deletion while it is written: the system removes it with
    // the process, and only a power cut leaves one, which the next start of Windows may not.
    return {};
}

std::optional<std::filesystem::path> StagingDirectory(int64_t, std::string* why)
{
    if (why)
        *why = "every output here is marked for deletion until it is complete";
    // Every output here is marked for deletion until complete (CreateUnnamed): nothing to stage.
    return std::nullopt;
}

bool RemoveName(const std::filesystem::path& path, std::string* error)
{
    if (DeleteFileW(Wide(path).c_str()))
        return true;
    return Failed(error);
}

std::vector<std::string> ExpandWildcards(const std::string& argument)
{
    const size_t nameStart = argument.find_last_of("/\\:") + 1; // npos + 1 is 0
    const std::string name = argument.substr(nameStart);
    if (name.find_first_of("*?") == std::string::npos)
        return {argument};
    WIN32_FIND_DATAW found;
    // FindExInfoBasic: no short 8.3 names are produced; the match itself is the system's.
    const HANDLE search = FindFirstFileExW(windows::WideOfUtf8(argument).c_str(), FindExInfoBasic,
                                           &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return {argument};
    std::vector<std::string> names;
    do {
        const std::string match = windows::Utf8OfWide(found.cFileName);
        if (match != "." && match != "..")
            names.push_back(argument.substr(0, nameStart) + match);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    if (names.empty())
        return {argument};
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace mv::platform
