// The jobs on the file systems of USB sticks: FAT and exFAT, mounted through their FUSE drivers
// from image files (root only; skipped with the reason where the image cannot be made or
// mounted). They have no RENAME_NOREPLACE, no hard links, no unnamed files and no permissions,
// and every job must still claim its name without replacing what it must not, and a killed
// decryption must leave no plain bytes there.
#include "engine/Work.h"

#include "engine/ContainerHeader.h"
#include "tests/support/ChildJob.h"
#include "tests/support/Command.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

namespace mv::test {
namespace {

namespace fs = std::filesystem;
using engine::TAnswer;
using engine::TJobOptions;
using engine::TJobOutcome;
using engine::TJobResult;

// One mounted image: made, mounted and taken down by the suite.
struct TMedium
{
    const char* Name;
    fs::path Image;
    fs::path Mount;
    std::string LoopDevice; // exFAT's driver wants a block device
    std::string Skipped;    // why it could not be mounted; empty when it is
};

bool Have(const std::string& program)
{
    return RunCommand({"sh", "-c", "command -v " + program}).Status == 0;
}

class RemovableMedia : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        root = std::make_unique<TTempDir>();
        media = {{"exFAT", {}, {}, {}, {}}, {"FAT", {}, {}, {}, {}}};
        for (TMedium& medium : media) {
            medium.Image = root->Path() / (std::string(medium.Name) + ".img");
            medium.Mount = root->Path() / medium.Name;
            fs::create_directory(medium.Mount);
            medium.Skipped = Mount(medium);
        }
    }

    static std::string Mount(TMedium& medium)
    {
        if (::geteuid() != 0)
            return "mounting an image needs root";
        if (!fs::exists("/dev/fuse"))
            return "no /dev/fuse on this machine";
        const bool exfat = std::string(medium.Name) == "exFAT";
        const char* tools[] = {exfat ? "mkfs.exfat" : "mkfs.vfat",
                               exfat ? "mount.exfat-fuse" : "fusefat"};
        for (const char* tool : tools)
            if (!Have(tool))
                return std::string(tool) + " is not installed";
        if (RunCommand({"truncate", "-s", "64M", medium.Image}).Status != 0)
            return "cannot make the image";
        const TCommandResult made = RunCommand({tools[0], medium.Image});
        if (made.Status != 0)
            return std::string(tools[0]) + " failed: " + made.Output;
        if (exfat) {
            const TCommandResult loop = RunCommand({"losetup", "-f", "--show", medium.Image});
            if (loop.Status != 0)
                return "no loop device: " + loop.Output;
            medium.LoopDevice = loop.Output.substr(0, loop.Output.find('\n'));
            const TCommandResult mounted = RunCommand({tools[1], medium.LoopDevice, medium.Mount});
            if (mounted.Status != 0)
                return "mount.exfat-fuse failed: " + mounted.Output;
        } else {
            const TCommandResult mounted =
                RunCommand({tools[1], "-o", "rw+", medium.Image, medium.Mount});
            if (mounted.Status != 0)
                return "fusefat failed: " + mounted.Output;
        }
        return {};
    }

    static void TearDownTestSuite()
    {
        for (TMedium& medium : media) {
            if (medium.Skipped.empty())
                RunCommand({"umount", "-l", medium.Mount});
            if (!medium.LoopDevice.empty())
                RunCommand({"losetup", "-d", medium.LoopDevice});
        }
        root.reset();
    }

    void SetUp() override { engine::CurrentHeader.Clear(); }

    // A fresh directory on medium; the test is skipped when the medium is not there.
    fs::path Directory(const TMedium& medium, const std::string& name)
    {
        const fs::path directory = medium.Mount / name;
        fs::create_directory(directory);
        return directory;
    }

    static std::vector<std::string> Names(const fs::path& directory)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static inline std::unique_ptr<TTempDir> root;
    static inline std::vector<TMedium> media;
};

