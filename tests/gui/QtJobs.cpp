// Whole jobs through the real widgets: the user's clicks and keys, the modal dialogs answered from
// a timer while they run, the engine's jobs behind the Start button; Stop pressed while a long
// job runs; files dropped on the window.
#include "app/MainJobHost.h"
#include "gui/WaitWindow.h"
#include "tests/gui/support/GuiFixture.h"
#include "tests/support/ProcessRunner.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <fstream>
#include <random>

namespace mv::test {
namespace {

// mt19937 with a given seed always yields the same sequence, so each test's content can be
// reproduced. Each byte takes the low 8 bits of one 32-bit draw.
std::string Bytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Binary mode writes the bytes untranslated. The temporary stream flushes and closes at the end of
// the statement.
void Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, because both iterators then start at end
// of stream.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class QtJobs : public TGuiFixture
{
protected:
    std::string LastJobLine() const
    {
        // Gives an empty string when the job list has no lines.
        const std::vector<std::string> lines = window->Items("lstJob");
        return lines.empty() ? std::string() : lines.back();
    }
    // The line count lines above the last: a job's own line above the notes under it.
    std::string JobLineAbove(size_t count) const
    {
        const std::vector<std::string> lines = window->Items("lstJob");
        // With count 1 on the lines {a, b} this returns "a". With count 2, or with any count of at
        // least the list's size, it returns an empty string instead of reading out of range.
        return lines.size() <= count ? std::string() : lines[lines.size() - 1 - count];
    }
};

TEST_F(QtJobs, EncryptsAndDecryptsThroughTheWidgets)
{
    Create(true);
    const std::filesystem::path plain = workDir / "report.txt";
    // 300000 random bytes followed by a known tail.
    const std::string content = Bytes(300000, 1) + "the end";
    Write(plain, content);

    // The answer is queued before the click, because the click opens the modal file chooser that
    // consumes it.
    answers.ChooseFile(plain.string());
    MouseClick("btnEncInput");
    const std::string container = (workDir / "report.mvx").string();
    // The output is proposed from the input's name, with the .mvx extension in place of .txt.
    EXPECT_EQ(window->Text("edtEncOutput"), container);
    // Both are stored from the first run on.
    ASSERT_TRUE(variabile.IncludeCRC && variabile.IncludePass);
    Type("edtPassword", "correct horse");
    // Encrypting opens a password confirmation, and this queued answer retypes the same password.
    answers.AcceptPassword("correct horse");
    MouseClick("btnStart");

    EXPECT_EQ(LastJobLine(), "Encryption OK >> " + plain.string());
    ASSERT_TRUE(std::filesystem::exists(container));
    EXPECT_EQ(window->PageIndex(), app::PageStatus);
    EXPECT_FALSE(window->Enabled("btnStart"));
    EXPECT_TRUE(window->Enabled("btnEncrypt")) << "navigation back after the job";
    EXPECT_FALSE(window->WaitWindow().isVisible());
    EXPECT_TRUE(window->isEnabled()) << "enabled again after the CRC-32 pass";

    // The plain file is removed so that only the decryption can recreate it for the comparison
    // below.
    std::filesystem::remove(plain);
    MouseClick("btnDecrypt");
    answers.ChooseFile(container);
    MouseClick("btnDecInput");
    // The proposed decryption output is the container's folder with a trailing slash.
    EXPECT_EQ(window->Text("edtDecOutput"), workDir.Path().string() + "/");
    EXPECT_EQ(window->Text("edtPassword"), "") << "the job gave the password up";
    Type("edtPassword", "correct horse");
    MouseClick("btnStart"); // no second password when decrypting
    // A decryption writes two lines: the job line, then an indented note naming where the file was
    // restored.
    EXPECT_EQ(JobLineAbove(1), "Decryption OK >> " + container);
    EXPECT_EQ(LastJobLine(), "    restored as " + plain.filename().string() + " in " +
                                 plain.parent_path().string());
    // EXPECT_TRUE on the comparison keeps gtest from printing 300 KB of both strings when it
    // fails.
    EXPECT_TRUE(Read(plain) == content) << "the restored file differs";
    EXPECT_TRUE(answers.Boxes.empty());
}

#ifdef MORVANE_WINDOWS_MODULE
// A self-decrypting file for Windows, the default target, made through the widgets with the
// real module of the build, then run as a Windows user runs it (under Wine): the file comes back.
TEST_F(QtJobs, TheWindowMakesASelfDecryptingFileThatRestoresOnWindows)
{
    // The module is copied into the program folder before the window is created.
    std::filesystem::copy_file(MORVANE_WINDOWS_MODULE, programDir / "extractor-win64.dat");
    Create(true);
    const std::filesystem::path plain = workDir / "raport.txt";
    const std::string content = Bytes(100000, 7);
    Write(plain, content);
    answers.ChooseFile(plain.string());
    MouseClick("btnEncInput");
    MouseClick("chkEncSelfExtract");
    EXPECT_EQ(window->ItemIndex("edtSfxTarget"), 0) << "Windows unless chosen otherwise";
    const std::filesystem::path exe = workDir / "raport.exe";
    EXPECT_EQ(window->Text("edtEncOutput"), exe.string());
    Type("edtPassword", "parola cea lunga de test");
    answers.AcceptPassword("parola cea lunga de test");
    MouseClick("btnStart");
    ASSERT_EQ(LastJobLine(), "Encryption OK >> " + plain.string());

    const std::string module = Read(MORVANE_WINDOWS_MODULE);
    const std::string made = Read(exe);
    ASSERT_GT(made.size(), module.size());
    // The output begins with the module byte for byte and is longer than it, so the container
    // follows the module.
    EXPECT_TRUE(made.compare(0, module.size(), module) == 0) << "the Windows module at the head";

    // Restored in a folder of its own by the module itself.
    const std::filesystem::path run = workDir / "recipient";
    // The exe is copied to a folder of its own so that the restored raport.txt cannot be confused
    // with the original.
    std::filesystem::create_directory(run);
    std::filesystem::copy_file(exe, run / "raport.exe");
    Write(workDir / "password.txt", "parola cea lunga de test");
    // The process runs with run as its working directory. The "Z:" prefix reaches the host path
    // through Wine's drive mapped to the root.
    const TProcessResult restored =
        RunProcess({MORVANE_WINE_TOOL, "run", MORVANE_WINE_PREFIX, "raport.exe", "--password-file",
                    "Z:" + (workDir / "password.txt").string()},
                   run);
    ASSERT_EQ(restored.status, 0) << restored.out << restored.err;
    EXPECT_TRUE(Read(run / "raport.txt") == content) << "the restored file differs";
}
#endif

// A mistyped password onto the folder where the original still lies, from a container that
// holds neither a check value nor a CRC-32 (the two boxes unticked): the original stays as it
// was, the result goes beside it, and the window warns instead of reporting success.
TEST_F(QtJobs, AnUnconfirmedDecryptionReplacesNothingAndWarns)
{
    Create(true);
    EXPECT_TRUE(window->Checked("chkIncludePass")) << "a first run stores the check value";
    EXPECT_TRUE(window->Checked("chkIncludeCRC")) << "a first run stores the CRC-32";
    // Both boxes are unticked, so the container stores neither a check value nor a CRC-32.
    MouseClick("chkIncludePass");
    MouseClick("chkIncludeCRC");
    const std::filesystem::path plain = workDir / "notes.txt";
    const std::string content = Bytes(5000, 3);
    Write(plain, content);
    answers.ChooseFile(plain.string());
    MouseClick("btnEncInput");
    Type("edtPassword", "right");
    answers.AcceptPassword("right");
    MouseClick("btnStart");
    const std::filesystem::path container = workDir / "notes.mvx";
    ASSERT_TRUE(std::filesystem::exists(container)) << LastJobLine();

    MouseClick("btnDecrypt");
    answers.ChooseFile(container.string());
    MouseClick("btnDecInput");
    // Wipe input is ticked, yet the container must still exist after an unconfirmed decryption.
    MouseClick("chkDecWipeInput");
    Type("edtPassword", "wrnog");
    // This answers the one warning box.
    answers.PressOk();
    MouseClick("btnStart");
    EXPECT_TRUE(std::filesystem::exists(container)) << "the container was wiped";
    EXPECT_EQ(Read(plain), content) << "the original was replaced";
    const std::filesystem::path beside = workDir / "notes.txt.unconfirmed";
    // Only the size is compared, since a wrong password gives bytes of the same length but
    // different content.
    EXPECT_EQ(Read(beside).size(), content.size());
    EXPECT_EQ(JobLineAbove(1), "Decryption not confirmed >> " + container.string());
    EXPECT_EQ(LastJobLine(), "    restored as notes.txt.unconfirmed in " + workDir.Path().string());
    ASSERT_EQ(answers.Boxes.size(), 1u) << "no overwrite question, one warning";
    EXPECT_EQ(answers.Boxes[0].first, "Morvane - Warning");
    EXPECT_EQ(answers.BoxIcons[0], QMessageBox::Warning);
    const std::string& said = answers.Boxes[0].second;
    // The text must begin with the fixed sentence and name the original, the new file beside it
    // and the container.
    EXPECT_EQ(said.rfind("Decryption not confirmed: Morvane could not check the password.", 0), 0u)
        << said;
    EXPECT_NE(said.find(plain.string()), std::string::npos) << said;
    EXPECT_NE(said.find(beside.string()), std::string::npos) << said;
    EXPECT_NE(said.find(container.string()), std::string::npos) << said;
}

TEST_F(QtJobs, AMistypedConfirmationIsRefusedWithAMessage)
{
    Create(true);
    const std::filesystem::path plain = workDir / "a.txt";
    Write(plain, "abc");
    answers.ChooseFile(plain.string());
    MouseClick("btnEncInput");
    Type("edtPassword", "one");
    // The confirmation is answered with a different password, and PressOk then dismisses the
    // resulting message box.
    answers.AcceptPassword("two");
    answers.PressOk();
    MouseClick("btnStart");
    ASSERT_EQ(answers.Boxes.size(), 1u);
    // The message text is compared exactly as the code spells it.
    EXPECT_EQ(answers.Boxes[0],
              (std::pair<std::string, std::string>{"Morvane", "Password retyped incorectly !"}));
    EXPECT_FALSE(std::filesystem::exists(workDir / "a.mvx"));
    // A refused start writes no container and no job line.
    EXPECT_TRUE(window->Items("lstJob").empty());
}

TEST_F(QtJobs, StopPressedDuringALongJobEndsIt)
{
    Create(true);
    const std::filesystem::path big = workDir / "big.bin";
    // 24u << 20 is 25165824 bytes, large enough for the job to run through many progress steps.
    Write(big, Bytes(24u << 20, 2));
    answers.ChooseFile(big.string());
    MouseClick("btnEncInput");
    Type("edtPassword", "pw");
    answers.AcceptPassword("pw");

    // Runs from the job's own event processing, as a user's clicks would arrive.
    bool pressed = false;
    bool navigationLocked = false;
    int progressAtStop = 0;
    QTimer user;
    // An interval of 0 fires whenever the event loop is idle, including during the job's own event
    // processing.
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // The timer waits until Stop is enabled and progress reaches 5, so Stop lands mid-job. The
        // pressed flag makes the press happen once.
        if (pressed || !window->Enabled("btnStop") || window->Position("ProgressBar1") < 5)
            return;
        navigationLocked = !window->Enabled("btnEncrypt") && !window->Enabled("btnExit");
        progressAtStop = window->Position("ProgressBar1");
        window->close(); // the window manager's close while the job runs: ignored
        MouseClick("btnStop");
        pressed = true;
    });
    user.start();
    MouseClick("btnStart");
    // MouseClick returns only after the job has ended, so the timer is no longer needed.
    user.stop();

