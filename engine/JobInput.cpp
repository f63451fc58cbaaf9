#include "engine/JobInput.h"

#include "cipher/BitOps.h"
#include "platform/Exception.h"

#include <cerrno>
#include <cstring>

namespace mv::engine {

using platform::EStreamError;
using platform::TFileStream;

bool IsStandardInputPath(const std::filesystem::path& path)
{
    return path == "/dev/stdin" || path == "/dev/fd/0" || path == "/proc/self/fd/0";
}

bool IsStandardOutputPath(const std::filesystem::path& path)
{
    return path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

bool TJobInput::Open(const std::filesystem::path& inputPath, std::string& error)
{
    path = inputPath;
    if (IsStandardInputPath(path)) {
        file = platform::OpenStandardInput(path, stream, error);
        if (!file)
            return false;
    } else {
        file = platform::OpenRegularFile(path, false, error);
        if (!file)
            return false;
    }
    const auto taken = platform::SnapshotOf(*file);
    if (!taken) {
        error = "Cannot examine \"" + path.string() + "\": " + std::strerror(errno);
        file.reset();
        return false;
    }
    snapshot = *taken;
    if (stream)
        snapshot.Size = -1;
    return true;
}

bool TJobInput::Unchanged(int64_t bytesRead)
{
    if (stream)
        return true; // nothing to look at again: what was read is all there is
    if (!file)
        return false;
    const auto now = platform::SnapshotOf(*file);
    if (!now || !(*now == snapshot))
        return false;
    if (bytesRead >= 0 && bytesRead != snapshot.Size)
        return false;
    // A file whose reported size is not its length (a file of /proc, a file being appended to
    // by a writer that keeps its time): anything beyond the size is a change.
    uint8_t probe = 0;
    try {
        return file->ReadAt(&probe, 1, snapshot.Size) == 0;
    } catch (const EStreamError&) {
        return false;
    }
}

void TJobInput::Close()
{
    if (file)
        file->Close();
    file.reset();
}

std::unique_ptr<TFileStream> OpenInputFile(const std::filesystem::path& path, std::string& error)
{
    return platform::OpenRegularFile(path, false, error);
}

std::string InputChangedText(const std::filesystem::path& input, const std::string& verb)
{
    return "\"" + input.string() + "\" changed while it was being " + verb +
           ": its output was removed and nothing was wiped";
}

namespace {

// The file a job's path stands for. The standard streams are asked for by their handles: their
// names are this program's own ("/dev/stdin"), which Windows does not know.
std::optional<platform::TFileIdentity> IdentityOfJobPath(const std::filesystem::path& path)
{
    if (IsStandardInputPath(path))
        return platform::IdentityOfStandardStream(false);
    if (IsStandardOutputPath(path))
        return platform::IdentityOfStandardStream(true);
    return platform::IdentityOfPath(path);
}

} // namespace

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    const auto first = IdentityOfJobPath(a);
    const auto second = IdentityOfJobPath(b);
    return first && second && *first == *second;
}

} // namespace mv::engine
