// The real SFX module at work: self-decrypting files built by the engine's jobs on the built
// extractor.dat, run as a user runs them, in a fresh directory.
#include "engine/ContainerHeader.h"
#include "engine/WorkSfx.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <sys/stat.h>

namespace mv::sfx {
namespace {

using engine::TJobOutcome;
using test::ReadBytes;
using test::RunProcess;
using test::TProcessResult;
using test::WriteBytes;
namespace fs = std::filesystem;

// Builds self-decrypting files with the engine's jobs, on the module at ModulePath, and runs them
// as separate processes to check what a recipient sees: restored files, prompts, messages and exit
// statuses. ExtractorTest gives each test a temporary tree with a build directory, a run directory
// and a password file. Build writes a plain input, runs the plain or compressed job and copies the
// result to report.exe in the run directory. Run and RunWithPassword then start that copy there.
// Damage tests patch the copied bytes, counting from the module's size, which is where the
// container begins.
const fs::path ModulePath = MORVANE_SFX_MODULE;
// SetUp writes this password to the password file, and Build hands it to the job host, so a
// default build and RunWithPassword always agree.
const std::string Password = "sfx test password";

// One build's options. A default TBuild is 40000 plain bytes, uncompressed, with both the password
// check value and a CRC-32, so Build({}) gives a file that confirms itself.
struct TBuild
{
    // Index into the engine's cipher list; the tests expect 0 to show as Twofish and 5 as
    // Blowfish.
    uint8_t algorithm = 0;
    // Index into the cipher modes; --info shows mode 3 as "OFB (3)".
    uint8_t mode = 0;
    // Chooses EncryptCompressedToSelfExtractor over EncryptToSelfExtractor; a compressed body
    // confirms the result on its own.
    bool compressed = false;
    // Stores the password check value, which proves the password but not the content.
    bool pass = true;
    // Stores a CRC-32 of the plain data.
    bool crc = true;
    // Plain size in bytes; 0 is allowed and gives an empty file.
    size_t size = 40000;
};

// A build directory with the input and the self-decrypting file, a run directory that holds
// nothing but a copy of that file, and the password file outside both.
class ExtractorTest : public ::testing::Test
{
protected:
    // Runs before each test on the fresh temporary directory: both subdirectories must exist
    // before Build writes into them.
    void SetUp() override
    {
        fs::create_directory(buildDir());
        fs::create_directory(runDir());
        // The newline is kept so the file looks like a line someone typed; the names test also
        // writes one without a newline.
        const std::string line = Password + "\n";
        WriteBytes(passwordFile(), {line.begin(), line.end()});
    }

    fs::path buildDir() const { return dir / "build"; }
    fs::path runDir() const { return dir / "run"; }
    fs::path passwordFile() const { return dir / "password.txt"; }
    // The file under test always lives in the run directory, so the run directory begins with
    // report.exe and nothing else.
    fs::path exe() const { return runDir() / "report.exe"; }

    // Builds report.exe from report.txt and copies it, mode and all, into the run directory.
    void Build(const TBuild& b)
    {
        // CurrentHeader is shared engine state, so it is cleared to keep a previous build's header
        // out of this one.
        engine::CurrentHeader.Clear();
        const fs::path input = buildDir() / "report.txt";
        // Compressible too: every other kilobyte is text.
        plain = test::HalfTextBytes(b.size, b.size * 7 + b.algorithm);
        // The plain bytes are kept in the fixture so each test can compare restored or salvaged
        // output against them.
        WriteBytes(input, plain);
        engine::TJobOptions options;
        options.SfxTarget = engine::TSfxTarget::Linux;
        options.AlgorithmIndex = b.algorithm;
        options.CipherModeIndex = b.mode;
        options.IncludePass = b.pass;
        options.IncludeCRC = b.crc;
        test::TRecordingHost host;
        host.PasswordText = Password;
        const fs::path built = buildDir() / "report.exe";
        // Cleared so each build writes a new file rather than finding one from an earlier build in
        // the same test.
        fs::remove(built);
        const engine::TJobResult result =
            b.compressed ? engine::EncryptCompressedToSelfExtractor(host, options, input, built,
                                                                    ModulePath.parent_path())
                         : engine::EncryptToSelfExtractor(host, options, input, built,
                                                          ModulePath.parent_path());
        // The recorded host messages are printed when the job does not finish, since they carry
        // the engine's reason.
        ASSERT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
        // std::filesystem::copy_file fails by default when the target exists, so the previous copy
        // is removed first.
        fs::remove(exe());
        fs::copy_file(built, exe());
    }

