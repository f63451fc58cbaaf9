// Renders a batch through the window as a user runs it, to PNG files for looking at: several
// files dropped on the window (one of them missing, one whose container is already there), the
// password typed once, the question about the existing output answered No, the Status page in
// the middle of the batch, the summary box and the Status page after it. The engine's own jobs
// run on files made in a fresh temporary folder, which is removed at the end.
//
//   batch_screenshots <directory> [ro]
#include "app/JobTable.h"
#include "app/Languages.h"
#include "app/MainForm.h"
#include "gui/QtWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace mv;

// Set once from argv[1] in main and read by Save for every picture.
QString outputDirectory;

// Grabs the widget's current rendering into <directory>/<name>.png and prints the path, or a line
// on stderr if the save fails; a failed save does not stop the run.
void Save(QWidget* widget, const QString& name)
{
    const QString path = outputDirectory + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!widget->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Writes size pseudo-random bytes; the same seed gives the same content on every run, and an
// existing file at path is overwritten.
void WriteNoise(const fs::path& path, size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <directory> [ro]\n", argv[0]);
        return 2;
    }
    outputDirectory = QString::fromLocal8Bit(argv[1]);
    const bool romanian = argc > 2 && std::string(argv[2]) == "ro";
    const QString prefix = romanian ? QStringLiteral("ro-") : QStringLiteral("en-");
    fs::create_directories(argv[1]);

    // The process id in the name keeps two runs from sharing one work folder.
    const fs::path work = fs::temp_directory_path() / ("morvane-batch-" + std::to_string(::getpid()));
    fs::create_directories(work / "Photos");
    // Sizes are in MiB: 24u << 20 is 25165824 bytes. Three of the files sit in Photos, so dropping
    // that one folder brings in three jobs.
    const std::vector<std::pair<fs::path, size_t>> made = {
        {work / "quarterly report 2024.odt", 24u << 20}, {work / "budget.ods", 3u << 20},
        {work / "Photos/beach.jpg", 20u << 20},          {work / "Photos/mountains.jpg", 20u << 20},
        {work / "Photos/old town.jpg", 16u << 20},       {work / "notes.txt", 1u << 20}};
    // Seeds 1 to 6 give each file different content; the existing container uses seed 99.
    unsigned seed = 1;
    for (const auto& [path, size] : made)
        WriteNoise(path, size, seed++);
    // The container of the budget is there already, and is kept.
    WriteNoise(work / "budget.mvx", 4096, 99);

    gui::TQtWindow window;
    app::TVariabile variabile;
    // Home, configuration and program folders all lie inside work, so remove_all at the end takes
    // every file the run made.
    app::TMainServices services;
    services.Jobs = app::DefaultJobTable();
    services.HomeDirectory = work.string() + "/";
    services.ConfigHome = work / "config";
    services.ProgramDirectory = work / "program";
    services.ProgramVersion = [] { return std::string(MORVANE_VERSION); };
    services.TempDirectory = [] { return fs::temp_directory_path().string() + "/"; };
    app::TMainForm form(window, variabile, std::move(services));
    form.FormCreate({});
    // Index 1 is the language chosen by "ro"; the language box is set to match so the window shows
    // it as chosen.
    if (romanian) {
        app::ApplyLanguage(window, variabile, 1);
        window.SetItemIndex("edtLanguage", 1);
    }
    window.show();
    window.resize(window.sizeHint());

    const std::string password = "correct horse battery staple";
    // missing.pdf is never created, so the batch meets one input that does not exist.
    form.OnDrop({(work / "quarterly report 2024.odt").string(), (work / "budget.ods").string(),
                 (work / "Photos").string(), (work / "missing.pdf").string(),
                 (work / "notes.txt").string()});
    // Lets the window repaint after the drop, before it is grabbed.
    QCoreApplication::processEvents();
    Save(&window, prefix + QStringLiteral("batch-encrypt-page"));
    window.SetText("edtPassword", password);

    bool midSaved = false;
    bool summarySaved = false;
    // Polls every 10 ms for the moments to grab. The flags are read as soon as Click returns, so
    // the batch must run its course inside that call, with this timer firing from the events it
    // processes.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // A box with a No button is the question about the existing output; any other message box
        // is taken as the summary.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->button(QMessageBox::No)) {
                Save(box, prefix + QStringLiteral("batch-taken-question"));
                box->button(QMessageBox::No)->click();
                return;
            }
            Save(box, prefix + QStringLiteral("batch-summary"));
            Save(&window, prefix + QStringLiteral("batch-status-after"));
            summarySaved = true;
            box->close();
            return;
        }
        // A modal dialog holding a line edit is the password confirmation, filled with the same
        // password and accepted.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            if (QLineEdit* field = dialog->findChild<QLineEdit*>()) {
                field->setText(QString::fromStdString(password));
                Save(dialog, prefix + QStringLiteral("batch-password-confirmation"));
                dialog->accept();
            }
            return;
        }
        const std::string line = window.Text("lblBatch");
        // The middle of the batch is when lblBatch's text has " 4 " in it and the bar is at 40 or
        // more; it is saved once.
        if (!midSaved && line.find(" 4 ") != std::string::npos &&
            window.Position("ProgressBar1") >= 40) {
            midSaved = true;
            Save(&window, prefix + QStringLiteral("batch-status-mid"));
        }
    });
    watch.start(10);
    window.Click("btnStart");
    watch.stop();
    if (!midSaved || !summarySaved)
        std::fprintf(stderr, "the batch ran without the moments to grab\n");
    // The error_code overload keeps a failed removal from throwing.
    std::error_code ignored;
    fs::remove_all(work, ignored);
    // Status 1 if either grab never happened.
    return midSaved && summarySaved ? 0 : 1;
}
