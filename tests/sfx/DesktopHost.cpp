// The real SFX module started as a file manager starts it: no terminal anywhere (a session of its
// own, standard streams that are files and pipes), a desktop in DISPLAY. Stand-ins for zenity,
// kdialog and x-terminal-emulator on PATH record how they were called and answer as a user
// would; the module asks and answers through the first there is, and never hands the password to
// anyone but itself.
#include "engine/ContainerHeader.h"
#include "engine/WorkSfx.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace mv::sfx {
namespace {

namespace fs = std::filesystem;
using test::TProcessOptions;
using test::TProcessResult;

const fs::path ModulePath = MORVANE_SFX_MODULE;
const std::string Password = "desktop password 7";

// A stand-in dialog program: each call is one line of the log ("name|arg|arg..."), its
// environment is added to the log's ".env" file; it prints the password of the password file
// when asked for one, and answers a question or a password with the exit status the test chose.
const char* const FakeBody = R"(
{ printf '%s' "${0##*/}"; for a in "$@"; do printf '|%s' "$a"; done; printf '\n'; } >> "$FAKE_LOG"
export -p >> "$FAKE_LOG.env"
for a in "$@"; do
  case "$a" in
    --password|--hide-text) read -r line < "$FAKE_PASSWORD_FILE"; printf '%s\n' "$line"
                exit "${FAKE_PASSWORD_STATUS:-0}";;
    --question|--warningyesnocancel) exit "${FAKE_QUESTION_STATUS:-0}";;
  esac
done
printf 'MARK=%s\n' "$MORVANE_SFX_OWN_TERMINAL" >> "$FAKE_LOG"
exit 0
)";

class DesktopHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const fs::path& sub : {bin(), runDir()})
            fs::create_directory(sub);
        test::WriteText(dir / "password.txt", Password + "\n");
    }

    fs::path bin() const { return dir / "bin"; }
    fs::path runDir() const { return dir / "run"; }
    fs::path exe() const { return runDir() / "report.run"; }
    fs::path log() const { return dir / "log"; }

    // report.run restoring report.txt; without a CRC-32 nothing confirms what it restores.
    void Build(bool crc = true)
    {
        engine::CurrentHeader.Clear();
        plain = test::PseudoRandomBytes(20000, 5);
        test::WriteBytes(dir / "report.txt", plain);
        engine::TJobOptions options;
        options.SfxTarget = engine::TSfxTarget::Linux;
        options.IncludePass = true;
        options.IncludeCRC = crc;
        test::TRecordingHost host;
        host.PasswordText = Password;
        fs::remove(exe());
        ASSERT_EQ(engine::EncryptToSelfExtractor(host, options, dir / "report.txt", exe(),
                                                 ModulePath.parent_path())
                      .Outcome,
                  engine::TJobOutcome::Finished)
            << host.AllMessages();
    }

    void Fake(const std::string& name)
    {
        const fs::path path = bin() / name;
        test::WriteText(path, std::string("#!/bin/sh\n") + FakeBody);
        ::chmod(path.c_str(), 0755);
    }

    // The module with nothing on PATH but the stand-ins, as a double click starts it.
    TProcessResult Run(std::vector<std::string> extra = {}, std::vector<std::string> args = {})
    {
        TProcessOptions options;
        options.environment = {
            "PATH=" + bin().string(),     "DISPLAY=:99",
            "WAYLAND_DISPLAY=",           "MORVANE_SFX_OWN_TERMINAL=",
            "FAKE_LOG=" + log().string(), "FAKE_PASSWORD_FILE=" + (dir / "password.txt").string()};
        options.environment.insert(options.environment.end(), extra.begin(), extra.end());
        args.insert(args.begin(), exe().string());
        TProcessResult result = test::RunProcess(args, runDir(), options);
        EXPECT_FALSE(result.hung);
        return result;
    }

    // The calls of the stand-ins, one line each (a text with line breaks spans several).
    std::string Calls() const { return fs::exists(log()) ? test::ReadFile(log()) : ""; }

    void ExpectThePasswordNowhereButItsPipe()
    {
        EXPECT_EQ(Calls().find(Password), std::string::npos) << "the password on a command line";
        const fs::path env = log().string() + ".env";
        if (fs::exists(env)) {
            EXPECT_EQ(test::ReadFile(env).find(Password), std::string::npos)
                << "the password in the environment";
        }
    }

    bool Restored() const
    {
        return fs::exists(runDir() / "report.txt") &&
               test::ReadBytes(runDir() / "report.txt") == plain;
    }

    test::TTempDir dir;
    std::vector<uint8_t> plain;
};

