// How a decryption ends, for every kind of container and password: what the job list says, what
// kind of box is shown, and what lies on the disk afterwards. A wrong password must never pass
// for the right one, and a result nothing could confirm must never replace a file.
#include "engine/Work.h"

#include "engine/ContainerHeader.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace mv::engine {
namespace {

using test::ReadBytes;
using test::TRecordingHost;
using test::TTempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// The two passwords differ only in the case of their last letter, so any check that ignores a
// single character's difference would let the wrong one pass as the right one.
const std::string RightPassword = "parola buna";
const std::string WrongPassword = "parola bunA";

// TKindOfContainer is one way a container is written: Check sets IncludePass (a stored check
// value), Crc sets IncludeCRC, and Compressed chooses EncryptCompressedFile over EncryptFile.
struct TKindOfContainer
{
    const char* Name;
    bool Check;
    bool Crc;
    bool Compressed;
};

// Every container the jobs write: a compressed body always carries a check value.
constexpr TKindOfContainer Kinds[] = {
    {"plain, nothing stored", false, false, false},
    {"plain, check value", true, false, false},
    {"plain, CRC-32", false, true, false},
    {"plain, check value and CRC-32", true, true, false},
    {"compressed", true, false, true},
    {"compressed, CRC-32", true, true, true},
};

// TEnd names the four endings the tests tell apart. Each comment after a value gives the job line,
// the box and what ends up on disk for that ending.
enum class TEnd
{
    Restored,    // under the real name, "Decryption OK >> ", no box
    Unconfirmed, // "Decryption not confirmed >> ", a warning; beside an existing file
    Refused,     // "Invalid password !": nothing written
    CrcMismatch  // kept as NAME.crc-mismatch, never under the real name
};

// Expected derives the ending from what the container stores and which password is used. A right
// password is confirmed only by a stored CRC-32 or a compressed body. A wrong one is refused by a
// check value, is caught as a CRC mismatch by a CRC-32, and with neither passes as unconfirmed.
// Example: "plain, CRC-32" with the wrong password has Check false and Crc true, so it gives
// CrcMismatch. Every compressed kind has Check true, so a wrong password is always refused there.
TEnd Expected(const TKindOfContainer& kind, bool rightPassword)
{
    // A compressed body counts as confirmable even without a CRC-32, so "compressed" with the
    // right password expects Restored.
    const bool confirmable = kind.Crc || kind.Compressed;
    if (rightPassword)
        return confirmable ? TEnd::Restored : TEnd::Unconfirmed;
    if (kind.Check)
        return TEnd::Refused;
    return kind.Crc ? TEnd::CrcMismatch : TEnd::Unconfirmed;
}

class DecryptEndings : public ::testing::Test
{
protected:
    // CurrentHeader is cleared before every test, so one test's header cannot be seen by the next.
    void SetUp() override { CurrentHeader.Clear(); }

    // Container writes `plain` as source/report.txt and encrypts it with the right password into
    // source/report.mvx. The options for the job are taken from the kind. The same paths are used
    // on every call.
    fs::path Container(const TKindOfContainer& kind)
    {
        const fs::path source = root.Path() / "source" / "report.txt";
        fs::create_directories(source.parent_path());
        WriteBytes(source, plain);
        TJobOptions options;
        options.IncludePass = kind.Check;
        options.IncludeCRC = kind.Crc;
        TRecordingHost writer;
        writer.PasswordText = RightPassword;
        const fs::path container = root.Path() / "source" / "report.mvx";
        // Any container from an earlier call is removed first, so the job always meets a free
        // name.
        fs::remove(container);
        const TJobResult written = kind.Compressed
                                       ? EncryptCompressedFile(writer, options, source, container)
                                       : EncryptFile(writer, options, source, container);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros compile only in functions that
        // return void, and this one returns a path.
        EXPECT_EQ(written.Outcome, TJobOutcome::Finished) << writer.AllMessages();
        return container;
    }