    // Runs a program in the run directory with args after it; an empty program means the built
    // report.exe. A hang is reported here, and the result is still returned.
    TProcessResult Run(std::vector<std::string> args, const fs::path& program = {})
    {
        // The path becomes the first argument; the usage tests expect the module to name itself by
        // the last part only, as "report.exe".
        args.insert(args.begin(), program.empty() ? exe().string() : program.string());
        TProcessResult result = RunProcess(args, runDir());
        EXPECT_FALSE(result.hung) << "the module hung";
        return result;
    }

    TProcessResult RunWithPassword(std::vector<std::string> args = {})
    {
        // Prepended, so any extra options the caller passes come after the password file.
        args.insert(args.begin(), {"--password-file", passwordFile().string()});
        return Run(args);
    }

    // The tests compare this against lists in name order; the names test sorts its expectation for
    // this reason.
    std::vector<std::string> RunDirNames() const { return test::NamesIn(runDir()); }

    test::TTempDir dir;
    // Set by Build and read by the tests as the expected restored content.
    std::vector<uint8_t> plain;
};

// ---- Restoring ---------------------------------------------------------------------------------

class ExtractorRoundTrip : public ExtractorTest, public ::testing::WithParamInterface<TBuild>
{
};

// Cases without a CRC-32 and uncompressed end with status 7 even though the bytes come back right.
// In the list, the 32767-byte case (nothing stored) and the 1000-byte case (check value only) are
// those two.
TEST_P(ExtractorRoundTrip, RestoresTheFileInAFreshDirectory)
{
    const TBuild b = GetParam();
    Build(b);
    const TProcessResult run = RunWithPassword();
    // Unconfirmed without a CRC-32 or a compressed body (a check value proves only the
    // password): a status of its own, its own job line and a warning.
    const bool verified = b.compressed || b.crc;
    ASSERT_EQ(run.status, verified ? 0 : 7) << run.err;
    EXPECT_EQ(run.out, (verified ? "Decryption OK >> " : "Decryption not confirmed >> ") +
                           exe().string() + "\nRestored report.txt in " + runDir().string() +
                           ".\n");
    // Nothing but the executable and the restored file: no temporary or leftover file stays in the
    // run directory.
    EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe", "report.txt"}));
    EXPECT_EQ(ReadBytes(runDir() / "report.txt"), plain);
    // The warning on stderr appears exactly when the result is unverified; find returning npos
    // must match verified.
    EXPECT_EQ(run.err.find("Decryption not confirmed: ") == std::string::npos, verified) << run.err;
}

// Covers six cipher and mode pairs, both body kinds and sizes from 0 to 100000 bytes. The empty
// case is compressed, so it is still verified.
INSTANTIATE_TEST_SUITE_P(CiphersModesBodies, ExtractorRoundTrip,
                         ::testing::Values(TBuild{0, 0, false, true, true, 40000},
                                           TBuild{1, 1, true, true, true, 70000},
                                           TBuild{5, 3, false, false, false, 32767},
                                           TBuild{3, 2, true, false, false, 0},
                                           TBuild{2, 0, false, true, false, 1000},
                                           TBuild{4, 3, true, false, true, 100000}));

// Every name a Romanian or Western user gives comes back exactly, whatever the password's letters
// and the system's language, and the last line names it with its folder.
TEST_F(ExtractorTest, NamesComeBackAsTheyWereTypedWhateverThePasswordAndTheLanguage)
{
    std::string long250;
    // Each "ț" is two bytes of UTF-8, so 100 of them make 200 bytes; with 46 "x" and ".txt" the
    // name is 250 bytes long.
    for (int i = 0; i < 100; ++i)
        long250 += "\xC8\x9B"; // ț
    long250 += std::string(46, 'x') + ".txt";
    const std::vector<std::string> names = {
        "raport_\xC8\x99"
        "edin\xC8\x9B\xC4\x83.txt",
        "raport_\xC5\x9F"
        "edin\xC5\xA3\xC4\x83.txt",
        "ni\xC3\xB1o.txt",
        "na\xC3\xAFve_\xC3\xBC.txt",
        "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt",
        long250,
    };
    const std::vector<std::string> passwords = {"parola simpla", "par\xC4\x83la",
                                                "contrase\xC3\xB1"
                                                "a"};
    for (const std::string& name : names)
        for (const std::string& password : passwords) {
            // Builds straight into the run directory with its own StoredName instead of going
            // through Build, so the stored name differs from the input name "in.bin".
            engine::CurrentHeader.Clear();
            WriteBytes(buildDir() / "in.bin", {'d', 'a', 't', 'a'});
            engine::TJobOptions options;
            options.SfxTarget = engine::TSfxTarget::Linux;
            options.IncludePass = true;
            options.IncludeCRC = true;
            options.StoredName = name;
            test::TRecordingHost host;
            host.PasswordText = password;
            fs::remove(exe());
            ASSERT_EQ(engine::EncryptToSelfExtractor(host, options, buildDir() / "in.bin", exe(),
                                                     ModulePath.parent_path())
                          .Outcome,
                      TJobOutcome::Finished)
                << host.AllMessages();
            // Written without a trailing newline, unlike SetUp's file, and the run must still
            // succeed.
            WriteBytes(passwordFile(), {password.begin(), password.end()});
            // Each name and password is run under an English and a Romanian locale; the restored
            // name must not change with the locale.
            for (const char* language : {"LANG=en_US.UTF-8", "LANG=ro_RO.UTF-8"}) {
                SCOPED_TRACE(name + " / " + password + " / " + language);
                // The previous language's restored file is removed, since without -f an existing
                // file is refused with status 1.
                for (const std::string& left : RunDirNames())
                    if (left != "report.exe")
                        fs::remove(runDir() / left);
                test::TProcessOptions run;
                // LC_ALL and LC_CTYPE are set empty, which the C library treats as unset, so LANG
                // alone picks the locale.
                run.environment = {language, "LC_ALL=", "LC_CTYPE="};
                const TProcessResult result = RunProcess(
                    {exe().string(), "--password-file", passwordFile().string()}, runDir(), run);
                ASSERT_EQ(result.status, 0) << result.err;
                std::vector<std::string> expected = {name, "report.exe"};
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(RunDirNames(), expected);
                EXPECT_NE(result.out.find("Restored " + name + " in " + runDir().string() + "."),
                          std::string::npos)
                    << result.out;
            }
        }
}

// Checks both spellings of the target option, the separate "-d DIR" and "--directory=DIR".
TEST_F(ExtractorTest, RestoresIntoTheDirectoryGiven)
{
    Build({});
    const fs::path target = dir / "elsewhere";
    fs::create_directory(target);
    for (const std::vector<std::string>& form :
         {std::vector<std::string>{"-d", target.string()}, {"--directory=" + target.string()}}) {
        // Removed before each form so the second run does not meet the first run's output and get
        // refused.
        fs::remove(target / "report.txt");
        const TProcessResult run = RunWithPassword(form);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadBytes(target / "report.txt"), plain);
        EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe"}));
    }
}

// A pseudo-terminal stands in for a user. Without a password file the module prompts, and the test
// checks that echo is off while the password is typed.
TEST_F(ExtractorTest, PasswordIsAskedOnTheTerminalWithoutEcho)
{
    Build({1, 0, true});
    test::TPtyProcess session({exe().string()}, runDir());
    ASSERT_TRUE(session.Expect("Password : ")) << session.Seen();
    EXPECT_TRUE(session.EchoOff());
    session.Type(Password + "\n");
    EXPECT_EQ(session.Finish(), 0) << session.Seen();
    // Everything the terminal showed is searched, so a password echoed even once fails the test.
    EXPECT_EQ(session.Seen().find(Password), std::string::npos) << "the password was echoed";
    EXPECT_EQ(ReadBytes(runDir() / "report.txt"), plain);
}

// A typed password gets three tries, each saying how many are left; the text before the first
// prompt says what the file holds and where it goes. Nothing is written before the right one,
// and three wrong ones end with status 4.
TEST_F(ExtractorTest, ATypedPasswordGetsThreeTries)
{
    // 36 × 1024 = 36864 bytes, shown in the prompt text as "36 KB"; algorithm 0 is shown as
    // Twofish.
    Build({0, 0, false, true, true, 36 * 1024});
    {
        test::TPtyProcess session({exe().string()}, runDir());
        ASSERT_TRUE(session.Expect("This file holds report.txt (36 KB, Twofish). It will be "
                                   "restored in " +
                                   runDir().string() + "."))
            << session.Seen();
        ASSERT_TRUE(session.Expect("Password : ")) << session.Seen();
        session.Type("mistyped\n");
        ASSERT_TRUE(session.Expect("Invalid password ! 2 more tries.")) << session.Seen();
        ASSERT_TRUE(session.Expect("Password : ")) << session.Seen();
        // Checked while the process is still waiting at the second prompt: a wrong try leaves
        // nothing on disk.
        EXPECT_EQ(RunDirNames(), std::vector<std::string>{"report.exe"});
        session.Type(Password + "\n");
        ASSERT_TRUE(session.Expect("Restored report.txt in " + runDir().string() + "."))
            << session.Seen();
        EXPECT_EQ(session.Finish(), 0) << session.Seen();
        EXPECT_EQ(ReadBytes(runDir() / "report.txt"), plain);
    }
    fs::remove(runDir() / "report.txt");
    {
        test::TPtyProcess session({exe().string()}, runDir());
        // The empty first string matches at once, so each pass waits for its message and then the
        // prompt. Three wrong passwords are typed, and the last try's message says "One more try."
        for (const char* said :
             {"", "Invalid password ! 2 more tries.", "Invalid password ! One more try."}) {
            ASSERT_TRUE(session.Expect(said)) << session.Seen();
            ASSERT_TRUE(session.Expect("Password : ")) << session.Seen();
            session.Type("mistyped\n");
        }
        EXPECT_EQ(session.Finish(), 4) << session.Seen();
        EXPECT_NE(session.Seen().find("Invalid password !"), std::string::npos);
        EXPECT_EQ(RunDirNames(), std::vector<std::string>{"report.exe"});
    }
    // A password file is one try, as scripts expect.
    const std::string wrong = "mistyped\n";
    // The same wrong password from a file gets no retries, so stderr must not mention tries.
    WriteBytes(passwordFile(), {wrong.begin(), wrong.end()});
    const TProcessResult once = RunWithPassword();
    EXPECT_EQ(once.status, 4) << once.err;
    EXPECT_EQ(once.err.find("tries"), std::string::npos) << once.err;
}

// Without a terminal the module cannot ask about overwriting, so it refuses with status 1 unless
// -f is given.
TEST_F(ExtractorTest, ExistingFileIsReplacedOnlyWhenAllowed)
{
    Build({});
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteBytes(runDir() / "report.txt", old);
    // No terminal to ask on: refused with a hint, nothing replaced.
    TProcessResult run = RunWithPassword();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("use -f"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(runDir() / "report.txt"), old);
    run = RunWithPassword({"-f"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(runDir() / "report.txt"), plain);
}

// ---- Refusals and their exit statuses ----------------------------------------------------------

struct TWrongPasswordCase
{
    // Label printed with any failure.
    const char* name;
    TBuild build;
    // Expected exit status: 4 is a rejected password, 5 a CRC-32 mismatch and 7 an unconfirmed
    // result.
    int status;
    bool outputKept; // a CRC-32 mismatch keeps the output, as the decrypt job does
};

// The wrong password is rejected outright only where the check value or the compressed body can
// show it. With only a CRC-32, the bytes are written and fail the check (status 5); with nothing
// stored they pass unconfirmed (status 7).
TEST_F(ExtractorTest, WrongPasswordWritesNothing)
{
    const TWrongPasswordCase cases[] = {
        {"plain with check value", {0, 0, false, true, false, 5000}, 4, false},
        {"compressed", {4, 1, true, false, false, 5000}, 4, false},
        {"plain with only a CRC-32", {2, 3, false, false, true, 5000}, 5, true},
        // Nothing can tell this one: garbage of the right size, said to be unconfirmed.
        {"plain with nothing stored", {1, 0, false, false, false, 5000}, 7, true},
    };
    const std::string wrong = "not the password\n";
    WriteBytes(passwordFile(), {wrong.begin(), wrong.end()});
    for (const TWrongPasswordCase& c : cases) {
        Build(c.build);
        // Clears the previous case's output so the count below sees only this run's files.
        for (const std::string& name : RunDirNames())
            if (name != "report.exe")
                fs::remove(runDir() / name);
        const TProcessResult run = RunWithPassword();
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        // Two names mean report.exe plus a kept output; one means nothing was written.
        EXPECT_EQ(RunDirNames().size(), c.outputKept ? 2u : 1u) << c.name;
        if (c.status == 4) {
            EXPECT_NE(run.err.find("Invalid password !"), std::string::npos) << run.err;
        }
    }
}

// A file at the restored name is replaced (with -f) only by a result the container confirms; a
// wrong or unconfirmable one is kept beside it.
TEST_F(ExtractorTest, AnUnconfirmedOrWrongResultNeverReplacesAFile)
{
    // One case of an overwrite with -f over an existing report.txt.
    struct TCase
    {
        const char* name;
        TBuild build;
        // An empty string stands for the right password; otherwise this exact text goes into the
        // password file.
        const char* password;
        int status;
        const char* kept; // "" where the result took the name
    };
    const TCase cases[] = {
        {"nothing stored, right password",
         {0, 0, false, false, false, 3000},
         "",
         7,
         "report.txt.unconfirmed"},
        {"nothing stored, wrong password",
         {0, 0, false, false, false, 3000},
         "wrong\n",
         7,
         "report.txt.unconfirmed"},
        {"CRC-32, wrong password",
         {0, 0, false, false, true, 3000},
         "wrong\n",
         5,
         "report.txt.crc-mismatch"},
        {"CRC-32, right password", {0, 0, false, false, true, 3000}, "", 0, ""},
    };
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.build);
        // The first character decides: empty means the fixture's password with a newline.
        const std::string line = *c.password ? std::string(c.password) : Password + "\n";
        WriteBytes(passwordFile(), {line.begin(), line.end()});
        for (const std::string& name : RunDirNames())
            if (name != "report.exe")
                fs::remove(runDir() / name);
        // The old file that -f would replace if the result were confirmed.
        WriteBytes(runDir() / "report.txt", old);
        const TProcessResult run = RunWithPassword({"-f"});
        EXPECT_EQ(run.status, c.status) << run.err;
        // When a name is kept, the old report.txt must be untouched. The kept file has the plain
        // size, whatever its bytes are, since a wrong password still gives output of the right
        // length.
        if (*c.kept) {
            EXPECT_EQ(ReadBytes(runDir() / "report.txt"), old);
            EXPECT_EQ(ReadBytes(runDir() / c.kept).size(), plain.size());
        } else {
            EXPECT_EQ(ReadBytes(runDir() / "report.txt"), plain);
        }
    }
}

