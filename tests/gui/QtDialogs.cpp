// The dialogs of the real window: the password confirmation built from the logic's layout, the
// message boxes, the file and folder choosers, the waiting window.
#include "app/PasswordQuery.h"
#include "gui/Choosers.h"
#include "gui/WaitWindow.h"
#include "tests/gui/support/GuiFixture.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <fstream>

namespace mv::test {
namespace {

// Each test gets a real TQtWindow and a TModalAnswers queue whose entries answer the modal dialogs
// as they open. TearDown requires the queue to be empty, so an answer queued for a dialog that
// never appeared fails the test instead of being left over.
class QtDialogs : public ::testing::Test
{
protected:
    gui::TQtWindow window;
    TModalAnswers answers;
    void TearDown() override { EXPECT_EQ(answers.Pending(), 0u); }

    // The cell size is fixed at {6, 13} instead of being measured in the window's font, so the
    // expected pixel geometries stay exact on every platform. The last member is left
    // value-initialized.
    app::TPasswordDialog Dialog(const std::string& value = "")
    {
        // The average cell of 6 x 13 pixels: client 270 x 102, OK 57 pixels from the left.
        return {"Confirm", "Please reenter your password : ", value,
                app::PasswordDialogLayout({6, 13}), {}};
    }
};

// The queued lambda runs while the dialog is modal and finds each widget by its object name. The
// expected numbers agree with each other: Cancel's x of 138 is OK's 57 plus its width of 75 plus a
// 6-pixel gap. The edit's width of 246 is the client width of 270 less 12 on each side. The
// buttons end at 67 + 23 = 90, which leaves 12 pixels to the 102-pixel bottom.
TEST_F(QtDialogs, PasswordDialogIsBuiltFromTheLayout)
{
    const app::TPasswordDialog dialog = Dialog("old");
    answers.Queue([&](QWidget* shown) {
        EXPECT_EQ(shown->objectName(), QStringLiteral("PasswordDialog"));
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Confirm"));
        EXPECT_EQ(shown->size(), QSize(270, 102));
        auto* ok = shown->findChild<QPushButton*>(QStringLiteral("OK"));
        auto* cancel = shown->findChild<QPushButton*>(QStringLiteral("Cancel"));
        auto* edit = shown->findChild<QLineEdit*>(QStringLiteral("Password"));
        auto* prompt = shown->findChild<QLabel*>(QStringLiteral("Prompt"));
        // ASSERT_TRUE inside the lambda returns only from the lambda, and it keeps the
        // dereferences below from touching a null widget.
        ASSERT_TRUE(ok && cancel && edit && prompt);
        EXPECT_EQ(ok->geometry(), QRect(57, 67, 75, 23));
        EXPECT_EQ(cancel->geometry(), QRect(138, 67, 75, 23));
        EXPECT_EQ(edit->geometry().topLeft(), QPoint(12, 31));
        EXPECT_EQ(edit->width(), 246);
        EXPECT_EQ(prompt->pos(), QPoint(12, 13));
        EXPECT_EQ(prompt->text(), QStringLiteral("Please reenter your password : "));
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->maxLength(), 255);
        // The starting value arrives fully selected, so the typed "new" replaces "old" instead of
        // being appended to it.
        EXPECT_EQ(edit->selectedText(), QStringLiteral("old")) << "the value, all selected";
        EXPECT_TRUE(ok->isDefault());
        QTest::keyClicks(edit, QStringLiteral("new"));
        QTest::keyClick(edit, Qt::Key_Enter);
    });
    // The keypad Enter triggers the default OK button, and RunPasswordDialog returns the edited
    // text.
    EXPECT_EQ(window.RunPasswordDialog(dialog), std::optional<std::string>("new"));
}

TEST_F(QtDialogs, PasswordDialogAnswers)
{
    // What labels a failing case, Act is queued as the dialog's answer, and an empty Expected
    // means the dialog was dismissed without OK.
    struct TCase
    {
        const char* What;
        std::function<void(QWidget*)> Act;
        std::optional<std::string> Expected;
    };
    // Each case opens a fresh dialog, so the edit is looked up again inside every action.
    auto edit = [](QWidget* dialog) { return dialog->findChild<QLineEdit*>("Password"); };
    const TCase cases[] = {
        {"Enter",
         [&](QWidget* d) {
             QTest::keyClicks(edit(d), "abc");
             QTest::keyClick(edit(d), Qt::Key_Return);
         },
         "abc"},
        {"OK, empty", [](QWidget* d) { d->findChild<QPushButton*>("OK")->click(); }, ""},
        {"Escape",
         [&](QWidget* d) {
             // Text typed before Escape is thrown away, so the result is nullopt and not "abc".
             QTest::keyClicks(edit(d), "abc");
             QTest::keyClick(edit(d), Qt::Key_Escape);
         },
         std::nullopt},
        {"Cancel", [](QWidget* d) { d->findChild<QPushButton*>("Cancel")->click(); }, std::nullopt},
        {"closed", [](QWidget* d) { d->close(); }, std::nullopt},
        {"300 typed",
         [&](QWidget* d) {
             // 300 typed characters are cut to the edit's maximum length of 255.
             QTest::keyClicks(edit(d), QString(300, 'x'));
             QTest::keyClick(edit(d), Qt::Key_Return);
         },
         std::string(255, 'x')},
    };
    for (const TCase& c : cases) {
        answers.Queue(c.Act);
        // Every case starts from Dialog() with an empty value.
        EXPECT_EQ(window.RunPasswordDialog(Dialog()), c.Expected) << c.What;
    }
    // Through the logic's query: the cell is measured in the window's font.
    const app::TCharSize cell = app::AverageCharSize(window);
    EXPECT_GT(cell.X, 0);
    EXPECT_EQ(cell.Y, QFontMetrics(window.font()).height());
    std::string value = "kept";
    // When the dialog is cancelled, PasswordQuery returns false and leaves the caller's string as
    // it was.
    answers.CancelDialog();
    EXPECT_FALSE(app::PasswordQuery(window, "Confirm", "Prompt", value));
    EXPECT_EQ(value, "kept");
}

// ShowMessage picks the icon from the message kind and uses only an OK button. The plain text
// format makes "<b>text</b>" appear literally instead of bold.
TEST_F(QtDialogs, MessageBoxesOfEachKindAreTitledMorvane)
{
    const std::pair<engine::TMessageKind, QMessageBox::Icon> kinds[] = {
        {engine::TMessageKind::Error, QMessageBox::Critical},
        {engine::TMessageKind::Information, QMessageBox::Information},
        {engine::TMessageKind::Plain, QMessageBox::NoIcon},
    };
    for (const auto& [kind, icon] : kinds) {
        answers.Queue([icon = icon](QWidget* shown) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->icon(), icon);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            box->button(QMessageBox::Ok)->click();
        });
        window.ShowMessage(kind, "<b>text</b>");
    }
    // answers.Boxes records the title and text of each box shown, so three messages give three
    // entries.
    ASSERT_EQ(answers.Boxes.size(), 3u);
    for (const auto& [title, text] : answers.Boxes) {
        EXPECT_EQ(title, "Morvane");
        EXPECT_EQ(text, "<b>text</b>");
    }
}

