/*
 * These are POSIX file helpers for settings: INI text is parsed through libinih, a small regular
 * file is read into a string, a chain of directories is created with a given mode, and sections
 * are written through ReplaceFile. Each failure returns false or nullopt and, when the caller
 * passes a string, fills it with the strerror text for the errno value. A scoped descriptor closes
 * the file on every return path of ReadSmallFile.
 */
#include "platform/Ini.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::platform {

namespace {

// Writes the errno message only when the caller asked for one, and returns false so that callers
// can return its result directly.
bool Fail(std::string* error, int code)
{
    if (error)
        *error = std::strerror(code);
    return false;
}

// Closes a descriptor when it goes out of scope.
class TDescriptor
{
public:
    explicit TDescriptor(int handle) : handle_(handle) {}
    ~TDescriptor()
    {
        if (handle_ >= 0)
            ::close(handle_);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return handle_; }

private:
    int handle_;
};

} // namespace

void ParseIniText(const std::string& text, const TIniKeyFunction& onKey)
{
    // libinih reads the same lines the Windows side's own reader does (platform/windows/Ini.cpp).
    ini_parse_string(
        text.c_str(),
        [](void* user, const char* section, const char* name, const char* value) {
            (*static_cast<const TIniKeyFunction*>(user))(section, name, value);
            // A nonzero return tells libinih to keep parsing; the parse result itself is
            // discarded, so malformed lines are not reported to the caller.
            return 1;
        },
        const_cast<TIniKeyFunction*>(&onKey));
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::string* error,
                                         size_t maxBytes)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    TDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        Fail(error, errno);
        return std::nullopt;
    }
    struct stat status
    {
    };
    if (::fstat(file.Get(), &status) != 0) {
        Fail(error, errno);
        return std::nullopt;
    }
    // Only regular files are read: a directory fails with EISDIR, and any other type, such as a
    // device or socket, fails with EINVAL.
    if (!S_ISREG(status.st_mode)) {
        Fail(error, S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        return std::nullopt;
    }
    // Rejects early by the stated size; the read loop still counts bytes, because the file can
    // grow between fstat and read.
    if (static_cast<uint64_t>(status.st_size) > maxBytes) {
        Fail(error, EFBIG);
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        // A read interrupted by a signal before any data arrived is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            Fail(error, errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        // With maxBytes 10000, reads of 8192 and then 8192 bytes give 16384 bytes, which is over
        // the limit, so the call fails with EFBIG instead of returning a longer text.
        if (text.size() > maxBytes) {
            Fail(error, EFBIG);
            return std::nullopt;
        }
    }
    return text;
}

bool CreateDirectories(const std::filesystem::path& directory, unsigned mode, std::string* error)
{
    std::error_code code;
    // The error_code keeps is_directory from throwing; a failed check counts as not a directory.
    if (std::filesystem::is_directory(directory, code))
        return true;
    const std::filesystem::path parent = directory.parent_path();
    // Parents are created first, recursively; a relative name such as "a" has an empty parent, and
    // "/" is itself a directory, so the recursion stops there.
    if (!parent.empty() && parent != directory && !CreateDirectories(parent, mode, error))
        return false;
    // EEXIST is tolerated because the name may already exist; the check below turns a
    // non-directory of that name into ENOTDIR.
    if (::mkdir(directory.c_str(), mode) != 0 && errno != EEXIST)
        return Fail(error, errno);
    if (!std::filesystem::is_directory(directory, code))
        return Fail(error, ENOTDIR);
    return true;
}

bool WriteIniFile(const std::filesystem::path& path, const std::vector<TIniSection>& sections,
                  std::string* error)
{
    // Mode 0600 leaves the written file readable and writable by its owner only.
    return ReplaceFile(path, IniText(sections), 0600, error);
}

} // namespace mv::platform
