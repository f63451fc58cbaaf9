// The message boxes of the window: error, information, warning and plain boxes with an OK button
// (titled by app::MessageTitle), and the Yes/No/Cancel confirmation; and the text measurement the
// password dialog's layout starts from.
#pragma once

#include "app/DialogLayout.h"
#include "engine/JobHost.h"

#include <QFont>
#include <QString>

class QWidget;

namespace mv::gui {

// Returns when the user has closed the box.
void ShowMessageBox(QWidget* parent, engine::TMessageKind kind, const QString& title,
                    const QString& text);
// Escape and the window's close answer Cancel.
engine::TAnswer ShowConfirmBox(QWidget* parent, const QString& text);
// A Yes/No question box ("QuestionBox"): Yes by default, Escape and closing answer No.
engine::TAnswer ShowYesNoBox(QWidget* parent, const QString& text);

// Width and height of text written in font.
app::TTextExtent TextExtent(const QFont& font, const QString& text);

} // namespace mv::gui