TEST_F(ExtractorTest, DamagedCompressedBodyEndsWithStatusSix)
{
    Build({0, 0, true, true, true, 70000});
    auto bytes = ReadBytes(exe());
    const size_t moduleSize = fs::file_size(ModulePath);
    // The container starts right after the module, and its header takes HeaderSize bytes. Flipping
    // one bit 100 bytes into the body lands in the first chunk, as the expected message says.
    bytes[moduleSize + engine::HeaderSize + 100] ^= 0x40;
    WriteBytes(exe(), bytes);
    const TProcessResult run = RunWithPassword();
    EXPECT_EQ(run.status, 6) << run.err;
    // The detail line names the chunk: 70000 bytes in chunks of 32767 make 3 chunks.
    EXPECT_NE(run.err.find("The container is damaged.\n  chunk 1 of 3"), std::string::npos)
        << run.err;
    EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe"}));
}

// The same damage with --salvage: every chunk but the damaged one, at its place, beside the
// stored name; the table is found at the end of the container, before the trailer, not of the
// file. The status stays 6 and the last line says how much came back.
// On a terminal the module offers the salvage itself, once, naming what it writes: the
// recipient needs no option to save what a damaged file still holds.
TEST_F(ExtractorTest, ADamagedBodyIsOfferedForSalvageOnTheTerminal)
{
    Build({0, 0, true, true, true, 70000});
    auto bytes = ReadBytes(exe());
    bytes[fs::file_size(ModulePath) + engine::HeaderSize + 100] ^= 0x40;
    WriteBytes(exe(), bytes);
    // "no" runs first, so when "yes" runs the directory still holds only report.exe and its two
    // new files can be checked exactly.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        test::TPtyProcess session({exe().string()}, runDir());
        ASSERT_TRUE(session.Expect("Password : ")) << session.Seen();
        session.Type(Password + "\n");
        ASSERT_TRUE(session.Expect("Save what can be recovered as report.txt.salvaged? Damaged "
                                   "parts are filled with zero bytes; report.txt is not touched."))
            << session.Seen();
        session.Type(yes ? "y\n" : "n\n");
        // Saving or not, the status stays 6 for the damage.
        EXPECT_EQ(session.Finish(), 6) << session.Seen();
        EXPECT_EQ(RunDirNames(),
                  yes ? (std::vector<std::string>{"report.exe", "report.txt.salvaged",
                                                  "report.txt.salvaged.txt"})
                      : std::vector<std::string>{"report.exe"})
            << session.Seen();
    }
}

