// What the container targets share: the fuzzer's bytes as an in-memory file (memfd) that a job
// reads by its path like any file, and the directory on tmpfs that the jobs restore into.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace mv::fuzz {

// The bytes as a file that lives as long as the object; Path() reads it through /proc.
class TMemoryFile
{
public:
    TMemoryFile(const uint8_t* data, size_t size) : fd(::memfd_create("container", MFD_CLOEXEC))
    {
        if (fd < 0)
            std::abort();
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n <= 0)
                std::abort();
            data += n;
            size -= static_cast<size_t>(n);
        }
    }
    ~TMemoryFile() { ::close(fd); }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;

    std::filesystem::path Path() const { return "/proc/self/fd/" + std::to_string(fd); }

private:
    int fd;
};

// A fresh directory on tmpfs (every run creates, syncs and removes files), removed at exit.
inline std::filesystem::path MakeOutputDirectory()
{
    namespace fs = std::filesystem;
    static fs::path directory;
    std::string pattern = fs::exists("/dev/shm")
                              ? std::string("/dev/shm/morvane-fuzz.XXXXXX")
                              : (fs::temp_directory_path() / "morvane-fuzz.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    directory = pattern;
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    });
    return directory;
}

} // namespace mv::fuzz
