// The job host on the main window: the Status page's labels, progress bar, btnStop and lstJob,
// the message boxes, the waiting window formCRC, the password field edtPassword, and the texts of
// the current language.
#pragma once

#include "app/MainWindow.h"
#include "app/Variabile.h"
#include "engine/JobHost.h"

#include "platform/FileSystem.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace mv::app {

// Sets the enabled state of the top and navigation buttons, in this order: btnOptions, btnHelp,
// btnAbout, btnExit, btnEncrypt, btnDecrypt, btnTools. Nothing else.
void SetControlsEnabled(TMainWindow& window, bool enabled);

// The name of the field a focus target of the jobs stands for; empty for TFocus::None.
const char* FocusControl(engine::TFocus focus);

class TMainJobHost : public engine::TJobHost
{
public:
    // terminate ends the program after an internal error was shown; a test passes one that
    // throws.
    TMainJobHost(TMainWindow& window, TVariabile& variabile,
                 std::function<void(const std::string&)> terminate);
    ~TMainJobHost() override;
    TMainJobHost(const TMainJobHost&) = delete;
    TMainJobHost& operator=(const TMainJobHost&) = delete;

    void BeginDisplay(const std::string& taskText) override;
    void BeginLoop(const std::string& rateText) override;
    void UpdateStatus(const engine::TStatusUpdate& status) override;
    void EndLoop() override;
    void FinishedDisplay(const std::string& jobLine, bool focusJobList) override;
    // Under the job's line, indented; the job's line stays the one selected.
    void WipeNote(const std::string& note) override;
    void StoppedDisplay(const std::string& jobLine) override;
    void RefusedDisplay(const std::string& jobLine) override;
    void JobNote(const std::string& line) override;
    void ShowMessage(engine::TMessageKind kind, const std::string& text,
                     engine::TFocus focus = engine::TFocus::None) override;
    engine::TAnswer Confirm(const std::string& text) override;
    void BeginWait(const std::string& caption, const std::string& path) override;
    void EndWait() override;
    void ProcessMessages() override;
    bool StopRequested() override { return variabile_.StopRequested; }
    void ClearStopRequest() override { variabile_.StopRequested = false; }
    std::string Password() override;
    void ClearPassword() override;
    const engine::TJobTexts& Texts() const override;
    [[noreturn]] void InternalError(const std::string& text) override;

    // ---- Several jobs as one batch -------------------------------------------------------------
    // From BeginBatch to EndBatch the host holds the password for every job (each job clears the
    // field as it ends), keeps the navigation disabled between the jobs, shows the whole batch's
    // progress in ProgressBar2, and keeps each job's messages for the summary instead of stopping
    // the batch at a box. totalBytes: the sizes of every file to run.
    void BeginBatch(const std::string& password, int64_t totalBytes);
    // The job about to run: doneBytes are the sizes of the files before it. The overwrite
    // question is answered Yes only for the file confirmed, while its name still holds it (its
    // path followed through symlinks when followLinks), and No for any other.
    void BeginBatchJob(int64_t doneBytes, int64_t size,
                       std::optional<platform::TFileIdentity> confirmed, bool followLinks);
    // The messages the job gave since BeginBatchJob, in order.
    std::vector<std::pair<engine::TMessageKind, std::string>> TakeBatchMessages();
    // Wipes the held password; messages show as boxes again.
    void EndBatch();
    bool InBatch() const { return batch_.has_value(); }

private:
    void EndDisplay(const std::string& jobLine);

    TMainWindow& window_;
    TVariabile& variabile_;
    std::function<void(const std::string&)> terminate_;
    mutable engine::TJobTexts texts_;

    struct TBatch
    {
        std::string Password;
        int64_t TotalBytes = 0;
        int64_t DoneBytes = 0;
        int64_t Size = 0;
        std::optional<platform::TFileIdentity> Confirmed;
        bool FollowLinks = false;
        std::vector<std::pair<engine::TMessageKind, std::string>> Messages;
    };
    std::optional<TBatch> batch_;
};

} // namespace mv::app
