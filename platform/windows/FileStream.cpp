// The files of a job on Windows. The output of a job is a file under a hidden name of its own,
// marked for deletion from the moment it exists (FileDispositionInfo): a process killed at any
// point (TerminateProcess, a crash, Ctrl-C) closes its handles, and the system then removes it.
// It gets its final name through its own handle (FileRenameInfo, never replacing), with the
// mark taken off just before. What Windows cannot promise: a power cut before the system has
// carried out the deletion leaves the hidden ".NAME.part" file (never a file under the final
// name), and there is no exchange of two names in one step (a confirmed replacement is a look,
// then a replacing rename).
#include "platform/FileStream.h"

#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/TerminationSignals.h"
#include "platform/windows/WindowsText.h"

#include <cerrno>
#include <cstring>

namespace mv::platform {

using windows::ReasonOf;
using windows::SetErrnoFrom;
using windows::Wide;

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

std::unique_ptr<TFileStream> Adopt(HANDLE handle, const std::filesystem::path& shownAs)
{
    return std::make_unique<TFileStream>(handle, shownAs);
}

bool SetDeletePending(HANDLE handle, bool pending)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = pending ? TRUE : FALSE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// Renames the open file to to; replace: a file of that name may be replaced.
bool RenameByHandle(HANDLE handle, const std::filesystem::path& to, bool replace)
{
    const std::wstring name = Wide(std::filesystem::absolute(to));
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, name.data(), name.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(handle, FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size())) != 0;
}

void SetAttributes(HANDLE handle, DWORD attributes)
{
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes;
    SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

int64_t CurrentPosition(HANDLE handle)
{
    LARGE_INTEGER zero{};
    LARGE_INTEGER now{};
    SetFilePointerEx(handle, zero, &now, FILE_CURRENT);
    return now.QuadPart;
}

void MoveTo(HANDLE handle, int64_t position)
{
    LARGE_INTEGER to{};
    to.QuadPart = position;
    SetFilePointerEx(handle, to, nullptr, FILE_BEGIN);
}

} // namespace

TFileStream::TFileStream(const std::filesystem::path& filePath, TFileMode mode, unsigned)
    : path(filePath)
{
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case TFileMode::OpenRead:
        break;
    case TFileMode::OpenReadWrite:
        access |= GENERIC_WRITE;
        break;
    case TFileMode::Create:
        access |= GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        break;
    case TFileMode::CreateNew:
        access |= GENERIC_WRITE;
        disposition = CREATE_NEW;
        break;
    }
    HANDLE handle = CreateFileW(Wide(path).c_str(), access, ShareAll, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        Fail("open");
    fd = handle;
}

TFileStream::TFileStream(TNativeHandle adoptedHandle, const std::filesystem::path& filePath)
    : path(filePath), fd(adoptedHandle)
{
}

TFileStream::~TFileStream()
{
    if (fd)
        CloseHandle(fd);
}

void TFileStream::Close()
{
    if (!fd)
        return;
    const BOOL closed = CloseHandle(fd);
    fd = nullptr;
    if (!closed)
        Fail("close");
}

void TFileStream::Fail(const char* action) const
{
    const DWORD error = GetLastError();
    const std::string reason = ReasonOf(error);
    throw EStreamError("Cannot " + std::string(action) + " \"" + path.string() + "\": " + reason,
                       reason);
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const DWORD wanted = static_cast<DWORD>(std::min<int64_t>(count - done, 1 << 30));
        DWORD n = 0;
        if (!ReadFile(fd, bytes + done, wanted, &n, nullptr)) {
            // The writing end of a pipe closed: the end of its data.
            if (GetLastError() == ERROR_BROKEN_PIPE)
                break;
            Fail("read");
        }
        if (n == 0)
            break;
        done += n;
        if (TerminationSignal() != 0)
            break;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const DWORD wanted = static_cast<DWORD>(std::min<int64_t>(count - done, 1 << 30));
        DWORD n = 0;
        if (!WriteFile(fd, bytes + done, wanted, &n, nullptr))
            Fail("write");
        if (n == 0) {
            SetLastError(ERROR_DISK_FULL);
            Fail("write");
        }
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const DWORD method = origin == TSeekOrigin::Begin     ? FILE_BEGIN
                         : origin == TSeekOrigin::Current ? FILE_CURRENT
                                                          : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER result{};
    if (!SetFilePointerEx(fd, distance, &result, method))
        Fail("seek in");
    return result.QuadPart;
}

