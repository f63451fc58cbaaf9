// The output discipline of a job, as the layers above see it through platform/, on whichever
// system this test program is built for: the Linux suite runs it on the POSIX side, and the
// Windows module's test program (built with mingw-w64, run under Wine) on the Windows side. It
// uses no system call of its own, so one table states what both sides must do.
#include "engine/JobInput.h"
#include "engine/JobOutput.h"
#include "engine/Work.h"
#include "platform/Exception.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mv::engine {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TTempDir;
using test::WriteFile;

// The names in dir that another program could open and read now.
std::vector<std::string> ReadableNames(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string ignored;
        if (platform::OpenRegularFile(entry.path(), false, ignored))
            names.push_back(entry.path().filename().string());
    }
    return names;
}

// An output for path written with text, not committed.
std::unique_ptr<TJobOutput> Written(const fs::path& path, const std::string& text,
                                    bool confirmExisting = false)
{
    const TOutputTarget target = InspectOutput(path, false);
    auto output = std::make_unique<TJobOutput>();
    std::string error;
    EXPECT_TRUE(output->Create(target, confirmExisting ? target.Existing : std::nullopt, error))
        << error;
    output->Write(text.data(), static_cast<int64_t>(text.size()));
    return output;
}

TEST(OutputOnEverySystem, NothingCanBeReadUnderAnyNameUntilTheOutputIsCommitted)
{
    const TTempDir dir;
    const fs::path final = dir / "result.txt";
    auto output = Written(final, "the restored bytes");
    output->DropCache(); // written out and forced to the disk, still unnamed
    EXPECT_FALSE(platform::NameExists(final));
    EXPECT_TRUE(ReadableNames(dir.Path()).empty());
    output->Commit();
    EXPECT_EQ(ReadFile(final), "the restored bytes");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"result.txt"});
}

TEST(OutputOnEverySystem, AnOutputThatIsNeverCommittedLeavesNothing)
{
    const TTempDir dir;
    {
        auto discarded = Written(dir / "a.txt", "discarded");
        discarded->Discard();
        // Dropped with its job (an exception the job did not handle): the same.
        auto dropped = Written(dir / "b.txt", "dropped");
    }
    EXPECT_TRUE(dir.Names().empty());
}

TEST(OutputOnEverySystem, ANameTakenWhileTheJobRanIsNeverReplaced)
{
    const TTempDir dir;
    const fs::path final = dir / "taken.txt";
    auto output = Written(final, "new bytes");
    WriteFile(final, "came meanwhile");
    EXPECT_THROW(output->Commit(), ENameTaken);
    output->Discard();
    EXPECT_EQ(ReadFile(final), "came meanwhile");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"taken.txt"});
    // Kept beside it instead, replacing nothing.
    auto beside = Written(final, "new bytes");
    const fs::path kept = beside->CommitBeside(".unconfirmed");
    EXPECT_EQ(kept, dir / "taken.txt.unconfirmed");
    EXPECT_EQ(ReadFile(kept), "new bytes");
    EXPECT_EQ(ReadFile(final), "came meanwhile");
}

TEST(OutputOnEverySystem, OnlyTheFileWhoseReplacementWasConfirmedIsReplaced)
{
    const TTempDir dir;
    const fs::path final = dir / "report.txt";
    WriteFile(final, "old report");
    auto confirmed = Written(final, "new report", true);
    confirmed->Commit();
    EXPECT_EQ(ReadFile(final), "new report");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"report.txt"});

    // Confirmed for one file, but another one stands there at the end.
    // (The confirmed one is moved aside, not deleted, so the new one cannot reuse its number.)
    auto swapped = Written(final, "newest report", true);
    ASSERT_TRUE(platform::RenameNoReplace(final, dir / "moved.txt"));
    WriteFile(final, "another file");
    EXPECT_THROW(swapped->Commit(), ENameTaken);
    swapped->Discard();
    EXPECT_EQ(ReadFile(final), "another file");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"moved.txt", "report.txt"}));
}

