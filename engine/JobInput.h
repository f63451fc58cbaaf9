// The input of a running job: opened once as a regular file (or the process's standard input),
// and looked at again before its output is kept or it is wiped.
#pragma once

#include "platform/FileStream.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace mv::engine {

// ---- Standard streams
// ----------------------------------------------------------------------------

// "/dev/stdin" (and its other spellings) as a job's input means the process's standard input,
// whatever it is; "/dev/stdout" as an output means its standard output, written straight through
// and never replaced.
bool IsStandardInputPath(const std::filesystem::path& path);
bool IsStandardOutputPath(const std::filesystem::path& path);

// ---- The input ---------------------------------------------------------------------------------

// The input of a job, opened once: the CRC-32 pass, the body, the final check and the wipe all
// work on this open file and on what was recorded when it was opened, never on the name again.
class TJobInput
{
public:
    // Opens path without blocking (a FIFO would hold open() until a writer came, a device may
    // never answer) and refuses anything but a regular file; false with the reason, naming the
    // file, in error.
    bool Open(const std::filesystem::path& path, std::string& error);
    // Standard input that is a pipe or terminal: read once, front to back, its size unknown
    // (Size() is -1), nothing to check afterwards and nothing to wipe.
    bool IsStream() const { return stream; }

    platform::TFileStream& File() { return *file; }
    const std::filesystem::path& Path() const { return path; }
    // Identity, size and modification time at Open.
    const platform::TFileSnapshot& Snapshot() const { return snapshot; }
    int64_t Size() const { return snapshot.Size; }
    bool IsOpen() const { return file != nullptr; }

    // True when the file is still what was recorded at Open: same size and modification time,
    // no byte beyond the recorded size (a file of /proc reports 0 and reads more), and, when
    // bytesRead is not negative, exactly that many bytes were read.
    bool Unchanged(int64_t bytesRead = -1);
    void Close();

private:
    std::filesystem::path path;
    std::unique_ptr<platform::TFileStream> file;
    platform::TFileSnapshot snapshot;
    bool stream = false;
};

// Opens path for reading as TJobInput::Open does; nothing, with the reason in error, when it
// cannot be opened or is not a regular file.
std::unique_ptr<platform::TFileStream> OpenInputFile(const std::filesystem::path& path,
                                                     std::string& error);

// True when both paths lead to one file (device and inode), whatever their spelling, symlinks or
// hard links; false when either leads nowhere.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The message of an input that changed while a job read it ("encrypted" or "decrypted").
std::string InputChangedText(const std::filesystem::path& input, const std::string& verb);

} // namespace mv::engine
