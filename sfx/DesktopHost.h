// The module started without a terminal, as a double click in a file manager starts it: where a
// desktop is there, it asks and answers through the desktop's own dialogs (zenity, else kdialog),
// or, with neither, runs itself again in a terminal window (x-terminal-emulator) that stays open
// until Enter is pressed, so the result can be read. The decisions are here; starting the other
// programs is platform/ChildProcess.h.
#pragma once

#include "sfx/ExtractorHost.h"

#include <filesystem>
#include <string>
#include <vector>

namespace mv::sfx {

enum class TDesktopTool
{
    None,    // no desktop, or nothing on it to ask through: the module says so and ends
    Zenity,  // zenity's dialogs (GNOME and most others)
    Kdialog, // kdialog's dialogs (KDE)
    Terminal // a terminal window with the module in it
};

struct TDesktop
{
    TDesktopTool Tool = TDesktopTool::None;
    std::filesystem::path Program; // the dialog program or the terminal emulator
};

// The environment entry that marks the module as run again in its own terminal window: it then
// waits for Enter before it ends, and never opens another window.
inline constexpr const char* OwnTerminalMark = "MORVANE_SFX_OWN_TERMINAL";

// What a module without a terminal can ask through: nothing without a desktop (DISPLAY and
// WAYLAND_DISPLAY both unset or empty); otherwise the first of zenity, kdialog and
// x-terminal-emulator found on PATH (the terminal only when this is not already the module's own
// terminal window).
TDesktop FindDesktop();

// Whether this run is the one in the module's own terminal window.
bool InOwnTerminal();

// Runs self with arguments (argv[1] on) in a new terminal window, marked as its own; the
// emulator's exit status (1 when it could not be started).
int RunInOwnTerminal(const std::filesystem::path& emulator, const std::filesystem::path& self,
                     int argc, const char* const* argv);

// The module's host with the desktop's dialogs in place of the terminal: the password and the
// overwrite question asked in dialogs, every message and the job line collected and shown in one
// dialog at the end, of the kind the job's end calls for. With TDesktopTool::None it is the
// terminal host as it is, but that in its own terminal window it waits for Enter at the end.
class TDesktopHost : public TExtractorHost
{
public:
    TDesktopHost(TSettings settings, TDesktop desktop);
    // Shows what was collected (nothing after a cancelled password, nor when nothing was said).
    ~TDesktopHost() override;

    void Say(const std::string& text) override;
    void FinishedDisplay(const std::string& jobLine, bool focusJobList) override;
    void RestoredNote(const std::string& line) override;
    void ShowMessage(engine::TMessageKind kind, const std::string& text,
                     engine::TFocus focus) override;
    engine::TAnswer Confirm(const std::string& text) override;
    std::string Password() override;
    bool AskPasswordAgain(int triesLeft) override;

private:
    bool UsesDialogs() const;
    // Runs the dialog program with arguments; its exit status, -1 when it did not run.
    int Dialog(const std::vector<std::string>& arguments) const;
    void ShowResult();

    TDesktop desktop;
    std::string title;
    std::vector<std::string> said;
    std::string jobLine;
    std::vector<std::string> restoredNotes; // what was restored where, after the job line
    bool force;
    bool asked = false;
    std::string retryText; // said in the next password dialog: a wrong one, and the tries left
    bool warned = false;
    bool cancelled = false;
};

} // namespace mv::sfx