// Every way a job claims its name, on each medium: a new name, a confirmed replacement, a
// result kept beside a file it must not replace, a wipe of the input.
TEST_F(RemovableMedia, EveryJobClaimsItsNameWithoutReplacingWhatItMustNot)
{
    int mounted = 0;
    for (const TMedium& medium : media) {
        SCOPED_TRACE(medium.Name);
        if (!medium.Skipped.empty()) {
            std::cout << medium.Name << " not tested: " << medium.Skipped << "\n";
            continue;
        }
        ++mounted;
        const fs::path dir = Directory(medium, "claims");
        const std::vector<uint8_t> plain = PseudoRandomBytes(20000, 5);
        const std::vector<uint8_t> other = {'o', 't', 'h', 'e', 'r'};
        WriteBytes(dir / "notes.txt", plain);
        TJobOptions options;
        options.IncludePass = options.IncludeCRC = true;

        TRecordingHost host;
        host.PasswordText = "stick";
        EXPECT_EQ(engine::EncryptFile(host, options, dir / "notes.txt", dir / "notes.mvx").Outcome,
                  TJobOutcome::Finished)
            << host.AllMessages();
        // A replacement the user confirmed.
        host = {};
        host.PasswordText = "stick";
        host.Answers = {TAnswer::Yes};
        EXPECT_EQ(engine::EncryptFile(host, options, dir / "notes.txt", dir / "notes.mvx").Outcome,
                  TJobOutcome::Finished)
            << host.AllMessages();
        EXPECT_EQ(host.Questions.size(), 1u);

        // Decrypted to a new name, then over a file the user confirmed.
        const fs::path out = Directory(medium, "out");
        host = {};
        host.PasswordText = "stick";
        EXPECT_EQ(engine::DecryptFile(host, options, dir / "notes.mvx", out).Outcome,
                  TJobOutcome::Finished)
            << host.AllMessages();
        EXPECT_EQ(ReadBytes(out / "notes.txt"), plain);
        WriteBytes(out / "notes.txt", other);
        host = {};
        host.PasswordText = "stick";
        host.Answers = {TAnswer::Yes};
        EXPECT_EQ(engine::DecryptFile(host, options, dir / "notes.mvx", out).Outcome,
                  TJobOutcome::Finished)
            << host.AllMessages();
        EXPECT_EQ(ReadBytes(out / "notes.txt"), plain);

        // A wrong password without a check value: known wrong, kept beside the good file.
        TJobOptions bare;
        bare.IncludeCRC = true;
        host = {};
        host.PasswordText = "stick";
        ASSERT_EQ(engine::EncryptFile(host, bare, dir / "notes.txt", dir / "bare.mvx").Outcome,
                  TJobOutcome::Finished)
            << host.AllMessages();
        host = {};
        host.PasswordText = "stiCk";
        host.Answers = {TAnswer::Yes};
        EXPECT_EQ(engine::DecryptFile(host, bare, dir / "bare.mvx", out).Outcome,
                  TJobOutcome::CrcMismatch)
            << host.AllMessages();
        EXPECT_EQ(ReadBytes(out / "notes.txt"), plain);
        EXPECT_EQ(Names(out), (std::vector<std::string>{"notes.txt", "notes.txt.crc-mismatch"}));

        // The input wiped only after a container that was read back from the medium and found
        // right. fusefat returns wrong bytes for some files once they are out of the page cache:
        // the test finds that, and then the input stays.
        TJobOptions wipe = options;
        wipe.EncWipeInput = true;
        host = {};
        host.PasswordText = "stick";
        host.Answers = {TAnswer::Yes};
        const TJobResult wiped =
            engine::EncryptFile(host, wipe, dir / "notes.txt", dir / "notes.mvx");
        if (wiped.Outcome == TJobOutcome::Finished) {
            EXPECT_EQ(Names(dir), (std::vector<std::string>{"bare.mvx", "notes.mvx"}));
        } else {
            EXPECT_EQ(wiped.Outcome, TJobOutcome::TestFailed) << host.AllMessages();
            EXPECT_EQ(ReadBytes(dir / "notes.txt"), plain);
            EXPECT_EQ(Names(dir), (std::vector<std::string>{"bare.mvx", "notes.mvx", "notes.txt"}));
        }
    }
    if (mounted == 0)
        GTEST_SKIP() << media[0].Skipped << "; " << media[1].Skipped;
}

