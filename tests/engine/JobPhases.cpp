// Every phase of a job run (the output's creation, the loop, the read-back test, the claim, the
// wipe) ended by each way a job can end early (refused, stopped, killed), for encryption and for
// decryption: nothing under the final name that was not confirmed, the partial output gone, one
// job line (none where no output could be made: the message says it), the input kept.
#include "engine/JobOptions.h"
#include "engine/Work.h"
#include "platform/TerminationSignals.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace mv::engine {
namespace {

using test::ReadBytes;
using test::TRecordingHost;
using test::WriteBytes;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

enum class TPhase
{
    Create,
    Loop,
    Test,
    Claim,
    Wipe
};
enum class TFailure
{
    Refused,
    Stopped,
    Killed
};

struct TCase
{
    const char* name;
    TPhase phase;
    TFailure failure;
    TJobOutcome encryption; // the job's outcome (a killed job has none)
    TJobOutcome decryption;
};

const char* const Password = "phase password";

// Another program lengthens the job's input while the job runs: what a user's other programs
// do to it, not an output of ours.
void AppendBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class JobPhasesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        options.IncludeCRC = true;
        options.EncTestOutput = true;
        options.DecTestOutput = true;
        fs::create_directory(dir / "in");
        fs::create_directory(dir / "out");
    }

    // The job of one case, in this process, its host set up to end it in the case's phase.
    TJobResult RunJob(const TCase& c, bool decrypt, TRecordingHost& host)
    {
        const fs::path input = decrypt ? container() : plainInput();
        TJobOptions jobOptions = options;
        jobOptions.EncWipeInput = !decrypt && c.phase == TPhase::Wipe;
        jobOptions.DecWipeInput = decrypt && c.phase == TPhase::Wipe;
        host.PasswordText = Password;
        const auto inTest = [&host] { return host.Task.rfind(TextTaskTesting, 0) == 0; };
        bool done = false;
        host.OnProcessMessages = [&] {
            if (done || host.LoopRounds < 1)
                return;
            if (c.phase == TPhase::Loop && c.failure == TFailure::Refused) {
                // The input grows under the job: what was read is not the file any more.
                done = true;
                const Bytes more = {1, 2, 3};
                AppendBytes(input, more);
            } else if (c.phase == TPhase::Loop && c.failure == TFailure::Stopped) {
                done = true;
                host.Stop = true;
            } else if (c.phase == TPhase::Test && c.failure == TFailure::Stopped && inTest()) {
                done = true;
                host.Stop = true;
            } else if (c.phase == TPhase::Claim && c.failure == TFailure::Refused) {
                // Another program puts a file at the name while the job runs.
                done = true;
                WriteBytes(finalName(decrypt), {'o', 't', 'h', 'e', 'r'});
            }
        };
        host.OnBeginWait = [&](const std::string& caption) {
            if (!done && c.phase == TPhase::Wipe && caption == TextWipeCaption) {
                // The input changes between its container's test and its wipe.
                done = true;
                AppendBytes(input, {9});
            }
        };
        const fs::path output =
            c.phase == TPhase::Create ? dir / "missing" / "x.mvx" : dir / "out" / "plain.mvx";
        if (decrypt)
            return DecryptFile(host, jobOptions, input,
                               c.phase == TPhase::Create ? dir / "missing" : dir / "out");
        return EncryptFile(host, jobOptions, input, output);
    }

    fs::path plainInput() const { return dir / "in" / "plain.txt"; }
    fs::path container() const { return dir / "in" / "plain.mvx"; }
    fs::path finalName(bool decrypt) const
    {
        return decrypt ? dir / "out" / "plain.txt" : dir / "out" / "plain.mvx";
    }

    test::TTempDir dir;
    TJobOptions options;
    const Bytes plain = test::HalfTextBytes(6 * 1024 * 1024, 41);
};

