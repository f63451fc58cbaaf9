// What the sample tools share: the parent the program offers for their dialogs, a Qt application
// when the host has none, and the choice between their English and Romanian texts.
#pragma once

#include "plugins/MorvanePlugin.h"
#include "plugins/ToolText.h"

#include <QString>
#include <functional>

class QWidget;

namespace mv::plugins {

// The program's window when it is a Qt widget, nullptr otherwise.
QWidget* ParentWindow(const MorvaneApplication* application);

// Runs tool inside the host's Qt application, or inside one made for the call when the host has
// none (a program without Qt can still run the tools). Exceptions from tool stay inside.
void RunTool(const std::function<void()>& tool);

// The name of the timer that clears the clipboard, a child of the application's clipboard.
inline constexpr const char* ClipboardClearTimerName = "MorvaneClipboardClear";

// Puts text on the clipboard and takes it off again after milliseconds if the clipboard still
// holds it (a password should not stay there for ever; anything copied since is left alone).
// The tool's library stays loaded from then on, since the timer runs its code after the tool has
// returned and the program has let the library go. A copy made again restarts the delay.
void CopyForAWhile(const QString& text, int milliseconds);

// A tool's text in the interface's language.
inline QString Tr(const TToolText& text, unsigned char language)
{
    return QString::fromUtf8(text.In(language));
}

} // namespace mv::plugins
