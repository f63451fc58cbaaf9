// The Windows self-decrypting module (extractor-win64.dat) run as a Windows user runs it: each
// self-decrypting .exe is the module, a container made here (or a golden one written by an
// independent implementation) and the trailer, started under Wine in a fresh folder, from a
// console or with a password file.
#include "engine/ContainerHeader.h"
#include "engine/SfxTrailer.h"
#include "engine/Work.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowsProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

namespace mv::sfx {
namespace {

using engine::TJobOutcome;
using test::ReadBytes;
using test::RunProcess;
using test::TProcessResult;
using test::WriteBytes;
namespace fs = std::filesystem;

const fs::path Module = MORVANE_WINDOWS_MODULE;
const std::string WineTool = MORVANE_WINE_TOOL;
const std::string WinePrefix = MORVANE_WINE_PREFIX;
const std::string Password = "parol\xC4\x83 de test"; // "parolă de test"
const std::string GoldenPassword = "golden password";

// What a Windows console shows is drawn with escape sequences by Wine on a terminal (a space is
// often a move of the cursor): the text alone, for the tests to read.
std::string WithoutEscapes(const std::string& screen)
{
    static const std::regex forward("\x1B\\[([0-9]*)C");
    static const std::regex escapes("\x1B(\\[[0-9;?]*[A-Za-z]|\\][^\x07]*\x07|[()][A-Z0-9]|[=>])");
    std::string text;
    auto last = screen.cbegin();
    for (auto it = std::sregex_iterator(screen.begin(), screen.end(), forward);
         it != std::sregex_iterator(); ++it) {
        text.append(last, screen.cbegin() + it->position());
        const std::string count = (*it)[1];
        text.append(count.empty() ? 1 : std::stoul(count), ' ');
        last = screen.cbegin() + it->position() + it->length();
    }
    text.append(last, screen.cend());
    text = std::regex_replace(text, escapes, "");
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// path as a Windows program names it (Wine's drive Z: is the root of the Linux file system).
std::string WindowsPath(const fs::path& path)
{
    std::string text = "Z:" + fs::absolute(path).string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

class WindowsExtractorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(buildDir());
        fs::create_directory(runDir());
        WriteBytes(passwordFile(), {Password.begin(), Password.end()});
        WriteBytes(goldenPasswordFile(), {GoldenPassword.begin(), GoldenPassword.end()});
    }

    fs::path buildDir() const { return dir / "build"; }
    fs::path runDir() const { return dir / "run"; }
    fs::path passwordFile() const { return dir / "password.txt"; }
    fs::path goldenPasswordFile() const { return dir / "golden-password.txt"; }
    fs::path exe() const { return runDir() / exeName; }

    // The module, container and trailer as one .exe in the run folder.
    void Wrap(const std::vector<uint8_t>& container)
    {
        std::vector<uint8_t> bytes = ReadBytes(Module);
        bytes.insert(bytes.end(), container.begin(), container.end());
        // The trailer counts the bytes after the container's header.
        const engine::TSfxTrailerBytes trailer =
            engine::EncodeSfxTrailer(static_cast<int64_t>(container.size()) - engine::HeaderSize);
        bytes.insert(bytes.end(), trailer.begin(), trailer.end());
        WriteBytes(exe(), bytes);
    }

    // report.txt of size bytes (half of it text, so it compresses), encrypted here and wrapped.
    void Build(uint8_t algorithm, uint8_t mode, bool compressed, size_t size = 40000,
               const std::string& name = "report.txt")
    {
        engine::CurrentHeader.Clear();
        const fs::path input = buildDir() / name;
        plain = test::HalfTextBytes(size, size * 7 + algorithm);
        WriteBytes(input, plain);
        engine::TJobOptions options;
        options.AlgorithmIndex = algorithm;
        options.CipherModeIndex = mode;
        options.IncludePass = true;
        options.IncludeCRC = true;
        test::TRecordingHost host;
        host.PasswordText = Password;
        const fs::path container = buildDir() / "report.mvx";
        fs::remove(container);
        const engine::TJobResult result =
            compressed ? engine::EncryptCompressedFile(host, options, input, container)
                       : engine::EncryptFile(host, options, input, container);
        ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
        Wrap(ReadBytes(container));
    }

    std::vector<std::string> Words(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {WineTool, "run", WinePrefix, exe().filename().string()});
        return args;
    }

