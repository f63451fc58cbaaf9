/*
 * Wraps a POSIX descriptor as a stream and provides the functions that open the kinds of file a
 * job reads or writes. Any failed call throws EStreamError, built from strerror(errno) and the
 * path. Each opener returns a stream owning a close-on-exec descriptor, or null with a message in
 * error. An output file is made either unnamed by CreateUnnamed and later linked in by
 * NameUnnamed, or named at once by CreateExclusive. CreateExclusive takes a lock that
 * DeadHiddenOutputs uses to tell a dead job's leftover from a live one.
 */
#include "platform/FileStream.h"

#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/TerminationSignals.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::platform {

TFileStream::TFileStream(const std::filesystem::path& filePath, TFileMode mode,
                         unsigned permissions)
    : path(filePath)
{
    // permissions only matter for the two creating modes, and the process umask still reduces
    // them.
    int flags = O_CLOEXEC;
    switch (mode) {
    case TFileMode::OpenRead:
        flags |= O_RDONLY;
        break;
    case TFileMode::OpenReadWrite:
        flags |= O_RDWR;
        break;
    case TFileMode::Create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case TFileMode::CreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    fd = ::open(path.c_str(), flags, permissions);
    if (fd < 0)
        Fail("open");
}

TFileStream::TFileStream(int adoptedHandle, const std::filesystem::path& filePath)
    : path(filePath), fd(adoptedHandle)
{
}

TFileStream::~TFileStream()
{
    if (fd >= 0)
        ::close(fd);
}

// Unlike the destructor, Close reports a failed close; fd is cleared before the throw so the
// destructor never closes that number again.
void TFileStream::Close()
{
    if (fd < 0)
        return;
    const int result = ::close(fd);
    fd = -1;
    if (result != 0)
        Fail("close");
}

void TFileStream::Fail(const char* action) const
{
    // errno must still hold the failing call's code here, so every caller calls this straight
    // after the call that failed.
    const std::string reason = std::strerror(errno);
    throw EStreamError("Cannot " + std::string(action) + " \"" + path.string() + "\": " + reason,
                       reason);
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    int64_t done = 0;
    // Loops until count bytes or end of file, so a short result means end of file. An interrupt is
    // retried unless a termination signal is pending. In that case it throws with EINTR.
    while (done < count) {
        const ssize_t n = ::read(fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR && TerminationSignal() == 0)
                continue;
            Fail("read");
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, bytes + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR && TerminationSignal() == 0)
                continue;
            Fail("write");
        }
        // A write that takes no bytes would loop forever, so it is reported as a full disk.
        if (n == 0) {
            errno = ENOSPC;
            Fail("write");
        }
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::Begin     ? SEEK_SET
                       : origin == TSeekOrigin::Current ? SEEK_CUR
                                                        : SEEK_END;
    const off_t result = ::lseek(fd, offset, whence);
    if (result < 0)
        Fail("seek in");
    return result;
}

int64_t TFileStream::Size()
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
        Fail("examine");
    return st.st_size;
}

void TFileStream::Sync()
{
    // fdatasync flushes the data and the metadata needed to read it back, not necessarily the
    // timestamps.
    if (::fdatasync(fd) != 0)
        Fail("flush");
}

void TFileStream::DropCachedPages()
{
    // Clean pages only are dropped: a Sync before makes them all clean.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

int64_t TFileStream::ReadAt(void* buffer, int64_t count, int64_t offset)
{
    // One pread only, so the result may be short and is 0 at or past the end; the descriptor's own
    // offset is left where it was.
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, static_cast<size_t>(count), offset);
        if (n >= 0)
            return n;
        if (errno != EINTR || TerminationSignal() != 0)
            Fail("read");
    }
}

void TFileStream::WriteAt(const void* buffer, int64_t count, int64_t offset)
{
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pwrite(fd, bytes + done, static_cast<size_t>(count - done), offset + done);
        // Unlike Write, an interrupt here is retried whatever TerminationSignal says.
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC;
        if (n <= 0)
            Fail("write");
        done += n;
    }
}

