// TMainForm: the main window's logic. It holds every handler of the window and works only
// through the window operations (app/MainWindow.h), so the whole behaviour runs and is tested
// without a toolkit; the Qt window builds the widgets and forwards their signals here.
//
// The handlers live in files by concern: MainCreate.cpp (creation, closing, status line, Stop,
// Exit), MainNavigation.cpp, MainOptions.cpp, MainStart.cpp, MainChoosers.cpp, MainEvents.cpp
// (the events by control name), MainTools.cpp (the Tools page), MainDrop.cpp (dropped files),
// MainAbout.cpp (the About page, help and links).
#pragma once

#include "app/Batch.h"
#include "app/JobTable.h"
#include "app/MainJobHost.h"
#include "app/MainWindow.h"
#include "app/Variabile.h"
#include "platform/DesktopShell.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mv::app {

// What the window's logic needs from outside itself, injectable so that tests never touch the
// user's home directory nor write beside the real program file.
struct TMainServices
{
    TJobTable Jobs;
    // The program file's directory: Plugins/, Help/ and a portable copy's Morvane.ini.
    std::filesystem::path ProgramDirectory;
    // The user's configuration home ($XDG_CONFIG_HOME): Morvane/Morvane.ini below it unless a
    // portable copy keeps the file beside the program (app/Settings.h). Empty: beside the program.
    std::filesystem::path ConfigHome;
    // The user's home directory ending in "/": the decryption output at start.
    std::string HomeDirectory;
    // The system's temporary directory ending in "/".
    std::function<std::string()> TempDirectory;
    // The program's version text ("0.5.1.70").
    std::function<std::string()> ProgramVersion;
    // Fills the plug-in table and lstTools and sets PluginCount (app/Plugins.h); nothing when
    // empty.
    std::function<void(TMainWindow&, TVariabile&)> LoadPlugins;
    // chkAssociate's effect: write (true) or remove (false) the file association; nothing when
    // empty. A failure to write raises a platform::Exception, which the handler shows.
    std::function<void(bool)> Associate;
    // Whether any piece of the association is there for this user; chkAssociate shows it at
    // start, whatever the settings file says. Nothing is checked when empty.
    std::function<bool()> AssociationPresent;
    // Runs when a page becomes visible, after the page's own handler (tabToolsShow,
    // tabAboutShow); nothing when empty.
    std::function<void(const std::string& page)> PageShown;
    // Asks the desktop to open an address: a web address or the file: address of a document.
    // failed, when given, runs once no program could open it (no opener, or the opener said it
    // failed), possibly later from the event loop; the web addresses pass none. Nothing is opened
    // when empty.
    std::function<void(const std::string& address, std::function<void()> failed)> OpenAddress;
    // How the running program's copy came to be there ("Check for updates" says how it is
    // updated); a copy built by hand when empty.
    std::function<platform::TProgramSource()> ProgramSource;
    // The resident set size of the process in bytes, nothing when unknown (the About page).
    std::function<std::optional<uint64_t>()> ResidentBytes;
    // The handle a tool plug-in's dialogs take as their parent, and the toolkit it belongs to
    // (the Qt window: its QWidget* and "Qt6Widgets", plugins/MorvanePlugin.h); no parent when
    // empty.
    std::function<void*()> ParentWindowHandle;
    std::string ParentWindowToolkit;
    // Ends the program after an internal error was shown; a test passes one that throws.
    std::function<void(const std::string&)> Terminate;
};

// The real program's services: the directory of /proc/self/exe, $HOME, the XDG configuration
// home, the system's temporary directory, the compiled-in version, the engine's jobs, the plug-ins
// beside the program and in the user's data home, the file association under the user's XDG
// homes, the resident set from /proc and xdg-open for addresses (the Qt window replaces
// OpenAddress with its own and fills the parent).
TMainServices SystemServices();

// The status line: "  Morvane v0.5 beta 3 ( <version> )  -  [ 6 algorithms, 4 modes, <count>"
// with the singular ending for exactly one plug-in and the plural one otherwise.
std::string StatusLineText(const std::string& version, int pluginCount);

class TMainForm : public TWindowEvents
{
public:
    TMainForm(TMainWindow& window, TVariabile& variabile, TMainServices services);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // ---- Creation and closing ------------------------------------------------------------------
    // arguments: the command line after the program's name. One container (or a name that holds
    // no plain file) opens the Decrypt page with it, as ever; a plain file or a folder, or
    // several names, land as a drop's do. "--encrypt" or "--decrypt" before them puts every one
    // on that page (the file managers' actions); "--" ends the options.
    void FormCreate(const std::vector<std::string>& arguments);
    void FormClose();
    void btnExitClick();
    void btnStopClick();

    // ---- Navigation ----------------------------------------------------------------------------
    void btnEncryptClick();
    void btnDecryptClick();
    void btnToolsClick();
    void btnOptionsClick();
    void btnAboutClick();
    void btnStatusClick();

    // ---- Options -------------------------------------------------------------------------------
    void chkEncCompressClick();
    void chkEncWipeInputClick();
    void chkIncludePassClick();
    void chkIncludeCRCClick();
    void chkDecWipeInputClick();
    void chk3PassWipeClick();
    void chkShowHintClick();
    void chkAssociateClick();
    void FlatComboBox1Change();
    void edtCipherModeChange();
    void edtCodePageChange();
    void edtLanguageChange();

