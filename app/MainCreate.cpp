#include "app/ContainerFile.h"
#include "app/Languages.h"
#include "app/MainControls.h"
#include "app/MainForm.h"
#include "app/Settings.h"
#include "engine/OutputName.h"
#include "platform/FileSystem.h"

namespace mv::app {

std::string StatusLineText(const std::string& version, int pluginCount)
{
    return "  Morvane v0.5 beta 3 ( " + version + " )  -  [ 6 algorithms, 4 modes, " +
           std::to_string(pluginCount) +
           (pluginCount == 1 ? " plugin ] loaded  -  BETA RELEASE"
                             : " plugins ] loaded  -  BETA RELEASE");
}

TMainForm::TMainForm(TMainWindow& window, TVariabile& variabile, TMainServices services)
    : window_(window), variabile_(variabile), services_(std::move(services)),
      jobHost_(window, variabile, services_.Terminate)
{
    window_.SetEvents(this);
}

TMainForm::~TMainForm()
{
    window_.SetEvents(nullptr);
}

std::filesystem::path TMainForm::SettingsFile() const
{
    return settingsFile_.empty() ? SettingsPath(services_.ProgramDirectory, services_.ConfigHome)
                                 : settingsFile_;
}

void TMainForm::FormCreate(const std::vector<std::string>& arguments)
{
    // The designed state the toolkit cannot know: the lists' entries and the decryption output,
    // which starts at the user's home directory.
    window_.SetItems("edtAlgorithm", AlgorithmItems());
    window_.SetItems("edtCipherMode", CipherModeItems());
    window_.SetItems("edtLanguage", LanguageItems());
    window_.SetItems("edtCodePage", CodePageItems(0));
    window_.SetItems("edtSfxTarget", SfxTargetItems(0));
    window_.SetItems("edtPasswordReading", PasswordReadingItems(0));
    window_.SetText("edtDecOutput", services_.HomeDirectory);
    variabile_.DecOutputPath = services_.HomeDirectory;

    window_.SetItemIndex("edtAlgorithm", 0);
    window_.SetItemIndex("edtCipherMode", 0);
    window_.SetItemIndex("edtLanguage", 0);
    window_.SetItemIndex("edtCodePage", ItemOfCodePage(engine::TCodePage::Cp1252));
    window_.SetItemIndex("edtSfxTarget", ItemOfSfxTarget(engine::TSfxTarget::Windows));
    window_.SetItemIndex("edtPasswordReading", 0);
    // The place is chosen once: the file read now is the file written at closing.
    settingsFile_ = SettingsPath(services_.ProgramDirectory, services_.ConfigHome);
    LoadSettings(window_, variabile_, settingsFile_);
    if (services_.AssociationPresent) {
        // The box shows whether the association is there, not what the file remembers (the
        // pieces may have been written, or removed, by another copy or by hand). Only a click
        // writes or removes anything.
        const bool present = services_.AssociationPresent();
        if (present != window_.Checked("chkAssociate")) {
            showingAssociation_ = true;
            window_.SetChecked("chkAssociate", present);
            showingAssociation_ = false;
        }
    }
    window_.Click("btnEncrypt");

    // "--encrypt" and "--decrypt" put every name on their page; "--" ends the options.
    TOpenAs as = TOpenAs::ByContent;
    std::vector<std::string> names;
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--")
            options = false;
        else if (options && argument == "--encrypt")
            as = TOpenAs::Encrypt;
        else if (options && argument == "--decrypt")
            as = TOpenAs::Decrypt;
        else
            names.push_back(argument);
    }
    // One name that is not a plain file (a container, as the file association passes it, or a
    // name that holds no readable file) opens the Decrypt page unchecked, as it always has.
    const auto plainFile = [](const std::string& name) {
        const std::filesystem::path path = platform::PathOfUtf8(name);
        const platform::TNameLook look = platform::LookAtName(path, true);
        return (look.Kind == platform::TNameKind::Regular ||
                look.Kind == platform::TNameKind::Directory) &&
               !FindContainer(path) && path.extension() != engine::ContainerExtension;
    };
    const auto folder = [](const std::string& name) {
        return platform::LookAtName(platform::PathOfUtf8(name), true).Kind ==
               platform::TNameKind::Directory;
    };
    if (names.size() == 1 && as != TOpenAs::Encrypt &&
        (as == TOpenAs::Decrypt ? !folder(names.front()) : !plainFile(names.front()))) {
        const std::string& container = names.front();
        window_.SetText("edtDecInput", container);
        window_.SetHint("edtDecInput", container);
        const std::string directory = engine::DirectoryPart(container);
        window_.SetText("edtDecOutput", directory);
        window_.SetHint("edtDecOutput", directory);
        variabile_.DecOutputPath = directory;
        variabile_.DecInputFile = window_.Text("edtDecInput");
        window_.Click("btnDecrypt");
        // The password is all that is missing: what the user types first goes there.
        window_.SetFocus("edtPassword");
    } else if (!names.empty()) {
        // A plain file, a folder, or several names: as a drop lands them.
        OpenPaths(names, as, false);
        window_.SetFocus("edtPassword");
    }

    window_.SetText("edtTempPath", services_.TempDirectory ? services_.TempDirectory() : "");
    if (services_.LoadPlugins)
        services_.LoadPlugins(window_, variabile_);
    window_.SetText("DownBar",
                    StatusLineText(services_.ProgramVersion ? services_.ProgramVersion() : "",
                                   variabile_.PluginCount));
}

void TMainForm::FormClose()
{
    const std::filesystem::path file = SettingsFile();
    std::string reason;
    if (!SaveSettings(window_, file, &reason))
        window_.ShowMessage(TMessageKind::Error, SettingsNotSavedText(variabile_.CurrentLanguage,
                                                                      file.string(), reason));
}

void TMainForm::btnExitClick()
{
    window_.Close();
}

void TMainForm::btnStopClick()
{
    variabile_.StopRequested = true;
}

} // namespace mv::app