namespace {

std::string Quoted(const std::filesystem::path& path)
{
    return "\"" + path.string() + "\"";
}

std::unique_ptr<TFileStream> Adopt(int handle, const std::filesystem::path& shownAs)
{
    return std::make_unique<TFileStream>(handle, shownAs);
}

} // namespace

std::unique_ptr<TFileStream> OpenRegularFile(const std::filesystem::path& path, bool writable,
                                             std::string& error)
{
    // Only a writable open refuses a symbolic link as the last component. O_NONBLOCK keeps the
    // open of a FIFO from waiting for a writer before fstat can reject it.
    const int flags = writable ? O_RDWR | O_NOFOLLOW : O_RDONLY;
    const int handle = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        error = "Cannot open " + Quoted(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st
    {
    };
    // FIFOs, devices and directories are closed and refused here.
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = Quoted(path) + " is " + FileKindText(st.st_mode) + ", not a regular file";
        ::close(handle);
        return nullptr;
    }
    // Reads of a regular file never block; the flag only mattered for the open.
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return Adopt(handle, path);
}

std::unique_ptr<TFileStream> OpenStandardInput(const std::filesystem::path& shownAs, bool& stream,
                                               std::string& error)
{
    struct stat st
    {
    };
    // The copy is placed at 3 or above so it never takes a standard number, and closing the stream
    // leaves descriptor 0 open.
    const int handle = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (handle < 0 || ::fstat(handle, &st) != 0) {
        error = "Cannot read standard input: " + std::string(std::strerror(errno));
        if (handle >= 0)
            ::close(handle);
        return nullptr;
    }
    // Directories and block devices are refused. stream is set for anything but a regular file,
    // and for a regular file that cannot be rewound to 0. It tells the caller the input can only
    // be read once, front to back.
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode) &&
        !S_ISSOCK(st.st_mode)) {
        ::close(handle);
        error = "standard input is " + FileKindText(st.st_mode);
        return nullptr;
    }
    // A file the shell opened is read like any file, from its first byte.
    stream = !S_ISREG(st.st_mode) || ::lseek(handle, 0, SEEK_SET) != 0;
    return Adopt(handle, shownAs);
}

std::unique_ptr<TFileStream> OpenStandardOutput(const std::filesystem::path& shownAs,
                                                std::string& error)
{
    // Closing the returned stream closes only this copy, so descriptor 1 stays usable.
    const int copy = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) {
        error = "Cannot write to standard output: " + std::string(std::strerror(errno));
        return nullptr;
    }
    return Adopt(copy, shownAs);
}

