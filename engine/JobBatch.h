// What several jobs of one call share before any of them runs: the files a folder holds, one
// spelling for the paths of a file, and the outputs that would collide. The terminal tool and the
// window both work out their batches with these, so a folder is walked, and a collision found,
// the same way in both.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace mv::engine {

// The regular files below a folder, in name order at every level, each with its path relative to
// the folder. Symbolic links are not followed (a link to a parent would never end) and, like
// devices, FIFOs and sockets, are skipped; a folder that cannot be read is named with the
// system's reason.
struct TFolderFiles
{
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> Files;
    std::vector<std::filesystem::path> Skipped;
    std::vector<std::pair<std::filesystem::path, std::string>> Unreadable;
};
void CollectFolderFiles(const std::filesystem::path& folder, TFolderFiles& found,
                        const std::filesystem::path& relative = {});

// One spelling for every path of a file: absolute, without "." and "..", the symbolic links of
// the parts that exist resolved; so "a.mvx", "./a.mvx" and "/home/u/a.mvx" compare equal.
std::filesystem::path PathKey(const std::filesystem::path& path);

// One job of a batch as far as a collision goes: what it reads and what it writes (empty: not
// known before the job runs).
struct TBatchPaths
{
    std::filesystem::path Input;
    std::filesystem::path Output;
};

// Two jobs that would write one file, or a job that would write over an input of the batch (its
// own, or another's, by name or by the file's identity). First and Second index the jobs: the
// earlier writer and the later for SameOutput; the writer and the input it would replace for the
// other two (the same job for OwnInput).
struct TBatchConflict
{
    enum class TKind
    {
        None,
        SameOutput,
        OwnInput,
        OtherInput
    };
    TKind Kind = TKind::None;
    size_t First = 0;
    size_t Second = 0;
    explicit operator bool() const { return Kind != TKind::None; }
};
// standardStreams: the paths written or read straight through (standard input and output), which
// nothing can collide with.
TBatchConflict FindBatchConflict(const std::vector<TBatchPaths>& jobs,
                                 const std::vector<std::filesystem::path>& standardStreams = {});

} // namespace mv::engine