// Confirm maps the clicked standard button onto the engine's answer. Escape, like Cancel, yields
// Cancel.
TEST_F(QtDialogs, ConfirmationAnswers)
{
    const std::pair<QMessageBox::StandardButton, engine::TAnswer> cases[] = {
        {QMessageBox::Yes, engine::TAnswer::Yes},
        {QMessageBox::No, engine::TAnswer::No},
        {QMessageBox::Cancel, engine::TAnswer::Cancel},
    };
    for (const auto& [button, answer] : cases) {
        answers.Queue([button = button](QWidget* shown) {
            qobject_cast<QMessageBox*>(shown)->button(button)->click();
        });
        EXPECT_EQ(window.Confirm("Overwrite?"), answer);
    }
    answers.Queue([](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    EXPECT_EQ(window.Confirm("Overwrite?"), engine::TAnswer::Cancel);
    // back() is the box of the Escape case, and it is titled Morvane and holds the question
    // verbatim.
    EXPECT_EQ(answers.Boxes.back(), (std::pair<std::string, std::string>{"Morvane", "Overwrite?"}));
}

TEST(QtChoosers, FiltersShowAsWrittenAndFindEveryFile)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"All files (*.*)|*.*|Text files (*.txt)|*.TXT|Programs (*.exe)|*.EXE",
         {"All files (*.*) (*)", "Text files (*.txt) (*.txt *.TXT)",
          "Programs (*.exe) (*.exe *.EXE)"}},
        {"Morvane files (*.mvx)|*.MVX|All files (*.*)|*.*",
         {"Morvane files (*.mvx) (*.mvx *.MVX)", "All files (*.*) (*)"}},
        {"", {}},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(gui::NameFilters(filter), expected) << filter;
}