TEST_F(JobPhasesTest, EveryPhaseEndedEarlyLeavesTheInputAndNothingUnconfirmed)
{
    platform::InstallTerminationHandlers();
    const TCase cases[] = {
        {"create, refused", TPhase::Create, TFailure::Refused, TJobOutcome::OutputUncreatable,
         TJobOutcome::OutputUncreatable},
        {"loop, refused", TPhase::Loop, TFailure::Refused, TJobOutcome::InputChanged,
         TJobOutcome::InputChanged},
        {"loop, stopped", TPhase::Loop, TFailure::Stopped, TJobOutcome::Stopped,
         TJobOutcome::Stopped},
        {"loop, killed", TPhase::Loop, TFailure::Killed, {}, {}},
        {"read-back test, stopped", TPhase::Test, TFailure::Stopped, TJobOutcome::Stopped,
         TJobOutcome::Stopped},
        {"read-back test, killed", TPhase::Test, TFailure::Killed, {}, {}},
        {"claim, refused", TPhase::Claim, TFailure::Refused, TJobOutcome::OutputTaken,
         TJobOutcome::OutputTaken},
        // An input changed after its output was made and tested is not wiped; the output stands
        // (the job itself is done, the wipe refused and said).
        {"wipe, refused", TPhase::Wipe, TFailure::Refused, TJobOutcome::Finished,
         TJobOutcome::Finished},
    };
    for (const bool decrypt : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(decrypt ? "decryption, " : "encryption, ") + c.name);
            fs::remove_all(dir / "out");
            fs::create_directory(dir / "out");
            fs::remove_all(dir / "in");
            fs::create_directory(dir / "in");
            WriteBytes(plainInput(), plain);
            if (decrypt) {
                TRecordingHost maker;
                maker.PasswordText = Password;
                TJobOptions plainOptions;
                plainOptions.IncludeCRC = true;
                ASSERT_EQ(EncryptFile(maker, plainOptions, plainInput(), container()).Outcome,
                          TJobOutcome::Finished);
                fs::remove(plainInput());
            }
            const fs::path input = decrypt ? container() : plainInput();
            const Bytes inputBytes = ReadBytes(input);

            if (c.failure == TFailure::Killed) {
                // In a child, killed outright (SIGKILL: nothing of the job runs after it) in the
                // phase: the outputs it made were never visible, and vanish with it.
                int ready[2];
                ASSERT_EQ(::pipe(ready), 0);
                const pid_t child = ::fork();
                if (child == 0) {
                    ::close(ready[0]);
                    TRecordingHost host;
                    bool told = false;
                    // The phase is reached when the host's task says so (the test) or the loop's
                    // second round comes.
                    TRecordingHost* self = &host;
                    std::function<void()> signalParent = [&] {
                        const bool there = c.phase == TPhase::Test
                                               ? self->Task.rfind(TextTaskTesting, 0) == 0
                                               : self->LoopRounds >= 2;
                        if (!told && there) {
                            told = true;
                            const char byte = 1;
                            (void)!::write(ready[1], &byte, 1);
                            ::pause();
                        }
                    };
                    host.PasswordText = Password;
                    host.OnProcessMessages = signalParent;
                    TJobOptions childOptions = options;
                    if (decrypt)
                        DecryptFile(host, childOptions, input, dir / "out");
                    else
                        EncryptFile(host, childOptions, input, finalName(false));
                    ::_exit(0);
                }
                ::close(ready[1]);
                char byte = 0;
                const bool reached = ::read(ready[0], &byte, 1) == 1;
                ::close(ready[0]);
                ::kill(child, SIGKILL);
                int status = 0;
                ::waitpid(child, &status, 0);
                ASSERT_TRUE(reached) << "the child never reached the phase";
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
                // Where the system has no unnamed files, the hidden output stays until the next
                // decryption into the folder: only a hidden name may be there, never the final
                // one.
                for (const std::string& name : test::NamesIn(dir / "out"))
                    EXPECT_EQ(name[0], '.') << name;
                EXPECT_FALSE(fs::exists(finalName(decrypt)));
                EXPECT_EQ(ReadBytes(input), inputBytes);
                continue;
            }

            TRecordingHost host;
            const TJobResult result = RunJob(c, decrypt, host);
            EXPECT_EQ(result.Outcome, decrypt ? c.decryption : c.encryption) << host.AllMessages();
            if (c.phase == TPhase::Wipe) {
                EXPECT_TRUE(result.WipeFailed);
            }
            // A job refused before its display began (no output could be made) says so in its
            // message alone; every other ending has its one line.
            EXPECT_EQ(host.JobLines.size(), c.phase == TPhase::Create ? 0u : 1u);
            EXPECT_EQ(host.Messages.empty(), c.failure == TFailure::Stopped) << host.AllMessages();
            if (c.phase == TPhase::Claim) {
                // The file that took the name is the other program's, untouched.
                EXPECT_EQ(test::NamesIn(dir / "out"),
                          std::vector<std::string>{finalName(decrypt).filename().string()});
                EXPECT_EQ(ReadBytes(finalName(decrypt)), (Bytes{'o', 't', 'h', 'e', 'r'}));
            } else if (c.phase == TPhase::Wipe) {
                // The output was complete, tested and claimed before the wipe was refused:
                // it stays, and so does the changed input.
                EXPECT_TRUE(fs::exists(finalName(decrypt)));
                Bytes changed = inputBytes;
                changed.push_back(9);
                EXPECT_EQ(ReadBytes(input), changed);
            } else {
                EXPECT_EQ(test::NamesIn(dir / "out"), std::vector<std::string>{});
            }
            if (c.phase != TPhase::Wipe &&
                !(c.phase == TPhase::Loop && c.failure == TFailure::Refused)) {
                EXPECT_EQ(ReadBytes(input), inputBytes);
            }
            EXPECT_TRUE(fs::exists(input));
            EXPECT_FALSE(fs::exists(dir / "missing"));
        }
    }
}

} // namespace
} // namespace mv::engine
