/*
 * Answers questions about names and open files through stat, lstat and fstat, and renames, links
 * and removes names. Identity is the device and inode pair, so equal identities mean the same
 * object, whether reached by a name or by an open file. Functions that take std::string* error
 * report a failure through Failed, which reads errno. errno must therefore still hold the failing
 * call's code when they return. RenameNoReplace falls back from renameat2 to link and unlink, then
 * to RenameOverPlaceholder, as far as the file system allows.
 */
#include "platform/FileSystem.h"

#include "platform/FileStream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace mv::platform {

namespace {

// Always has a value; the optional only matches the other identity functions so results compare
// directly.
std::optional<TFileIdentity> FromStat(const struct stat& st)
{
    return TFileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool Failed(std::string* error)
{
    // strerror is read at once, before anything else can change errno.
    if (error)
        *error = std::strerror(errno);
    return false;
}

} // namespace

std::optional<TFileIdentity> IdentityOfPath(const std::filesystem::path& path)
{
    struct stat st
    {
    };
    // stat follows links, so this is the identity of the target; IdentityOfName below uses lstat
    // and gives the name's own.
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FromStat(st);
}

std::optional<TFileIdentity> IdentityOfStandardStream(bool output)
{
    struct stat st
    {
    };
    if (::fstat(output ? STDOUT_FILENO : STDIN_FILENO, &st) != 0)
        return std::nullopt;
    return FromStat(st);
}

std::optional<TFileIdentity> IdentityOfName(const std::filesystem::path& path)
{
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FromStat(st);
}

std::optional<TFileSnapshot> SnapshotOf(TFileStream& file)
{
    const int handle = file.Handle();
    struct stat st
    {
    };
    if (::fstat(handle, &st) != 0)
        return std::nullopt;
    // Size and both times to the nanosecond, with identity, so two differing snapshots show the
    // file was changed or replaced between them.
    return TFileSnapshot{*FromStat(st),
                         static_cast<int64_t>(st.st_size),
                         static_cast<int64_t>(st.st_mtim.tv_sec),
                         static_cast<int64_t>(st.st_mtim.tv_nsec),
                         static_cast<int64_t>(st.st_ctim.tv_sec),
                         static_cast<int64_t>(st.st_ctim.tv_nsec)};
}

namespace {

std::optional<TFileIdentity> IdentityOfHandle(int handle)
{
    struct stat st
    {
    };
    if (::fstat(handle, &st) != 0)
        return std::nullopt;
    return FromStat(st);
}

} // namespace

std::optional<TFileIdentity> IdentityOf(TFileStream& file)
{
    return IdentityOfHandle(file.Handle());
}

uint64_t NameCount(TFileStream& file)
{
    struct stat st
    {
    };
    // A failed fstat counts as one name.
    if (::fstat(file.Handle(), &st) != 0)
        return 1;
    return static_cast<uint64_t>(st.st_nlink);
}

TNameLook LookAtName(const std::filesystem::path& path, bool followLinks)
{
    TNameLook look;
    struct stat name
    {
    };
    // An absent name leaves look as default-constructed.
    if (::lstat(path.c_str(), &name) != 0)
        return look; // Absent
    // Identity and IsLink are always those of the name itself, even when the kind is taken from
    // the link's target.
    look.Identity = FromStat(name);
    look.IsLink = S_ISLNK(name.st_mode);
    struct stat st = name;
    // A dangling link keeps the lstat result, so its What is a symbolic link and its Kind falls
    // through to Regular.
    if (S_ISLNK(name.st_mode) && followLinks && ::stat(path.c_str(), &st) != 0)
        st = name; // a dangling link is only a name to replace
    look.What = FileKindText(st.st_mode);
    if (S_ISDIR(st.st_mode))
        look.Kind = TNameKind::Directory;
    else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        look.Kind = TNameKind::PassThrough;
    else if (S_ISBLK(st.st_mode))
        look.Kind = TNameKind::Disk;
    else
        look.Kind = TNameKind::Regular;
    return look;
}

bool NameExists(const std::filesystem::path& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0;
}

bool StandardInputIsFile()
{
    struct stat info
    {
    };
    return ::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode);
}

bool MayReplaceFile(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path();
    // access checks the real user. The folder needs write and search permission to replace an
    // entry, and a bare file name checks the current folder.
    return ::access(path.c_str(), W_OK) == 0 &&
           ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string* error)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Any other error is a real failure, EEXIST among them when the name is taken.
    if (errno != EINVAL && errno != ENOSYS && errno != EPERM && errno != EOPNOTSUPP)
        return Failed(error);
    // No RENAME_NOREPLACE on this file system: link() refuses an existing name as well.
    if (::link(from.c_str(), to.c_str()) == 0) {
        // Both names now reach the file. If from cannot be removed, the new name is removed again
        // and the first unlink's error is reported.
        if (::unlink(from.c_str()) != 0) {
            const int saved = errno;
            ::unlink(to.c_str());
            errno = saved;
            return Failed(error);
        }
        return true;
    }
    if (!NoHardLinks(errno))
        return Failed(error);
    return RenameOverPlaceholder(from, to, error);
}

