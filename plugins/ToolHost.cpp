#include "plugins/ToolHost.h"

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace mv::plugins {

QWidget* ParentWindow(const MorvaneApplication* application)
{
    if (!application || !application->ParentWindow || !application->WindowToolkit ||
        std::strcmp(application->WindowToolkit, MORVANE_TOOLKIT_QT6_WIDGETS) != 0)
        return nullptr;
    return static_cast<QWidget*>(application->ParentWindow);
}

namespace {

// Keeps the library this code is linked into loaded until the process ends.
void KeepThisLibraryLoaded()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&KeepThisLibraryLoaded), &info) == 0 || !info.dli_fname)
        return;
    // RTLD_NOLOAD: only a new reference to the library already loaded, which NODELETE makes
    // permanent; the reference itself is never given back.
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

void CopyForAWhile(const QString& text, int milliseconds)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    static bool pinned = false;
    if (!pinned) {
        KeepThisLibraryLoaded();
        pinned = true;
    }
    delete clipboard->findChild<QTimer*>(QLatin1String(ClipboardClearTimerName));
    clipboard->setText(text);
    auto* timer = new QTimer(clipboard);
    timer->setObjectName(QLatin1String(ClipboardClearTimerName));
    timer->setSingleShot(true);
    timer->setInterval(milliseconds);
    QObject::connect(timer, &QTimer::timeout, clipboard, [clipboard, timer, text] {
        if (clipboard->text() == text)
            clipboard->clear();
        timer->deleteLater();
    });
    timer->start();
}

void RunTool(const std::function<void()>& tool)
{
    static int argc = 1;
    static char name[] = "morvane-tool";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> own;
    if (!QApplication::instance())
        own = std::make_unique<QApplication>(argc, argv);
    try {
        tool();
    } catch (...) {
        // A tool that fails simply ends; the program shows its window again.
    }
}

} // namespace mv::plugins
