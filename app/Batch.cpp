#include "app/Batch.h"

#include "engine/OutputName.h"

#include "engine/ContainerLocator.h"
#include "engine/JobOutput.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace mv::app {

namespace fs = std::filesystem;

namespace {

int64_t SizeOf(const fs::path& path)
{
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

bool IsFolder(const fs::path& path)
{
    return platform::LookAtName(path, true).Kind == platform::TNameKind::Directory;
}

// The name a folder given keeps under a chosen output folder: its own last name ("docs" for
// "docs/"; nothing for "/", whose files go straight into the output folder).
fs::path TreeName(const fs::path& folder)
{
    const fs::path name = engine::PathKey(folder).filename();
    return name == "." || name == ".." ? fs::path() : name;
}

void AddEncryption(TBatchPlan& plan, const fs::path& input, const fs::path& relative,
                   const std::string& outputFolder, const std::string& extension)
{
    TBatchItem item;
    item.Input = input;
    item.Output =
        outputFolder.empty()
            ? platform::PathOfUtf8(engine::ChangeFileExtension(input.string(), extension))
            : platform::JoinUtf8(platform::PathOfUtf8(outputFolder),
                                 engine::ChangeFileExtension(relative.string(), extension));
    item.OutputDirectory = item.Output.parent_path();
    item.Size = SizeOf(input);
    plan.Items.push_back(std::move(item));
}

void AddDecryption(TBatchPlan& plan, const fs::path& input, const std::string& outputFolder,
                   engine::TCodePage oldCodePage, bool belowFolder)
{
    const engine::TContainerProbe probe = engine::LocateContainer(input, oldCodePage);
    const bool container =
        probe.Fault == engine::TProbeFault::None && probe.Kind != engine::TContainerKind::None;
    // Below a folder only the containers count; a file named on its own is the job's to refuse,
    // with its own reason.
    if (belowFolder && !container) {
        plan.NotContainers.push_back(input);
        return;
    }
    TBatchItem item;
    item.Input = input;
    item.OutputDirectory = !outputFolder.empty()     ? platform::PathOfUtf8(outputFolder)
                           : input.has_parent_path() ? input.parent_path()
                                                     : fs::path(".");
    if (container) {
        // A container read alone is the whole file, as the job reads it.
        if (probe.Kind != engine::TContainerKind::Container)
            item.Range = probe.Range;
        if (!probe.RestoredName.empty())
            item.Output = item.OutputDirectory / probe.RestoredName;
        item.ReplacesNothing = !probe.Header.HasCrc && !probe.Header.IsCompressed;
    }
    item.Size = SizeOf(input);
    plan.Items.push_back(std::move(item));
}

} // namespace

TBatchPlan PlanBatch(TBatchKind kind, const std::vector<std::string>& inputs,
                     const std::string& outputFolder, const std::string& extension,
                     engine::TCodePage oldCodePage)
{
    TBatchPlan plan;
    plan.Kind = kind;
    for (const std::string& given : inputs) {
        const fs::path input = platform::PathOfUtf8(given);
        if (!IsFolder(input)) {
            if (kind == TBatchKind::Encrypt)
                AddEncryption(plan, input, input.filename(), outputFolder, extension);
            else
                AddDecryption(plan, input, outputFolder, oldCodePage, false);
            continue;
        }
        engine::TFolderFiles found;
        engine::CollectFolderFiles(input, found);
        plan.NotRegular.insert(plan.NotRegular.end(), found.Skipped.begin(), found.Skipped.end());
        plan.Unreadable.insert(plan.Unreadable.end(), found.Unreadable.begin(),
                               found.Unreadable.end());
        const fs::path tree = TreeName(input);
        const size_t before = plan.Items.size();
        for (const auto& [path, relative] : found.Files) {
            if (kind == TBatchKind::Encrypt)
                AddEncryption(plan, path, tree / relative, outputFolder, extension);
            else
                AddDecryption(plan, path, outputFolder, oldCodePage, true);
        }
        plan.FromFolders += plan.Items.size() - before;
    }
    std::vector<engine::TBatchPaths> paths;
    for (const TBatchItem& item : plan.Items)
        paths.push_back({item.Input, item.Output});
    plan.Conflict = engine::FindBatchConflict(paths);
    return plan;
}

std::vector<size_t> TakenOutputs(const TBatchPlan& plan)
{
    std::vector<size_t> taken;
    for (size_t i = 0; i < plan.Items.size(); ++i) {
        const TBatchItem& item = plan.Items[i];
        if (item.Output.empty() || item.ReplacesNothing)
            continue;
        // A name the user chose may be reached through a symlink; a stored name may not.
        if (engine::InspectOutput(item.Output, plan.Kind == TBatchKind::Encrypt).Kind ==
            engine::TOutputKind::Existing)
            taken.push_back(i);
    }
    return taken;
}

TBatchState StateOfResult(const engine::TJobResult& result)
{
    switch (result.Outcome) {
    case engine::TJobOutcome::Finished:
        return TBatchState::Done;
    case engine::TJobOutcome::Stopped:
        return TBatchState::Stopped;
    case engine::TJobOutcome::OverwriteDeclined:
        return TBatchState::Skipped;
    case engine::TJobOutcome::InvalidPassword:
        return TBatchState::WrongPassword;
    default:
        return TBatchState::Failed;
    }
}

size_t CountOf(const TBatchPlan& plan, TBatchState state)
{
    return static_cast<size_t>(
        std::count_if(plan.Items.begin(), plan.Items.end(),
                      [state](const TBatchItem& item) { return item.State == state; }));
}

} // namespace mv::app