bool NoPermissions(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

bool NoHardLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

bool RenameOverPlaceholder(const std::filesystem::path& from, const std::filesystem::path& to,
                           std::string* error)
{
    // FAT, exFAT and many FUSE file systems have neither RENAME_NOREPLACE nor hard links. The name
    // is claimed by creating it exclusively (which no file system lets two creators win), and the
    // complete file is renamed over that placeholder once the name is found to still hold it.
    // What remains: a file put at the name by someone else in the instant between that look and
    // the rename would be replaced; a file that was there before, or came before the placeholder,
    // never is. A power cut in that instant leaves the empty placeholder, never a partial file.
    const int handle =
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (handle < 0)
        return Failed(error);
    const std::optional<TFileIdentity> placeholder = IdentityOfHandle(handle);
    ::close(handle);
    // The name must still be the file just created; anything else means another creator got there,
    // reported as EEXIST.
    if (!placeholder || IdentityOfName(to) != placeholder) {
        errno = EEXIST;
        return Failed(error);
    }
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    const int saved = errno;
    // The placeholder is removed only while the name still holds it, so a file put there by
    // someone else is left alone.
    if (IdentityOfName(to) == placeholder)
        ::unlink(to.c_str());
    errno = saved;
    return Failed(error);
}

bool RenameReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string* error)
{
    // rename replaces an existing target in one step.
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    return Failed(error);
}

bool ExchangeNames(const std::filesystem::path& a, const std::filesystem::path& b,
                   std::string* error)
{
    // Both names must exist, and there is no fallback when the file system lacks RENAME_EXCHANGE.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    return Failed(error);
}

std::string FileKindText(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return "a regular file";
    case S_IFDIR:
        return "a directory";
    case S_IFIFO:
        return "a FIFO (named pipe)";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    case S_IFLNK:
        return "a symbolic link";
    default:
        // Any type outside the seven listed above.
        return "not a regular file";
    }
}

unsigned ProcessUmask()
{
    // Reading the mask from /proc avoids umask(), which can only read the mask by setting it. The
    // line "Umask:\t0022" gives 022: strtoul skips the tab and reads base 8.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    // Without /proc, the mask is read by setting 0 and putting the old value back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::optional<std::filesystem::path> StagingDirectory(int64_t bytes, std::string* why)
{
    auto refuse = [&](std::string reason) -> std::optional<std::filesystem::path> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    const char* variable = std::getenv("TMPDIR");
    // An empty TMPDIR is refused here rather than passed on to temp_directory_path.
    if (variable && *variable == '\0')
        return refuse("TMPDIR is set but empty");
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    if (error)
        return refuse("the temporary folder cannot be used (" + error.message() + ")");
    struct statvfs figures
    {
    };
    if (::statvfs(directory.c_str(), &figures) != 0)
        return refuse("the temporary folder " + directory.string() + " cannot be used (" +
                      std::strerror(errno) + ")");
    if (figures.f_flag & ST_RDONLY)
        return refuse("the temporary folder " + directory.string() + " is read-only");
    // Never fill it: other programs need it too.
    constexpr int64_t Margin = 64 * 1024 * 1024;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
    const auto available =
        static_cast<int64_t>(figures.f_bavail) * static_cast<int64_t>(figures.f_frsize);
    // With 1 GiB free, at most 960 MiB is allowed, so a request for 1000 MiB is refused. Any
    // negative size is refused too.
    if (bytes < 0 || available - Margin < bytes)
        return refuse("the temporary folder " + directory.string() + " has no room for " +
                      std::to_string(bytes) + " bytes (" + std::to_string(available) +
                      " free, of which 64 MiB are left to others)");
    return directory;
}

std::vector<std::filesystem::path> DeadHiddenOutputs(const std::filesystem::path& directory)
{
    std::vector<std::filesystem::path> dead;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(directory, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        // ".NAME.xxxxxxxxxxxx.part": the form HiddenNameBeside gives, nothing else.
        constexpr size_t Tail = 1 + 12 + 5; // ".", twelve hex digits, ".part"
        // The shortest accepted name has 20 characters, such as ".a.0123456789ab.part": the dot,
        // at least one character of NAME, then the 18-character tail.
        if (name.size() < 2 + Tail || name[0] != '.' || !name.ends_with(".part") ||
            name[name.size() - Tail] != '.')
            continue;
        const std::string digits = name.substr(name.size() - Tail + 1, 12);
        if (digits.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        // O_NONBLOCK keeps the open from waiting on a FIFO that has such a name; the type is
        // checked just after.
        const int handle = ::open(it->path().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (handle < 0)
            continue;
        struct stat info
        {
        };
        // Only a single-named regular file untouched for over a minute is a candidate, so a
        // just-made file is skipped before its lock is even tried. A lock taken here is dropped by
        // the close below.
        const bool old = ::fstat(handle, &info) == 0 && S_ISREG(info.st_mode) &&
                         info.st_nlink == 1 && ::time(nullptr) - info.st_mtime > 60;
        // A job that still runs holds the lock; one that ended, however, does not.
        if (old && ::flock(handle, LOCK_EX | LOCK_NB) == 0)
            dead.push_back(it->path());
        ::close(handle);
    }
    return dead;
}

bool RemoveName(const std::filesystem::path& path, std::string* error)
{
    // unlink removes this name only; a descriptor already open on the file still works.
    if (::unlink(path.c_str()) == 0)
        return true;
    return Failed(error);
}

std::vector<std::string> ExpandWildcards(const std::string& argument)
{
    // The shell has expanded what it was meant to; a * left in a name is part of the name.
    return {argument};
}

} // namespace mv::platform
