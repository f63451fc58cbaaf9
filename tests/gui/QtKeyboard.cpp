// The window from the keyboard and from drops: Enter in the password and path fields and on a
// focused button, Escape in the dialogs, Alt shortcuts per page and language, the focus after a
// container arrives and after a refused Start, a mark on whatever has the focus, typed paths, and
// drops of several files or of a folder.
#include "app/JobTable.h"
#include "tests/gui/support/GuiFixture.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <fstream>

namespace mv::test {
namespace {

namespace fs = std::filesystem;

class QtKeyboard : public TGuiFixture
{
protected:
    void CreateActive(const std::vector<std::string>& arguments = {})
    {
        Create(false, arguments);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void Key(const std::string& control, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(W(control), key, modifiers);
        QCoreApplication::processEvents();
    }

    // Alt with letter, as typed anywhere in the window.
    void Alt(char letter)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(Qt::Key_A + (letter - 'a')), Qt::AltModifier);
        // A button's shortcut clicks it as an animated press, a tenth of a second long.
        QTest::qWait(250);
    }

    // The window's focus child: the widget that has the keyboard whenever the window is active
    // (a closing message box gives the activation back only later).
    std::string Focused() const
    {
        QWidget* focus = window->focusWidget();
        return focus ? focus->objectName().toStdString() : std::string();
    }
};

TEST_F(QtKeyboard, EnterInThePasswordFieldStartsThePagesJob)
{
    CreateActive();
    // Decrypt: no confirmation, the job runs at once.
    MouseClick("btnDecrypt");
    window->SetText("edtDecInput", (workDir / "a.mvx").string());
    Type("edtPassword", "secret");
    Key("edtPassword", Qt::Key_Return);
    EXPECT_EQ(jobsRun, std::vector<std::string>{"DecryptFile"});

    // Encrypt: Enter starts, the confirmation takes Enter too.
    MouseClick("btnEncrypt");
    window->SetText("edtEncInput", (workDir / "a.txt").string());
    window->SetText("edtEncOutput", (workDir / "a.mvx").string());
    answers.AcceptPassword("secret");
    Key("edtPassword", Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(jobsRun, (std::vector<std::string>{"DecryptFile", "EncryptFile"}));

    // On a page without Start, Enter starts nothing.
    MouseClick("btnOptions");
    Key("edtPassword", Qt::Key_Return);
    EXPECT_EQ(jobsRun.size(), 2u);
}

TEST_F(QtKeyboard, EnterOnAFocusedButtonPressesIt)
{
    CreateActive();
    MouseClick("btnDecrypt");
    window->SetText("edtDecInput", (workDir / "a.mvx").string());
    Type("edtPassword", "secret");
    W("btnStart")->setFocus();
    Key("btnStart", Qt::Key_Return);
    EXPECT_EQ(jobsRun, std::vector<std::string>{"DecryptFile"});
    // A picture button of the top row, and Space as before.
    W("btnOptions")->setFocus();
    Key("btnOptions", Qt::Key_Return);
    EXPECT_EQ(window->PageIndex(), app::PageOptions);
    W("btnAbout")->setFocus();
    Key("btnAbout", Qt::Key_Space);
    EXPECT_EQ(window->PageIndex(), app::PageAbout);
}

TEST_F(QtKeyboard, EscapeClosesTheDialogs)
{
    CreateActive();
    // The confirmation: Escape cancels it, and nothing starts.
    window->SetText("edtEncInput", (workDir / "a.txt").string());
    window->SetText("edtEncOutput", (workDir / "a.mvx").string());
    Type("edtPassword", "secret");
    answers.Queue([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    Key("edtPassword", Qt::Key_Return);
    EXPECT_TRUE(jobsRun.empty());
    EXPECT_EQ(answers.Pending(), 0u);
    // A message box: Escape closes it.
    window->SetText("edtEncInput", "");
    answers.Queue([](QWidget* box) {
        EXPECT_NE(qobject_cast<QMessageBox*>(box), nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    Key("edtPassword", Qt::Key_Return);
    EXPECT_EQ(answers.Boxes.size(), 1u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Alt with a letter, in both languages: a page's button, a field through the label that names
// it, a check box, and Start; a letter of another page does nothing.
TEST_F(QtKeyboard, AltShortcutsActOnTheShownPage)
{
    CreateActive();
    struct
    {
        int Language;
        char Letter;
        const char* Expect; // "page:N", "focus:<control>" or "checked:<control>"
    } cases[] = {
        {0, 'd', "page:1"},
        {0, 'f', "focus:edtDecInput"},
        {0, 'u', "focus:edtDecOutput"},
        {0, 'w', "checked:chkDecWipeInput"},
        {0, 'e', "page:0"},
        {0, 'i', "focus:edtEncInput"},
        {0, 'c', "checked:chkEncCompress"},
        {0, 'p', "focus:edtPassword"},
        {0, 'o', "page:3"},
        {0, 'g', "focus:edtAlgorithm"},
        {0, 'a', "page:4"},
        {1, 'o', "page:3"},
        {1, 'd', "page:1"},
        {1, 't', "focus:edtDecOutput"},
        {1, 'c', "page:0"},
        {1, 'm', "checked:chkEncCompress"},
        {1, 'p', "focus:edtPassword"},
        {1, 'u', "page:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.Letter) + " in language " + std::to_string(c.Language));
        if (window->ItemIndex("edtLanguage") != c.Language) {
            MouseClick("btnOptions");
            QTest::keyClick(W("edtLanguage"), c.Language ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_EQ(variabile.CurrentLanguage, c.Language);
        }
        const std::string expect = c.Expect;
        const std::string target = expect.substr(expect.find(':') + 1);
        const bool wasChecked = expect.rfind("checked:", 0) == 0 && window->Checked(target);
        Alt(c.Letter);
        if (expect.rfind("page:", 0) == 0)
            EXPECT_EQ(window->PageIndex(), std::stoi(target));
        else if (expect.rfind("focus:", 0) == 0)
            EXPECT_EQ(Focused(), target);
        else
            EXPECT_NE(window->Checked(target), wasChecked);
    }
    // The Decrypt page's Start by its letter.
    Alt('d');
    window->SetText("edtDecInput", (workDir / "a.mvx").string());
    window->SetText("edtPassword", "secret");
    Alt('r');
    EXPECT_EQ(jobsRun, std::vector<std::string>{"DecryptFile"});
}

TEST_F(QtKeyboard, FocusGoesToThePasswordWhenAContainerArrives)
{
    const fs::path container = workDir / "arrived.mvx";
    WriteText(container, "y");
    CreateActive({container.string()});
    EXPECT_EQ(window->PageIndex(), app::PageDecrypt);
    EXPECT_EQ(Focused(), "edtPassword");
    // What is typed first goes into the password.
    QTest::keyClicks(QApplication::focusWidget(), "pw");
    EXPECT_EQ(window->Text("edtPassword"), "pw");

    W("btnOptions")->setFocus();
    ASSERT_TRUE(Drop({container}));
    EXPECT_EQ(Focused(), "edtPassword");
}

TEST_F(QtKeyboard, ARefusedStartFocusesTheFirstEmptyField)
{
    CreateActive();
    WriteText(workDir / "a.txt", "x");
    struct
    {
        const char* Page;
        const char* Fill; // filled before Start, then the next field is the empty one
        const char* Focus;
    } cases[] = {
        {"btnEncrypt", nullptr, "edtEncInput"},
        {"btnEncrypt", "edtEncInput", "edtPassword"}, // the output is proposed from the input
        {"btnDecrypt", nullptr, "edtDecInput"},
        {"btnDecrypt", "edtDecInput", "edtPassword"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Focus);
        MouseClick(c.Page);
        for (const char* field : {"edtEncInput", "edtEncOutput", "edtDecInput", "edtPassword"})
            window->SetText(field, "");
        if (c.Fill) {
            answers.ChooseFile((workDir / "a.txt").string());
            MouseClick(std::string(c.Fill) == "edtEncInput" ? "btnEncInput" : "btnDecInput");
        }
        answers.PressOk();
        Key("btnStart", Qt::Key_Space);
        EXPECT_EQ(Focused(), c.Focus);
    }
}

// Every control that takes the keyboard shows that it has it: its picture differs from the same
// control without the focus.
TEST_F(QtKeyboard, WhateverHasTheFocusShowsAMark)
{
    CreateActive();
    for (int page = 0; page < app::PageCount; ++page) {
        if (page == app::PageStatus)
            continue; // its only focusable control, Stop, is disabled until a job runs
        window->SetPageIndex(page);
        for (const app::TControlSpec& spec : app::MainControls()) {
            if (spec.Page != page && !(spec.Page == app::NoPage && page == 0))
                continue;
            QWidget* widget = W(spec.Name);
            // What Tab reaches: a label selectable by the mouse takes the focus only by a click.
            if (spec.Kind == app::TControlKind::Page || !(widget->focusPolicy() & Qt::TabFocus) ||
                !widget->isEnabled() || !widget->isVisible())
                continue;
            SCOPED_TRACE(spec.Name);
            W(page == app::PageOptions ? "btnTempPath" : "DownBar")->setFocus();
            window->setFocus();
            QCoreApplication::processEvents();
            const QImage without = widget->grab().toImage();
            widget->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            ASSERT_EQ(Focused(), spec.Name);
            EXPECT_NE(widget->grab().toImage(), without) << "no mark of the focus";
        }
    }
}

TEST_F(QtKeyboard, TypedPathsAreTheJobsPaths)
{
    std::vector<std::pair<std::string, std::string>> given;
    Create(false);
    form.reset();
    app::TMainServices services = Services(false);
    services.Jobs.DecryptFile = [&](engine::TJobHost&, const engine::TJobOptions&,
                                    const fs::path& input, const fs::path& output) {
        given.emplace_back(input.string(), output.string());
        return engine::TJobResult{};
    };
    services.Jobs.EncryptFile = services.Jobs.DecryptFile;
    form = std::make_unique<app::TMainForm>(*window, variabile, std::move(services));
    form->FormCreate({});

    MouseClick("btnDecrypt");
    W("edtDecInput")->setFocus();
    Type("edtDecInput", "/data/in.mvx");
    static_cast<QLineEdit*>(W("edtDecOutput"))->clear();
    Type("edtDecOutput", "/data/out/");
    // Pasted, as from the clipboard.
    static_cast<QLineEdit*>(W("edtPassword"))->insert("pw");
    Key("edtDecOutput", Qt::Key_Return);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0], (std::pair<std::string, std::string>{"/data/in.mvx", "/data/out/"}));

    MouseClick("btnEncrypt");
    Type("edtEncInput", "/data/plain.txt");
    Type("edtEncOutput", "/data/plain.mvx");
    answers.AcceptPassword("pw");
    Key("edtEncOutput", Qt::Key_Return);
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[1],
              (std::pair<std::string, std::string>{"/data/plain.txt", "/data/plain.mvx"}));
}

// The self-decrypting file's system from the keyboard alone: Tab from the box reaches the list,
// which is out of reach until the box is checked; the choice names the output, puts that
// system's module before the container, and is there again in the next run.
TEST_F(QtKeyboard, TheSelfDecryptingSystemFromTheKeyboardIsSavedAndUsed)
{
    const std::string windowsModule(20000, 'W'), linuxModule(30000, 'L');
    WriteText(programDir / "extractor-win64.dat", windowsModule);
    WriteText(programDir / "extractor.dat", linuxModule);
    WriteText(programDir / "Morvane.ini", ""); // a portable copy: the settings are saved here
    app::TMainServices services = Services(true);
    services.Jobs = app::DefaultJobTable(programDir.Path());
    form = std::make_unique<app::TMainForm>(*window, variabile, std::move(services));
    form->FormCreate({});
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    const fs::path plain = workDir / "report.txt";
    WriteText(plain, "the report");
    window->SetText("edtEncInput", plain.string());
    window->SetText("edtEncOutput", (workDir / "report.mvx").string());
    EXPECT_FALSE(W("edtSfxTarget")->isEnabled());
    Alt('g');
    EXPECT_NE(Focused(), "edtSfxTarget") << "reached while the box is unchecked";

    Alt('l');
    ASSERT_TRUE(window->Checked("chkEncSelfExtract"));
    EXPECT_EQ(window->Text("edtEncOutput"), (workDir / "report.exe").string());
    ASSERT_EQ(Focused(), "chkEncSelfExtract");
    QTest::keyClick(W("chkEncSelfExtract"), Qt::Key_Tab);
    EXPECT_EQ(Focused(), "edtSfxTarget") << "Tab goes from the box to its list";
    Alt('g');
    ASSERT_EQ(Focused(), "edtSfxTarget");
    Key("edtSfxTarget", Qt::Key_Down);
    EXPECT_EQ(window->ItemIndex("edtSfxTarget"), 1);
    EXPECT_EQ(variabile.SfxTarget, engine::TSfxTarget::Linux);
    const fs::path output = workDir / "report.run";
    EXPECT_EQ(window->Text("edtEncOutput"), output.string());

    Type("edtPassword", "correct horse battery");
    answers.AcceptPassword("correct horse battery");
    Key("edtPassword", Qt::Key_Return);
    const std::string written = ReadFile(output);
    ASSERT_GT(written.size(), linuxModule.size());
    EXPECT_EQ(written.substr(0, linuxModule.size()), linuxModule);
    EXPECT_FALSE(fs::exists(workDir / "report.exe"));

    // Saved at closing, read at the next start.
    MouseClick("btnExit");
    EXPECT_NE(ReadFile(programDir / "Morvane.ini").find("SfxTarget=1"), std::string::npos);
    form.reset();
    window = std::make_unique<gui::TQtWindow>();
    app::TVariabile next;
    app::TMainForm again(*window, next, Services(false));
    again.FormCreate({});
    EXPECT_EQ(window->ItemIndex("edtSfxTarget"), 1);
    EXPECT_EQ(next.SfxTarget, engine::TSfxTarget::Linux);
    EXPECT_TRUE(W("edtSfxTarget")->isEnabled());
}

// Three files dropped on the window become one batch: the password typed once in the field and
// once in the confirmation, each file encrypted beside itself by the engine's jobs, a job line
// each, one summary box; the Status page said which file of how many.
TEST_F(QtKeyboard, ThreeDroppedFilesAreEncryptedWithOnePassword)
{
    Create(true);
    std::vector<fs::path> dropped;
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
        dropped.push_back(workDir / name);
        WriteText(dropped.back(), std::string(100000, name[1]));
    }
    ASSERT_TRUE(Drop(dropped));
    EXPECT_EQ(window->Text("edtEncInput"), "3 files: one.txt, two.txt, three.txt");
    EXPECT_EQ(window->Text("edtEncOutput"), "");
    EXPECT_EQ(window->Text("Label3"), "Output folder (empty: beside each file)");
    EXPECT_EQ(QApplication::focusWidget(), W("edtPassword"));
    std::vector<std::string> fileLines;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const std::string line = window->Text("lblBatch");
        if (!line.empty() && (fileLines.empty() || fileLines.back() != line))
            fileLines.push_back(line);
    });
    watch.start(0);
    Type("edtPassword", "three at once");
    answers.AcceptPassword("three at once");
    answers.PressOk();
    MouseClick("btnStart");
    watch.stop();
    EXPECT_EQ(answers.Pending(), 0u) << "one confirmation, one summary";
    ASSERT_EQ(answers.Boxes.size(), 1u);
    EXPECT_EQ(answers.Boxes[0].second.rfind("Batch encryption: 3 of 3 done, 0 failed", 0), 0u)
        << answers.Boxes[0].second;
    for (const fs::path& input : dropped)
        EXPECT_TRUE(fs::exists(fs::path(input).replace_extension(".mvx"))) << input;
    const std::vector<std::string> lines = window->Items("lstJob");
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < dropped.size(); ++i)
        EXPECT_EQ(lines[i], "Encryption OK >> " + dropped[i].string());
    ASSERT_FALSE(fileLines.empty());
    EXPECT_EQ(fileLines.back(), "File 3 of 3");
    EXPECT_EQ(window->Position("ProgressBar2"), 100);
    EXPECT_EQ(window->PageIndex(), app::PageStatus);
}

} // namespace
} // namespace mv::test
