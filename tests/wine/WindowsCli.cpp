// morvane-cli.exe run under Wine as a Windows user runs it from a console or a batch file, beside
// the Linux morvane-cli: the same calls, from one table, give the same statuses, the same files
// and the same lines on both systems, and what one writes the other reads.
#include "tests/support/ProcessRunner.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowsProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <regex>
#include <thread>

namespace mv::cli {
namespace {

using test::ReadBytes;
using test::RunProcess;
using test::TProcessOptions;
using test::TProcessResult;
using test::WriteBytes;
namespace fs = std::filesystem;

const std::string WindowsCli = MORVANE_WINDOWS_CLI;
const std::string LinuxCli = MORVANE_CLI;
const std::string WineTool = MORVANE_WINE_TOOL;
const std::string WinePrefix = MORVANE_WINE_PREFIX;

const std::string Password = "parol\xC4\x83 de test"; // "parolă de test"
const std::string Meeting = "\xC8\x99"
                            "edin\xC8\x9B\xC4\x83.txt"; // "ședință.txt"
const std::string Country = "\xC8\x9B"
                            "ar\xC4\x83 nou\xC4\x83.txt"; // "țară nouă.txt"

struct TProgram
{
    const char* name;
    bool windows;
};
const TProgram Programs[] = {{"linux", false}, {"windows", true}};

TProcessResult RunCli(const TProgram& program, std::vector<std::string> args, const fs::path& cwd,
                      const TProcessOptions& options = {})
{
    if (program.windows)
        args.insert(args.begin(), {WineTool, "run", WinePrefix, WindowsCli});
    else
        args.insert(args.begin(), LinuxCli);
    return RunProcess(args, cwd, options);
}

// A Windows path's separators as the Linux program's, so that the two programs' lines compare.
std::string Slashed(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

class WindowsCliTest : public ::testing::Test
{
protected:
    // A folder of its own for each program and case, with the password file and two files.
    fs::path Folder(const std::string& name)
    {
        const fs::path folder = dir / name;
        fs::create_directories(folder);
        WriteBytes(folder / "password.txt", {Password.begin(), Password.end()});
        WriteBytes(folder / Meeting, meeting);
        WriteBytes(folder / Country, country);
        return folder;
    }

    test::TTempDir dir;
    const std::vector<uint8_t> meeting = test::HalfTextBytes(70000, 7);
    const std::vector<uint8_t> country = test::HalfTextBytes(5000, 8);
};

TEST_F(WindowsCliTest, IsAStaticConsoleProgramThatNeedsOnlyTheSystemsOwnLibraries)
{
    const std::vector<uint8_t> bytes = ReadBytes(WindowsCli);
    // Subsystem 3: the Windows console, so a batch file waits for it and gets its status.
    EXPECT_EQ(test::WindowsSubsystem(bytes), 3);
    EXPECT_EQ(test::ImportedDlls(bytes), (std::vector<std::string>{"kernel32.dll", "msvcrt.dll"}));
}

// Every cipher, a mode each, plain and compressed: a container one program writes under a
// Romanian name with a Romanian password, the other restores byte for byte under that name.
TEST_F(WindowsCliTest, WhatOneSystemEncryptsTheOtherDecrypts)
{
    struct TRow
    {
        const char* algorithm;
        const char* mode;
        bool compress;
    };
    const TRow rows[] = {{"twofish", "cbc", false}, {"aes", "cfb8", true},
                         {"rc2", "cfb", false},     {"gost", "ofb", true},
                         {"cast128", "cbc", true},  {"blowfish", "cfb", false}};
    for (const TRow& row : rows) {
        for (const bool fromWindows : {false, true}) {
            const TProgram& writer = Programs[fromWindows ? 1 : 0];
            const TProgram& reader = Programs[fromWindows ? 0 : 1];
            SCOPED_TRACE(std::string(row.algorithm) + " " + row.mode +
                         (row.compress ? " compressed, " : " plain, ") + "written on " +
                         writer.name);
            const fs::path folder =
                Folder(std::string(row.algorithm) + "-" + row.mode + "-" + writer.name);
            std::vector<std::string> encrypt = {"encrypt",      "-a",     row.algorithm,
                                                "-m",           row.mode, "--password-file",
                                                "password.txt", Meeting};
            if (row.compress)
                encrypt.insert(encrypt.begin() + 1, "--compress");
            const TProcessResult made = RunCli(writer, encrypt, folder);
            ASSERT_EQ(made.status, 0) << made.out << made.err;
            EXPECT_EQ(Slashed(made.out), "Encryption OK >> " + Meeting + "\n");
            fs::remove(folder / Meeting);
            const TProcessResult restored = RunCli(reader,
                                                   {"decrypt", "--password-file", "password.txt",
                                                    "\xC8\x99"
                                                    "edin\xC8\x9B\xC4\x83.mvx"},
                                                   folder);
            ASSERT_EQ(restored.status, 0) << restored.out << restored.err;
            EXPECT_EQ(ReadBytes(folder / Meeting), meeting);
        }
    }
}

// The same call in the same folder on both systems: the same status, the same files afterwards
// and the same lines (a Windows path's backslashes read as slashes).
TEST_F(WindowsCliTest, TheSameCallGivesTheSameAnswerOnBothSystems)
{
    struct TCase
    {
        const char* name;
        // What the folder holds before the call, made with the Linux program.
        std::vector<std::vector<std::string>> setup;
        std::vector<std::string> call;
        int status;
        std::vector<std::string> namesAfter;
        // A line the call prints (standard output, then standard error) on both systems.
        std::string line;
        // Whether standard output is compared whole between the two.
        bool sameOutput = false;
    };
    const std::string container = "\xC8\x99"
                                  "edin\xC8\x9B\xC4\x83.mvx";
    const std::vector<std::string> encryptMeeting = {
        "encrypt", "--crc", "-a", "aes", "--password-file", "password.txt", Meeting};
    const std::vector<std::string> base = {"password.txt", Meeting, Country};
    const auto with = [&base](std::vector<std::string> more) {
        more.insert(more.end(), base.begin(), base.end());
        std::sort(more.begin(), more.end());
        return more;
    };
    const auto without = [&base](const std::string& gone, std::vector<std::string> more) {
        for (const std::string& name : base)
            if (name != gone)
                more.push_back(name);
        std::sort(more.begin(), more.end());
        return more;
    };
    const std::vector<TCase> cases = {
        {"info tells the header",
         {encryptMeeting},
         {"info", container},
         0,
         with({container}),
         "name:            " + Meeting,
         true},
        {"crc of a file", {}, {"crc", Country}, 0, with({}), "", true},
        {"a wrong password restores nothing",
         {encryptMeeting, {"wipe", Meeting}},
         {"decrypt", "--password-file", "wrong.txt", container},
         4,
         without(Meeting, {container, "wrong.txt"}),
         "Invalid password"},
        {"an existing output is kept without --force",
         {encryptMeeting},
         {"decrypt", "--password-file", "password.txt", container},
         1,
         with({container}),
         "use --force to replace it"},
        {"a missing input is named",
         {},
         {"encrypt", "--password-file", "password.txt", "lips\xC4\x83.txt"},
         1,
         with({}),
         "lips\xC4\x83.txt"},
        {"a cut container is told so and leaves nothing",
         {encryptMeeting, {"wipe", Meeting}, {"cut", container}},
         {"decrypt", "--password-file", "password.txt", container},
         6,
         without(Meeting, {container}),
         "The container is cut"},
        {"wipe removes the file", {}, {"wipe", Country}, 0, without(Country, {}), ""},
        {"two inputs with one -o are refused before anything is written",
         {},
         {"encrypt", "--password-file", "password.txt", "-o", "one.mvx", Meeting, Country},
         2,
         with({}),
         "-o names the output of a single input"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string outputs[2];
        int statuses[2] = {-1, -1};
        for (const TProgram& program : Programs) {
            SCOPED_TRACE(program.name);
            const fs::path folder =
                Folder(std::string(program.name) + "-" + std::to_string(&c - cases.data()));
            WriteBytes(folder / "wrong.txt", {'n', 'u'});
            for (const std::vector<std::string>& step : c.setup) {
                if (step[0] == "cut") {
                    fs::resize_file(folder / step[1], fs::file_size(folder / step[1]) - 1000);
                    continue;
                }
                const TProcessResult done = RunCli(Programs[0], step, folder);
                ASSERT_EQ(done.status, 0) << done.err;
            }
            if (std::find(c.namesAfter.begin(), c.namesAfter.end(), "wrong.txt") ==
                c.namesAfter.end())
                fs::remove(folder / "wrong.txt");
            const TProcessResult run = RunCli(program, c.call, folder);
            EXPECT_EQ(run.status, c.status) << run.out << run.err;
            EXPECT_EQ(test::NamesIn(folder), c.namesAfter);
            const std::string said = Slashed(run.out + run.err);
            EXPECT_NE(said.find(c.line), std::string::npos) << said;
            outputs[program.windows] = Slashed(run.out);
            statuses[program.windows] = run.status;
        }
        EXPECT_EQ(statuses[0], statuses[1]);
        if (c.sameOutput) {
            EXPECT_EQ(outputs[0], outputs[1]);
        }
    }
}

// A Windows console leaves * and ? to the program: it expands them in the name's last part, in
// order, and names a pattern that matches nothing as the file that is missing.
TEST_F(WindowsCliTest, WildcardsAreExpandedByTheProgram)
{
    const fs::path folder = Folder("wildcards");
    const TProcessResult run =
        RunCli(Programs[1], {"encrypt", "--password-file", "password.txt", "*.txt"}, folder);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // password.txt matches too: three containers, in the order of the names.
    EXPECT_EQ(Slashed(run.out), "Encryption OK >> password.txt\nEncryption OK >> " + Meeting +
                                    "\nEncryption OK >> " + Country + "\n");
    const std::string countryContainer = "\xC8\x9B"
                                         "ar\xC4\x83 nou\xC4\x83.mvx";
    EXPECT_TRUE(fs::exists(folder / countryContainer));
    const TProcessResult none = RunCli(Programs[1], {"crc", "nimic*.txt", Country}, folder);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("nimic*.txt"), std::string::npos) << none.err;
    EXPECT_NE(none.out.find(Country), std::string::npos) << none.out;
}

// Standard input and output are the handles the console or batch file gives, read and written
// as bytes: a pipe of a container through encryption and back gives the file again.
TEST_F(WindowsCliTest, StandardInputAndOutputCarryTheBytes)
{
    const fs::path folder = Folder("streams");
    TProcessOptions options;
    options.stdinPath = (folder / Meeting).string();
    const TProcessResult encrypted =
        RunCli(Programs[1], {"encrypt", "--password-file", "password.txt", "-", "-o", "-"}, folder,
               options);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    WriteBytes(folder / "piped.mvx", {encrypted.out.begin(), encrypted.out.end()});
    const TProcessResult decrypted =
        RunCli(Programs[0], {"decrypt", "--password-file", "password.txt", "piped.mvx", "-o", "-"},
               folder);
    ASSERT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(std::vector<uint8_t>(decrypted.out.begin(), decrypted.out.end()), meeting);
    // Files on both sides, as a batch file's "< in > out" gives them: two files, not the same one.
    const TProcessResult files =
        RunProcess({"/bin/sh", "-c",
                    "\"$0\" run \"$1\" \"$2\" encrypt --password-file password.txt - -o - "
                    "<\"$3\" >files.mvx",
                    WineTool, WinePrefix, WindowsCli, Meeting},
                   folder);
    ASSERT_EQ(files.status, 0) << files.err;
    const TProcessResult fromFiles =
        RunCli(Programs[0], {"decrypt", "--password-file", "password.txt", "files.mvx", "-o", "-"},
               folder);
    ASSERT_EQ(fromFiles.status, 0) << fromFiles.err;
    EXPECT_EQ(std::vector<uint8_t>(fromFiles.out.begin(), fromFiles.out.end()), meeting);
    // A container in a pipe cannot be read by offsets: refused as on Linux, nothing written.
    TProcessOptions piped;
    piped.stdinData = encrypted.out;
    const TProcessResult refused = RunCli(
        Programs[1], {"decrypt", "--password-file", "password.txt", "-", "-o", "-"}, folder, piped);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot be read from a pipe"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
}

// Ctrl-C on the console in the middle of a job (Wine turns the terminal's interrupt into the
// console's event): the job stops, its partial container is gone, the input stays, status 130.
TEST_F(WindowsCliTest, CtrlCInTheMiddleLeavesOnlyTheInput)
{
    const fs::path folder = dir / "interrupted";
    fs::create_directory(folder);
    WriteBytes(folder / "password.txt", {Password.begin(), Password.end()});
    const std::vector<uint8_t> large = test::HalfTextBytes(96 * 1024 * 1024, 9);
    WriteBytes(folder / Meeting, large);
    test::TPtyProcess session({WineTool, "run", WinePrefix, WindowsCli, "encrypt", "--compress",
                               "--password-file", "password.txt", Meeting},
                              folder);
    ASSERT_TRUE(session.Expect("%")) << session.Seen();
    session.Signal(SIGINT);
    EXPECT_EQ(session.Finish(), 130) << session.Seen();
    // Wine's server closes a stopped process's files a moment after it is gone.
    for (int wait = 0; wait < 100 && test::NamesIn(folder).size() > 2; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(test::NamesIn(folder), (std::vector<std::string>{"password.txt", Meeting}));
    EXPECT_EQ(fs::file_size(folder / Meeting), large.size());
}

// morvane.exe is a window program, but --help and --version from a batch file (its output
// redirected to a file: "morvane.exe --version > v.txt") are answered there, as the Linux
// window's are on its output, and no window opens. (Both outputs into files, not pipes: the
// desktop process Wine starts for the first window program of a prefix inherits them and would
// hold a pipe open for half a minute.)
TEST(WindowsWindowProgram, AnswersHelpAndVersionOnItsOutput)
{
    test::TTempDir dir;
    const auto run = [&](const char* option, std::string& out) {
        const TProcessResult result = RunProcess(
            {"/bin/sh", "-c", "exec \"$0\" run \"$1\" \"$2\" \"$3\" >answer.txt 2>errors.txt",
             WineTool, WinePrefix, MORVANE_WINDOWS_WINDOW, option},
            dir.Path());
        const std::vector<uint8_t> bytes = ReadBytes(dir.Path() / "answer.txt");
        out.assign(bytes.begin(), bytes.end());
        return result.status;
    };
    std::string version;
    EXPECT_EQ(run("--version", version), 0);
    EXPECT_EQ(version, std::string("morvane ") + MORVANE_VERSION + "\n");
    std::string help;
    EXPECT_EQ(run("-h", help), 0);
    EXPECT_EQ(help.rfind("Usage: morvane [--encrypt | --decrypt] [FILE...]\n", 0), 0u) << help;
    EXPECT_NE(help.find("morvane-cli.exe does the same jobs"), std::string::npos) << help;
}

} // namespace
} // namespace mv::cli