TEST(OutputOnEverySystem, ANameThatIsNotAsciiIsTheNameOnDisk)
{
    const TTempDir dir;
    // "Școală – notă.txt" in UTF-8: the program's paths are UTF-8 on every system.
    const std::string name = "\xC8\x98"
                             "coal\xC4\x83 \xE2\x80\x93 not\xC4\x83.txt";
    const fs::path final = dir.Path() / name;
    auto output = Written(final, "text");
    output->Commit();
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const auto spelled = entry.path().filename().u8string();
        listed.emplace_back(spelled.begin(), spelled.end());
    }
    EXPECT_EQ(listed, std::vector<std::string>{name});
    std::string error;
    auto reread = platform::OpenRegularFile(final, false, error);
    ASSERT_TRUE(reread) << error;
    EXPECT_EQ(reread->Size(), 4);
}

TEST(OutputOnEverySystem, RenamesNeverReplaceAndNamesAreWhatTheyAre)
{
    const TTempDir dir;
    WriteFile(dir / "from", "from");
    WriteFile(dir / "to", "to");
    std::string reason;
    EXPECT_FALSE(platform::RenameNoReplace(dir / "from", dir / "to", &reason));
    EXPECT_EQ(errno, EEXIST) << reason;
    EXPECT_EQ(ReadFile(dir / "to"), "to");
    EXPECT_TRUE(platform::RenameNoReplace(dir / "from", dir / "free"));
    EXPECT_EQ(ReadFile(dir / "free"), "from");

    fs::create_directory(dir / "folder");
    const fs::path device = platform::WindowsNames ? fs::path("NUL") : fs::path("/dev/null");
    const struct
    {
        fs::path path;
        platform::TNameKind kind;
    } names[] = {{dir / "absent", platform::TNameKind::Absent},
                 {dir / "to", platform::TNameKind::Regular},
                 {dir / "folder", platform::TNameKind::Directory},
                 {device, platform::TNameKind::PassThrough}};
    for (const auto& [path, kind] : names) {
        const platform::TNameLook look = platform::LookAtName(path, true);
        EXPECT_EQ(look.Kind, kind) << path.string() << ": " << look.What;
    }
    EXPECT_EQ(platform::LookAtName(dir / "to", false).Identity,
              platform::IdentityOfName(dir / "to"));
    EXPECT_NE(platform::IdentityOfName(dir / "to"), platform::IdentityOfName(dir / "free"));
}

TEST(OutputOnEverySystem, AnInputThatChangesIsSeenAndOnlyTheFileReadIsWiped)
{
    const TTempDir dir;
    const fs::path input = dir / "input.txt";
    WriteFile(input, "what was read");
    TJobInput job;
    std::string error;
    ASSERT_TRUE(job.Open(input, error)) << error;
    EXPECT_TRUE(job.Unchanged());
    const platform::TFileSnapshot read = job.Snapshot();
    job.Close();

    // Grown after it was read: a change, and no wipe.
    {
        platform::TFileStream grow(input, platform::TFileMode::OpenReadWrite);
        grow.Seek(0, platform::TSeekOrigin::End);
        grow.Write("!", 1);
    }
    TJobInput again;
    ASSERT_TRUE(again.Open(input, error)) << error;
    EXPECT_FALSE(again.Snapshot() == read);
    again.Close();
    test::TRecordingHost host;
    EXPECT_FALSE(WipeFile(host, input, false, &error, &read));
    EXPECT_EQ(ReadFile(input), "what was read!");

    // Replaced by another file of that name: not that one either.
    ASSERT_TRUE(platform::RenameNoReplace(input, dir / "moved.txt"));
    WriteFile(input, "what was read");
    EXPECT_FALSE(WipeFile(host, input, false, &error, &read));
    EXPECT_EQ(ReadFile(input), "what was read");

    // The very file read is wiped and gone.
    TJobInput current;
    ASSERT_TRUE(current.Open(input, error)) << error;
    const platform::TFileSnapshot now = current.Snapshot();
    current.Close();
    EXPECT_TRUE(WipeFile(host, input, false, &error, &now)) << error;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"moved.txt"});
}

} // namespace
} // namespace mv::engine