// A decryption killed mid-way leaves nothing on the stick, under any name: where the stick has no
// unnamed files the plain bytes are written in the temporary directory until the end.
TEST_F(RemovableMedia, AKilledDecryptionLeavesNoPlainBytesOnTheStick)
{
    // fusefat writes too slowly for a few MiB; exFAT stands for both (the same code path).
    const TMedium& medium = media[0];
    if (!medium.Skipped.empty())
        GTEST_SKIP() << medium.Skipped;
    if (!UnnamedFilesWork(fs::temp_directory_path()))
        GTEST_SKIP() << "the temporary directory has no unnamed files either";
    TTempDir work;
    WriteBytes(work / "big.bin", PseudoRandomBytes(6 * 1024 * 1024, 9));
    TJobOptions options;
    options.AlgorithmIndex = 2;  // RC2
    options.CipherModeIndex = 1; // 8-bit CFB: slow enough for the signal to come mid-way
    TRecordingHost host;
    ASSERT_EQ(engine::EncryptFile(host, options, work / "big.bin", work / "big.mvx").Outcome,
              TJobOutcome::Finished);
    const fs::path out = Directory(medium, "killed");
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        EXPECT_EQ(DecryptAndSignal(work / "big.mvx", out, signal), signal);
        EXPECT_TRUE(Names(out).empty()) << ::testing::PrintToString(Names(out));
    }
}

// Where the temporary folder cannot take a stick's decryption, the job says that its plain bytes
// go onto the stick under a hidden name, why, and the way out; the hidden output of a killed job
// there is wiped and removed by the next decryption into the folder.
TEST_F(RemovableMedia, PlainBytesOnTheStickAreSaidAndLeftoversRemoved)
{
    const TMedium& medium = media[0];
    if (!medium.Skipped.empty())
        GTEST_SKIP() << medium.Skipped;
    TTempDir work;
    WriteBytes(work / "notes.txt", PseudoRandomBytes(50000, 3));
    TJobOptions options;
    options.IncludePass = options.IncludeCRC = true;
    TRecordingHost writer;
    ASSERT_EQ(engine::EncryptFile(writer, options, work / "notes.txt", work / "notes.mvx").Outcome,
              TJobOutcome::Finished);
    const fs::path out = Directory(medium, "said");
    WriteBytes(out / ".old.txt.0123456789ab.part", {'p', 'l', 'a', 'i', 'n'});
    // Five minutes old (both times set: the FUSE exFAT driver ignores a change of one alone).
    const struct timeval aged[2] = {{::time(nullptr) - 300, 0}, {::time(nullptr) - 300, 0}};
    ASSERT_EQ(::utimes((out / ".old.txt.0123456789ab.part").c_str(), aged), 0);

    const char* saved = std::getenv("TMPDIR");
    const std::string before = saved ? saved : "";
    ::setenv("TMPDIR", "", 1);
    TRecordingHost host;
    const TJobResult result = engine::DecryptFile(host, {}, work / "notes.mvx", out);
    if (saved)
        ::setenv("TMPDIR", before.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
    EXPECT_EQ(Names(out), std::vector<std::string>{"notes.txt"});
    std::string notes;
    for (const std::string& event : host.Events)
        notes += event + "\n";
    EXPECT_NE(notes.find("Wiped and removed .old.txt.0123456789ab.part"), std::string::npos)
        << notes;
    EXPECT_NE(notes.find("under a hidden name while the job runs"), std::string::npos) << notes;
    EXPECT_NE(notes.find("TMPDIR is set but empty"), std::string::npos) << notes;
    EXPECT_NE(notes.find("set TMPDIR to one"), std::string::npos) << notes;
}

} // namespace
} // namespace mv::test
