// The password generator tool: length, character classes, a new password at every change, and a
// copy to the clipboard that is taken off it again after 30 s.
#include "PasswordGenerator/PasswordRules.h"
#include "PasswordGenerator/PasswordTexts.h"
#include "plugins/MorvanePlugin.h"
#include "plugins/ToolHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mv::plugins {

namespace {

void RunDialog(QWidget* parent, unsigned char language)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(Tr(Title, language));

    auto* length = new QSpinBox(&dialog);
    length->setRange(MinPasswordLength, MaxPasswordLength);
    length->setValue(TPasswordRules{}.Length);
    auto* lower = new QCheckBox(Tr(LowerText, language), &dialog);
    auto* upper = new QCheckBox(Tr(UpperText, language), &dialog);
    auto* digits = new QCheckBox(Tr(DigitsText, language), &dialog);
    auto* symbols = new QCheckBox(Tr(SymbolsText, language), &dialog);
    auto* lookAlikes = new QCheckBox(Tr(LookAlikeText, language), &dialog);
    lower->setChecked(true);
    upper->setChecked(true);
    digits->setChecked(true);

    auto* password = new QLineEdit(&dialog);
    password->setReadOnly(true);
    password->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    password->setMinimumWidth(password->fontMetrics().horizontalAdvance(QString(40, 'M')));
    auto* status = new QLabel(&dialog);

    auto* generate = new QPushButton(Tr(GenerateText, language), &dialog);
    auto* copy = new QPushButton(Tr(CopyText, language), &dialog);
    auto* close = new QPushButton(Tr(CloseText, language), &dialog);
    generate->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(Tr(LengthText, language), length);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(generate);
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    for (QCheckBox* box : {lower, upper, digits, symbols, lookAlikes})
        layout->addWidget(box);
    layout->addWidget(password);
    layout->addWidget(status);
    layout->addLayout(buttons);

    auto makePassword = [=] {
        TPasswordRules rules;
        rules.Length = length->value();
        rules.Classes =
            (lower->isChecked() ? ClassLower : 0u) | (upper->isChecked() ? ClassUpper : 0u) |
            (digits->isChecked() ? ClassDigits : 0u) | (symbols->isChecked() ? ClassSymbols : 0u);
        rules.AvoidLookAlikes = lookAlikes->isChecked();
        const std::string text = GeneratePassword(rules, SystemRandomBytes);
        password->setText(QString::fromStdString(text));
        status->setText(text.empty() ? Tr(NoClassText, language) : QString());
        copy->setEnabled(!text.empty());
    };
    QObject::connect(generate, &QPushButton::clicked, &dialog, makePassword);
    QObject::connect(length, &QSpinBox::valueChanged, &dialog, makePassword);
    for (QCheckBox* box : {lower, upper, digits, symbols, lookAlikes})
        QObject::connect(box, &QCheckBox::toggled, &dialog, makePassword);
    QObject::connect(copy, &QPushButton::clicked, &dialog, [=] {
        CopyForAWhile(password->text(), ClipboardMilliseconds);
        status->setText(Tr(CopiedText, language));
    });
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);

    makePassword();
    dialog.exec();
    password->clear();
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