    // Names gives a folder's file names sorted. directory_iterator yields entries in no set order,
    // so the comparisons below need the sort.
    std::vector<std::string> Names(const fs::path& directory) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TTempDir root;
    // `plain` is the file that is encrypted, 100000 pseudo-random bytes from seed 19. `original`
    // stands for a file already under the restored name: 4321 bytes from seed 23, a different
    // size, so any overwrite of it shows.
    const std::vector<uint8_t> plain = test::PseudoRandomBytes(100000, 19);
    const std::vector<uint8_t> original = test::PseudoRandomBytes(4321, 23);
};

// Six kinds, two passwords and a free or taken name give 24 runs. Each run gets its own folder
// out0 to out23, so no run sees another's output.
TEST_F(DecryptEndings, EveryContainerEveryPasswordFreeOrTakenName)
{
    int n = 0;
    for (const TKindOfContainer& kind : Kinds)
        for (const bool right : {true, false})
            for (const bool taken : {false, true}) {
                SCOPED_TRACE(std::string(kind.Name) + (right ? ", right" : ", wrong") +
                             " password, name " + (taken ? "taken" : "free"));
                // The container is written anew on every run, and its bytes are kept to prove
                // below that decrypting never changes it.
                const fs::path container = Container(kind);
                const auto containerBytes = ReadBytes(container);
                const fs::path out = root.Path() / ("out" + std::to_string(n++));
                fs::create_directory(out);
                const fs::path restored = out / "report.txt";
                if (taken)
                    WriteBytes(restored, original);

                TRecordingHost host;
                host.PasswordText = right ? RightPassword : WrongPassword;
                // A Yes to every question: the user wants the file back.
                host.Answers = {TAnswer::Yes, TAnswer::Yes};
                TJobOptions options;
                const TJobResult result = DecryptFile(host, options, container, out);

                const std::string inputText = container.string();
                const TEnd end = Expected(kind, right);
                // Whatever the ending, the job list gets exactly one line.
                ASSERT_EQ(host.JobLines.size(), 1u);
                EXPECT_EQ(ReadBytes(container), containerBytes) << "the container changed";
                switch (end) {
                case TEnd::Restored:
                    EXPECT_EQ(result.Outcome, TJobOutcome::Finished);
                    EXPECT_TRUE(result.Verified);
                    EXPECT_FALSE(result.Unconfirmed);
                    EXPECT_EQ(host.JobLines[0], LineDecryptOk + inputText);
                    EXPECT_TRUE(host.Messages.empty()) << host.AllMessages();
                    EXPECT_EQ(Names(out), std::vector<std::string>{"report.txt"});
                    EXPECT_EQ(ReadBytes(restored), plain);
                    // Asked only when there was a file to replace, and the question names it.
                    ASSERT_EQ(host.Questions.size(), taken ? 1u : 0u);
                    if (taken) {
                        EXPECT_EQ(host.Questions[0],
                                  TJobTexts{}.OverwriteQuestion + "\n\n" + restored.string());
                    }
                    break;
                case TEnd::Unconfirmed: {
                    EXPECT_EQ(result.Outcome, TJobOutcome::Finished);
                    EXPECT_FALSE(result.Verified);
                    EXPECT_TRUE(result.Unconfirmed);
                    EXPECT_EQ(host.JobLines[0], TJobTexts{}.LineDecryptUnconfirmed + inputText);
                    ASSERT_EQ(host.Messages.size(), 1u) << host.AllMessages();
                    EXPECT_EQ(host.Messages[0].Kind, TMessageKind::Warning);
                    EXPECT_EQ(host.Messages[0].Text.rfind(TJobTexts{}.NotConfirmed, 0), 0u);
                    // Nothing will be replaced, so nothing is asked.
                    EXPECT_TRUE(host.Questions.empty());
                    // With a taken name the unconfirmed result is put beside it as
                    // report.txt.unconfirmed. With a free name it takes the real name.
                    const fs::path result_path = taken ? out / "report.txt.unconfirmed" : restored;
                    EXPECT_EQ(result.OutputPath, result_path);
                    EXPECT_EQ(ReadBytes(result_path).size(), plain.size());
                    // The size matches whatever the password, but the bytes match only with the
                    // right one. A wrong password with nothing stored yields same-length garbage
                    // that is still only reported as unconfirmed.
                    EXPECT_EQ(ReadBytes(result_path) == plain, right);
                    if (taken) {
                        EXPECT_EQ(result.LeftAlone, restored);
                        EXPECT_EQ(ReadBytes(restored), original) << "the existing file changed";
                        EXPECT_EQ(Names(out), (std::vector<std::string>{"report.txt",
                                                                        "report.txt.unconfirmed"}));
                        // With a taken name the warning must name both the file left alone and the
                        // path where the result was kept.
                        EXPECT_NE(host.Messages[0].Text.find(TJobTexts{}.NotConfirmedLeftAlone +
                                                             restored.string()),
                                  std::string::npos);
                        EXPECT_NE(host.Messages[0].Text.find(TJobTexts{}.NotConfirmedKeptAs +
                                                             result_path.string()),
                                  std::string::npos);
                    } else {
                        EXPECT_TRUE(result.LeftAlone.empty());
                        EXPECT_EQ(Names(out), std::vector<std::string>{"report.txt"});
                        EXPECT_EQ(host.Messages[0].Text, TJobTexts{}.NotConfirmed);
                    }
                    break;
                }
                // A refusal writes nothing. A taken name keeps only the old file, byte for byte.
                case TEnd::Refused:
                    EXPECT_EQ(result.Outcome, TJobOutcome::InvalidPassword);
                    EXPECT_EQ(host.JobLines[0], LineDecryptFailed + inputText);
                    ASSERT_EQ(host.Messages.size(), 1u);
                    EXPECT_EQ(host.Messages[0].Kind, TMessageKind::Information);
                    EXPECT_EQ(host.Messages[0].Text, TJobTexts{}.InvalidPassword);
                    EXPECT_EQ(Names(out), taken ? std::vector<std::string>{"report.txt"}
                                                : std::vector<std::string>{});
                    if (taken) {
                        EXPECT_EQ(ReadBytes(restored), original);
                    }
                    break;
                // A mismatch is always kept aside as report.txt.crc-mismatch, free name or taken,
                // and the message names that path.
                case TEnd::CrcMismatch: {
                    EXPECT_EQ(result.Outcome, TJobOutcome::CrcMismatch);
                    EXPECT_EQ(host.JobLines[0], LineDecryptCrcFailed + inputText);
                    ASSERT_EQ(host.Messages.size(), 1u);
                    EXPECT_EQ(host.Messages[0].Text.rfind(TextInvalidCrc, 0), 0u);
                    const fs::path kept = out / "report.txt.crc-mismatch";
                    EXPECT_EQ(result.OutputPath, kept);
                    EXPECT_EQ(ReadBytes(kept).size(), plain.size());
                    EXPECT_NE(host.Messages[0].Text.find(kept.string()), std::string::npos);
                    if (taken) {
                        EXPECT_EQ(ReadBytes(restored), original) << "the existing file changed";
                        EXPECT_EQ(result.LeftAlone, restored);
                        EXPECT_EQ(Names(out), (std::vector<std::string>{
                                                  "report.txt", "report.txt.crc-mismatch"}));
                    } else {
                        EXPECT_EQ(Names(out), std::vector<std::string>{"report.txt.crc-mismatch"});
                    }
                    break;
                }
                }
            }
}

// A plain container cut short. One this program wrote carries its length: the cut is told as
// such, nothing is written, whatever is stored. Without the length (the Windows program's, here
// the two fields zeroed) a CRC-32 finds the cut and the short file never takes the real name;
// without one the result is unconfirmed, and still replaces nothing.
TEST_F(DecryptEndings, ACutContainerNeverTakesTheNameOfAGoodFile)
{
    // Eight runs. With `length` the header's length fields stay as written. Without it they are
    // zeroed. The CRC-32 is stored or not, and the name is taken or free.
    for (const bool length : {true, false})
        for (const bool crc : {true, false})
            for (const bool taken : {false, true}) {
                SCOPED_TRACE(std::string(length ? "length, " : "no length, ") +
                             (crc ? "CRC-32" : "nothing stored") +
                             (taken ? ", name taken" : ", name free"));
                const fs::path container = Container({"", false, crc, false});
                // Dropping the last byte makes the container one byte short of what it was written
                // with.
                fs::resize_file(container, fs::file_size(container) - 1);
                if (!length) {
                    std::vector<uint8_t> bytes = ReadBytes(container);
                    // Every byte from OffsetChunkTableSize up to, but not including,
                    // OffsetCheckValue is set to 0.
                    std::fill(bytes.begin() + OffsetChunkTableSize,
                              bytes.begin() + OffsetCheckValue, 0);
                    WriteBytes(container, bytes);
                }
                // The folder name encodes the three flags, e.g. "cutlct" for length, CRC-32 and
                // taken name, so every run has its own folder.
                const fs::path out = root.Path() / (std::string("cut") + (length ? "l" : "z") +
                                                    (crc ? "c" : "n") + (taken ? "t" : "f"));
                fs::create_directory(out);
                if (taken)
                    WriteBytes(out / "report.txt", original);
                TRecordingHost host;
                host.PasswordText = RightPassword;
                // One Yes is offered, yet a cut container with its length must not ask anything
                // before refusing.
                host.Answers = {TAnswer::Yes};
                const TJobResult result = DecryptFile(host, {}, container, out);
                if (taken) {
                    EXPECT_EQ(ReadBytes(out / "report.txt"), original);
                }
                if (length) {
                    EXPECT_EQ(result.Outcome, TJobOutcome::Damaged);
                    EXPECT_TRUE(result.Salvageable);
                    EXPECT_EQ(Names(out), taken ? std::vector<std::string>{"report.txt"}
                                                : std::vector<std::string>{});
                    ASSERT_FALSE(host.Messages.empty());
                    EXPECT_EQ(host.Messages.back().Text.rfind("The container is cut: ", 0), 0u)
                        << host.Messages.back().Text;
                    EXPECT_TRUE(host.Questions.empty()) << "a question before a refusal";
                    // The checks that follow hold only for a container without its length fields.
                    continue;
                }
                // With a free name, only a result that has no CRC-32 may take the real name. A
                // CRC-32 finds the cut and keeps the file aside.
                if (!taken) {
                    EXPECT_EQ(fs::exists(out / "report.txt"), !crc);
                }
                // A CRC-32 gives .crc-mismatch. Without one, a taken name gives .unconfirmed and a
                // free name gives report.txt itself. Either way the file holds 99999 bytes, one
                // fewer than `plain`.
                const fs::path kept = out / (crc     ? "report.txt.crc-mismatch"
                                             : taken ? "report.txt.unconfirmed"
                                                     : "report.txt");
                EXPECT_EQ(result.Outcome, crc ? TJobOutcome::CrcMismatch : TJobOutcome::Finished);
                EXPECT_EQ(result.OutputPath, kept);
                EXPECT_EQ(ReadBytes(kept).size(), plain.size() - 1);
            }
}

// Hidden outputs of killed decryptions (what a pulled stick leaves where no unnamed files are)
// are wiped and removed by the next decryption into that folder, and said; a live job's (locked),
// one written to a moment ago, and names of any other form are left alone.
TEST_F(DecryptEndings, LeftoversOfKilledJobsAreRemovedByTheNextOne)
{
    // A plain container with only a CRC-32 stored, so a good decryption finishes and takes the
    // real name.
    const fs::path container = Container({"", false, true, false});
    const fs::path out = root.Path() / "stick";
    fs::create_directory(out);
    // Ten minutes back: old enough to count as dead. A file not backdated stays "written a moment
    // ago".
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    // leave writes five bytes under a name in the output folder and, when aged, backdates its last
    // write time.
    auto leave = [&](const std::string& name, bool aged) {
        WriteBytes(out / name, {'p', 'l', 'a', 'i', 'n'});
        if (aged)
            fs::last_write_time(out / name, old);
    };
    leave(".report.txt.0123456789ab.part", true);  // dead: removed
    leave(".notes.odt.fedcba987654.part", true);   // dead: removed
    leave(".live.txt.00000000000a.part", true);    // held by a job: kept
    leave(".fresh.txt.00000000000b.part", false);  // written a moment ago: kept
    leave(".other.part", true);                    // not this program's form: kept
    leave("download.zip.0123456789ab.part", true); // not hidden: kept
    // An exclusive flock held by this process stands for a running job. The decryption must find
    // the file locked and leave it.
    const int held = ::open((out / ".live.txt.00000000000a.part").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    TRecordingHost host;
    host.PasswordText = RightPassword;
    const TJobResult result = DecryptFile(host, {}, container, out);
    ::close(held);
    EXPECT_EQ(result.Outcome, TJobOutcome::Finished) << host.AllMessages();
    // Only the two dead leftovers are gone. Every other name stays, and report.txt is added.
    EXPECT_EQ(Names(out), (std::vector<std::string>{
                              ".fresh.txt.00000000000b.part", ".live.txt.00000000000a.part",
                              ".other.part", "download.zip.0123456789ab.part", "report.txt"}));
    // The host's events are joined into one text, so each removal report can be searched for.
    std::string notes;
    for (const std::string& event : host.Events)
        notes += event + "\n";
    for (const char* removed : {".report.txt.0123456789ab.part", ".notes.odt.fedcba987654.part"})
        EXPECT_NE(notes.find(std::string("Wiped and removed ") + removed), std::string::npos)
            << notes;
}

} // namespace
} // namespace mv::engine
