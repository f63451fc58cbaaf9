// A stream over an open file of the file system. Every read and write is checked: a refused or
// short write raises EStreamError naming the file and the system's reason, so no job can take a
// full disk for success. A read or write interrupted by a caught terminating signal fails too
// (instead of waiting on a pipe or terminal for good), so the job can clean up and end.
#pragma once

#include "platform/Stream.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mv::platform {

// An open file of the system: a descriptor on POSIX, a HANDLE on Windows.
#ifdef _WIN32
using TNativeHandle = void*;
#else
using TNativeHandle = int;
#endif

enum class TFileMode
{
    OpenRead,      // existing file, read only
    OpenReadWrite, // existing file, read and write
    Create,        // new or truncated file, read and write
    CreateNew      // new file only; fails when the name exists (also as a dangling symlink)
};

class TFileStream : public TStream
{
public:
    TFileStream(const std::filesystem::path& path, TFileMode mode, unsigned permissions = 0666);
    // Takes over an open file (closed by the stream); path names it in messages.
    TFileStream(TNativeHandle adoptedHandle, const std::filesystem::path& path);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;

    // Reads up to count bytes at offset without moving the position; 0 at the end.
    int64_t ReadAt(void* buffer, int64_t count, int64_t offset);
    // Writes count bytes at offset without moving the position.
    void WriteAt(const void* buffer, int64_t count, int64_t offset);

    // Forces written data to the device (fdatasync, FlushFileBuffers).
    void Sync();
    // Forgets the file's clean pages in the system's cache (after Sync), so that what is read
    // next comes from the device; where the system cannot, nothing happens.
    void DropCachedPages();
    void Close();
    TNativeHandle Handle() const { return fd; }
    const std::filesystem::path& Path() const { return path; }

private:
    [[noreturn]] void Fail(const char* action) const;

    std::filesystem::path path;
#ifdef _WIN32
    TNativeHandle fd = nullptr;
#else
    TNativeHandle fd = -1;
#endif
};

// ---- Opening the files of a job ---------------------------------------------------------------
// Each returns nothing, with the reason naming the file in error, when it fails.

// An existing regular file, opened without blocking in open (a FIFO named by mistake would wait
// for a writer, a device may never answer) and kept only when it is a regular file. writable:
// for reading and writing (a wipe), and never through a symlink.
std::unique_ptr<TFileStream> OpenRegularFile(const std::filesystem::path& path, bool writable,
                                             std::string& error);

// The process's standard input as a job's input. stream: it is not a regular file read from its
// first byte (a pipe, a terminal): read once, front to back, its size unknown.
std::unique_ptr<TFileStream> OpenStandardInput(const std::filesystem::path& shownAs, bool& stream,
                                               std::string& error);
// A copy of the process's standard output, written straight through.
std::unique_ptr<TFileStream> OpenStandardOutput(const std::filesystem::path& shownAs,
                                                std::string& error);
// A device, FIFO or socket named as an output (what: its kind, for messages), written through;
// refused when the name turned into a regular file, directory or disk in the meantime. Without
// followLinks a symlink at the name is never followed.
std::unique_ptr<TFileStream> OpenPassThrough(const std::filesystem::path& path, bool followLinks,
                                             const std::string& what, std::string& error);

// A new file in directory that no name leads to while it is written (O_TMPFILE on Linux; on
// Windows a hidden name of its own, marked for deletion until NameUnnamed), so that a process
// killed at any point leaves nothing behind. unsupported: the file system cannot make one, and
// nothing was reported in error.
std::unique_ptr<TFileStream> CreateUnnamed(const std::filesystem::path& directory,
                                           const std::filesystem::path& shownAs, bool& unsupported,
                                           std::string& error);
// Gives a file of CreateUnnamed the name to, only while to is free. False with errno set (EEXIST:
// the name is taken); the file then stays unnamed.
bool NameUnnamed(TFileStream& file, const std::filesystem::path& to);
// A new file at path, created only when the name is free (also of a dangling symlink), with
// permissions for its owner alone. Nothing, errno set (EEXIST: taken) and the message naming the
// file in error (the system's reason alone in reason, when given), when it cannot be created.
std::unique_ptr<TFileStream> CreateExclusive(const std::filesystem::path& path,
                                             const std::filesystem::path& shownAs,
                                             std::string& error, std::string* reason = nullptr);

// The permissions of a finished output: mode less the process's umask (exactly mode when
// lessUmask is false: a file that keeps the permissions its predecessor had). A file system that
// stores none (FAT, exFAT; every Windows file system) is no error.
bool SetPermissions(TFileStream& file, unsigned mode, std::string& error, bool lessUmask = true);
// Forces a directory's entries (a new name in it) to the device.
void SyncDirectory(const std::filesystem::path& directory);
// The longest file name, in bytes, that directory's file system takes.
size_t LongestName(const std::filesystem::path& directory);
// The byte ranges of an open file that hold data: a sparse file's holes hold nothing to destroy,
// and writing them would allocate blocks the disk may not have. Where the system cannot tell,
// the whole file.
std::vector<std::pair<int64_t, int64_t>> DataExtents(TFileStream& file, int64_t size);

} // namespace mv::platform
