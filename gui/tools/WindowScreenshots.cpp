// Renders the window as a user sees it to PNG files, for looking at: every page in both
// languages, the Status page during a job, the password dialog, a message box of each kind, the
// confirmation box, the waiting window, the focus mark, drops and the algorithm list.
// tools/screenshots runs it. Given a container and a file holding its password, it also decrypts
// the container through the Decrypt page into a temporary directory and renders the job list
// after it (status-after-decryption.png). With "salvage" after the output directory, the
// container is a damaged one: the question whether to save what can be recovered (answered Yes),
// the salvage's message and the Status page after it are rendered, in the language given after
// "salvage" (en or ro; en by default).
//
//   window_screenshots <directory> [<container> <password file> [<output directory>
//                      [salvage [en|ro]]]]
#include "app/JobTable.h"
#include "app/Languages.h"
#include "app/MainForm.h"
#include "app/PasswordQuery.h"
#include "app/PasswordStrength.h"
#include "gui/QtWindow.h"
#include "gui/WaitWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using namespace mv;

QString outputDirectory;

void Save(QWidget* widget, const QString& name)
{
    const QString path = outputDirectory + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!widget->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Grabs the next modal dialog once it is painted, then closes it.
void GrabModal(const QString& name)
{
    QTimer::singleShot(150, [name] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            Save(modal, name);
            modal->close();
        }
    });
}

// Grabs the modal boxes shown next, one after the other, each once it is painted: saved under
// its name, then answered Yes when yes is set (a confirmation box), closed otherwise.
void GrabModals(std::vector<std::pair<QString, bool>> boxes)
{
    if (boxes.empty())
        return;
    QTimer::singleShot(150, [boxes]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return GrabModals(boxes);
        const auto [name, yes] = boxes.front();
        boxes.erase(boxes.begin());
        Save(modal, name);
        GrabModals(boxes);
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && yes && box->button(QMessageBox::Yes))
            box->button(QMessageBox::Yes)->click();
        else
            modal->close();
    });
}

