// Several files at once in the window: what a batch of inputs (files, and folders standing for
// the files below them) writes, worked out before the password, and how each of its files ended.
// The window runs the jobs one after the other (app/MainBatch.cpp); this part knows no window.
#pragma once

#include "engine/JobBatch.h"
#include "engine/TextCodec.h"
#include "engine/Work.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mv::app {

enum class TBatchKind
{
    Encrypt,
    Decrypt
};

// How one file of a batch ended.
enum class TBatchState
{
    Pending,       // not run yet
    Done,          // its job finished
    Failed,        // its job refused it or failed; Reason says why
    WrongPassword, // a container that refused the password
    Skipped,       // its output existed and was not to be replaced
    Stopped,       // the file Stop ended; nothing of it was kept
    NotStarted     // after the stopped one: left as it was
};

struct TBatchItem
{
    std::filesystem::path Input;
    // Encryption: the container. Decryption: the file restored, as the container names it
    // before the password (empty when it cannot be read now; the job then says why).
    std::filesystem::path Output;
    // Decryption: where the file is restored. Encryption: the folder the container goes into,
    // which the batch makes when a folder's tree is copied into a chosen output folder.
    std::filesystem::path OutputDirectory;
    // Decryption: where the container lies in the file (a self-decrypting file's is inside).
    engine::TContainerRange Range;
    // Decryption of a container with neither CRC-32 nor compressed body: its result never
    // replaces a file, so there is nothing to ask about one at its name.
    bool ReplacesNothing = false;
    int64_t Size = 0;
    // The file at Output whose replacement the user confirmed: replaced only while the name
    // still holds this very file.
    std::optional<platform::TFileIdentity> ConfirmedOutput;

    TBatchState State = TBatchState::Pending;
    // Failed, WrongPassword: what the job said; Done: a warning it gave (may be empty).
    std::string Reason;
};

struct TBatchPlan
{
    TBatchKind Kind = TBatchKind::Encrypt;
    std::vector<TBatchItem> Items;
    // How many of the items were found below folders.
    size_t FromFolders = 0;
    // Below a folder: entries that are not regular files, and folders that cannot be read
    // (with the reason); decryption: files that hold no container.
    std::vector<std::filesystem::path> NotRegular;
    std::vector<std::pair<std::filesystem::path, std::string>> Unreadable;
    std::vector<std::filesystem::path> NotContainers;
    // Two items that would write one file, or one that would write over an input: the whole
    // batch is refused before anything is written.
    engine::TBatchConflict Conflict;
};

// A batch is asked about before it starts when folders bring more files than this.
inline constexpr size_t ManyFiles = 20;

// The batch of inputs: each file as it is, each folder as the regular files below it (name
// order). outputFolder empty: every output beside its input; otherwise into that folder, the
// files below a folder given keeping their place under the folder's own name. extension: the
// encrypted output's (".mvx", ".exe", ".run").
TBatchPlan PlanBatch(TBatchKind kind, const std::vector<std::string>& inputs,
                     const std::string& outputFolder, const std::string& extension,
                     engine::TCodePage oldCodePage);

// The items whose output names an existing file that a job would replace, after asking.
std::vector<size_t> TakenOutputs(const TBatchPlan& plan);

// The state a job's result puts an item in (OverwriteDeclined: Skipped; InvalidPassword:
// WrongPassword).
TBatchState StateOfResult(const engine::TJobResult& result);

// Counts by state.
size_t CountOf(const TBatchPlan& plan, TBatchState state);

} // namespace mv::app

namespace mv::app {

// Job list lines of the files a batch did not run (fixed English, like the jobs' own lines),
// each followed by the input's path.
inline constexpr const char* LineEncryptSkipped = "Encryption SKIPPED (output exists) >> ";
inline constexpr const char* LineDecryptSkipped = "Decryption SKIPPED (output exists) >> ";
inline constexpr const char* LineEncryptNotStarted = "Encryption NOT STARTED >> ";
inline constexpr const char* LineDecryptNotStarted = "Decryption NOT STARTED >> ";

} // namespace mv::app
