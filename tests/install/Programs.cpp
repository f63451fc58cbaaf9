// The built programs as processes: each keeps its memory out of core dumps from its first step.
// A process whose memory is closed to dumps and to other processes shows it in /proc: the files
// of its directory there belong to root whatever its own user, and its core size limit is 0. The
// programs run as an unprivileged user where the test is root, so that ownership means
// something.
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mv::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

struct TRunning
{
    pid_t Pid = -1;
    int Input = -1; // the write end of the program's standard input, held open so it waits
};

// Starts words in directory with a pipe on standard input; as Nobody when this process is root.
TRunning Start(const std::vector<std::string>& words, const fs::path& directory,
               const std::vector<std::string>& environment)
{
    int input[2];
    if (::pipe(input) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(input[0], 0);
        ::close(input[0]);
        ::close(input[1]);
        if (::chdir(directory.c_str()) != 0)
            ::_exit(126);
        if (::geteuid() == 0 && (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0))
            ::_exit(126);
        for (const std::string& entry : environment)
            ::putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(input[0]);
    return {child, input[1]};
}

std::string CoreLimitLine(pid_t pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);)
        if (line.rfind("Max core file size", 0) == 0)
            return line;
    return {};
}

// Waits until the program shows both marks (it needs a moment after exec to reach main), at most
// a few seconds; then ends it.
void ExpectNoCoreDumps(const TRunning& running)
{
    ASSERT_GT(running.Pid, 0);
    const fs::path proc = "/proc/" + std::to_string(running.Pid);
    bool closed = false;
    std::string limit;
    for (int round = 0; round < 100 && !closed; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        struct stat st
        {
        };
        limit = CoreLimitLine(running.Pid);
        // The program runs as a user other than root: only a process closed to dumps shows
        // root as the owner of the files of its /proc directory.
        closed = ::stat((proc / "status").c_str(), &st) == 0 && st.st_uid == 0 &&
                 limit.find(" 0 ") != std::string::npos;
    }
    EXPECT_TRUE(closed) << "still dumpable, or core limit: " << limit;
    ::kill(running.Pid, SIGKILL);
    ::close(running.Input);
    int status = 0;
    ::waitpid(running.Pid, &status, 0);
}

class Programs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The programs run as Nobody must reach their files. A password file that is a FIFO
        // nobody writes holds them in its open, after their first steps.
        ::chmod(work.Path().c_str(), 0755);
        ASSERT_EQ(::mkfifo((work / "wait").c_str(), 0666), 0);
        ::chmod((work / "wait").c_str(), 0666);
    }

    fs::path Program(const std::string& name) const
    {
        return fs::path(MORVANE_BUILD_DIR) / "bin" / name;
    }

    TTempDir work;
};

TEST_F(Programs, TheCommandLineProgramKeepsItsMemoryOutOfCoreDumps)
{
    // It reads the password file first, and waits there.
    ExpectNoCoreDumps(Start({Program("morvane-cli").string(), "decrypt", "--password-file",
                             (work / "wait").string(), "nothing.mvx"},
                            work.Path(), {}));
}

TEST_F(Programs, TheSelfDecryptingModuleKeepsItsMemoryOutOfCoreDumps)
{
    WriteText(work / "pw", "module\n");
    WriteText(work / "a.txt", "a few bytes");
    for (const char* name : {"pw", "a.txt"})
        ::chmod((work / name).c_str(), 0644);
    const TCommandResult made =
        RunCommand({Program("morvane-cli").string(), "encrypt", "--sfx", "--sfx-target", "linux",
                    "--password-file", (work / "pw").string(), "-o", (work / "a.exe").string(),
                    (work / "a.txt").string()});
    ASSERT_EQ(made.Status, 0) << made.Output;
    ::chmod((work / "a.exe").c_str(), 0755);
    fs::create_directory(work / "out");
    ::chmod((work / "out").c_str(), 0777);
    ExpectNoCoreDumps(Start({(work / "a.exe").string(), "-d", (work / "out").string(),
                             "--password-file", (work / "wait").string()},
                            work.Path(), {}));
}

#ifdef MORVANE_WITH_WINDOW
TEST_F(Programs, TheWindowKeepsItsMemoryOutOfCoreDumps)
{
    fs::create_directory(work / "home");
    ::chmod((work / "home").c_str(), 0777);
    const std::string home = (work / "home").string();
    ExpectNoCoreDumps(
        Start({Program("morvane").string()}, work.Path(),
              {"QT_QPA_PLATFORM=offscreen", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
               "XDG_DATA_HOME=" + home + "/data"}));
}
#endif

} // namespace
} // namespace mv::test