// FolderPath drops one trailing separator, except when the path is the root "/" itself.
TEST(QtChoosers, FolderPathsCarryNoClosingSeparatorButTheRoot)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/out", "/home/u/out"}, {"/home/u/out/", "/home/u/out"}, {"/", "/"}};
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(gui::FolderPath(chosen), expected) << chosen;
}

TEST_F(QtDialogs, ChoosersRunWithTheirFiltersAndPrompts)
{
    TTempDir directory;
    const std::string file = (directory / "a.txt").string();
    // The file is written so that the path selected in the open dialog names an existing file.
    std::ofstream(file) << "a";
    answers.Queue([&](QWidget* shown) {
        auto* dialog = qobject_cast<QFileDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // The user sees the descriptions as written, the first one selected.
        EXPECT_EQ(dialog->selectedNameFilter().toStdString(), "All files (*.*)");
        EXPECT_TRUE(dialog->defaultSuffix().isEmpty());
        dialog->selectFile(QString::fromStdString(file));
        // A direct invocation of accept() closes the dialog synchronously inside the answer, as
        // its OK button would.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    EXPECT_EQ(window.OpenFileDialog("All files (*.*)|*.*|Text files (*.txt)|*.TXT"), file);

    answers.Queue([](QWidget* shown) {
        auto* dialog = qobject_cast<QFileDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // With DontConfirmOverwrite set, the save dialog asks no overwrite question of its own.
        // Escape makes SaveFileDialog return nullopt.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(window.SaveFileDialog("Morvane files (*.mvx)|*.MVX"), std::nullopt);

    answers.Queue([&](QWidget* shown) {
        auto* dialog = qobject_cast<QFileDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Please select output path..."));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
        // The directory is both shown and selected, so the accepted result is the directory
        // itself.
        dialog->setDirectory(QString::fromStdString(directory.Path().string()));
        dialog->selectFile(QString::fromStdString(directory.Path().string()));
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    EXPECT_EQ(window.BrowseFolder("Please select output path..."), directory.Path().string());
}

TEST_F(QtDialogs, WaitingWindowNamesTheFile)
{
    // The wait window belongs to the main window and exists before it is first shown.
    gui::TWaitWindow& wait = window.WaitWindow();
    EXPECT_FALSE(wait.isVisible()) << "created hidden";
    // The caption keeps its leading and trailing spaces, and the file name keeps its embedded
    // space.
    window.ShowWaitWindow("  Calculating CRC32 for file  ", "/data/a file.bin");
    EXPECT_TRUE(wait.isVisible());
    EXPECT_FALSE(wait.isModal());
    EXPECT_EQ(wait.windowTitle(), QStringLiteral("Please wait..."));
    EXPECT_EQ(wait.size(), QSize(575, 58));
    EXPECT_EQ(wait.Caption(), QStringLiteral("  Calculating CRC32 for file  "));
    EXPECT_EQ(wait.FileName(), QStringLiteral("/data/a file.bin"));
    window.HideWaitWindow();
    EXPECT_FALSE(wait.isVisible());
}

} // namespace
} // namespace mv::test