// Chunks hold 32767 bytes, so 70000 bytes split as 32767, 32767 and 4466. Losing the first chunk
// leaves 37233 of 70000 bytes, which is 53.1 %.
TEST_F(ExtractorTest, SalvageKeepsWhatADamagedBodyStillHolds)
{
    Build({0, 0, true, true, true, 70000});
    auto bytes = ReadBytes(exe());
    const size_t moduleSize = fs::file_size(ModulePath);
    bytes[moduleSize + engine::HeaderSize + 100] ^= 0x40;
    WriteBytes(exe(), bytes);
    const TProcessResult run = RunWithPassword({"--salvage"});
    EXPECT_EQ(run.status, 6) << run.err;
    ASSERT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe", "report.txt.salvaged",
                                                       "report.txt.salvaged.txt"}))
        << run.err;
    const auto salvaged = ReadBytes(runDir() / "report.txt.salvaged");
    ASSERT_EQ(salvaged.size(), plain.size());
    // The damaged first chunk comes back as zero bytes at its place, so the later chunks keep
    // their offsets in the file.
    EXPECT_TRUE(
        std::all_of(salvaged.begin(), salvaged.begin() + 32767, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(salvaged.begin() + 32767, salvaged.end(), plain.begin() + 32767));
    // What was kept is said once, with how much.
    const std::string kept = "(recovered 2 of 3 chunks, 53.1 % of the bytes)";
    EXPECT_NE(run.err.find(kept), std::string::npos) << run.err;
    // find and rfind give the same position only when the text occurs exactly once.
    EXPECT_EQ(run.err.find(kept), run.err.rfind(kept)) << run.err;
    // rfind from position 0 only matches at the start, so stderr must begin with the executable's
    // name and the damage message.
    EXPECT_EQ(run.err.rfind("report.exe: The container is damaged.\n", 0), 0u) << run.err;
    // The range uses an en dash and counts from 0, so chunk 1 spans 32767 bytes.
    EXPECT_NE(run.err.find("chunk 1 of 3 (bytes 0\u201332766 of the file) does not inflate"),
              std::string::npos)
        << run.err;

    // A wrong password salvages nothing.
    fs::remove(runDir() / "report.txt.salvaged");
    fs::remove(runDir() / "report.txt.salvaged.txt");
    const std::string wrong = "not the password\n";
    WriteBytes(passwordFile(), {wrong.begin(), wrong.end()});
    // The password is checked before any chunk is read, so --salvage writes nothing and the status
    // is 4.
    const TProcessResult refused = RunWithPassword({"--salvage"});
    EXPECT_EQ(refused.status, 4) << refused.err;
    EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe"}));
}