    ASSERT_TRUE(pressed) << "the job ended before Stop could be pressed";
    EXPECT_TRUE(navigationLocked);
    EXPECT_LT(progressAtStop, 100);
    EXPECT_EQ(LastJobLine(), "Encryption STOPPED >> " + big.string());
    EXPECT_FALSE(std::filesystem::exists(workDir / "big.mvx"));
    EXPECT_FALSE(window->Enabled("btnStop"));
    EXPECT_TRUE(window->Enabled("btnEncrypt"));
    // Stopping resets the progress bar to 0 and removes any partial output.
    EXPECT_EQ(window->Position("ProgressBar1"), 0);
    // Any pending events are processed, so a deferred close request would already have taken
    // effect before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << "the close request during the job was ignored";
}

TEST_F(QtJobs, DroppedFilesSetTheInputsAsBrowseWould)
{
    Create();
    const std::filesystem::path plain = workDir / "notes.txt";
    const std::filesystem::path container = workDir / "archive.mvx";
    Write(plain, "x");
    Write(container, "y");
    // Starting from the Options page makes each drop's page change visible.
    MouseClick("btnOptions");

    // A dropped non-.mvx file fills the encrypt input, its hint and the proposed output, and the
    // same values reach variabile.
    EXPECT_TRUE(Drop({plain}));
    EXPECT_EQ(window->PageIndex(), app::PageEncrypt);
    EXPECT_EQ(window->Text("edtEncInput"), plain.string());
    EXPECT_EQ(window->Hint("edtEncInput"), plain.string());
    EXPECT_EQ(window->Text("edtEncOutput"), (workDir / "notes.mvx").string());
    EXPECT_EQ(variabile.EncInputFile, plain.string());
    EXPECT_EQ(variabile.EncOutputFile, (workDir / "notes.mvx").string());

    // A dropped .mvx file switches to the Decrypt page, renames Start and proposes the container's
    // folder with a trailing slash.
    EXPECT_TRUE(Drop({container}));
    EXPECT_EQ(window->PageIndex(), app::PageDecrypt);
    EXPECT_EQ(window->Text("btnStart"), "Decrypt !");
    EXPECT_EQ(window->Text("edtDecInput"), container.string());
    EXPECT_EQ(window->Text("edtDecOutput"), workDir.Path().string() + "/");
    EXPECT_EQ(variabile.DecInputFile, container.string());
    EXPECT_EQ(variabile.DecOutputPath, workDir.Path().string() + "/");

    // While a job runs the navigation is locked, and a drop lands nowhere.
    app::SetControlsEnabled(*window, false);
    // Both the drag through events and a direct DropFiles call are refused, and the inputs and
    // page stay as they were.
    EXPECT_FALSE(Drop({workDir / "other.txt"})) << "the drag is refused";
    EXPECT_FALSE(window->DropFiles({(workDir / "other.txt").string()}));
    EXPECT_EQ(window->Text("edtEncInput"), plain.string());
    EXPECT_EQ(window->PageIndex(), app::PageDecrypt);
}

} // namespace
} // namespace mv::test