std::unique_ptr<TFileStream> OpenPassThrough(const std::filesystem::path& path, bool followLinks,
                                             const std::string& what, std::string& error)
{
    // Written through, in order, and never replaced or removed: /dev/null stays /dev/null.
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    // No O_CREAT: only a name that already exists is opened, so nothing new is made here.
    const int handle = ::open(path.c_str(), flags);
    if (handle < 0) {
        error =
            "Cannot open " + Quoted(path) + " (" + what + ") for writing: " + std::strerror(errno);
        return nullptr;
    }
    struct stat st
    {
    };
    // Only character devices, FIFOs and sockets pass, the same kinds LookAtName calls PassThrough.
    if (::fstat(handle, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ||
        S_ISBLK(st.st_mode)) {
        // The name was swapped for a file between the look and the open.
        ::close(handle);
        error = Quoted(path) + " changed while it was being opened";
        return nullptr;
    }
    return Adopt(handle, path);
}

std::unique_ptr<TFileStream> CreateUnnamed(const std::filesystem::path& directory,
                                           const std::filesystem::path& shownAs, bool& unsupported,
                                           std::string& error)
{
    // unsupported is cleared first so that a caller can tell two cases apart. A fallback case
    // leaves error untouched, while a real failure fills it.
    unsupported = false;
    // Mode 0600 while it is being written; the finished file gets its own mode at the end.
    const int handle = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // The file has no name and disappears when its last descriptor closes, unless NameUnnamed
    // links it in first.
    if (handle >= 0)
        return Adopt(handle, shownAs);
    // No O_TMPFILE on this file system (or kernel).
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
        unsupported = true;
    else
        error = "Cannot create a file in " + Quoted(directory) + ": " + std::strerror(errno);
    return nullptr;
}

bool NameUnnamed(TFileStream& file, const std::filesystem::path& to)
{
    // Linking by the descriptor itself needs CAP_DAC_READ_SEARCH; through /proc it needs nothing.
    if (::linkat(file.Handle(), "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    // linkat never replaces a name, so EEXIST means the target is taken and the /proc route would
    // fail the same way.
    if (errno == EEXIST)
        return false;
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", file.Handle());
    // AT_SYMLINK_FOLLOW links the file behind the /proc entry rather than the entry itself; on
    // failure errno is this call's.
    return ::linkat(AT_FDCWD, procPath, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

std::unique_ptr<TFileStream> CreateExclusive(const std::filesystem::path& path,
                                             const std::filesystem::path& shownAs,
                                             std::string& error, std::string* reason)
{
    // O_EXCL with O_NOFOLLOW fails on any existing name, a symbolic link included, so a file
    // already there is never opened or truncated.
    const int handle =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0) {
        const int code = errno;
        error = "Cannot create " + Quoted(path) + ": " + std::strerror(code);
        if (reason)
            *reason = std::strerror(code);
        // errno is put back so the caller can still test the code after the strings were built.
        errno = code;
        return nullptr;
    }
    // Held while the job runs and dropped by the system with the process, however it ends: a
    // later job tells a dead job's leftover from a live one by it (DeadHiddenOutputs).
    ::flock(handle, LOCK_EX | LOCK_NB);
    return Adopt(handle, shownAs);
}

bool SetPermissions(TFileStream& file, unsigned mode, std::string& error, bool lessUmask)
{
    // With lessUmask, mode 0666 and umask 022 give 0644.
    if (::fchmod(file.Handle(), lessUmask ? mode & ~ProcessUmask() : mode) == 0)
        return true;
    // FAT and exFAT store no permissions: every file there has what the mount gives it.
    if (NoPermissions(errno))
        return true;
    const int code = errno;
    error = "Cannot set the permissions of " + Quoted(file.Path()) + ": " + std::strerror(code);
    errno = code;
    return false;
}

void SyncDirectory(const std::filesystem::path& directory)
{
    // Syncing the directory makes a rename or link made in it durable; a failure here is ignored
    // and not reported.
    const int handle = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

size_t LongestName(const std::filesystem::path& directory)
{
    // pathconf gives -1 when there is no limit or on error, and 255 is used then.
    const long nameMax = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    return nameMax > 0 ? static_cast<size_t>(nameMax) : 255;
}

// Returns [start, end) pairs of the regions holding data, clipped to size. A 100-byte file with
// data at 0-40 and 80-100 and a hole between gives {0,40} and {80,100}. A size of 0 gives none.
std::vector<std::pair<int64_t, int64_t>> DataExtents(TFileStream& file, int64_t size)
{
    std::vector<std::pair<int64_t, int64_t>> extents;
    int64_t position = 0;
    while (position < size) {
        const off_t data = ::lseek(file.Handle(), position, SEEK_DATA);
        if (data < 0) {
            // ENXIO means no data lies at or after position.
            if (errno == ENXIO)
                break; // only a hole is left
            // The file system cannot tell: everything counts as data.
            extents.assign(1, {0, size});
            return extents;
        }
        off_t hole = ::lseek(file.Handle(), data, SEEK_HOLE);
        // A failed hole lookup, or a hole beyond size, ends this region at size.
        if (hole < 0 || hole > size)
            hole = size;
        if (data >= size)
            break;
        extents.emplace_back(data, hole);
        position = hole;
    }
    return extents;
}

} // namespace mv::platform