TEST_F(ExtractorTest, FileWithoutAValidTrailerGetsStatusThree)
{
    Build({});
    const auto whole = ReadBytes(exe());
    const size_t moduleSize = fs::file_size(ModulePath);
    // Keeps the first length bytes, as if the file had been cut there.
    const auto cut = [&](size_t length) {
        return std::vector<uint8_t>(whole.begin(), whole.begin() + length);
    };
    // Replaces the 16-byte trailer at the end of the file with one that records payload as the
    // container length.
    auto patched = [&](int64_t payload) {
        auto bytes = whole;
        const engine::TSfxTrailerBytes trailer = engine::EncodeSfxTrailer(payload);
        std::copy(trailer.begin(), trailer.end(), bytes.end() - 16);
        return bytes;
    };
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"last byte missing", cut(whole.size() - 1), "does not end in the mark"},
        {"cut in the container", cut(moduleSize + 5000), "does not end in the mark"},
        {"length beyond the file", patched(static_cast<int64_t>(whole.size())), "does not fit"},
        {"negative length", patched(-5), "does not fit"},
        {"length off by one", patched(40000 - 1), "Invalid input file type !"},
    };
    for (const auto& c : cases) {
        WriteBytes(exe(), c.bytes);
        // -f is passed so that a refusal about an existing file could not hide the trailer status.
        const TProcessResult run = RunWithPassword({"-f"});
        EXPECT_EQ(run.status, 3) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe"})) << c.name;
    }
    // The module on its own holds no container.
    const TProcessResult bare = Run({"--password-file", passwordFile().string()}, ModulePath);
    EXPECT_EQ(bare.status, 3) << bare.err;
    EXPECT_NE(bare.err.find("does not end in the mark"), std::string::npos) << bare.err;
}

