/*
 * Chooses how a self-extractor talks to the user on a Linux desktop and adapts the extractor host
 * to it. FindDesktop prefers zenity, then kdialog, then a terminal emulator. RunInOwnTerminal
 * starts this program again inside that emulator, with a mark in its environment so the new copy
 * does not open yet another one. When dialogs are used, TDesktopHost collects said lines, the job
 * line, restored notes and warnings during the work. It asks for the password and confirmations in
 * dialogs and shows everything collected in one message from its destructor. Without dialogs each
 * hook falls back to TExtractorHost.
 */
#include "sfx/DesktopHost.h"

#include "cipher/BitOps.h"
#include "terminal/Password.h"
#include "engine/Work.h"
#include "platform/ChildProcess.h"

#include <cstdio>
#include <cstdlib>

namespace mv::sfx {

namespace {

// A variable counts as set only when it is present and not empty: DISPLAY="" is unset.
bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// A text shorter than the prefix compares unequal.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Longer than any password a dialog gives back.
constexpr size_t PasswordCapacity = 4096;

} // namespace

TDesktop FindDesktop()
{
    // With neither X nor Wayland in the environment, no tool is chosen.
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY"))
        return {};
    if (const auto zenity = platform::FindProgram("zenity"))
        return {TDesktopTool::Zenity, *zenity};
    if (const auto kdialog = platform::FindProgram("kdialog"))
        return {TDesktopTool::Kdialog, *kdialog};
    // Already in its own window and still without a terminal: another window would do no better.
    if (InOwnTerminal())
        return {};
    if (const auto terminal = platform::FindProgram("x-terminal-emulator"))
        return {TDesktopTool::Terminal, *terminal};
    return {};
}

bool InOwnTerminal()
{
    return Set(OwnTerminalMark);
}

int RunInOwnTerminal(const std::filesystem::path& emulator, const std::filesystem::path& self,
                     int argc, const char* const* argv)
{
    // The Debian convention: every word after -e is the command and its arguments.
    std::vector<std::string> words = {emulator.string(), "-e", self.string()};
    // argv[0] is skipped; self stands in its place.
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    // The mark makes the new copy's InOwnTerminal true. If no status comes back, the result is 1.
    const platform::TProgramStatus status =
        platform::RunProgram(words, {std::string(OwnTerminalMark) + "=1"});
    return status.value_or(1);
}

TDesktopHost::TDesktopHost(TSettings settings, TDesktop desktop)
    : TExtractorHost(settings), desktop(std::move(desktop)), title(settings.programName),
      force(settings.force)
{
}

TDesktopHost::~TDesktopHost()
{
    // With dialogs, the collected result is shown when the host ends.
    if (UsesDialogs()) {
        ShowResult();
        return;
    }
    // In its own window: the window closes with the program, so the result stays until read.
    if (InOwnTerminal()) {
        std::string line;
        terminal::ReadAnswerLine("Press Enter to close this window.", line);
    }
}

bool TDesktopHost::UsesDialogs() const
{
    // A terminal emulator or no tool means the plain terminal behaviour.
    return desktop.Tool == TDesktopTool::Zenity || desktop.Tool == TDesktopTool::Kdialog;
}

int TDesktopHost::Dialog(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> words = {desktop.Program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // A program that gives no status counts as -1.
    return platform::RunProgram(words).value_or(-1);
}

void TDesktopHost::Say(const std::string& text)
{
    // Lines are kept for the final dialog and also passed on to the base host.
    if (UsesDialogs())
        said.push_back(text);
    TExtractorHost::Say(text);
}

void TDesktopHost::FinishedDisplay(const std::string& line, bool focusJobList)
{
    jobLine = line;
    TExtractorHost::FinishedDisplay(line, focusJobList);
}

void TDesktopHost::RestoredNote(const std::string& line)
{
    restoredNotes.push_back(line);
    TExtractorHost::RestoredNote(line);
}

void TDesktopHost::ShowMessage(engine::TMessageKind kind, const std::string& text,
                               engine::TFocus focus)
{
    if (kind == engine::TMessageKind::Warning)
        warned = true;
    TExtractorHost::ShowMessage(kind, text, focus);
}

bool TDesktopHost::AskPasswordAgain(int triesLeft)
{
    if (!UsesDialogs())
        return TExtractorHost::AskPasswordAgain(triesLeft);
    // A retry is offered only after a password was actually typed; a cancelled or empty dialog
    // ends the tries.
    if (!typed)
        return false;
    retryText = engine::TriesLeftText(Texts(), triesLeft);
    // asked is reset so the next Password opens the dialog again, now with the tries text.
    asked = false;
    ForgetPassword();
    return true;
}

engine::TAnswer TDesktopHost::Confirm(const std::string& text)
{
    // With force, the base host's answer is used and no dialog appears.
    if (!UsesDialogs() || force)
        return TExtractorHost::Confirm(text);
    if (desktop.Tool == TDesktopTool::Zenity) {
        // Yes or No; a closed dialog is No. The text is plain: a file name is no markup.
        const int answer =
            Dialog({"--question", "--no-markup", "--title=" + title, "--text=" + text});
        return answer == 0 ? engine::TAnswer::Yes : engine::TAnswer::No;
    }
    // kdialog gives 0 for Yes and 1 for No; anything else, such as Cancel or a closed box, is
    // Cancel.
    const int answer = Dialog({"--title", title, "--warningyesnocancel", text});
    return answer == 0   ? engine::TAnswer::Yes
           : answer == 1 ? engine::TAnswer::No
                         : engine::TAnswer::Cancel;
}

std::string TDesktopHost::Password()
{
    // After the dialog has been shown once, the base host returns the stored password.
    if (!UsesDialogs() || asked)
        return TExtractorHost::Password();
    asked = true;
    // What the file holds and where it goes, then a wrong password's tries, then the question.
    std::string prompt = Intro().empty() ? std::string() : Intro() + "\n\n";
    if (!retryText.empty())
        prompt += retryText + "\n\n";
    prompt += "Password of " + title + ":";
    const std::vector<std::string> arguments =
        desktop.Tool == TDesktopTool::Zenity
            ? std::vector<std::string>{desktop.Program.string(), "--entry", "--hide-text",
                                       "--title=" + title, "--text=" + prompt}
            : std::vector<std::string>{desktop.Program.string(), "--title", title, "--password",
                                       prompt};
    // Read from the dialog's output through a pipe, never passed on a command line or in the
    // environment; the buffer is cleared whatever happens.
    char buffer[PasswordCapacity];
    size_t length = 0;
    const platform::TProgramStatus status =
        platform::RunProgramReading(arguments, buffer, sizeof buffer, length);
    // Trailing newlines printed by the dialog are removed: "secret\n" becomes "secret".
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
        --length;
    terminal::TSecretText password;
    password.Assign(buffer, length);
    cipher::SecureFill(buffer, sizeof buffer, 0);
    // Any status other than 0, including none at all, is taken as cancelled.
    if (status != 0) {
        // Cancelled: nothing more to say, nothing to show at the end.
        cancelled = true;
        AbandonPassword();
    } else if (password.Empty()) {
        Say(terminal::MsgNoPassword);
        AbandonPassword();
    } else {
        SetPassword(password);
        typed = true;
    }
    return TExtractorHost::Password();
}

void TDesktopHost::ShowResult()
{
    // Nothing is shown after a cancel or when nothing was collected.
    if (cancelled || (said.empty() && jobLine.empty()))
        return;
    std::string text;
    for (const std::string& line : said)
        text += line + "\n";
    text += jobLine;
    for (const std::string& line : restoredNotes)
        text += "\n" + line;
    // Trailing newlines are dropped, for example when jobLine is empty.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const engine::TJobTexts texts;
    const bool restored = StartsWith(jobLine, engine::LineDecryptOk);
    const bool unconfirmed = StartsWith(jobLine, texts.LineDecryptUnconfirmed);
    // Information needs a restore without any warning. A restore with warnings, or an unconfirmed
    // result, is a warning; anything else is an error.
    const engine::TMessageKind kind = restored && !warned       ? engine::TMessageKind::Information
                                      : restored || unconfirmed ? engine::TMessageKind::Warning
                                                                : engine::TMessageKind::Error;
    if (desktop.Tool == TDesktopTool::Zenity) {
        const char* option = kind == engine::TMessageKind::Information ? "--info"
                             : kind == engine::TMessageKind::Warning   ? "--warning"
                                                                       : "--error";
        Dialog({option, "--no-markup", "--title=" + title, "--text=" + text});
    } else {
        // kdialog's --sorry box serves as its warning.
        const char* option = kind == engine::TMessageKind::Information ? "--msgbox"
                             : kind == engine::TMessageKind::Warning   ? "--sorry"
                                                                       : "--error";
        Dialog({"--title", title, option, text});
    }
}

} // namespace mv::sfx