    // A Windows program ends its lines with CR LF: the tests read them without the CR.
    TProcessResult Run(std::vector<std::string> args)
    {
        TProcessResult result = RunProcess(Words(std::move(args)), runDir());
        EXPECT_FALSE(result.hung) << "the module hung";
        if (!result.out.empty()) {
            EXPECT_NE(result.out.find("\r\n"), std::string::npos) << result.out;
        }
        for (std::string* text : {&result.out, &result.err})
            text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
        return result;
    }

    TProcessResult RunWithPassword(std::vector<std::string> args = {}, const fs::path& file = {})
    {
        args.insert(args.begin(),
                    {"--password-file", WindowsPath(file.empty() ? passwordFile() : file)});
        return Run(args);
    }

    std::vector<std::string> RunDirNames() const { return test::NamesIn(runDir()); }

    test::TTempDir dir;
    std::vector<uint8_t> plain;
    std::string exeName = "report.exe";
};

TEST_F(WindowsExtractorTest, IsAWindowsConsoleProgramThatNeedsOnlyTheSystemsOwnLibraries)
{
    const std::vector<uint8_t> bytes = ReadBytes(Module);
    // The Windows console (subsystem 3), and the kernel's and the C library's DLLs only.
    EXPECT_EQ(test::WindowsSubsystem(bytes), 3);
    EXPECT_EQ(test::ImportedDlls(bytes), (std::vector<std::string>{"kernel32.dll", "msvcrt.dll"}));
}

// Every cipher and mode, plain and compressed, made by morvane-cli encrypt --sfx (whose target
// is Windows unless told otherwise): restored byte for byte in a fresh folder.
TEST_F(WindowsExtractorTest, RestoresEveryCipherAndModePlainAndCompressedMadeByTheCli)
{
    const fs::path input = buildDir() / "report.txt";
    for (const char* algorithm : {"twofish", "aes", "rc2", "gost", "cast128", "blowfish"}) {
        for (const char* mode : {"cbc", "cfb8", "cfb", "ofb"}) {
            for (const bool compressed : {false, true}) {
                SCOPED_TRACE(std::string(algorithm) + " " + mode +
                             (compressed ? " compressed" : " plain"));
                fs::remove_all(runDir());
                fs::create_directory(runDir());
                plain = test::HalfTextBytes(compressed ? 70000 : 40000, plain.size() + 1);
                WriteBytes(input, plain);
                std::vector<std::string> words = {
                    MORVANE_CLI, "encrypt",         "--sfx",
                    "-a",        algorithm,         "-m",
                    mode,        "--password-file", passwordFile().string(),
                    "-o",        exe().string(),    input.string()};
                if (compressed)
                    words.insert(words.begin() + 2, "--compress");
                const TProcessResult made = RunProcess(words, dir.Path());
                ASSERT_EQ(made.status, 0) << made.out << made.err;
                const TProcessResult run = RunWithPassword();
                ASSERT_EQ(run.status, 0) << run.out << run.err;
                EXPECT_EQ(run.out.rfind("Decryption OK >> Z:\\", 0), 0u) << run.out;
                EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe", "report.txt"}));
                EXPECT_EQ(ReadBytes(runDir() / "report.txt"), plain);
            }
        }
    }
}

// The golden containers of an independent writer, inside the Windows module: the self-decrypting
// layouts, and a container of a Romanian Windows system (code page 1250 password and name).
TEST_F(WindowsExtractorTest, RestoresGoldenContainersRewrappedWithTheWindowsModule)
{
    struct TGolden
    {
        const char* file;
        const char* plain;
        const char* restoredAs;
        std::string password;
    };
    const TGolden goldens[] = {
        {"sfx-twofish-cbc-plain.exe", "mixed.bin", "mixed.bin", GoldenPassword},
        {"sfx-blowfish-ofb-compressed.exe", "text.txt", "text.txt", GoldenPassword},
        {"cp1250-twofish-cbc-plain.mvx", "text.txt",
         "raport_\xC5\x9F"
         "edin\xC5\xA3\xC4\x83.txt",
         "cuv\xC3\xA2nt \xC5\x9Fi \xC5\xA3"
         "ar\xC4\x83"},
    };
    for (const TGolden& golden : goldens) {
        SCOPED_TRACE(golden.file);
        fs::remove_all(runDir());
        fs::create_directory(runDir());
        std::vector<uint8_t> bytes = ReadBytes(test::DataPath("golden/") / golden.file);
        if (fs::path(golden.file).extension() == ".exe") {
            // The stand-in module is 50,000 bytes; the trailer the last 16.
            bytes =
                std::vector<uint8_t>(bytes.begin() + 50000, bytes.end() - engine::SfxTrailerSize);
        }
        Wrap(bytes);
        const fs::path file = dir / "golden-typed.txt";
        WriteBytes(file, {golden.password.begin(), golden.password.end()});
        const TProcessResult run = RunWithPassword({}, file);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(ReadBytes(runDir() / golden.restoredAs),
                  ReadBytes(test::DataPath("golden/") / golden.plain));
    }
}

TEST_F(WindowsExtractorTest, InfoTellsTheHeaderWithoutAPassword)
{
    Build(3, 2, true, 70000);
    const TProcessResult run = Run({"--info"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* line : {"name:            report.txt\n", "restored as:     report.txt\n",
                             "mode:            CFB block (2)\n", "compressed:      yes\n",
                             "plain size:      70000 bytes\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
    EXPECT_EQ(RunDirNames(), std::vector<std::string>{"report.exe"});
}

TEST_F(WindowsExtractorTest, RefusalsHaveTheirStatusesAndLeaveNothing)
{
    // A wrong password (the check value tells): 4.
    Build(0, 0, false);
    const std::string wrong = "parola gresita";
    const fs::path wrongFile = dir / "wrong.txt";
    WriteBytes(wrongFile, {wrong.begin(), wrong.end()});
    TProcessResult run = RunWithPassword({}, wrongFile);
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_EQ(RunDirNames(), std::vector<std::string>{"report.exe"});

    // A damaged compressed body: 6, nothing under the name.
    Build(4, 1, true, 70000);
    std::vector<uint8_t> bytes = ReadBytes(exe());
    const int64_t containerEnd = static_cast<int64_t>(bytes.size()) - engine::SfxTrailerSize;
    bytes[static_cast<size_t>(containerEnd - 100)] ^= 0x55;
    WriteBytes(exe(), bytes);
    run = RunWithPassword();
    EXPECT_EQ(run.status, 6) << run.err;
    EXPECT_EQ(RunDirNames(), std::vector<std::string>{"report.exe"});

    // Cut short: no trailer, no container: 3.
    Build(1, 0, false);
    bytes = ReadBytes(exe());
    bytes.resize(bytes.size() - 1000);
    WriteBytes(exe(), bytes);
    run = RunWithPassword();
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(RunDirNames(), std::vector<std::string>{"report.exe"});
}

TEST_F(WindowsExtractorTest, AnExistingFileIsReplacedOnlyWithForceAndVerifyReadsBack)
{
    Build(5, 0, false);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteBytes(runDir() / "report.txt", old);
    // Nobody to ask (no console): refused, with the hint.
    TProcessResult run = RunWithPassword();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("use -f"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(runDir() / "report.txt"), old);
    run = RunWithPassword({"-f", "--verify"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(runDir() / "report.txt"), plain);
    EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe", "report.txt"}));
}

TEST_F(WindowsExtractorTest, StoredNamesAreRestoredAsTextOrChangedWhereWindowsRefusesThem)
{
    const struct
    {
        std::string stored;
        std::string restored;
    } names[] = {
        // "Şcoală – notă.txt" (what a Romanian Windows system writes: S with cedilla).
        {"\xC5\x9E"
         "coal\xC4\x83 \xE2\x80\x93 not\xC4\x83.txt",
         "\xC5\x9E"
         "coal\xC4\x83 \xE2\x80\x93 not\xC4\x83.txt"},
        {"CON", "_CON"},
        {"aux.txt", "_aux.txt"},
        {"plan: <v2>?.txt", "plan_ _v2__.txt"},
        // ("a:b" is a drive prefix everywhere: only "b" is kept.)
        {"a:b|c*.txt", "b_c_.txt"},
        {"ends with dots..", "ends with dots__"},
    };
    for (const auto& [stored, restored] : names) {
        SCOPED_TRACE(stored);
        fs::remove_all(runDir());
        fs::create_directory(runDir());
        Build(0, 0, false, 3000, stored);
        const TProcessResult run = RunWithPassword();
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> expected{"report.exe", restored};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(RunDirNames(), expected);
        EXPECT_EQ(ReadBytes(runDir() / restored), plain);
        // A changed name is said.
        EXPECT_EQ(run.err.find("restored as \"" + restored + "\"") != std::string::npos,
                  stored != restored)
            << run.err;
    }
}

// A Romanian user's names on Windows: "raport_ședință.txt" under a password of plain letters (the
// 1250 bytes of the name hold ş ţ, the tag behind them ș ț) comes back exactly, in a folder and
// from a .exe whose own names are Romanian; the last lines name both right; info reads it; and a
// result known wrong is kept beside it under the same name with its suffix.
TEST_F(WindowsExtractorTest, RomanianNamesComeBackAndAreShownAsTheyWereWritten)
{
    const std::string name = "raport_\xC8\x99"
                             "edin\xC8\x9B\xC4\x83.txt";
    const std::string folder = "Desc\xC4\x83rc\xC4\x83ri"; // Descărcări
    exeName = "raport_\xC8\x99"
              "edin\xC8\x9B\xC4\x83.exe";
    const fs::path input = buildDir() / name;
    plain = test::HalfTextBytes(5000, 11);
    WriteBytes(input, plain);
    const fs::path plainPassword = dir / "plain-password.txt";
    WriteBytes(plainPassword, {'p', 'a', 'r', 'o', 'l', 'a'});
    const TProcessResult made =
        RunProcess({MORVANE_CLI, "encrypt", "--sfx", "--password-file", plainPassword.string(),
                    "-o", exe().string(), input.string()},
                   dir.Path());
    ASSERT_EQ(made.status, 0) << made.err;
    // The Windows program's bytes: the name in code page 1250.
    const std::vector<uint8_t> exeBytes = ReadBytes(exe());
    const std::string bytes(exeBytes.begin(), exeBytes.end());
    EXPECT_NE(bytes.find(std::string("\x12raport_\xBA"
                                     "edin\xFE\xE3.txt")),
              std::string::npos);

    fs::create_directory(runDir() / folder);
    const std::string target = WindowsPath(runDir() / folder);
    TProcessResult run = Run({"--password-file", WindowsPath(plainPassword), "-d", target});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::NamesIn(runDir() / folder), std::vector<std::string>{name});
    EXPECT_EQ(ReadBytes(runDir() / folder / name), plain);
    EXPECT_NE(run.out.find("Decryption OK >> " + WindowsPath(exe()) + "\nRestored " + name +
                           " in " + target + ".\n"),
              std::string::npos)
        << run.out;

    const TProcessResult info = Run({"--info"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out.rfind("name:            " + name + "\nrestored as:     " + name + "\n", 0),
              0u)
        << info.out;
    const TProcessResult help = Run({"--help"});
    EXPECT_EQ(help.out.rfind("usage: " + exeName + " [-d DIR]", 0), 0u) << help.out;

    // A damaged body: the CRC-32 does not match, and the copy kept beside says so in its name.
    std::vector<uint8_t> damaged = exeBytes;
    damaged[damaged.size() - 16 - 100] ^= 0x40;
    WriteBytes(exe(), damaged);
    fs::remove(runDir() / folder / name);
    run = Run({"--password-file", WindowsPath(plainPassword), "-d", target});
    EXPECT_EQ(run.status, 5) << run.err;
    EXPECT_EQ(test::NamesIn(runDir() / folder), (std::vector<std::string>{name + ".crc-mismatch"}));
    EXPECT_NE(run.err.find(name + ".crc-mismatch"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(".part"), std::string::npos) << run.err;
}

TEST_F(WindowsExtractorTest, OnItsOwnConsoleThePasswordIsTypedWithoutEchoAndTheFileGoesBesideIt)
{
    Build(1, 3, true, 70000);
    // Started from another folder, by its full name, as a double click starts it: the file is
    // restored beside it all the same.
    test::TPtyProcess session({WineTool, "run", WinePrefix, WindowsPath(exe())}, dir.Path());
    // Before the password: what the file holds and where it goes.
    // (Wine draws the console with escape sequences, a space often as a move of the cursor: the
    // prompts are awaited by a word, the whole text read once the screen is done.)
    ASSERT_TRUE(session.Expect("Password")) << WithoutEscapes(session.Seen());
    // Wine's console takes the terminal over (echo off, its own line editing) once the program
    // reads: typed before that, the terminal itself would echo the password.
    auto waitForEchoOff = [&] {
        bool echoOff = false;
        for (int wait = 0; wait < 200 && !(echoOff = session.EchoOff()); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return echoOff;
    };
    ASSERT_TRUE(waitForEchoOff()) << "the terminal still echoes";
    // A mistyped password costs nothing but another try.
    session.Type("parola gresita\r");
    ASSERT_TRUE(session.Expect("tries.")) << WithoutEscapes(session.Seen());
    ASSERT_TRUE(session.Expect("Password")) << WithoutEscapes(session.Seen());
    ASSERT_TRUE(waitForEchoOff()) << "the terminal still echoes";
    session.Type(Password + "\r");
    // A console of its own (as after a double click, and as Wine gives one to a program started
    // from a terminal): the folder is offered, and the result stays on the screen until Enter.
    ASSERT_TRUE(session.Expect("[y/N]")) << WithoutEscapes(session.Seen());
    session.Type("n\r");
    ASSERT_TRUE(session.Expect("Press Enter to close this window."))
        << WithoutEscapes(session.Seen());
    session.Type("\r");
    EXPECT_EQ(session.Finish(), 0) << WithoutEscapes(session.Seen());
    const std::string screen = WithoutEscapes(session.Seen());
    EXPECT_EQ(screen.find(Password), std::string::npos) << "the password was echoed:\n" << screen;
    EXPECT_EQ(screen.find("parola gresita"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Decryption OK >> "), std::string::npos) << screen;
    for (const std::string& said :
         {"This file holds report.txt (68 KB, Rijndael). It will be restored in " +
              WindowsPath(runDir()) + ".",
          std::string("Invalid password ! 2 more tries."),
          "Restored report.txt in " + WindowsPath(runDir()) + ".",
          "Show the folder " + WindowsPath(runDir()) + "? [y/N]"})
        EXPECT_NE(screen.find(said), std::string::npos) << said << " in\n" << screen;
    EXPECT_EQ(ReadBytes(runDir() / "report.txt"), plain);
}

// Ctrl-C stops the job, which removes what it wrote and ends with 130; a kill gives it no say,
// and the system removes the output marked for deletion when the process is gone.
// A salvage on Windows keeps what it recovers under the name a restore would take there, with
// .salvaged behind it: a device name, a reserved character or trailing dots never make it fail.
// It asks nothing and needs no -f when the restored name is taken, and numbers a taken .salvaged.
TEST_F(WindowsExtractorTest, SalvageFollowsTheWindowsNameRule)
{
    const struct
    {
        std::string stored;
        std::string restored;
    } names[] = {
        {"CON", "_CON"},
        {"aux.txt", "_aux.txt"},
        {"plan: <v2>?.txt", "plan_ _v2__.txt"},
        {"ends with dots..", "ends with dots__"},
    };
    for (const bool compressed : {true, false}) {
        for (const auto& [stored, restored] : names) {
            SCOPED_TRACE(stored + (compressed ? ", compressed" : ", plain"));
            fs::remove_all(runDir());
            fs::create_directory(runDir());
            Build(0, 0, compressed, 100000, stored);
            std::vector<uint8_t> bytes = ReadBytes(exe());
            const size_t containerEnd = bytes.size() - engine::SfxTrailerSize;
            if (compressed) {
                // A bit of the last of four chunks, just before the table's eight bytes.
                bytes[containerEnd - 8 - 20] ^= 0x08;
            } else {
                // Cut: the trailer moves with it, so the module still finds its container.
                const std::vector<uint8_t> trailer(bytes.end() - engine::SfxTrailerSize,
                                                   bytes.end());
                bytes.resize(containerEnd - 40000);
                const engine::TSfxTrailerBytes shorter = engine::EncodeSfxTrailer(
                    static_cast<int64_t>(bytes.size() - ReadBytes(Module).size()) -
                    engine::HeaderSize);
                bytes.insert(bytes.end(), shorter.begin(), shorter.end());
            }
            WriteBytes(exe(), bytes);
            // The restored name is taken, and so is its first .salvaged.
            WriteBytes(runDir() / restored, {'m', 'i', 'n', 'e'});
            WriteBytes(runDir() / (restored + ".salvaged"), {'o', 'l', 'd'});
            const TProcessResult run = RunWithPassword({"--salvage"});
            EXPECT_EQ(run.status, 6) << run.err;
            EXPECT_EQ(run.err.find("-f"), std::string::npos) << run.err;
            EXPECT_EQ(ReadBytes(runDir() / restored), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
            std::vector<std::string> expected{"report.exe", restored, restored + ".salvaged",
                                              restored + ".salvaged.1",
                                              restored + ".salvaged.1.txt"};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(RunDirNames(), expected) << run.err;
            const std::vector<uint8_t> salvaged = ReadBytes(runDir() / (restored + ".salvaged.1"));
            // What is kept is right where it is not zero: the first chunk whole, or the prefix
            // before the cut.
            ASSERT_GE(salvaged.size(), size_t{32767});
            EXPECT_TRUE(std::equal(salvaged.begin(), salvaged.begin() + 32767, plain.begin()));
        }
    }
}

TEST_F(WindowsExtractorTest, CtrlCOrAKillInTheMiddleLeavesNothing)
{
    // Large enough to be stopped in the middle.
    Build(0, 0, false, 96 * 1024 * 1024);
    for (const auto& [signal, status] :
         {std::pair{SIGINT, 130}, std::pair{SIGKILL, 128 + SIGKILL}}) {
        SCOPED_TRACE(signal);
        test::TPtyProcess session(Words({"--password-file", WindowsPath(passwordFile())}),
                                  runDir());
        ASSERT_TRUE(session.Expect("%")) << WithoutEscapes(session.Seen());
        session.Signal(signal);
        EXPECT_EQ(session.Finish(), status) << WithoutEscapes(session.Seen());
        // Wine's server closes a killed process's files a moment after it is gone.
        for (int wait = 0; wait < 100 && RunDirNames().size() > 1; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(RunDirNames(), std::vector<std::string>{"report.exe"});
    }
}

} // namespace
} // namespace mv::sfx
