// The file checksum tool: the CRC-32, the SHA-1 and the SHA-256 of a chosen file, and a comparison
// with a value the user pastes (one published beside a download, or the CRC-32 morvane-cli info
// shows).
#include "FileChecksum/ChecksumTexts.h"
#include "FileChecksum/Checksums.h"
#include "plugins/MorvanePlugin.h"
#include "plugins/ToolHost.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace mv::plugins {

namespace {

void RunDialog(QWidget* parent, unsigned char language)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(Tr(Title, language));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto* file = new QLineEdit(&dialog);
    file->setReadOnly(true);
    auto* choose = new QPushButton(Tr(ChooseText, language), &dialog);
    auto* progress = new QProgressBar(&dialog);
    progress->setRange(0, 1000);
    progress->setValue(0);
    auto* size = new QLabel(&dialog);
    auto* crc = new QLineEdit(&dialog);
    auto* sha1 = new QLineEdit(&dialog);
    auto* sha256 = new QLineEdit(&dialog);
    for (QLineEdit* field : {crc, sha1, sha256}) {
        field->setReadOnly(true);
        field->setFont(fixed);
    }
    sha256->setMinimumWidth(sha256->fontMetrics().horizontalAdvance(QString(66, '0')));
    auto* compare = new QLineEdit(&dialog);
    compare->setPlaceholderText(Tr(ComparePlaceholder, language));
    compare->setFont(fixed);
    auto* verdict = new QLabel(&dialog);
    auto* stop = new QPushButton(Tr(StopText, language), &dialog);
    stop->setEnabled(false);
    auto* close = new QPushButton(Tr(CloseText, language), &dialog);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file, 1);
    fileRow->addWidget(choose);
    auto* form = new QFormLayout;
    form->addRow(Tr(FileText, language), fileRow);
    form->addRow(QString(), progress);
    form->addRow(Tr(SizeText, language), size);
    form->addRow("CRC-32", crc);
    form->addRow("SHA-1", sha1);
    form->addRow("SHA-256", sha256);
    form->addRow(Tr(CompareText, language), compare);
    form->addRow(QString(), verdict);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stop);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The result of the last pass, compared whenever the pasted value changes.
    auto result = std::make_shared<std::optional<TChecksums>>();
    auto stopRequested = std::make_shared<bool>(false);

    auto showVerdict = [=] {
        const std::string expected = compare->text().toStdString();
        if (!*result || compare->text().trimmed().isEmpty()) {
            verdict->clear();
            return;
        }
        const bool match = MatchesChecksum(**result, expected);
        verdict->setText(match ? Tr(MatchText, language) : Tr(NoMatchText, language));
        verdict->setStyleSheet(match ? "color: #1a7f37;" : "color: #cf222e; font-weight: bold;");
    };
    QObject::connect(compare, &QLineEdit::textChanged, &dialog, showVerdict);

    QObject::connect(choose, &QPushButton::clicked, &dialog, [=, &dialog] {
        const QString path = QFileDialog::getOpenFileName(&dialog, Tr(Title, language), QString(),
                                                          Tr(AnyFileText, language));
        if (path.isEmpty())
            return;
        file->setText(path);
        crc->clear();
        sha1->clear();
        sha256->clear();
        size->clear();
        result->reset();
        *stopRequested = false;
        choose->setEnabled(false);
        stop->setEnabled(true);
        close->setEnabled(false);
        std::string error;
        // The pass runs on this thread and lets the dialog repaint and take Stop between blocks.
        *result = FileChecksums(
            path.toStdString(),
            [=](uint64_t done, uint64_t total) {
                progress->setValue(total ? static_cast<int>(done * 1000 / total) : 1000);
                QApplication::processEvents();
                return !*stopRequested;
            },
            &error);
        choose->setEnabled(true);
        stop->setEnabled(false);
        close->setEnabled(true);
        if (*result) {
            progress->setValue(1000);
            size->setText(QString::number((*result)->Size) + Tr(BytesText, language));
            crc->setText(QString::fromStdString(Crc32Text((*result)->Crc32)));
            sha1->setText(QString::fromStdString(Sha1Text((*result)->Sha1)));
            sha256->setText(QString::fromStdString(Sha256Text((*result)->Sha256)));
        } else {
            progress->setValue(0);
            size->setText(error.empty()
                              ? Tr(StoppedText, language)
                              : Tr(UnreadableText, language) + QString::fromStdString(error));
        }
        showVerdict();
    });
    QObject::connect(stop, &QPushButton::clicked, &dialog, [=] { *stopRequested = true; });
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Escape during a pass stops it instead of closing the dialog under it.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [=] { *stopRequested = true; });

    // A pass runs inside a click of this dialog's own event loop, so exec returns only after it
    // has ended; closing the dialog meanwhile only tells it to stop.
    dialog.exec();
}

} // namespace

} // namespace mv::plugins

extern "C" {

const char* D_NAME(void)
{
    return mv::plugins::ToolName;
}

const char* D_ENG(void)
{
    return mv::plugins::EnglishDescription;
}

const char* D_ROM(void)
{
    return mv::plugins::RomanianDescription;
}

void D_EXEC(const MorvaneApplication* application, unsigned char language)
{
    mv::plugins::RunTool(
        [&] { mv::plugins::RunDialog(mv::plugins::ParentWindow(application), language); });
}

} // extern "C"
