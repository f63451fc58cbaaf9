// The output of a running job: what stands at its name, the question before a replacement, and
// the file itself, invisible until it is complete and then claimed under its final name without
// replacing anything the user did not confirm.
#pragma once

#include "cipher/Sha1.h"
#include "engine/BackgroundIo.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace mv::engine {

class TJobHost;

// The SHA-1 of a run of bytes (the input of an encryption, the output of a decryption).
using TDigest = std::array<uint8_t, 20>;

// ---- The output --------------------------------------------------------------------------------

// What stands at an output's name before the job writes it.
enum class TOutputKind
{
    Absent,      // nothing: the finished output is claimed only if the name is still free
    Existing,    // a file (or a symlink not followed) that the finished output would replace
    Directory,   // refused
    PassThrough, // a character device, FIFO or socket: written straight through, never replaced
    Refused      // a block device: never written
};

struct TOutputTarget
{
    std::filesystem::path Path;
    TOutputKind Kind = TOutputKind::Absent;
    // The identity of the name itself (lstat) when it exists: the file that an overwrite
    // confirmed for it may replace, and nothing else.
    std::optional<platform::TFileIdentity> Existing;
    // What the name is, for messages ("a FIFO (named pipe)", "a directory").
    std::string What;
    // The path was named by the user: a device or FIFO behind a symlink is written through.
    bool FollowLinks = false;
    // Standard output: written through a copy of the process's own, the name is not opened.
    bool StandardOutput = false;
};

// Looks at path. followLinks: the user named this path, so a symlink to a device or FIFO leads
// there (a regular file behind a symlink is replaced by the finished output as the link's name).
// Without it (a name stored in a container), a symlink is only a name to replace: nothing is
// ever written through a link planted beside the output.
TOutputTarget InspectOutput(const std::filesystem::path& path, bool followLinks);

// The overwrite question for an output whose name holds a file: false when the answer was not
// Yes. On Yes (or when there was nothing to ask), confirmed holds the identity of the file that
// may be replaced, if any.
bool ConfirmOverwrite(TJobHost& host, const TOutputTarget& target,
                      std::optional<platform::TFileIdentity>& confirmed);

// The finished output's name was taken while the job ran: a file appeared where there was none,
// or the file there is not the one whose replacement was confirmed. Nothing was replaced.
class ENameTaken : public platform::EStreamError
{
public:
    using platform::EStreamError::EStreamError;
};

// The output of a job. A regular output is written where nothing can see it (an unnamed
// O_TMPFILE file in the final name's directory; where the file system has none, a hidden name of
// mode 0600) and carries the final name only after Commit, which forces the data to the disk
// first: a job killed at any point, by any signal or a power cut, leaves no half-written file
// under any name, and an input is wiped only once its output is safe. A device or FIFO output is
// written straight through. A write failure is raised as platform::EStreamError naming the final
// file and the system's reason.
//
// The writes of a regular output are gathered into runs and written behind the job, on a thread
// of its own that also takes the CRC-32 and SHA-1 of the bytes, so the job's cipher never waits
// for the disk or the checksums (see TWriteBehind). A failed write is raised by the next Write
// (or whatever writes out), and from then on nothing gathered is written any more. Every member
// that looks at the file or at the checksums first waits for that thread. A device or FIFO is
// written on the job's thread, where a signal can interrupt a write that waits for good.
class TJobOutput : public platform::TStream
{
public:
    TJobOutput() = default;
    ~TJobOutput() override;
    TJobOutput(const TJobOutput&) = delete;
    TJobOutput& operator=(const TJobOutput&) = delete;