int64_t TFileStream::Size()
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(fd, &size))
        Fail("examine");
    return size.QuadPart;
}

int64_t TFileStream::ReadAt(void* buffer, int64_t count, int64_t offset)
{
    // A read at an offset moves the position of a synchronous handle: it is put back.
    const int64_t position = CurrentPosition(fd);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<int64_t>(count, 1 << 30));
    const BOOL read = ReadFile(fd, buffer, wanted, &n, &at);
    const DWORD error = read ? 0 : GetLastError();
    MoveTo(fd, position);
    if (!read) {
        if (error == ERROR_HANDLE_EOF)
            return 0;
        SetLastError(error);
        Fail("read");
    }
    return n;
}

void TFileStream::WriteAt(const void* buffer, int64_t count, int64_t offset)
{
    const int64_t position = CurrentPosition(fd);
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>((offset + done) & 0xFFFFFFFF);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD n = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<int64_t>(count - done, 1 << 30));
        if (!WriteFile(fd, bytes + done, wanted, &n, &at) || n == 0) {
            const DWORD error = n == 0 && GetLastError() == 0 ? ERROR_DISK_FULL : GetLastError();
            MoveTo(fd, position);
            SetLastError(error);
            Fail("write");
        }
        done += n;
    }
    MoveTo(fd, position);
}

void TFileStream::Sync()
{
    if (!FlushFileBuffers(fd))
        Fail("flush");
}

void TFileStream::DropCachedPages()
{
    // Windows has no call that drops one file's pages from its cache, and the way past it, a
    // second handle with FILE_FLAG_NO_BUFFERING, cannot be had on an output marked for deletion
    // (ReOpenFile is refused there too); taking the mark off for the test would let others open
    // the plain bytes. The read-back test of a Windows output therefore reads through the cache,
    // after FlushFileBuffers (Sync) has put the bytes on the device.
}

std::unique_ptr<TFileStream> OpenRegularFile(const std::filesystem::path& path, bool writable,
                                             std::string& error)
{
    const DWORD access = GENERIC_READ | (writable ? GENERIC_WRITE : 0);
    // A wipe never goes through a link: the link itself is opened, and refused below.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (writable ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE handle =
        CreateFileW(Wide(path).c_str(), access, ShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error = Quoted(path) + " is a directory, not a regular file";
            errno = EISDIR;
            return nullptr;
        }
        error = "Cannot open " + Quoted(path) + ": " + ReasonOf(reason);
        SetErrnoFrom(reason);
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        const std::string what =
            type == FILE_TYPE_CHAR                                   ? "a character device"
            : type == FILE_TYPE_PIPE                                 ? "a FIFO (named pipe)"
            : (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)     ? "a directory"
            : (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? "a symbolic link"
                                                                     : "not a regular file";
        error = Quoted(path) + " is " + what + ", not a regular file";
        CloseHandle(handle);
        errno = 0;
        return nullptr;
    }
    return Adopt(handle, path);
}

