// morvane: the window. The logic (app/) drives a TQtWindow; this file only wires the two together
// with the real program's services and runs the event loop.
#include "app/MainControls.h"
#include "app/MainForm.h"
#include "gui/CommandLine.h"
#include "gui/DesktopOpener.h"
#include "gui/QtWindow.h"
#include "platform/ProcessGuard.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Installed while the toolkit connects to the display: a fatal message then means there is none.
QStringList heldWarnings;

void OneLineWithoutDisplay(QtMsgType type, const QMessageLogContext& context,
                           const QString& message)
{
    (void)context;
    if (type == QtFatalMsg) {
        // The toolkit's own lines would end in an abort; one line and status 1 instead.
        std::fprintf(stderr, "%s\n", mv::gui::NoDisplayText().c_str());
        std::fflush(stderr);
        std::_Exit(mv::gui::ExitNoDisplay);
    }
    // Held until the display is open: they belong with the fatal message if it comes.
    heldWarnings.push_back(message);
}

} // namespace

int main(int argc, char** argv)
{
    mv::platform::KeepMemoryOutOfCoreDumps();
    std::vector<std::string> options;
    for (int i = 1; i < argc; ++i)
        options.emplace_back(argv[i]);
    if (const std::optional<std::string> answer = mv::gui::TerminalAnswer(options)) {
        std::fputs(answer->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (mv::gui::NoDisplayNamed()) {
        std::fprintf(stderr, "%s\n", mv::gui::NoDisplayText().c_str());
        return mv::gui::ExitNoDisplay;
    }
    const QtMessageHandler toolkitHandler = qInstallMessageHandler(OneLineWithoutDisplay);
    QApplication application(argc, argv);
    qInstallMessageHandler(toolkitHandler);
    for (const QString& warning : heldWarnings)
        qWarning("%s", qPrintable(warning));
    heldWarnings.clear();
    QApplication::setApplicationName(QString::fromLatin1(mv::app::ApplicationTitle));

    mv::gui::TQtWindow window;
    mv::app::TMainServices services = mv::app::SystemServices();
    services.OpenAddress = [](const std::string& address, std::function<void()> failed) {
        mv::gui::OpenAddress(address, std::move(failed));
    };
    services.ParentWindowHandle = [&window] {
        return static_cast<void*>(static_cast<QWidget*>(&window));
    };
    services.ParentWindowToolkit = "Qt6Widgets";
    mv::app::TMainForm form(window, mv::app::ProcessVariabile(), std::move(services));

    // The arguments after the program's name, as the file system spells them (Qt has taken its
    // own options out).
    std::vector<std::string> arguments;
    const QStringList given = QApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i)
        arguments.push_back(QFile::encodeName(given[i]).toStdString());
    // The window's logic reads its own options ("--encrypt", "--decrypt", "--").
    form.FormCreate(arguments);

    // A terminating signal (the session ending, kill) stops a running job like the Stop button,
    // so it removes what it wrote; then the window closes as by Exit, and the program ends as
    // the signal would have ended it.
    mv::platform::InstallTerminationHandlers();
    QTimer signalWatch;
    QObject::connect(&signalWatch, &QTimer::timeout, [&window] {
        if (mv::platform::TerminationSignal() != 0)
            window.close();
    });
    signalWatch.start(200);

    window.show();
    window.CenterOnScreen();
    const int status = QApplication::exec();
    if (const int caught = mv::platform::TerminationSignal())
        mv::platform::EndBySignal(caught);
    return status;
}