    // Opens the output for target. confirmed: the identity of the file whose replacement the
    // user confirmed (Commit replaces that file and nothing else); without it Commit never
    // replaces anything. finalMode: permissions of the finished file before the umask. False,
    // with the reason naming the file in error, when the output cannot be created.
    bool Create(const TOutputTarget& target, std::optional<platform::TFileIdentity> confirmed,
                std::string& error, unsigned finalMode = 0666);
    // The older form: a path that is absent or whose replacement was confirmed.
    bool Create(const std::filesystem::path& finalPath, std::string& error);
    // The replacement confirmed only once the output is complete, before Commit: a decryption
    // that would have been salvaged had it been damaged asks about the name it takes only then.
    void ConfirmReplacement(std::optional<platform::TFileIdentity> identity)
    {
        confirmed = identity;
    }
    // Call before Create for an output that holds plain bytes (a decryption) of about
    // expectedSize bytes. Where the output's file system has no unnamed files (FAT, exFAT, most
    // FUSE file systems), the bytes are then written into an unnamed file of the system's
    // temporary directory, when it has room, and copied beside the final name only when the
    // output is complete: a job killed while it decrypts leaves no plain bytes under any name.
    void HoldsPlainBytes(int64_t expectedSize) { plainSizeHint = expectedSize; }
    // The output is being written in the temporary directory (see HoldsPlainBytes).
    bool IsStaged() const { return staged; }
    // Plain bytes go onto the output's medium under a hidden name for the whole job: its file
    // system has no unnamed files and the temporary directory could not take them. Why it could
    // not; empty otherwise.
    const std::string& PlainOnMediumReason() const { return plainOnMediumReason; }

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, platform::TSeekOrigin origin) override;
    int64_t Size() override;

    // Room for the next count bytes (at most a run), to be written there and then taken with
    // Wrote(count): the same as Write(bytes, count) without copying them. Raises like Write.
    uint8_t* WriteRoom(size_t count);
    void Wrote(size_t count);
    // The runs the writing thread takes, runs of WriteRunSize bytes unless a job that writes
    // large groups at once asks for runs of a group (call before the first Write).
    void WriteInRunsOf(size_t bytes) { runBytes = bytes; }

    // The output goes straight to a device or FIFO: no temporary file, no rename, no removal.
    bool IsPassThrough() const { return passThrough; }
    // Rewrites count bytes at offset of a regular output (a header whose fields are known only
    // at the end); not counted in BytesWritten or WrittenCrc32.
    void WriteAt(int64_t offset, const void* buffer, int64_t count);
    // Bytes written so far (the gathered ones included).
    int64_t BytesWritten() const { return bytesWritten; }
    // CRC-32 of every byte written so far. It is taken on the job's thread as the bytes are taken
    // (bytes written in place are still in the cache then), never on the writing thread, whose
    // system calls set a fast cipher's pace.
    uint32_t WrittenCrc32() const { return crc32; }
    // Nothing will ask for WrittenCrc32 (a container without a stored CRC-32): the sum is left
    // out. Call before the first Write; WrittenCrc32 then gives 0.
    void LeaveOutCrc32() { sumCrc32 = false; }
    // From now on every byte written also goes into a SHA-1 (the test of a restored file
    // compares it with what is read back from the disk). Call before the first Write.
    void TakeDigest();
    // The SHA-1 of every byte written since TakeDigest; the sum ends here.
    TDigest WrittenDigest();
    // Writes out what was gathered, forces the file's data to the disk and drops its pages from
    // the cache, so what is read next comes from the device and not from memory. A pass-through
    // output cannot be read back: EStreamError.
    void DropCache();

    // Sync, then claim the final name (see Create). Raises ENameTaken when the name is not the
    // output's to take (the output then still exists, for Discard), EStreamError otherwise.
    void Commit();
    // Keeps the finished output beside the final name, under the final name followed by suffix
    // (and a number when that is taken too), replacing nothing; returns the name it got. For a
    // pass-through output nothing is done and the final path is returned.
    std::filesystem::path CommitBeside(const std::string& suffix);
    // Removes the output. wipeHost: it holds plain bytes, so they are overwritten first (through
    // the open file, with the host's waiting window). A pass-through output is only closed.
    void Discard(TJobHost* wipeHost = nullptr, bool secureWipe = false);

    const std::filesystem::path& FinalPath() const { return finalPath; }

private:
    [[noreturn]] void Rethrow(const platform::EStreamError& error) const;
    // Writes out what Write has gathered and waits until it is written; raises like Write.
    void Flush();
    // Forgets what was gathered and not written yet, overwriting it (it may hold plain bytes),
    // and ends the writing thread.
    void DropPending();
    // Adds the bytes taken to the CRC-32 (unless it is left out).
    void SumCrc32(const void* bytes, size_t count);
    // Adds one gathered run to the digest and writes it: on the writing thread, or on the job's
    // for a device or FIFO.
    void WriteRun(const uint8_t* bytes, size_t count);
    TWriteBehind& Runs();
    // Puts the finished file under a hidden name beside the final one (a no-op for a named
    // temporary file).
    void NameHidden();
    // fchmod to finalMode less the umask; a file system that stores no permissions is no error.
    void SetFinalPermissions();
    // A hidden name beside the final one, created exclusively with mode 0600; nothing, with the
    // reason in error, when none could be made.
    std::unique_ptr<platform::TFileStream> CreateHidden(std::string& error);
    // Moves a staged output to a hidden name beside the final one: from here on it is an output
    // like any other (read back, claimed, discarded). Nothing for an output that is not staged.
    void Unstage();
    void Claim();
    void SyncDirectory() const;

    std::unique_ptr<platform::TFileStream> file;
    // Writes are gathered into runs of WriteRunSize bytes: a job writes in portions of 8192 bytes
    // or less, and one system call per portion costs about a tenth of a fast cipher's time.
    static constexpr size_t WriteRunSize = BackgroundRunSize;
    // Made at the first Write; ended before file is closed.
    std::unique_ptr<TWriteBehind> runs;
    size_t runBytes = WriteRunSize;
    // Where WriteRoom last gave room, for Wrote to sum.
    uint8_t* room = nullptr;
    int64_t bytesWritten = 0;
    uint32_t crc32 = 0;
    bool sumCrc32 = true;
    std::string plainOnMediumReason;
    std::unique_ptr<cipher::TMV_sha1> digest;
    bool passThrough = false;
    bool unnamed = false; // a file no name leads to, until NameHidden gives it temporaryPath
    bool staged = false;  // an unnamed file in the temporary directory, until Unstage
    int64_t plainSizeHint = -1;
    unsigned finalMode = 0666;
    std::optional<platform::TFileIdentity> confirmed;
    std::filesystem::path finalPath;
    std::filesystem::path temporaryPath;
};

} // namespace mv::engine