app::TMainServices Services(const std::filesystem::path& directory)
{
    app::TMainServices services;
    services.ProgramDirectory = directory;
    services.HomeDirectory = "/home/user/";
    services.TempDirectory = [] { return std::string("/tmp/"); };
    services.ProgramVersion = [] { return std::string(MORVANE_VERSION); };
    services.LoadPlugins = [](app::TMainWindow& window, app::TVariabile& variabile) {
        variabile.PluginCount = 2;
        window.SetItems("lstTools", {"File checksum", "Password generator"});
    };
    services.ResidentBytes = [] { return std::optional<uint64_t>(24u * 1024 * 1024); };
    services.Jobs = app::DefaultJobTable(directory);
    return services;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_screenshots <directory>\n");
        return 2;
    }
    outputDirectory = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outputDirectory);
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() / "morvane-screenshots";
    std::filesystem::create_directories(settings);

    gui::TQtWindow window;
    app::TVariabile variabile;
    app::TMainForm form(window, variabile, Services(settings));
    form.FormCreate({});
    window.show();
    window.SetText("edtEncInput", "/home/user/Documents/quarterly report 2024.odt");
    window.SetText("edtEncOutput", "/home/user/Documents/quarterly report 2024.mvx");
    window.SetText("edtDecInput", "/home/user/Documents/archive.mvx");
    window.SetText("edtPassword", "secret");
    window.SetChecked("chkIncludeCRC", true);
    window.SetChecked("chkIncludePass", true);
    window.AddItem("lstJob", "Encryption OK >> /home/user/Documents/notes.txt");
    window.AddItem("lstJob", "Decryption FAILED >> /home/user/Downloads/other.mvx");
    window.SetItemIndex("lstTools", 0);
    window.SetText("edtTools", "Computes the CRC-32, MD5 and SHA-1 checksums of a file.");
    window.SetText("edtToolsExt", "/opt/morvane/lib/morvane/Plugins/FileChecksum.so");

    const char* buttons[] = {"btnEncrypt", "btnDecrypt", "btnTools",
                             "btnOptions", "btnAbout",   "btnStatus"};
    for (int language : {0, 1}) {
        app::ApplyLanguage(window, variabile, language);
        window.SetItemIndex("edtLanguage", language);
        for (const char* button : buttons) {
            window.Click(button);
            QCoreApplication::processEvents();
            Save(&window, QStringLiteral("%1-%2").arg(language ? "ro" : "en").arg(button + 3));
        }
    }
    // The Encrypt page with a self-decrypting file for Linux chosen, in both languages.
    window.SetChecked("chkEncSelfExtract", true);
    window.SetItemIndex("edtSfxTarget", 1);
    window.SetText("edtEncOutput", "/home/user/Documents/quarterly report 2024.run");
    for (int language : {0, 1}) {
        app::ApplyLanguage(window, variabile, language);
        window.SetItemIndex("edtLanguage", language);
        window.Click("btnEncrypt");
        QCoreApplication::processEvents();
        Save(&window, QStringLiteral("%1-Encrypt-sfx-linux").arg(language ? "ro" : "en"));
    }
    window.SetItemIndex("edtSfxTarget", 0);
    window.SetChecked("chkEncSelfExtract", false);
    window.SetText("edtEncOutput", "/home/user/Documents/quarterly report 2024.mvx");
    // The password's strength on the Encrypt page and in the confirmation dialog, for a weak and
    // a strong password in both languages.
    for (int language : {0, 1}) {
        const QString code = language ? QStringLiteral("ro") : QStringLiteral("en");
        app::ApplyLanguage(window, variabile, language);
        window.SetItemIndex("edtLanguage", language);
        window.Click("btnEncrypt");
        const std::pair<const char*, const char*> passwords[] = {
            {"weak", "summer2024"}, {"strong", "correct horse battery staple"}};
        for (const auto& [kind, password] : passwords) {
            window.SetText("edtPassword", password);
            QCoreApplication::processEvents();
            Save(&window, QStringLiteral("strength-%1-%2").arg(code, QLatin1String(kind)));
        }
        GrabModal(QStringLiteral("strength-%1-dialog").arg(code));
        app::TPasswordDialog confirm{
            variabile.Text(app::TText::ConfirmCaption), variabile.Text(app::TText::ConfirmPrompt),
            "summer2024", app::PasswordDialogLayoutWithStrength(app::AverageCharSize(window)),
            [language](const std::string& typed) {
                return app::StrengthText(app::EstimateStrength(typed, 0),
                                         static_cast<uint8_t>(language));
            }};
        window.RunPasswordDialog(confirm);
    }
    window.SetText("edtPassword", "secret");
    app::ApplyLanguage(window, variabile, 0);
    window.SetItemIndex("edtLanguage", 0);

    // The Status page in the middle of a job.
    window.Click("btnStatus");
    window.SetText("lblTask", "Task : Encrypting /home/user/Documents/quarterly report 2024.odt");
    window.SetPosition("ProgressBar1", 42);
    window.SetText("lblElapsed", "Elapsed time : 3 s");
    window.SetText("lblRemaining", "Remaining time : 4 s");
    window.SetText("lblSpeed", "Encryption speed : 118.3 MB/s");
    window.SetText("lblRate", "Compressed to : 100 %");
    window.SetEnabled("btnStop", true);
    for (const char* name : {"btnOptions", "btnHelp", "btnAbout", "btnExit", "btnEncrypt",
                             "btnDecrypt", "btnTools", "btnStart"})
        window.SetEnabled(name, false);
    QCoreApplication::processEvents();
    Save(&window, QStringLiteral("en-status-running"));

    window.ShowWaitWindow("  Calculating CRC32 for file  ",
                          "/home/user/Documents/quarterly report 2024.odt");
    QCoreApplication::processEvents();
    Save(&window.WaitWindow(), QStringLiteral("wait-window"));
    window.HideWaitWindow();

    std::string value;
    GrabModal(QStringLiteral("password-dialog"));
    app::TPasswordDialog dialog{"Confirm", "Please reenter your password : ", "", {}, {}};
    dialog.Layout = app::PasswordDialogLayout(app::AverageCharSize(window));
    window.RunPasswordDialog(dialog);
    GrabModal(QStringLiteral("message-plain"));
    window.ShowMessage(app::TMessageKind::Plain, "Please select a file to encrypt !");
    GrabModal(QStringLiteral("message-error"));
    window.ShowMessage(app::TMessageKind::Error, "Invalid password !");
    GrabModal(QStringLiteral("message-information"));
    window.ShowMessage(app::TMessageKind::Information,
                       "Self-decrypting output files cannot be written by this version yet.");
    GrabModal(QStringLiteral("message-confirm"));
    window.Confirm("Output file already exists - Overwrite?");
    // The two messages that name a file: a settings save that failed, a manual nothing opened.
    GrabModal(QStringLiteral("message-settings-not-saved"));
    window.ShowMessage(app::TMessageKind::Error,
                       app::SettingsNotSavedText(0, "/home/user/.config/Morvane/Morvane.ini",
                                                 "No space left on device"));
    GrabModal(QStringLiteral("message-help-not-opened"));
    window.ShowMessage(app::TMessageKind::Information,
                       app::HelpNotOpenedText(1, "/usr/lib/morvane/Help/Morvane.html"));

    // The focus mark, on a frameless top button, the Start button, a check box and a path field.
    window.Click("btnEncrypt");
    for (const char* name : {"btnOptions", "btnHelp", "btnAbout", "btnExit", "btnEncrypt",
                             "btnDecrypt", "btnTools", "btnStart"})
        window.SetEnabled(name, true);
    window.SetEnabled("btnStop", false);
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    for (const char* name : {"btnOptions", "btnStart", "chkIncludePass", "edtEncOutput"}) {
        window.Widget(name)->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        Save(&window, QStringLiteral("focus-%1").arg(QLatin1String(name)));
    }

    // Drops: two files (the first is taken, and the message names it), and a folder. The files
    // are two of the pictures already saved.
    const std::filesystem::path dropped = settings / "dropped";
    std::filesystem::create_directories(dropped / "photos");
    const std::string saved = outputDirectory.toStdString();
    GrabModal(QStringLiteral("drop-two-files-message"));
    window.DropFiles({saved + "/wait-window.png", saved + "/en-status-running.png"});
    QCoreApplication::processEvents();
    Save(&window, QStringLiteral("drop-two-files-window"));
    GrabModal(QStringLiteral("drop-folder-message"));
    window.DropFiles({(dropped / "photos").string()});

    // The mended texts in both languages: the algorithm list, the Decrypt page's test box, the
    // About page's link, and what "Check for updates" says.
    for (int language : {0, 1}) {
        const QString code = language ? QStringLiteral("ro") : QStringLiteral("en");
        app::ApplyLanguage(window, variabile, language);
        window.SetItemIndex("edtLanguage", language);
        window.Click("btnOptions");
        QCoreApplication::processEvents();
        auto* algorithms = static_cast<QComboBox*>(window.Widget("edtAlgorithm"));
        algorithms->showPopup();
        QCoreApplication::processEvents();
        Save(algorithms->view()->window(), code + QStringLiteral("-algorithm-list"));
        algorithms->hidePopup();
        GrabModal(code + QStringLiteral("-check-for-updates-package"));
        window.ShowMessage(app::TMessageKind::Information,
                           app::UpdateText(static_cast<uint8_t>(language), MORVANE_VERSION,
                                           platform::TProgramSource::SystemPackage));
        GrabModal(code + QStringLiteral("-check-for-updates-portable"));
        window.ShowMessage(app::TMessageKind::Information,
                           app::UpdateText(static_cast<uint8_t>(language), MORVANE_VERSION,
                                           platform::TProgramSource::OwnBuild));
    }
    if (argc >= 4) {
        // A real decryption through the window, as a user starts it: the job list after it. Into
        // the directory given, or a fresh one.
        const std::filesystem::path restored =
            argc >= 5 ? std::filesystem::path(argv[4]) : settings / "restored";
        std::filesystem::create_directories(restored);
        std::ifstream passwordFile(argv[3], std::ios::binary);
        const std::string password((std::istreambuf_iterator<char>(passwordFile)),
                                   std::istreambuf_iterator<char>());
        app::ApplyLanguage(window, variabile, 0);
        window.SetItemIndex("edtLanguage", 0);
        window.Click("btnDecrypt");
        window.SetText("edtDecInput", argv[2]);
        window.SetText("edtDecOutput", restored.string() + "/");
        window.SetText("edtPassword", password);
        // As the Browse button leaves them.
        variabile.DecInputFile = argv[2];
        variabile.DecOutputPath = restored.string() + "/";
        const bool salvage = argc >= 6 && std::string(argv[5]) == "salvage";
        if (salvage) {
            const int language = argc >= 7 && std::string(argv[6]) == "ro" ? 1 : 0;
            app::ApplyLanguage(window, variabile, language);
            window.SetItemIndex("edtLanguage", language);
            window.Click("btnDecrypt");
            window.SetItems("lstJob", {});
            // One question says what happened and what a salvage writes; then what it kept.
            GrabModals({{QStringLiteral("salvage-question"), true},
                        {QStringLiteral("salvage-message"), false}});
        } else {
            // Any box the job shows is rendered too, and closed, so the run ends.
            GrabModal(QStringLiteral("decryption-message"));
        }
        window.Click("btnStart");
        QCoreApplication::processEvents();
        Save(&window, salvage ? QStringLiteral("status-after-salvage")
                              : QStringLiteral("status-after-decryption"));
        for (const auto& entry : std::filesystem::directory_iterator(restored))
            std::printf("restored: %s\n", entry.path().filename().string().c_str());
    }
    std::filesystem::remove_all(settings);
    return 0;
}
