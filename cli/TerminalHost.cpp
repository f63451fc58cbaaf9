#include "cli/TerminalHost.h"

#include "platform/Console.h"

#include "cli/Commands.h"
#include "terminal/ExitStatus.h"
#include "terminal/Password.h"
#include "cli/Printable.h"

#include "engine/Work.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace mv::cli {

namespace {

// The figure of a label text, without its caption ("Encryption speed : 12.3 MB/s" -> "12.3 MB/s").
std::string Figure(const std::string& labelText)
{
    size_t colon = labelText.rfind(" : ");
    return colon == std::string::npos ? labelText : labelText.substr(colon + 3);
}

} // namespace

TTerminalHost::TTerminalHost(TSettings settings)
    : settings(std::move(settings)),
      progress(!this->settings.quiet && terminal::StderrIsTerminal())
{
}

TTerminalHost::~TTerminalHost()
{
    ClearProgressLine();
}

void TTerminalHost::SetPassword(const terminal::TSecretText& value)
{
    password.Assign(value.Text().data(), value.Text().size());
    passwordSet = true;
}

void TTerminalHost::BeginJob(const std::filesystem::path& input,
                             const std::filesystem::path& output,
                             std::optional<platform::TFileIdentity> confirmed)
{
    jobInput = input;
    jobOutput = output;
    confirmedOutput = confirmed;
    questionUnanswered = false;
}

void TTerminalHost::BeginDisplay(const std::string&) {}

void TTerminalHost::BeginLoop(const std::string& rate)
{
    rateText = rate;
    progress.Restart();
}

void TTerminalHost::UpdateStatus(const engine::TStatusUpdate& status)
{
    if (!status.RateText.empty())
        rateText = status.RateText;
    if (!progress.Due(status.Progress))
        return;
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d %%", status.Progress);
    progress.Draw(PrintableName(percent + std::string("  elapsed ") + std::to_string(status.ElapsedSeconds) +
             " s  remaining " + std::to_string(status.RemainingSeconds) + " s  " +
             Figure(status.SpeedText) + "  rate " + Figure(rateText)));
}

void TTerminalHost::EndLoop()
{
    ClearProgressLine();
}

void TTerminalHost::FinishedDisplay(const std::string& jobLine, bool)
{
    ClearProgressLine();
    if (!settings.quiet) {
        std::FILE* lines = settings.jobLinesToStderr ? stderr : stdout;
        terminal::Print(lines, "%s\n", PrintableName(jobLine).c_str());
        std::fflush(lines);
    }
}

void TTerminalHost::StoppedDisplay(const std::string& jobLine)
{
    FinishedDisplay(jobLine, false);
}

void TTerminalHost::RefusedDisplay(const std::string& jobLine)
{
    FinishedDisplay(jobLine, false);
}

void TTerminalHost::RestoredNote(const std::string& line)
{
    // Indented under the job's own line, on the same stream.
    if (settings.quiet)
        return;
    std::FILE* lines = settings.jobLinesToStderr ? stderr : stdout;
    terminal::Print(lines, "  %s\n", PrintableName(line).c_str());
    std::fflush(lines);
}

void TTerminalHost::PassNote(const std::string& note)
{
    ClearProgressLine();
    ShowFileError(jobInput, "note: " + note);
}

void TTerminalHost::WipeNote(const std::string& note)
{
    if (settings.quiet)
        return;
    ClearProgressLine();
    ShowFileError(jobInput, note);
}

void TTerminalHost::ShowMessage(engine::TMessageKind, const std::string& text, engine::TFocus)
{
    ClearProgressLine();
    // After an abandoned password prompt the job's refusal ("Invalid password !") is a
    // consequence, not news: the reason was shown already.
    if (passwordAbandoned)
        return;
    // The job's texts are the window's, which shows the file beside them; here the line names it.
    const bool aboutOutput = text.rfind(engine::TextUnableToCreateOutput, 0) == 0;
    const std::filesystem::path& subject = aboutOutput && !jobOutput.empty() ? jobOutput : jobInput;
    if (subject.empty())
        ShowError(text);
    else
        ShowFileError(subject, text);
}

engine::TAnswer TTerminalHost::AskOverwrite(const std::filesystem::path& output)
{
    ClearProgressLine();
    if (settings.force)
        return engine::TAnswer::Yes;
    if (!terminal::TerminalAvailable()) {
        questionUnanswered = true;
        return engine::TAnswer::Cancel;
    }
    std::string answer;
    const std::string question =
        "morvane-cli: " + output.string() + ": " + Texts().OverwriteQuestion + " [y/n/c] ";
    if (!terminal::ReadAnswerLine(PrintableName(question), answer))
        return engine::TAnswer::Cancel;
    if (answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES")
        return engine::TAnswer::Yes;
    if (answer == "c" || answer == "C" || answer == "cancel")
        return engine::TAnswer::Cancel;
    return engine::TAnswer::No;
}

engine::TAnswer TTerminalHost::Confirm(const std::string&)
{
    // The jobs ask one question: whether to replace their output. A Yes given before the job
    // holds for the file it was given for, not for another one put at the name since.
    if (confirmedOutput && platform::IdentityOfName(jobOutput) == confirmedOutput)
        return engine::TAnswer::Yes;
    return AskOverwrite(jobOutput.empty() ? jobInput : jobOutput);
}

void TTerminalHost::BeginWait(const std::string& caption, const std::string& path)
{
    // The captions carry the window's margins ("  Calculating CRC32 for file  ").
    size_t first = caption.find_first_not_of(' ');
    size_t last = caption.find_last_not_of(' ');
    std::string trimmed = first == std::string::npos ? "" : caption.substr(first, last - first + 1);
    progress.Draw(PrintableName(trimmed + " " + path));
}

void TTerminalHost::EndWait()
{
    ClearProgressLine();
}

bool TTerminalHost::StopRequested()
{
    return terminal::InterruptRequested() || passwordAbandoned;
}

std::string TTerminalHost::Password()
{
    if (!passwordSet) {
        ClearProgressLine();
        std::string error;
        passwordSet = true;
        if (!terminal::ObtainPassword(settings.passwordFile, settings.confirmPassword, password, error)) {
            ShowError(error);
            passwordAbandoned = true;
            password.Wipe();
        } else
            typedOnTerminal = settings.passwordFile.empty();
    }
    return password.Text();
}

bool TTerminalHost::AskPasswordAgain(int triesLeft)
{
    if (!typedOnTerminal || passwordAbandoned)
        return false;
    ClearProgressLine();
    terminal::WriteToTerminal(engine::TriesLeftText(Texts(), triesLeft) + "\n");
    // The next Password() asks again; the new one stays for the call's later jobs.
    password.Wipe();
    passwordSet = false;
    typedOnTerminal = false;
    return true;
}

void TTerminalHost::InternalError(const std::string& text)
{
    ClearProgressLine();
    ShowError(text);
    std::fflush(nullptr);
    std::_Exit(terminal::ExitFailure);
}

} // namespace mv::cli