namespace {

HANDLE DuplicateStandard(DWORD which)
{
    HANDLE original = GetStdHandle(which);
    if (original == nullptr || original == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

} // namespace

std::unique_ptr<TFileStream> OpenStandardInput(const std::filesystem::path& shownAs, bool& stream,
                                               std::string& error)
{
    HANDLE copy = DuplicateStandard(STD_INPUT_HANDLE);
    if (!copy) {
        error = "Cannot read standard input: " + ReasonOf(GetLastError());
        return nullptr;
    }
    stream = GetFileType(copy) != FILE_TYPE_DISK;
    if (!stream)
        MoveTo(copy, 0);
    return Adopt(copy, shownAs);
}

std::unique_ptr<TFileStream> OpenStandardOutput(const std::filesystem::path& shownAs,
                                                std::string& error)
{
    HANDLE copy = DuplicateStandard(STD_OUTPUT_HANDLE);
    if (!copy) {
        error = "Cannot write to standard output: " + ReasonOf(GetLastError());
        return nullptr;
    }
    return Adopt(copy, shownAs);
}

std::unique_ptr<TFileStream> OpenPassThrough(const std::filesystem::path& path, bool followLinks,
                                             const std::string& what, std::string& error)
{
    const DWORD flags = followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE handle =
        CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = "Cannot open " + Quoted(path) + " (" + what +
                ") for writing: " + ReasonOf(GetLastError());
        return nullptr;
    }
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        // The name was swapped for a file between the look and the open.
        CloseHandle(handle);
        error = Quoted(path) + " changed while it was being opened";
        return nullptr;
    }
    return Adopt(handle, path);
}

std::unique_ptr<TFileStream> CreateUnnamed(const std::filesystem::path& directory,
                                           const std::filesystem::path& shownAs, bool& unsupported,
                                           std::string& error)
{
    unsupported = false;
    DWORD reason = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path hidden = directory / HiddenNameBeside(shownAs).filename();
        // Nobody else may read or write it while it is written; DELETE lets it be renamed
        // through this handle.
        HANDLE handle = CreateFileW(
            Wide(hidden).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            reason = GetLastError();
            if (reason == ERROR_FILE_EXISTS || reason == ERROR_ALREADY_EXISTS)
                continue;
            break;
        }
        if (!SetDeletePending(handle, true)) {
            // A file system that cannot mark it: the hidden name is all there is.
            reason = GetLastError();
            CloseHandle(handle);
            DeleteFileW(Wide(hidden).c_str());
            unsupported = true;
            return nullptr;
        }
        return Adopt(handle, shownAs);
    }
    error = "Cannot create a file in " + Quoted(directory) + ": " + ReasonOf(reason);
    return nullptr;
}

bool NameUnnamed(TFileStream& file, const std::filesystem::path& to)
{
    HANDLE handle = file.Handle();
    // A file marked for deletion takes no new name: the mark comes off first, and goes back on
    // when the name is refused.
    if (!SetDeletePending(handle, false)) {
        SetErrnoFrom(GetLastError());
        return false;
    }
    if (!RenameByHandle(handle, to, false)) {
        const DWORD reason = GetLastError();
        SetDeletePending(handle, true);
        SetErrnoFrom(reason);
        return false;
    }
    SetAttributes(handle, FILE_ATTRIBUTE_NORMAL);
    return true;
}

std::unique_ptr<TFileStream> CreateExclusive(const std::filesystem::path& path,
                                             const std::filesystem::path& shownAs,
                                             std::string& error, std::string* reasonText)
{
    HANDLE handle =
        CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        error = "Cannot create " + Quoted(path) + ": " + ReasonOf(reason);
        if (reasonText)
            *reasonText = ReasonOf(reason);
        SetErrnoFrom(reason);
        return nullptr;
    }
    return Adopt(handle, shownAs);
}

bool SetPermissions(TFileStream&, unsigned, std::string&, bool)
{
    // A Windows file takes the permissions of its folder when it is created.
    return true;
}

void SyncDirectory(const std::filesystem::path&)
{
    // Windows cannot flush a folder; NTFS writes its names through its journal.
}

size_t LongestName(const std::filesystem::path&)
{
    // 255 UTF-16 units; the name is compared in UTF-8 bytes, up to three per unit. A longer one
    // is refused by the system when it is created, naming the file.
    return 255 * 3;
}

std::vector<std::pair<int64_t, int64_t>> DataExtents(TFileStream&, int64_t size)
{
    std::vector<std::pair<int64_t, int64_t>> extents;
    if (size > 0)
        extents.emplace_back(0, size);
    return extents;
}

} // namespace mv::platform