    // ---- Start ---------------------------------------------------------------------------------
    void btnStartClick();
    // lblStrength follows the password as it is typed, and the page: on the Encrypt page the
    // level and the time an attacker needs against the chosen cipher; elsewhere nothing (the
    // password to decrypt with is not chosen).
    void edtPasswordChange();
    void UpdatePasswordStrength();

    // ---- Choosers and the temporary directory --------------------------------------------------
    void btnEncInputClick();
    void btnEncOutputClick();
    void edtEncOutputChange();
    void chkEncSelfExtractClick();
    void edtSfxTargetChange();
    void edtPasswordReadingChange();
    void btnDecInputClick();
    void btnDecOutputClick();
    // Typed or pasted paths: the field is the path, checked at Start as a chosen one.
    void edtEncInputChange();
    void edtDecInputChange();
    void edtDecOutputChange();
    void btnTempPathClick();
    void FlatRadioButton1Click();
    void FlatRadioButton2Click();

    // ---- Tools page ----------------------------------------------------------------------------
    void lstToolsClick();
    void lstToolsDblClick();
    void tabToolsShow();

    // ---- About page, help and links ------------------------------------------------------------
    void tabAboutShow();
    void btnHelpClick();
    // The About page's button: the manual, as Help.
    void btnURLClick();
    void btnUpdateClick();
    void Image2Click();
    void Image1DblClick();

    // ---- TWindowEvents -------------------------------------------------------------------------
    void OnClick(const std::string& control) override;
    void OnDoubleClick(const std::string& control) override;
    void OnChange(const std::string& control) override;
    void OnShow(const std::string& page) override;
    void OnClose() override;
    // Enter in the password or a path field starts the page's job, as Start.
    void OnReturn(const std::string& control) override;
    // Dropped files become the inputs of the page they belong to, as "Browse..." would set them:
    // those holding a container (or named *.mvx) the Decrypt page's, folders and any other file
    // the Encrypt page's; several make a batch. The password field then has the focus.
    void OnDrop(const std::vector<std::string>& paths) override;

    // The host the jobs talk to.
    TMainJobHost& JobHost() { return jobHost_; }
    // The last batch the Start button ran, with how each of its files ended.
    const std::optional<TBatchPlan>& LastBatch() const { return lastBatch_; }
    // The inputs of the batch each page holds; empty while it holds one file.
    const std::vector<std::string>& EncryptBatch() const { return encBatch_; }
    const std::vector<std::string>& DecryptBatch() const { return decBatch_; }
    // The outcome of the last job the Start button ran, if any.
    const std::optional<engine::TJobResult>& LastJobResult() const { return lastJobResult_; }
    // The settings file this run reads and writes, chosen once at creation.
    std::filesystem::path SettingsFile() const;

private:
    void SelectPage(int index, const std::string& title);
    // A failed check of the Start button: the message, then the focus.
    void Refuse(TText message, const char* focus);
    // The password typed again in the confirmation dialog, with the strength row: true when it is
    // the one in the field; a mismatch is refused and said, a cancel ends quietly.
    bool PasswordConfirmed(const std::string& password);
    // salvage: a decryption refused as damaged keeps what can be recovered (TJobOptions::Salvage).
    // A decryption's part in a salvage: none (an encryption), the first run, whose damage the
    // window asks about itself, or the salvage after it.
    enum class TSalvageStep
    {
        None,
        Offer,
        Salvage
    };
    void RunJob(const TJobEntry& job, const std::string& input, const std::string& output,
                TSalvageStep salvage = TSalvageStep::None);
    engine::TJobOptions JobOptionsNow(TSalvageStep salvage) const;
    // The job an encryption runs with the options as they stand.
    const TJobEntry& EncryptJob() const;

    // ---- Several files at once (MainBatch.cpp) ---------------------------------------------------
    // Which page names are put on: by their contents, or all on one page.
    enum class TOpenAs
    {
        ByContent,
        Encrypt,
        Decrypt
    };
    // Names dropped or given on the command line, put on their pages; tell: a message when
    // containers went to the Decrypt page beside files on the Encrypt page.
    void OpenPaths(const std::vector<std::string>& paths, TOpenAs as, bool tell);
    // Several names (or one folder) make a batch; one file is taken as its chooser takes it.
    void TakeEncryptInputs(const std::vector<std::string>& paths);
    void TakeDecryptInputs(const std::vector<std::string>& paths);
    // The output fields' captions say what they hold: a file or folder, or a batch's folder.
    void ShowBatchCaptions();
    void RunBatch(TBatchKind kind);
    void StartEncryption();
    void StartDecryption();
    // What the choosers do with a chosen path, and a drop with a dropped one.
    void TakeEncryptInput(const std::string& path);
    void TakeDecryptInput(const std::string& path);
    // The encrypted output's extension as the options stand: the container's, or the
    // self-decrypting file's for its system; and the output field renamed to it.
    std::string EncryptExtension() const;
    void RenameEncryptOutput();

    TMainWindow& window_;
    TVariabile& variabile_;
    TMainServices services_;
    TMainJobHost jobHost_;
    std::optional<engine::TJobResult> lastJobResult_;
    std::optional<TBatchPlan> lastBatch_;
    std::vector<std::string> encBatch_;
    std::vector<std::string> decBatch_;
    // Set while the logic writes a batch's description into an input field: only typing makes
    // the field a path again.
    bool describingBatch_ = false;
    std::filesystem::path settingsFile_;
    // Set while chkAssociate is put to the association's real state, which runs no handler.
    bool showingAssociation_ = false;
};

} // namespace mv::app