TEST_F(ExtractorTest, StoredNameWithParentDirectoriesKeepsOnlyItsLastElement)
{
    Build({});
    auto bytes = ReadBytes(exe());
    // OffsetFileName counts from the container start, which follows the module.
    const size_t at = fs::file_size(ModulePath) + engine::OffsetFileName;
    const std::string name = "../../escaped.txt";
    // The stored name is a length byte followed by its text in a 256-byte field. Zeroing the field
    // first leaves none of the old name behind the new one.
    std::fill(bytes.begin() + at, bytes.begin() + at + 256, 0);
    bytes[at] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), bytes.begin() + at + 1);
    WriteBytes(exe(), bytes);
    const TProcessResult run = RunWithPassword();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"escaped.txt", "report.exe"}));
    EXPECT_EQ(ReadBytes(runDir() / "escaped.txt"), plain);
    // The run directory is dir/run, so "../../" would reach dir's parent; both dir and dir's
    // parent are checked.
    EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
    EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "escaped.txt"));
}

TEST_F(ExtractorTest, StoredNameOfItsOwnFileIsRefusedNotOverwritten)
{
    Build({});
    auto bytes = ReadBytes(exe());
    const size_t at = fs::file_size(ModulePath) + engine::OffsetFileName;
    const std::string name = "report.exe";
    // "report.txt" and "report.exe" are both 10 bytes, so writing the length and the text replaces
    // the whole name.
    bytes[at] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), bytes.begin() + at + 1);
    WriteBytes(exe(), bytes);
    const TProcessResult run = RunWithPassword({"-f"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Input and output must not be the same !"), std::string::npos)
        << run.err;
    // Even with -f the executable's bytes are unchanged.
    EXPECT_EQ(ReadBytes(exe()), bytes);
    EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe"}));
}

TEST_F(ExtractorTest, WithoutTerminalOrPasswordFileItSaysHowToRunIt)
{
    Build({});
    // Without a desktop too, whatever the session running the tests has (tests/sfx/DesktopHost.cpp
    // covers a desktop).
    test::TProcessOptions options;
    // The display variables are set empty so no desktop prompt can be used and the module must
    // fall back to its message.
    options.environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
    const TProcessResult run = RunProcess({exe().string()}, runDir(), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no terminal"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--password-file FILE"), std::string::npos) << run.err;
    EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe"}));
}

