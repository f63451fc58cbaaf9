#include "engine/JobBatch.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <map>
#include <optional>

namespace mv::engine {

namespace fs = std::filesystem;

void CollectFolderFiles(const fs::path& folder, TFolderFiles& found, const fs::path& relative)
{
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    if (error) {
        found.Unreadable.emplace_back(folder, error.message());
        return;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    for (const fs::directory_entry& entry : entries) {
        const fs::file_status status = entry.symlink_status(error);
        const fs::path name = entry.path().filename();
        if (!error && fs::is_directory(status))
            CollectFolderFiles(entry.path(), found, relative / name);
        else if (!error && fs::is_regular_file(status))
            found.Files.emplace_back(entry.path(), relative / name);
        else
            found.Skipped.push_back(entry.path());
    }
}

fs::path PathKey(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error)
        return path.lexically_normal();
    fs::path canonical = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

TBatchConflict FindBatchConflict(const std::vector<TBatchPaths>& jobs,
                                 const std::vector<fs::path>& standardStreams)
{
    const auto streamed = [&standardStreams](const fs::path& path) {
        return std::find(standardStreams.begin(), standardStreams.end(), path) !=
               standardStreams.end();
    };
    std::map<fs::path, size_t> inputs;
    std::map<platform::TFileIdentity, size_t> inputFiles;
    for (size_t i = 0; i < jobs.size(); ++i) {
        if (!streamed(jobs[i].Input))
            inputs.emplace(PathKey(jobs[i].Input), i);
        if (const auto identity = platform::IdentityOfPath(jobs[i].Input))
            inputFiles.emplace(*identity, i);
    }
    std::map<fs::path, size_t> outputs;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const fs::path& output = jobs[i].Output;
        if (output.empty() || streamed(output))
            continue;
        const fs::path key = PathKey(output);
        const auto [earlier, fresh] = outputs.emplace(key, i);
        if (!fresh)
            return {TBatchConflict::TKind::SameOutput, earlier->second, i};
        std::optional<size_t> overwritten;
        if (const auto found = inputs.find(key); found != inputs.end())
            overwritten = found->second;
        else if (const auto identity = platform::IdentityOfPath(output))
            if (const auto file = inputFiles.find(*identity); file != inputFiles.end())
                overwritten = file->second;
        if (overwritten)
            return {*overwritten == i ? TBatchConflict::TKind::OwnInput
                                      : TBatchConflict::TKind::OtherInput,
                    i, *overwritten};
    }
    return {};
}

} // namespace mv::engine
