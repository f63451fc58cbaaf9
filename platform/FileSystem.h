// File-system questions and moves the jobs need beyond a stream: the identity of a file (so the
// same file is recognised under any spelling, symlink or hard link), whether a name exists at
// all, a rename that never replaces, and removal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mv::platform {

// File names follow Windows' rules (no <>:"|?*, no device names, no trailing dots or spaces).
// And "\\" separates a path's parts, as "/" does, and is in no name.
#ifdef _WIN32
inline constexpr bool WindowsNames = true;
inline constexpr bool BackslashSeparates = true;
#else
inline constexpr bool WindowsNames = false;
inline constexpr bool BackslashSeparates = false;
#endif

// Device and inode: equal for every name of one file.
struct TFileIdentity
{
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool operator==(const TFileIdentity&) const = default;
    auto operator<=>(const TFileIdentity&) const = default;
};

// What a job remembers of a file it read, to know later that a name still holds that file and
// that nothing changed it: identity, size, modification time and change time (to the
// nanosecond). The change time is the kernel's own: a writer that puts the old modification
// time back (cp -p, rsync -t, touch -d) still moves it.
struct TFileSnapshot
{
    TFileIdentity Identity;
    int64_t Size = 0;
    int64_t ModifiedSeconds = 0;
    int64_t ModifiedNanoseconds = 0;
    int64_t ChangedSeconds = 0;
    int64_t ChangedNanoseconds = 0;
    bool operator==(const TFileSnapshot&) const = default;
};

class TFileStream;

// The snapshot of an open file; nothing when the system cannot tell.
std::optional<TFileSnapshot> SnapshotOf(TFileStream& file);

// The identity of the file a path leads to, following symlinks; nothing when it leads nowhere.
std::optional<TFileIdentity> IdentityOfPath(const std::filesystem::path& path);
// The identity of what standard input (or output) is: the same as IdentityOfPath of its name on
// POSIX; on Windows a file's only, nothing for a pipe or a console.
std::optional<TFileIdentity> IdentityOfStandardStream(bool output);
// The identity of the name itself (a symlink's own, not its target's); nothing when absent.
std::optional<TFileIdentity> IdentityOfName(const std::filesystem::path& path);
// The identity of an open file.
std::optional<TFileIdentity> IdentityOf(TFileStream& file);
// How many names (hard links) the open file has; 1 when the system cannot tell.
uint64_t NameCount(TFileStream& file);

// What a name holds, looked at without opening it.
enum class TNameKind
{
    Absent,
    Regular, // a file (or a symlink not followed)
    Directory,
    PassThrough, // a character device, FIFO or socket
    Disk         // a block device
};
struct TNameLook
{
    TNameKind Kind = TNameKind::Absent;
    // The identity of the name itself (never a symlink's target) when it exists.
    std::optional<TFileIdentity> Identity;
    // What it is, for messages ("a FIFO (named pipe)", "a directory").
    std::string What;
    // The name is a symbolic link (a reparse point on Windows), followed or not.
    bool IsLink = false;
};
// followLinks: a symlink at path counts as what it leads to (a dangling one as a file).
TNameLook LookAtName(const std::filesystem::path& path, bool followLinks);

// True when the name itself exists, also as a dangling symlink.
bool NameExists(const std::filesystem::path& path);

// Standard input is a file the shell opened (read like any file), not a pipe or a terminal.
bool StandardInputIsFile();

// This process may replace the file at path by a new one: it may write the file and create and
// rename files in its folder (a program folder under a system's own may be closed to a user).
bool MayReplaceFile(const std::filesystem::path& path);

// Renames from to to only when to does not exist (renameat2 with RENAME_NOREPLACE; where the
// file system lacks it, a hard link and unlink, which refuse an existing name just the same; where
// it has no hard links either, RenameOverPlaceholder). Returns false, errno set (EEXIST: the name
// is taken) and the system's reason in error on failure.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::string* error = nullptr);
// The claim of a name on a file system without RENAME_NOREPLACE and hard links (FAT, exFAT):
// to is created exclusively, then from is renamed over it once to is found to still be that
// placeholder. EEXIST when to is taken.
bool RenameOverPlaceholder(const std::filesystem::path& from, const std::filesystem::path& to,
                           std::string* error = nullptr);