TEST_F(ExtractorTest, VerifyReadsTheRestoredFileBack)
{
    Build({1, 1, true, true, true, 70000});
    const TProcessResult run = RunWithPassword({"--verify"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(runDir() / "report.txt"), plain);
    fs::remove(runDir() / "report.txt");
    // What goes straight into a FIFO cannot be read back: with --verify the job refuses it
    // before opening it (without, it would be written through to a reader).
    ASSERT_EQ(::mkfifo((runDir() / "report.txt").c_str(), 0600), 0);
    // -f is needed, since otherwise the existing FIFO would be refused as an existing file before
    // --verify is considered.
    const TProcessResult fifo = RunWithPassword({"--verify", "-f"});
    EXPECT_EQ(fifo.status, 1);
    EXPECT_NE(fifo.err.find("cannot be tested"), std::string::npos) << fifo.err;
    // The help text must list the option.
    EXPECT_NE(Run({"--help"}).out.find("--verify"), std::string::npos);
}

TEST_F(ExtractorTest, CommandLineErrorsGetTheUsageStatus)
{
    Build({});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"}, {"-d"}, {"--password-file="}, {"extra"}}) {
        const TProcessResult run = Run(args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_NE(run.err.find("usage: report.exe"), std::string::npos) << run.err;
    }
    const TProcessResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: report.exe"), std::string::npos);
    EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe"}));
}

TEST_F(ExtractorTest, InfoShowsTheHeaderWithoutAPassword)
{
    Build({5, 3, true, false, true, 70000});
    // No password file: --info reads only the header and the trailer.
    const TProcessResult run = Run({"--info"});
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t moduleSize = fs::file_size(ModulePath);
    for (const std::string& line :
         {std::string("name:            report.txt\n"), std::string("cipher:          Blowfish"),
          std::string("mode:            OFB (3)\n"), std::string("compressed:      yes\n"),
          "container:       " + std::to_string(fs::file_size(exe()) - moduleSize - 16) +
              " bytes from offset " + std::to_string(moduleSize) + "\n",
          std::string("plain size:      70000 bytes\n")})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
    EXPECT_EQ(RunDirNames(), (std::vector<std::string>{"report.exe"}));
}

// The chunk fields are checked as decryption checks them: a table that cannot be right gives the
// reason and status 6, never sizes computed from it.
TEST_F(ExtractorTest, InfoOfADamagedChunkTableSaysSo)
{
    struct TCase
    {
        const char* Name;
        int32_t ChunkTableSize;
        int32_t LastChunkSize;
    };
    const TCase cases[] = {
        {"no table", 0, 1},
        {"an odd table", 3, 1},
        {"a table longer than the container", 0x7FFFFFF0, 1},
        {"a last chunk longer than a chunk", 4, 40000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Build({0, 0, true, true, true, 40000});
        auto bytes = ReadBytes(exe());
        const size_t header = fs::file_size(ModulePath);
        // Writes both fields as 32-bit little-endian values; 0x7FFFFFF0 becomes the bytes F0 FF FF
        // 7F.
        for (int i = 0; i < 4; ++i) {
            bytes[header + engine::OffsetChunkTableSize + i] =
                static_cast<uint8_t>(static_cast<uint32_t>(c.ChunkTableSize) >> (8 * i));
            bytes[header + engine::OffsetLastChunkSize + i] =
                static_cast<uint8_t>(static_cast<uint32_t>(c.LastChunkSize) >> (8 * i));
        }
        WriteBytes(exe(), bytes);
        const TProcessResult run = Run({"--info"});
        EXPECT_EQ(run.status, 6) << run.out << run.err;
        EXPECT_NE(run.err.find("The container is damaged: "), std::string::npos) << run.err;
        // No size line may be printed from a table found to be wrong.
        EXPECT_EQ(run.out.find("plain size"), std::string::npos) << run.out;
    }
}

// ---- The module itself -------------------------------------------------------------------------

TEST(ExtractorModule, NeedsNoLibraryBeyondTheCLibrary)
{
    // ldd lists shared libraries; it runs from "/" so the current directory plays no part.
    const TProcessResult ldd = RunProcess({"/usr/bin/ldd", ModulePath.string()}, "/");
    ASSERT_FALSE(ldd.hung);
    const std::string all = ldd.out + ldd.err;
    // A static executable needs no libraries, so the test passes at once.
    if (all.find("not a dynamic executable") != std::string::npos)
        return;
    ASSERT_EQ(ldd.status, 0) << all;
    std::istringstream lines(ldd.out);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        // ldd indents each line, so the leading blanks are dropped before the name is matched.
        const std::string name = line.substr(line.find_first_not_of(" \t"));
        // Only the kernel's vDSO, the C library and the x86-64 loader are accepted.
        const bool cLibrary = name.rfind("linux-vdso.so", 0) == 0 ||
                              name.rfind("libc.so", 0) == 0 ||
                              name.find("ld-linux-x86-64.so") != std::string::npos;
        EXPECT_TRUE(cLibrary) << line;
        ++count;
    }
    // A dynamic executable must list at least one library, so an empty listing means the output
    // was not understood.
    EXPECT_GT(count, 0) << all;
}

} // namespace
} // namespace mv::sfx
