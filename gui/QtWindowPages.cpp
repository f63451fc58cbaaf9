// The contents of the six pages, each page 492 x 226 pixels.
#include "gui/QtWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace mv::gui {

namespace {

QLabel* Wrapped(QWidget* widget)
{
    auto* label = static_cast<QLabel*>(widget);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

void TQtWindow::BuildEncryptPage(QWidget* page)
{
    // The quick options need the page's whole width in Romanian: these two pages sit 4 pixels
    // from their edges. The rows above them are drawn closer than the Decrypt page's, so that the
    // options' fourth row fits.
    Wrapped(Make("Label4", page))->setGeometry(4, 2, 484, 28);
    Make("Label2", page)->setGeometry(4, 31, 300, 16);
    Make("edtEncInput", page)->setGeometry(4, 47, 384, 22);
    Make("btnEncInput", page)->setGeometry(394, 47, 94, 22);
    Make("Label3", page)->setGeometry(4, 72, 300, 16);
    Make("edtEncOutput", page)->setGeometry(4, 88, 384, 22);
    Make("btnEncOutput", page)->setGeometry(394, 88, 94, 22);

    // Two columns of three: the left one as wide as its longest caption in the current language,
    // the right one taking the rest, so both languages fit. Under the self-decrypting box, the
    // system its output runs on.
    auto* group = MakeAs<QGroupBox>("GroupBox2", page);
    group->setGeometry(4, 114, 484, 110);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 18, 4, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    const char* left[] = {"chkEncCompress", "chkEncWipeInput", "chkEncTestOutput"};
    const char* right[] = {"chkIncludePass", "chkIncludeCRC", "chkEncSelfExtract"};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(Make(left[row], group), row, 0);
        grid->addWidget(Make(right[row], group), row, 1);
    }
    auto* target = new QHBoxLayout;
    // Indented to the check box's caption, which it belongs to.
    target->setContentsMargins(20, 0, 0, 0);
    target->setSpacing(6);
    target->addWidget(Make("Label14", group));
    auto* targets = MakeAs<QComboBox>("edtSfxTarget", group);
    targets->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    target->addWidget(targets);
    target->addStretch(1);
    grid->addLayout(target, 3, 1);
    grid->setColumnStretch(1, 1);
}

void TQtWindow::BuildDecryptPage(QWidget* page)
{
    Wrapped(Make("Label9", page))->setGeometry(4, 4, 484, 30);
    Make("Label10", page)->setGeometry(4, 36, 300, 16);
    Make("edtDecInput", page)->setGeometry(4, 53, 384, 22);
    Make("btnDecInput", page)->setGeometry(394, 53, 94, 22);
    Make("Label11", page)->setGeometry(4, 80, 300, 16);
    Make("edtDecOutput", page)->setGeometry(4, 97, 384, 22);
    Make("btnDecOutput", page)->setGeometry(394, 97, 94, 22);

    auto* group = MakeAs<QGroupBox>("GroupBox6", page);
    group->setGeometry(4, 126, 484, 73);
    Make("chkDecWipeInput", group)->setGeometry(8, 22, 466, 20);
    Make("chkDecTestOutput", group)->setGeometry(8, 45, 466, 20);
    Make("Label15", page)->setGeometry(4, 206, 146, 20);
    Make("edtPasswordReading", page)->setGeometry(152, 205, 336, 21);
}

void TQtWindow::BuildToolsPage(QWidget* page)
{
    auto* group = MakeAs<QGroupBox>("GroupBox3", page);
    group->setGeometry(8, 2, 476, 192);
    auto* description = MakeAs<QPlainTextEdit>("edtTools", group);
    description->setGeometry(10, 22, 456, 52);
    description->setFrameShape(QFrame::NoFrame);
    Make("lstTools", group)->setGeometry(10, 80, 456, 102);
    auto* path = Wrapped(Make("edtToolsExt", page));
    path->setGeometry(8, 198, 476, 26);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TQtWindow::BuildOptionsPage(QWidget* page)
{
    // Three rows of lists, then the program's options: the rows are 22 pixels apart so that both
    // groups fit the page's height.
    auto* algorithm = MakeAs<QGroupBox>("GroupBox4", page);
    algorithm->setGeometry(8, 0, 476, 86);
    Make("Label1", algorithm)->setGeometry(10, 17, 140, 20);
    Make("edtAlgorithm", algorithm)->setGeometry(152, 16, 314, 21);
    Make("Label12", algorithm)->setGeometry(10, 39, 140, 20);
    Make("edtCipherMode", algorithm)->setGeometry(152, 38, 314, 21);
    // The longest caption of the three: its list starts further right.
    Make("Label13", algorithm)->setGeometry(10, 61, 180, 20);
    Make("edtCodePage", algorithm)->setGeometry(192, 60, 274, 21);

    auto* program = MakeAs<QGroupBox>("GroupBox5", page);
    program->setGeometry(8, 88, 476, 138);
    Make("Label7", program)->setGeometry(10, 17, 140, 20);
    Make("edtLanguage", program)->setGeometry(152, 16, 126, 21);
    Make("btnUpdate", program)->setGeometry(290, 15, 176, 23);
    int top = 40;
    for (const char* name : {"chkAssociate", "chkShowHint", "chk3PassWipe"}) {
        Make(name, program)->setGeometry(8, top, 458, 18);
        top += 18;
    }
    Make("FlatRadioButton1", program)->setGeometry(10, 95, 170, 18);
    Make("FlatRadioButton2", program)->setGeometry(190, 95, 200, 18);
    Make("edtTempPath", program)->setGeometry(10, 114, 356, 20);
    Make("btnTempPath", program)->setGeometry(374, 114, 92, 20);
}

void TQtWindow::BuildAboutPage(QWidget* page)
{
    // Centred, 441 pixels wide.
    constexpr int Left = (492 - 441) / 2;
    auto centred = [&](const char* name, int top, int height) {
        auto* label = static_cast<QLabel*>(Make(name, page));
        label->setGeometry(Left, top, 441, height);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        return label;
    };
    QFont bold = font();
    bold.setBold(true);
    centred("lblVersion", 8, 18)->setFont(bold);
    centred("Label5", 30, 18)->setFont(bold);
    auto* url = MakeAs<QPushButton>("btnURL", page);
    url->setGeometry(Left + 60, 54, 441 - 120, 22);
    centred("lblCoding", 84, 18);
    centred("lblUsedMemory", 106, 18);
    centred("lblDisclaimer", 134, 88);
}

void TQtWindow::BuildStatusPage(QWidget* page)
{
    // Two lines for the task, whose path may be long.
    auto* task = MakeAs<QLabel>("lblTask", page);
    task->setGeometry(8, 2, 476, 28);
    task->setAlignment(Qt::AlignCenter);
    task->setWordWrap(true);
    Make("ProgressBar1", page)->setGeometry(8, 33, 400, 18);
    Make("btnStop", page)->setGeometry(414, 31, 70, 22);
    // A batch: which file, and the whole batch's progress under the file's.
    Make("lblBatch", page)->setGeometry(8, 54, 120, 16);
    Make("ProgressBar2", page)->setGeometry(130, 55, 278, 14);
    int top = 73;
    for (const char* name : {"lblElapsed", "lblRemaining"}) {
        Make(name, page)->setGeometry(8, top, 232, 17);
        top += 18;
    }
    top = 73;
    for (const char* name : {"lblSpeed", "lblRate"}) {
        Make(name, page)->setGeometry(252, top, 232, 17);
        top += 18;
    }
    Make("lstJob", page)->setGeometry(8, 111, 476, 111);
}

} // namespace mv::gui