// How a finished file's claim of its final name ended.
enum class TNameClaim
{
    Claimed, // the file now has the name; what the name held before (if anything) is gone
    Taken,   // the name holds something else than what was confirmed: nothing was replaced
    Failed   // the system refused a step; the reason is in error
};
// Gives the complete file at hidden (a name beside finalPath) the name finalPath: the one step
// every finished file of this program takes, a job's output and the settings file alike. Without
// confirmed the name is taken only while it is still free. With it, only in place of that file
// (its name's identity): the names are exchanged in one step and anything else that came out is
// put back (where the file system cannot exchange names: looked at, then replaced). On Taken and
// Failed the file is still at hidden, for the caller to remove.
TNameClaim ClaimName(const std::filesystem::path& hidden, const std::filesystem::path& finalPath,
                     const std::optional<TFileIdentity>& confirmed, std::string* error = nullptr);
// True for the errors of link() on a file system that has no hard links.
bool NoHardLinks(int error);
// True for the errors of fchmod() on a file system that stores no permissions (FAT, exFAT):
// the file keeps what the mount gives every file.
bool NoPermissions(int error);

// Renames from to to, replacing a file (or a symlink itself, never its target) of that name.
bool RenameReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string* error = nullptr);

// Swaps two existing names in one step (renameat2 with RENAME_EXCHANGE). False with the reason in
// error, and errno set, when it failed; EINVAL means the file system cannot do it.
bool ExchangeNames(const std::filesystem::path& a, const std::filesystem::path& b,
                   std::string* error = nullptr);

// What a file of mode (st_mode) is, for messages: "a FIFO", "a character device", ...
std::string FileKindText(unsigned mode);

// The process's umask, read without changing it (umask() alone cannot read it without setting it
// for a moment, which another thread creating a file could see).
unsigned ProcessUmask();

// The system's temporary directory when its file system has room for bytes more (and a margin
// for everyone else); nothing otherwise, with the reason in why when given.
std::optional<std::filesystem::path> StagingDirectory(int64_t bytes, std::string* why = nullptr);

// The hidden outputs (HiddenNameBeside's ".NAME.xxxxxxxxxxxx.part") in directory that no running
// job holds any more: a job holds its hidden output locked from its creation on, and the system
// drops the lock with the process, however it ended. Only names of that form, regular files
// without other links, untouched for a minute (a job that writes touches its output all along).
std::vector<std::filesystem::path> DeadHiddenOutputs(const std::filesystem::path& directory);

// A new hidden name beside finalPath for an output being written: ".NAME.xxxxxxxxxxxx.part" (a
// random 48-bit number; NAME cut to 200 bytes). Nothing is created.
std::filesystem::path HiddenNameBeside(const std::filesystem::path& finalPath);

// The path of UTF-8 text. On Linux the bytes as they are; on Windows through UTF-16, whatever
// the system's code page (a path made from a plain string there reads it in that code page). A
// path's own string() is UTF-8 on both.
std::filesystem::path PathOfUtf8(const std::string& text);
// directory / name, name being UTF-8.
std::filesystem::path JoinUtf8(const std::filesystem::path& directory, const std::string& name);

// Whether a file name (UTF-8) is within the system's limit on one name: 255 bytes on Linux,
// 255 UTF-16 units on Windows.
bool NameFits(const std::string& name);
// name + suffix within that limit: where it is too long, the part of name before its extension
// is cut at a character boundary, and the extension and the suffix are kept ("long….txt" +
// ".crc-mismatch"). Bytes that are no UTF-8 are cut as bytes.
std::string NameWithSuffix(const std::string& name, const std::string& suffix);

// The names a command-line argument (UTF-8) stands for. A POSIX shell has expanded its patterns
// before the program starts: the argument alone. On Windows the program does it itself: a * or ?
// in the path's last part gives the names that match it in that folder, in order, with the folder
// part as typed ("." and ".." never); the argument alone when nothing matches, so that the job
// names what was not found.
std::vector<std::string> ExpandWildcards(const std::string& argument);

// Removes a name; false and the reason in error on failure.
bool RemoveName(const std::filesystem::path& path, std::string* error = nullptr);

} // namespace mv::platform