// zenity first, then kdialog, then a terminal window; the first found is the one used.
TEST_F(DesktopHostTest, TheFirstDialogProgramFoundAsksAndTellsTheResult)
{
    Build();
    const struct
    {
        std::vector<std::string> installed;
        std::vector<std::string> calls; // the log, line by line, the job line's path left out
    } cases[] = {
        {{"zenity", "kdialog", "x-terminal-emulator"},
         {"zenity|--entry|--hide-text|--title=report.run|--text=This file holds report.txt (",
          "zenity|--info|--no-markup|--title=report.run|--text=Decryption OK >> "}},
        {{"kdialog", "x-terminal-emulator"},
         {"kdialog|--title|report.run|--password|This file holds report.txt (",
          "kdialog|--title|report.run|--msgbox|Decryption OK >> "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed.front());
        fs::remove_all(bin());
        fs::create_directory(bin());
        for (const std::string& name : c.installed)
            Fake(name);
        fs::remove(log());
        fs::remove(runDir() / "report.txt");
        const TProcessResult run = Run();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Restored());
        const std::string calls = Calls();
        size_t at = 0;
        for (const std::string& call : c.calls) {
            const size_t found = calls.find(call, at);
            EXPECT_NE(found, std::string::npos) << call << " in\n" << calls;
            at = found == std::string::npos ? at : found + call.size();
        }
        EXPECT_NE(calls.find(exe().string()), std::string::npos) << "the job line names the file";
        ExpectThePasswordNowhereButItsPipe();
    }
}

