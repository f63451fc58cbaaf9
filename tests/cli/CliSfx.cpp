// morvane-cli encrypt --sfx: the self-decrypting jobs from the terminal, their default output
// name, and the file they write restoring itself with the module beside the program.
#include "cli/CliArguments.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace mv::test {
namespace {

namespace fs = std::filesystem;

// Runs words[0] (not morvane-cli) in cwd without a terminal; stdout and stderr both in out.
TRunResult RunProgram(std::vector<std::string> words, const fs::path& cwd)
{
    TProcessOptions options;
    options.mergeErr = true;
    return RunProcess(std::move(words), cwd, options);
}

// A program directory of its own: a copy of morvane-cli beside a stand-in Windows module (any
// bytes: it is copied, never run here) and the built Linux module, which runs.
class CliSfx : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(dir / "run");
        fs::create_directory(programDir());
        fs::copy_file(MORVANE_CLI_PROGRAM, programDir() / "morvane-cli");
        windowsModule = PseudoRandomBytes(30000, 21);
        WriteBytes(programDir() / "extractor-win64.dat", windowsModule);
        fs::copy_file(fs::path(MORVANE_CLI_PROGRAM).parent_path() / "extractor.dat",
                      programDir() / "extractor.dat");
        WriteFile(dir / "pw", "sfx password\n");
        const std::vector<uint8_t> bytes = PseudoRandomBytes(70000, 11);
        plain.assign(bytes.begin(), bytes.end());
        for (size_t at = 0; at + 512 <= plain.size(); at += 1024)
            std::fill(plain.begin() + at, plain.begin() + at + 512, 'z');
        WriteFile(dir / "report.txt", plain);
    }

    fs::path programDir() const { return dir / "program"; }

    // morvane-cli of the program directory, in the temporary directory, without a terminal.
    TRunResult Cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), (programDir() / "morvane-cli").string());
        return RunProcess(std::move(args), dir.Path());
    }

    TRunResult Restore(const std::string& exe, std::vector<std::string> args = {})
    {
        args.insert(args.begin(), {exe, "--password-file", dir / "pw"});
        return RunProgram(args, dir / "run");
    }

    TTempDir dir;
    std::string plain;
    std::vector<uint8_t> windowsModule;
};

TEST_F(CliSfx, ParsesOnlyForEncrypt)
{
    cli::TCliArguments a;
    const char* encrypt[] = {"morvane-cli", "encrypt", "--sfx", "--compress", "x"};
    ASSERT_EQ(cli::ParseArguments(5, encrypt, a).outcome, cli::TParseOutcome::Run);
    EXPECT_TRUE(a.selfExtract && a.compress);
    cli::TCliArguments b;
    const char* decrypt[] = {"morvane-cli", "decrypt", "--sfx", "c"};
    EXPECT_EQ(cli::ParseArguments(4, decrypt, b).outcome, cli::TParseOutcome::Error);
    EXPECT_NE(cli::HelpText(cli::TCommand::Encrypt).find("  --sfx "), std::string::npos);
}

// The system chosen decides the module at the head and the name: ".exe" with the Windows module
// by default, ".run" with the Linux one, which restores its file when run here. Either kind is a
// self-decrypting file to info and decrypt.
TEST_F(CliSfx, TheTargetChoosesTheModuleAndTheName)
{
    const std::vector<uint8_t> linuxModule = ReadBytes(programDir() / "extractor.dat");
    const struct
    {
        std::vector<std::string> words; // what chooses the system
        const char* output;
        const std::vector<uint8_t>* module;
        bool runsHere;
    } targets[] = {
        {{}, "report.exe", &windowsModule, false},
        {{"--sfx-target", "windows"}, "report.exe", &windowsModule, false},
        {{"--sfx-target=linux"}, "report.run", &linuxModule, true},
    };
    for (const auto& t : targets) {
        for (const bool compress : {false, true}) {
            SCOPED_TRACE(std::string(t.output) + (t.words.empty() ? " by default" : "") +
                         (compress ? ", compressed" : ""));
            std::vector<std::string> args = {"encrypt",  "-a",        "aes",   "-m",
                                             "ofb",      "--crc",     "--sfx", "--password-file",
                                             dir / "pw", "report.txt"};
            args.insert(args.begin() + 1, t.words.begin(), t.words.end());
            if (compress)
                args.insert(args.begin() + 1, "--compress");
            fs::remove(dir / "report.exe");
            fs::remove(dir / "report.run");
            const TRunResult built = Cli(args);
            ASSERT_EQ(built.status, 0) << built.err;
            EXPECT_EQ(built.out, "Encryption OK >> report.txt\n");
            const fs::path output = dir / t.output;
            struct stat st
            {
            };
            ASSERT_EQ(stat(output.c_str(), &st), 0);
            EXPECT_NE(st.st_mode & S_IXUSR, 0u);
            EXPECT_FALSE(Exists(dir / (t.runsHere ? "report.exe" : "report.run")));
            const std::vector<uint8_t> written = ReadBytes(output);
            ASSERT_GT(written.size(), t.module->size());
            EXPECT_TRUE(std::equal(t.module->begin(), t.module->end(), written.begin()));

            // Beside the module's bytes and before the trailer lies a container of the kind asked.
            const TRunResult info = Cli({"info", output});
            EXPECT_EQ(info.status, 0) << info.err;
            EXPECT_EQ(info.out.rfind("self-decrypting: yes", 0), 0u) << info.out;
            EXPECT_NE(info.out.find(compress ? "compressed:      yes" : "compressed:      no"),
                      std::string::npos)
                << info.out;
            fs::remove(dir / "run/report.txt");
            const TRunResult decrypted =
                Cli({"decrypt", "-d", "run", "--password-file", dir / "pw", t.output});
            ASSERT_EQ(decrypted.status, 0) << decrypted.err;
            EXPECT_EQ(ReadFile(dir / "run/report.txt"), plain);
            if (!t.runsHere)
                continue;
            fs::remove(dir / "run/report.txt");
            const TRunResult restored = Restore(output);
            ASSERT_EQ(restored.status, 0) << restored.out;
            EXPECT_EQ(ReadFile(dir / "run/report.txt"), plain);
            const TRunResult shown = Restore(output, {"--info"});
            EXPECT_NE(shown.out.find(compress ? "compressed:      yes" : "compressed:      no"),
                      std::string::npos)
                << shown.out;
        }
    }
}

