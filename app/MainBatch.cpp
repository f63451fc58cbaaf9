// Start with several files on a page: the batch worked out and asked about before the password,
// then one job per file through the same host, and one summary at the end.
#include "app/Languages.h"
#include "app/MainControls.h"
#include "app/MainForm.h"
#include "app/PasswordQuery.h"
#include "app/PasswordStrength.h"
#include "cipher/BitOps.h"
#include "engine/JobOutput.h"
#include "engine/StoredName.h"
#include "platform/FileSystem.h"
#include "platform/TerminationSignals.h"

#include <algorithm>

namespace mv::app {

namespace fs = std::filesystem;

namespace {

struct TWipedText
{
    std::string Value;
    ~TWipedText()
    {
        if (!Value.empty())
            cipher::SecureFill(Value.data(), Value.size(), 0);
    }
};

bool IsFolder(const std::string& path)
{
    return platform::LookAtName(platform::PathOfUtf8(path), true).Kind ==
           platform::TNameKind::Directory;
}

// What a job said about its file, for the summary: for a failure its error (else its first
// word), for a finished job a warning or error it gave (a result nothing confirmed, a wipe that
// failed); information boxes say nothing the job line does not.
std::string ReasonOf(TBatchState state,
                     const std::vector<std::pair<TMessageKind, std::string>>& messages,
                     const engine::TJobResult& result)
{
    const auto first = [&messages](std::initializer_list<TMessageKind> kinds) {
        for (const auto& [kind, text] : messages)
            if (std::find(kinds.begin(), kinds.end(), kind) != kinds.end())
                return text;
        return std::string();
    };
    if (state == TBatchState::Done)
        return first({TMessageKind::Warning, TMessageKind::Error});
    std::string reason = first({TMessageKind::Error, TMessageKind::Warning, TMessageKind::Plain,
                                TMessageKind::Information});
    return reason.empty() ? result.Detail : reason;
}

// Makes folder and the folders above it that are missing, noting each one made, so that those
// left empty can be taken away after the batch.
bool MakeFolders(const fs::path& folder, std::vector<fs::path>& made, std::string& error)
{
    std::vector<fs::path> missing;
    for (fs::path part = folder; !part.empty() && !fs::exists(part); part = part.parent_path()) {
        missing.push_back(part);
        if (part == part.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::error_code failure;
        if (!fs::create_directory(*it, failure) && failure) {
            error = "Cannot make the folder \"" + it->string() + "\": " + failure.message();
            return false;
        }
        made.push_back(*it);
    }
    return true;
}

} // namespace

void TMainForm::RunBatch(TBatchKind kind)
{
    const bool encrypt = kind == TBatchKind::Encrypt;
    const uint8_t language = variabile_.CurrentLanguage;
    const char* outputField = encrypt ? "edtEncOutput" : "edtDecOutput";
    const std::string outputFolder = window_.Text(outputField);
    if (!outputFolder.empty() && !IsFolder(outputFolder)) {
        window_.ShowMessage(TMessageKind::Plain, NoOutputFolderText(language, outputFolder));
        window_.SetFocus(outputField);
        return;
    }
    TWipedText password{window_.Text("edtPassword")};
    if (password.Value.empty())
        return Refuse(TText::MsgNoPassword, "edtPassword");

    TBatchPlan plan = PlanBatch(kind, encrypt ? encBatch_ : decBatch_, outputFolder,
                                EncryptExtension(), variabile_.OldCodePage);
    if (plan.Items.empty()) {
        window_.ShowMessage(TMessageKind::Plain, EmptyBatchText(language, plan));
        return;
    }
    // Refused before anything is asked or written.
    if (plan.Conflict) {
        window_.ShowMessage(TMessageKind::Plain, BatchConflictText(language, plan));
        window_.SetFocus(outputField);
        return;
    }
    if (plan.FromFolders > ManyFiles &&
        window_.AskYesNo(ManyFilesQuestion(language, plan)) != TAnswer::Yes)
        return;
    // The outputs that exist, asked about once and before the password, so that No costs no
    // typing; a Yes holds for the files there now, never for one put at a name since.
    if (const std::vector<size_t> taken = TakenOutputs(plan); !taken.empty()) {
        const TAnswer answer = window_.Confirm(TakenOutputsQuestion(language, plan, taken));
        if (answer == TAnswer::Cancel)
            return;
        for (size_t index : taken) {
            TBatchItem& item = plan.Items[index];
            if (answer == TAnswer::Yes)
                item.ConfirmedOutput = engine::InspectOutput(item.Output, encrypt).Existing;
            else
                item.State = TBatchState::Skipped;
        }
    }
    if (encrypt) {
        // Typed once and confirmed once for every file.
        if (!PasswordConfirmed(password.Value))
            return;
    }

    lastBatch_ = std::move(plan);
    TBatchPlan& batch = *lastBatch_;
    int64_t totalBytes = 0;
    for (const TBatchItem& item : batch.Items)
        if (item.State == TBatchState::Pending)
            totalBytes += item.Size;
    const TJobEntry& job = encrypt ? EncryptJob() : services_.Jobs.DecryptFile;
    // A damaged container is one failure among the others here: the summary names it, and a
    // salvage is the single file's business.
    const engine::TJobOptions options = JobOptionsNow(TSalvageStep::None);

    jobHost_.BeginBatch(password.Value, totalBytes);
    SetControlsEnabled(window_, false);
    window_.Click("btnStatus");
    variabile_.StopRequested = false;
    std::vector<fs::path> madeFolders;
    bool stopped = false;
    int64_t doneBytes = 0;
    for (size_t i = 0; i < batch.Items.size(); ++i) {
        TBatchItem& item = batch.Items[i];
        const std::string input = item.Input.string();
        if (item.State == TBatchState::Skipped) {
            window_.AddItem("lstJob",
                            engine::EscapeForDisplay(
                                (encrypt ? LineEncryptSkipped : LineDecryptSkipped) + input));
            continue;
        }
        // Stop between two files, or a terminating signal, ends the batch there too.
        if (stopped || variabile_.StopRequested || platform::TerminationSignal() != 0) {
            stopped = true;
            item.State = TBatchState::NotStarted;
            window_.AddItem("lstJob",
                            engine::EscapeForDisplay(
                                (encrypt ? LineEncryptNotStarted : LineDecryptNotStarted) + input));
            continue;
        }
        window_.SetText("lblBatch", BatchFileText(language, i + 1, batch.Items.size()));
        jobHost_.BeginBatchJob(doneBytes, item.Size, item.ConfirmedOutput, encrypt);
        std::string folderError;
        if (encrypt && !outputFolder.empty() &&
            !MakeFolders(item.OutputDirectory, madeFolders, folderError)) {
            item.State = TBatchState::Failed;
            item.Reason = folderError;
            window_.AddItem("lstJob", engine::EscapeForDisplay(engine::LineEncryptFailed + input));
        } else if (!job) {
            item.State = TBatchState::Failed;
            item.Reason = TextCompressedNotAvailable;
        } else {
            const size_t linesBefore = window_.Items("lstJob").size();
            const engine::TJobResult result =
                job(jobHost_, options, item.Input, encrypt ? item.Output : item.OutputDirectory);
            item.State = StateOfResult(result);
            item.Reason = ReasonOf(item.State, jobHost_.TakeBatchMessages(), result);
            stopped = item.State == TBatchState::Stopped;
            lastJobResult_ = result;
            // A job refused before its display began (a missing input, a declined name) left
            // no line; every file of a batch has one.
            if (window_.Items("lstJob").size() == linesBefore)
                window_.AddItem(
                    "lstJob",
                    engine::EscapeForDisplay(
                        (item.State == TBatchState::Skipped
                             ? (encrypt ? LineEncryptSkipped : LineDecryptSkipped)
                             : (encrypt ? engine::LineEncryptFailed : engine::LineDecryptFailed)) +
                        input));
        }
        doneBytes += item.Size;
    }
    jobHost_.EndBatch();
    // Folders made for outputs that were never kept go again, deepest first.
    for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) {
        std::error_code ignored;
        if (fs::is_empty(*it, ignored))
            fs::remove(*it, ignored);
    }
    window_.SetPosition("ProgressBar2", stopped ? window_.Position("ProgressBar2") : 100);
    window_.AddItem("lstJob", BatchSummaryLine(language, batch));
    window_.SetItemIndex("lstJob", static_cast<int>(window_.Items("lstJob").size()) - 1);
    window_.SetEnabled("btnStop", false);
    SetControlsEnabled(window_, true);
    const bool allDone = CountOf(batch, TBatchState::Done) == batch.Items.size();
    window_.ShowMessage(allDone ? TMessageKind::Information : TMessageKind::Warning,
                        engine::EscapeLinesForDisplay(BatchSummaryText(language, batch)));
}

} // namespace mv::app
