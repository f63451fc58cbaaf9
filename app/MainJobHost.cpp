/*
 * The engine's job host on the main window. The Begin and End calls drive the Status page and
 * btnStop, and the three endings add the job's line to lstJob through EndDisplay. Between
 * BeginBatch and EndBatch, batch_ changes several calls: messages are stored rather than shown,
 * overwrite questions are answered from the file identity confirmed beforehand, and the password
 * comes from the held copy. Texts rereads every message from the current language on each call.
 */
#include "app/MainJobHost.h"

#include "app/Languages.h"
#include "app/WipeReportTexts.h"

#include "engine/StoredName.h"
#include "engine/Work.h"

#include "cipher/BitOps.h"
#include "engine/JobOutput.h"
#include "platform/FileSystem.h"

#include <cstdlib>

namespace mv::app {

void SetControlsEnabled(TMainWindow& window, bool enabled)
{
    for (const char* control :
         {"btnOptions", "btnHelp", "btnAbout", "btnExit", "btnEncrypt", "btnDecrypt", "btnTools"})
        window.SetEnabled(control, enabled);
}

// ShowMessage checks for TFocus::None before calling SetFocus, so it never passes this empty name
// on.
const char* FocusControl(engine::TFocus focus)
{
    switch (focus) {
    case engine::TFocus::EncInput:
        return "edtEncInput";
    case engine::TFocus::EncOutput:
        return "edtEncOutput";
    case engine::TFocus::DecInput:
        return "edtDecInput";
    case engine::TFocus::DecOutput:
        return "edtDecOutput";
    case engine::TFocus::None:
        break;
    }
    return "";
}

TMainJobHost::TMainJobHost(TMainWindow& window, TVariabile& variabile,
                           std::function<void(const std::string&)> terminate)
    : window_(window), variabile_(variabile), terminate_(std::move(terminate))
{
}

// A host destroyed during a batch still wipes the held password.
TMainJobHost::~TMainJobHost()
{
    EndBatch();
}

void TMainJobHost::BeginDisplay(const std::string& taskText)
{
    SetControlsEnabled(window_, false);
    // Exactly as a click on btnStatus: the Status page, its title, btnStart disabled.
    window_.Click("btnStatus");
    window_.SetText("lblTask", taskText);
    // A single job: the last batch's line and bar go.
    if (!batch_) {
        window_.SetText("lblBatch", "");
        window_.SetPosition("ProgressBar2", 0);
        window_.SetEnabled("ProgressBar2", false);
    }
}

void TMainJobHost::BeginLoop(const std::string& rateText)
{
    window_.SetEnabled("btnStop", true);
    // An empty rate text leaves lblRate as it was.
    if (!rateText.empty())
        window_.SetText("lblRate", rateText);
}

void TMainJobHost::UpdateStatus(const engine::TStatusUpdate& status)
{
    window_.SetPosition("ProgressBar1", status.Progress);
    window_.SetText("lblElapsed", status.ElapsedText);
    window_.SetText("lblRemaining", status.RemainingText);
    if (!status.RateText.empty())
        window_.SetText("lblRate", status.RateText);
    window_.SetText("lblSpeed", status.SpeedText);
    // Finished files count in full and the current one by its progress, which puts Progress on
    // ProgressBar1's 0 to 100 scale. For example, 300 bytes done, a 200-byte file at 50 and 1000
    // bytes in all give (300*100 + 200*50) / 1000 = 40. The TotalBytes check keeps an empty batch
    // from dividing by zero.
    if (batch_ && batch_->TotalBytes > 0)
        window_.SetPosition("ProgressBar2", static_cast<int>((batch_->DoneBytes * 100 +
                                                              batch_->Size * status.Progress) /
                                                             batch_->TotalBytes));
}

void TMainJobHost::EndLoop()
{
    window_.SetEnabled("btnStop", false);
}

void TMainJobHost::EndDisplay(const std::string& jobLine)
{
    // The line is escaped for display, as messages are. The task label returns to idle and the
    // job's bar to zero, ready for the next job.
    window_.AddItem("lstJob", engine::EscapeForDisplay(jobLine));
    window_.SetText("lblTask", engine::TextTaskIdle);
    window_.SetPosition("ProgressBar1", 0);
}

void TMainJobHost::FinishedDisplay(const std::string& jobLine, bool focusJobList)
{
    EndDisplay(jobLine);
    if (!batch_)
        SetControlsEnabled(window_, true);
    if (focusJobList)
        window_.SetFocus("lstJob");
    // EndDisplay has just added the job's line last, so size minus one selects it: with three rows
    // this is index 2.
    window_.SetItemIndex("lstJob", static_cast<int>(window_.Items("lstJob").size()) - 1);
}

void TMainJobHost::WipeNote(const std::string& note)
{
    // The selection is read before the note is added and set back afterwards, so the same row
    // stays selected whatever AddItem does to it.
    const int selected = window_.ItemIndex("lstJob");
    window_.AddItem("lstJob", "    " + engine::EscapeForDisplay(note));
    window_.SetItemIndex("lstJob", selected);
}

void TMainJobHost::StoppedDisplay(const std::string& jobLine)
{
    EndDisplay(jobLine);
    window_.SetEnabled("btnStop", false);
    if (!batch_)
        SetControlsEnabled(window_, true);
}

void TMainJobHost::RefusedDisplay(const std::string& jobLine)
{
    EndDisplay(jobLine);
    // A refusal can come before the loop ever began or after it ran; either way Stop has
    // nothing left to stop.
    window_.SetEnabled("btnStop", false);
    if (!batch_)
        SetControlsEnabled(window_, true);
}

void TMainJobHost::JobNote(const std::string& line)
{
    // Indented under the job's own line, which the refusal added just before.
    window_.AddItem("lstJob", "    " + engine::EscapeForDisplay(line));
}

void TMainJobHost::ShowMessage(engine::TMessageKind kind, const std::string& text,
                               engine::TFocus focus)
{
    // A batch goes on: what a job says waits for the summary, under the file's name.
    if (batch_) {
        batch_->Messages.emplace_back(kind, text);
        return;
    }
    // A name in it is shown as it is, never as what a direction mark would make of it.
    window_.ShowMessage(kind, engine::EscapeLinesForDisplay(text));
    if (focus != engine::TFocus::None)
        window_.SetFocus(FocusControl(focus));
}

engine::TAnswer TMainJobHost::Confirm(const std::string& text)
{
    if (batch_) {
        // The jobs' one question, whether to replace their output, ends in the output's path.
        // Answered before the batch: Yes for the very file confirmed then, No for anything else
        // (a file put at a name since, or a name the password read differently).
        const size_t pathStart = text.rfind("\n\n");
        const std::string path = pathStart == std::string::npos ? "" : text.substr(pathStart + 2);
        const engine::TOutputTarget target =
            engine::InspectOutput(platform::PathOfUtf8(path), batch_->FollowLinks);
        return batch_->Confirmed && target.Kind == engine::TOutputKind::Existing &&
                       target.Existing == batch_->Confirmed
                   ? engine::TAnswer::Yes
                   : engine::TAnswer::No;
    }
    return window_.Confirm(engine::EscapeLinesForDisplay(text));
}

void TMainJobHost::BeginWait(const std::string& caption, const std::string& path)
{
    // EndWait enables the main window again before it hides the wait window.
    window_.SetWindowEnabled(false);
    window_.ShowWaitWindow(caption, path);
}

void TMainJobHost::EndWait()
{
    window_.SetWindowEnabled(true);
    window_.HideWaitWindow();
}

void TMainJobHost::ProcessMessages()
{
    window_.ProcessMessages();
}

std::string TMainJobHost::Password()
{
    // In a batch the held copy is used, since each job clears edtPassword as it ends and the next
    // job still needs it.
    return batch_ ? batch_->Password : window_.Text("edtPassword");
}

void TMainJobHost::ClearPassword()
{
    window_.SetText("edtPassword", "");
}

void TMainJobHost::BeginBatch(const std::string& password, int64_t totalBytes)
{
    // Ending an earlier batch first wipes its password before the new one is held.
    EndBatch();
    batch_.emplace();
    batch_->Password = password;
    batch_->TotalBytes = totalBytes;
    window_.SetEnabled("ProgressBar2", true);
    window_.SetPosition("ProgressBar2", 0);
}

void TMainJobHost::BeginBatchJob(int64_t doneBytes, int64_t size,
                                 std::optional<platform::TFileIdentity> confirmed, bool followLinks)
{
    // This dereferences batch_, so BeginBatch must come first. The previous job's messages are
    // dropped here, so TakeBatchMessages must be called before the next job begins.
    batch_->DoneBytes = doneBytes;
    batch_->Size = size;
    batch_->Confirmed = confirmed;
    batch_->FollowLinks = followLinks;
    batch_->Messages.clear();
    // Before the job moves the bar, it shows the files already done: 300 of 1000 bytes gives 30.
    if (batch_->TotalBytes > 0)
        window_.SetPosition("ProgressBar2", static_cast<int>(doneBytes * 100 / batch_->TotalBytes));
}

std::vector<std::pair<engine::TMessageKind, std::string>> TMainJobHost::TakeBatchMessages()
{
    // std::exchange hands the messages over and leaves the list empty, so each message is taken
    // only once.
    return batch_ ? std::exchange(batch_->Messages, {})
                  : std::vector<std::pair<engine::TMessageKind, std::string>>{};
}

void TMainJobHost::EndBatch()
{
    if (!batch_)
        return;
    // The password's bytes are filled with 0 through SecureFill before the string is destroyed.
    if (!batch_->Password.empty())
        cipher::SecureFill(batch_->Password.data(), batch_->Password.size(), 0);
    batch_.reset();
}

const engine::TJobTexts& TMainJobHost::Texts() const
{
    // Read at the moment a job shows them, so a change of language reaches the next message.
    texts_.InputMissing = variabile_.Text(TText::MsgInputMissing);
    texts_.OverwriteQuestion = variabile_.Text(TText::MsgOverwrite);
    texts_.UnableToOpenInput = variabile_.Text(TText::MsgCannotOpenInput);
    texts_.InvalidFileType = variabile_.Text(TText::MsgInvalidFileType);
    texts_.SameInputOutput = variabile_.Text(TText::MsgSameInputOutput);
    texts_.InvalidPassword = variabile_.Text(TText::MsgInvalidPassword);
    texts_.CompressedTo = variabile_.Text(TText::CompressedText);
    texts_.EncryptionSpeed = variabile_.Text(TText::EncryptSpeedText);
    texts_.DecryptionSpeed = variabile_.Text(TText::DecryptSpeedText);
    texts_.ElapsedTime = variabile_.Text(TText::ElapsedText);
    texts_.RemainingTime = variabile_.Text(TText::RemainingText);
    texts_.TestingSpeed = variabile_.Text(TText::TestingSpeedText);
    texts_.TestFailed = variabile_.Text(TText::MsgTestFailed);
    texts_.NotConfirmed = variabile_.Text(TText::MsgNotConfirmed);
    texts_.NotConfirmedLeftAlone = variabile_.Text(TText::MsgNotConfirmedLeftAlone);
    texts_.NotConfirmedKeptAs = variabile_.Text(TText::MsgNotConfirmedKeptAs);
    texts_.NotConfirmedNotWiped = variabile_.Text(TText::MsgNotConfirmedNotWiped);
    texts_.LineDecryptUnconfirmed = variabile_.Text(TText::LineDecryptUnconfirmed);
    SetSalvageTexts(variabile_.CurrentLanguage, texts_);
    SetRestoredTexts(variabile_.CurrentLanguage, texts_);
    texts_.PasswordMatchedAs = variabile_.Text(TText::PasswordMatchedAs);
    texts_.StoppedBeforeWipe = variabile_.Text(TText::StoppedBeforeWipe);
    texts_.WipeReport = WipeReportTexts(variabile_.CurrentLanguage);
    // The reference is to the single member texts_, which the next call refills.
    return texts_;
}

void TMainJobHost::InternalError(const std::string& text)
{
    // The error goes straight to the window rather than through the host's ShowMessage, so it
    // shows as a box even during a batch.
    window_.ShowMessage(engine::TMessageKind::Error, text);
    // If terminate_ is empty or returns, std::_Exit ends the process at once, without atexit
    // handlers or static destructors, which keeps the [[noreturn]] promise.
    if (terminate_)
        terminate_(text);
    std::_Exit(EXIT_FAILURE);
}

} // namespace mv::app