// A user can check and open their own self-decrypting file with the program that wrote it.
TEST_F(CliSfx, DecryptRestoresASelfDecryptingFile)
{
    for (const bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        std::vector<std::string> args = {"encrypt",  "-f",        "--sfx",
                                         "--check",  "--crc",     "--password-file",
                                         dir / "pw", "report.txt"};
        if (compress)
            args.insert(args.begin() + 1, "--compress");
        ASSERT_EQ(Cli(args).status, 0);
        fs::remove(dir / "run/report.txt");
        const TRunResult d =
            Cli({"decrypt", "-d", "run", "--password-file", dir / "pw", "report.exe"});
        ASSERT_EQ(d.status, 0) << d.err;
        EXPECT_EQ(d.out, "Decryption OK >> report.exe\n  restored as report.txt in " +
                             (dir / "run").string() + "\n");
        EXPECT_EQ(ReadFile(dir / "run/report.txt"), plain);
    }
    // A wrong password is told as for any container, and nothing is restored.
    WriteFile(dir / "wrong", "not it\n");
    fs::remove(dir / "run/report.txt");
    const TRunResult w = RunCli(
        {"decrypt", "-d", "run", "--password-file", dir / "wrong", "report.exe"}, dir.Path());
    EXPECT_EQ(w.status, 4) << w.err;
    EXPECT_FALSE(Exists(dir / "run/report.txt"));
    // With --wipe the self-decrypting file goes once its file is restored.
    const TRunResult wiped =
        RunCli({"decrypt", "-d", "run", "--wipe", "--password-file", dir / "pw", "report.exe"},
               dir.Path());
    EXPECT_EQ(wiped.status, 0) << wiped.err;
    EXPECT_EQ(ReadFile(dir / "run/report.txt"), plain);
    EXPECT_FALSE(Exists(dir / "report.exe"));
}

// A cut self-decrypting file: its trailer leads nowhere, so it holds no container.
TEST_F(CliSfx, ACutSelfDecryptingFileIsNoContainer)
{
    ASSERT_EQ(Cli({"encrypt", "--sfx", "--password-file", dir / "pw", "report.txt"}).status, 0);
    std::string bytes = ReadFile(dir / "report.exe");
    const std::string trailer = bytes.substr(bytes.size() - 16);
    WriteFile(dir / "cut.exe", bytes.substr(0, bytes.size() - 1000) + trailer);
    const TRunResult info = RunCli({"info", "cut.exe"}, dir.Path());
    EXPECT_EQ(info.status, 3) << info.out;
    EXPECT_NE(info.err.find("cut.exe: Invalid input file type !"), std::string::npos) << info.err;
    const TRunResult d =
        RunCli({"decrypt", "-d", "run", "--password-file", dir / "pw", "cut.exe"}, dir.Path());
    EXPECT_EQ(d.status, 3) << d.err;
    EXPECT_FALSE(Exists(dir / "run/report.txt"));
}

// The mended fault, from the terminal: without the chosen system's module beside the program
// (the other system's does not stand in) nothing is asked, the missing file is named and an
// existing file of the output's name is left as it was.
TEST_F(CliSfx, WithoutTheModuleAnExistingOutputIsKept)
{
    const fs::path program = dir.Path() / "bare" / "morvane-cli";
    fs::create_directory(program.parent_path());
    fs::copy_file(MORVANE_CLI_PROGRAM, program);
    const struct
    {
        const char* target;
        const char* missing;
        const char* present; // nullptr: no module at all
        const char* output;
    } cases[] = {
        {"windows", "extractor-win64.dat", nullptr, "report.exe"},
        {"windows", "extractor-win64.dat", "extractor.dat", "report.exe"},
        {"linux", "extractor.dat", "extractor-win64.dat", "report.run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) +
                     (c.present ? " beside " + std::string(c.present) : ""));
        for (const char* module : {"extractor.dat", "extractor-win64.dat"})
            fs::remove(program.parent_path() / module);
        if (c.present)
            WriteFile(program.parent_path() / c.present, "a module");
        WriteFile(dir / c.output, "keep");
        // No terminal: a question or a password asked would end the call otherwise.
        const TRunResult run = RunProgram(
            {program.string(), "encrypt", "--sfx", "--sfx-target", c.target, "report.txt"},
            dir.Path().string());
        EXPECT_EQ(run.status, 1);
        const std::string& err = run.out;
        // The terminal's form of the message: its lines joined into one.
        EXPECT_NE(err.find("Unable to find SFX module. Please reinstall Morvane! " +
                           (program.parent_path() / c.missing).string()),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("password"), std::string::npos) << err;
        EXPECT_EQ(ReadFile(dir / c.output), "keep");
    }
}

} // namespace
} // namespace mv::test
