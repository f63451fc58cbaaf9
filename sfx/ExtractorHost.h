// The job host of a self-decrypting file on a terminal: messages on stderr prefixed with the
// program's own name, the job line on stdout, a progress line on stderr while it is a terminal,
// the overwrite question and the password asked on the terminal, Ctrl-C as the Stop button.
#pragma once

#include "terminal/ProgressLine.h"
#include "terminal/Terminal.h"
#include "engine/JobHost.h"

#include <cstdint>
#include <string>

namespace mv::sfx {

class TExtractorHost : public engine::TJobHost
{
public:
    struct TSettings
    {
        std::string programName; // the prefix of every message
        bool quiet = false;      // no progress line, no job line
        bool force = false;      // the overwrite question is answered Yes without asking
        std::string passwordFile;
    };

    explicit TExtractorHost(TSettings settings);
    ~TExtractorHost() override;

    // The password read before the job (from a password file).
    void SetPassword(const terminal::TSecretText& value);
    // What the recipient reads before the first password prompt: what the file holds and where
    // it will be restored.
    void SetIntro(std::string text) { intro = std::move(text); }
    // One message line on stderr.
    virtual void Say(const std::string& text);

    void BeginDisplay(const std::string&) override {}
    void BeginLoop(const std::string&) override { progress.Restart(); }
    void UpdateStatus(const engine::TStatusUpdate& status) override;
    void EndLoop() override { ClearProgressLine(); }
    void FinishedDisplay(const std::string& jobLine, bool focusJobList) override;
    void StoppedDisplay(const std::string& jobLine) override;
    void RefusedDisplay(const std::string& jobLine) override;
    void PassNote(const std::string& note) override;
    void RestoredNote(const std::string& line) override;

    void ShowMessage(engine::TMessageKind kind, const std::string& text,
                     engine::TFocus focus) override;
    engine::TAnswer Confirm(const std::string& text) override;

    void BeginWait(const std::string& caption, const std::string& path) override;
    void EndWait() override { ClearProgressLine(); }

    void ProcessMessages() override {}
    bool StopRequested() override;
    void ClearStopRequest() override {}

    // Asked on the terminal the first time the job needs it, unless it was set before.
    std::string Password() override;
    void ClearPassword() override { password.Wipe(); }
    // A password typed at the prompt gets another try; one from a file does not.
    bool AskPasswordAgain(int triesLeft) override;
    // The jobs' texts, with the last line in the recipient's words ("Restored NAME in FOLDER.").
    const engine::TJobTexts& Texts() const override;

    [[noreturn]] void InternalError(const std::string& text) override;

    // The overwrite question could not be put (no terminal, no -f): the job was refused for it.
    bool QuestionUnanswered() const { return questionUnanswered; }
    // No password could be had during the job; it was stopped for it.
    bool PasswordAbandoned() const { return passwordAbandoned; }

protected:
    const std::string& Intro() const { return intro; }
    // The password in use was typed by the recipient (a prompt or a dialog): another may be.
    bool typed = false;
    // Lets the next Password() ask again.
    void ForgetPassword()
    {
        password.Wipe();
        passwordSet = false;
        typed = false;
    }

    // No password will be had: the job stops, and its refusal is not repeated.
    void AbandonPassword()
    {
        password.Wipe();
        passwordSet = passwordAbandoned = true;
    }

private:
    void ClearProgressLine() { progress.Clear(); }

    TSettings settings;
    terminal::TProgressLine progress;
    bool passwordSet = false;
    bool questionUnanswered = false;
    bool passwordAbandoned = false;
    terminal::TSecretText password;
    std::string intro;
    bool introShown = false;
};

} // namespace mv::sfx
