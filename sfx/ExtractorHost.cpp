/*
 * Runs the job on a terminal: messages go to stderr behind the program name, and the job line and
 * restored note go to stdout unless quiet. The progress line is cleared before any other output so
 * that text never lands on a half-drawn line. The password is obtained lazily on the first
 * Password() call unless SetPassword gave it first. The caller reads passwordAbandoned and
 * questionUnanswered after the job to choose the exit status and its message.
 */
#include "sfx/ExtractorHost.h"

#include "terminal/ExitStatus.h"
#include "terminal/Password.h"
#include "engine/StoredName.h"
#include "platform/Console.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace mv::sfx {


TExtractorHost::TExtractorHost(TSettings value)
    : settings(std::move(value)), progress(!settings.quiet && terminal::StderrIsTerminal())
{
}

TExtractorHost::~TExtractorHost()
{
    // Clears a progress line left standing, so the shell prompt that follows starts on a clean
    // line.
    ClearProgressLine();
}

void TExtractorHost::SetPassword(const terminal::TSecretText& value)
{
    password.Assign(value.Text().data(), value.Text().size());
    // Marks the password as had, so Password() returns it without prompting.
    passwordSet = true;
}

void TExtractorHost::Say(const std::string& text)
{
    ClearProgressLine();
    // Flushes stdout first so that, on a shared terminal, this stderr line comes after the stdout
    // text written before it.
    std::fflush(stdout);
    platform::WriteText(stderr, engine::EscapeForDisplay(settings.programName) + ": " +
                                    engine::EscapeLinesForDisplay(text) + "\n");
}

void TExtractorHost::UpdateStatus(const engine::TStatusUpdate& status)
{
    if (!progress.Due(status.Progress))
        return;
    char percent[8];
    // Example: 7 gives "  7 %" and 100 gives "100 %", five characters each, which fit the buffer.
    std::snprintf(percent, sizeof percent, "%3d %%", status.Progress);
    progress.Draw(percent + std::string("  ") + status.ElapsedText + "  " + status.RemainingText + "  " +
             status.SpeedText);
}

void TExtractorHost::FinishedDisplay(const std::string& jobLine, bool)
{
    ClearProgressLine();
    if (!settings.quiet) {
        platform::WriteText(stdout, engine::EscapeLinesForDisplay(jobLine) + "\n");
    }
}

void TExtractorHost::StoppedDisplay(const std::string& jobLine)
{
    FinishedDisplay(jobLine, false);
}

void TExtractorHost::RefusedDisplay(const std::string& jobLine)
{
    FinishedDisplay(jobLine, false);
}

void TExtractorHost::RestoredNote(const std::string& line)
{
    // Under the job line: the recipient learns which file it made and in which folder.
    if (!settings.quiet) {
        platform::WriteText(stdout, engine::EscapeLinesForDisplay(line) + "\n");
    }
}

void TExtractorHost::PassNote(const std::string& note)
{
    // Routed through ShowMessage so notes are also kept back once the password was abandoned.
    ShowMessage(engine::TMessageKind::Information, "note: " + note, engine::TFocus::None);
}

void TExtractorHost::ShowMessage(engine::TMessageKind, const std::string& text, engine::TFocus)
{
    // After an abandoned password prompt the job's refusal is a consequence, not news.
    if (!passwordAbandoned)
        Say(text);
}

engine::TAnswer TExtractorHost::Confirm(const std::string& text)
{
    ClearProgressLine();
    if (settings.force)
        return engine::TAnswer::Yes;
    if (!terminal::TerminalAvailable()) {
        // Remembered so ExitStatusOf can tell the user to use -f instead of the job failing
        // silently.
        questionUnanswered = true;
        return engine::TAnswer::Cancel;
    }
    std::string answer;
    if (!terminal::ReadAnswerLine(settings.programName + ": " + text + " [y/n/c] ", answer))
        return engine::TAnswer::Cancel;
    if (answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES")
        return engine::TAnswer::Yes;
    if (answer == "c" || answer == "C" || answer == "cancel")
        return engine::TAnswer::Cancel;
    // Any other answer, an empty line included, is taken as No.
    return engine::TAnswer::No;
}

void TExtractorHost::BeginWait(const std::string& caption, const std::string& path)
{
    // The captions carry the window's margins ("  Calculating CRC32 for file  ").
    const size_t first = caption.find_first_not_of(' ');
    const size_t last = caption.find_last_not_of(' ');
    // The path is the recipient's: whatever it holds is shown escaped, never as a command to
    // the terminal.
    progress.Draw((first == std::string::npos ? "" : caption.substr(first, last - first + 1)) +
                  " " + engine::EscapeForDisplay(path));
}

bool TExtractorHost::StopRequested()
{
    return terminal::InterruptRequested() || passwordAbandoned;
}

std::string TExtractorHost::Password()
{
    if (!passwordSet) {
        ClearProgressLine();
        // Set before asking, so a failed prompt is not repeated on later calls, which return the
        // wiped, empty password.
        passwordSet = true;
        if (!introShown && !intro.empty() && settings.passwordFile.empty()) {
            introShown = true;
            platform::WriteToConsole(intro + "\n");
        }
        std::string error;
        // On failure the wiped password comes back empty, and StopRequested now stops the job.
        if (!terminal::ObtainPassword(settings.passwordFile, false, password, error)) {
            Say(error);
            passwordAbandoned = true;
            password.Wipe();
        } else
            typed = settings.passwordFile.empty();
    }
    return password.Text();
}

bool TExtractorHost::AskPasswordAgain(int triesLeft)
{
    // A password from a file, or one already abandoned, gets no further try.
    if (!typed || passwordAbandoned)
        return false;
    ClearProgressLine();
    platform::WriteToConsole(engine::TriesLeftText(Texts(), triesLeft) + "\n");
    ForgetPassword();
    return true;
}

const engine::TJobTexts& TExtractorHost::Texts() const
{
    // Built once on first use and shared by every host; only RestoredAs differs from the defaults.
    static const engine::TJobTexts texts = [] {
        engine::TJobTexts recipient;
        recipient.RestoredAs = "Restored {name} in {folder}.";
        return recipient;
    }();
    return texts;
}

void TExtractorHost::InternalError(const std::string& text)
{
    Say(text);
    // std::_Exit runs no destructors or atexit handlers, so every output stream is flushed here
    // first.
    std::fflush(nullptr);
    std::_Exit(terminal::ExitFailure);
}

} // namespace mv::sfx