// What went wrong is said in an error dialog (a warning for a result nothing confirms), with the
// job's messages and its line; a cancelled password ends it without another word.
TEST_F(DesktopHostTest, FailuresAndDoubtsAreSaidInTheirKindOfDialog)
{
    Fake("zenity");
    Fake("kdialog");
    const struct
    {
        const char* name;
        bool crc;
        bool zenity;
        std::vector<std::string> extra;
        int status;
        bool restored;
        const char* last; // the last call, "" for none after the password
    } cases[] = {
        {"wrong password", true, true, {}, 4, false, "zenity|--error|"},
        {"cancelled password", true, true, {"FAKE_PASSWORD_STATUS=1"}, 1, false, ""},
        {"not confirmed, zenity", false, true, {}, 7, true, "zenity|--warning|"},
        {"not confirmed, kdialog",
         false,
         false,
         {},
         7,
         true,
         "kdialog|--title|report.run|--sorry|"},
        {"wrong password, kdialog",
         true,
         false,
         {},
         4,
         false,
         "kdialog|--title|report.run|--error|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.crc);
        if (c.zenity)
            Fake("zenity");
        else
            fs::remove(bin() / "zenity");
        test::WriteText(dir / "password.txt",
                        std::string(c.status == 4 ? "not it" : Password.c_str()) + "\n");
        for (const auto& entry : fs::directory_iterator(runDir()))
            if (entry.path() != exe())
                fs::remove(entry.path());
        fs::remove(log());
        const TProcessResult run = Run(c.extra);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(fs::exists(runDir() / "report.txt"), c.restored);
        const std::string calls = Calls();
        // A wrong password gets three dialogs, the last saying it is the last try.
        if (c.status == 4) {
            EXPECT_NE(calls.find("Invalid password ! 2 more tries."), std::string::npos) << calls;
            EXPECT_NE(calls.find("Invalid password ! One more try."), std::string::npos) << calls;
        }
        const std::string question = "Password of report.run:\n";
        const size_t password = calls.rfind(question);
        ASSERT_NE(password, std::string::npos) << calls;
        const size_t afterPassword = password + question.size();
        if (*c.last == 0) {
            EXPECT_EQ(calls.size(), afterPassword) << "nothing shown after a cancel:\n" << calls;
            continue;
        }
        const size_t last = calls.find(c.last, afterPassword);
        ASSERT_NE(last, std::string::npos) << calls;
        if (c.status == 4)
            EXPECT_NE(calls.find("Invalid password !", last), std::string::npos) << calls;
        else
            EXPECT_NE(calls.find("Decryption not confirmed >> ", last), std::string::npos) << calls;
        ExpectThePasswordNowhereButItsPipe();
    }
}

// The overwrite question in a dialog: Yes replaces the file, No (zenity) and Cancel (kdialog)
// keep it.
TEST_F(DesktopHostTest, TheOverwriteQuestionIsADialog)
{
    Build();
    const struct
    {
        const char* tool;
        int answer;
        bool replaced;
        const char* question;
    } cases[] = {
        {"zenity", 0, true,
         "zenity|--question|--no-markup|--title=report.run|--text=Output file "
         "already exists - Overwrite?"},
        {"zenity", 1, false, "zenity|--question|"},
        {"kdialog", 0, true,
         "kdialog|--title|report.run|--warningyesnocancel|Output file already "
         "exists - Overwrite?"},
        {"kdialog", 1, false, "kdialog|--title|report.run|--warningyesnocancel|"},
        {"kdialog", 2, false, "kdialog|--title|report.run|--warningyesnocancel|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " answers " + std::to_string(c.answer));
        fs::remove_all(bin());
        fs::create_directory(bin());
        Fake(c.tool);
        test::WriteText(runDir() / "report.txt", "keep me");
        fs::remove(log());
        const TProcessResult run = Run({"FAKE_QUESTION_STATUS=" + std::to_string(c.answer)});
        EXPECT_EQ(run.status, c.replaced ? 0 : 1) << run.err;
        EXPECT_EQ(Restored(), c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(test::ReadFile(runDir() / "report.txt"), "keep me");
        }
        EXPECT_NE(Calls().find(c.question), std::string::npos) << Calls();
    }
}

// Without a dialog program the module runs again in a terminal window, marked as its own, with
// the same arguments; that window's run never opens another. Without any of them, or without a
// desktop, it ends as it always did: how to give the password, nothing written, nothing called.
TEST_F(DesktopHostTest, ATerminalWindowElseTheMessageOfOld)
{
    Build();
    Fake("x-terminal-emulator");
    const TProcessResult run = Run({}, {"-d", "out", "--verify"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Calls(), "x-terminal-emulator|-e|" + exe().string() + "|-d|out|--verify\nMARK=1\n");
    EXPECT_FALSE(fs::exists(runDir() / "report.txt")) << "the stand-in runs nothing";

    const struct
    {
        const char* name;
        std::vector<std::string> installed;
        std::vector<std::string> extra;
    } cases[] = {
        {"nothing installed", {}, {}},
        {"no desktop", {"zenity", "kdialog", "x-terminal-emulator"}, {"DISPLAY="}},
        {"already its own window", {"x-terminal-emulator"}, {"MORVANE_SFX_OWN_TERMINAL=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(bin());
        fs::create_directory(bin());
        for (const std::string& name : c.installed)
            Fake(name);
        fs::remove(log());
        const TProcessResult old = Run(c.extra);
        EXPECT_EQ(old.status, 1);
        EXPECT_NE(old.err.find("no terminal to ask the password on; give it in a file:"),
                  std::string::npos)
            << old.err;
        EXPECT_EQ(Calls(), "");
        EXPECT_FALSE(fs::exists(runDir() / "report.txt"));
    }
    // A Wayland desktop alone is a desktop.
    Fake("zenity");
    const TProcessResult wayland = Run({"DISPLAY=", "WAYLAND_DISPLAY=wayland-0"});
    EXPECT_EQ(wayland.status, 0) << wayland.err;
    EXPECT_TRUE(Restored());
}

// In its own terminal window the module asks there as on any terminal, and keeps the window open
// until Enter, so that the result can be read.
TEST_F(DesktopHostTest, ItsOwnTerminalWindowWaitsForEnter)
{
    Build();
    test::TPtyProcess run({"/usr/bin/env", "MORVANE_SFX_OWN_TERMINAL=1", exe().string()}, runDir());
    ASSERT_TRUE(run.Expect("assword"));
    run.Type(Password + "\n");
    ASSERT_TRUE(run.Expect("Decryption OK >> "));
    ASSERT_TRUE(run.Expect("Press Enter to close this window."));
    EXPECT_TRUE(Restored()) << "restored before the wait";
    run.Type("\n");
    EXPECT_EQ(run.Finish(), 0) << run.Seen();
}

} // namespace
} // namespace mv::sfx
