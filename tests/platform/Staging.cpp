// Where a decryption onto a file system without unnamed files can stage its plain bytes: the
// system's temporary folder, when it can be used and has room, and otherwise nothing, with the
// reason in the words the job's note passes on to the user.
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace mv::test {
namespace {

// A folder of a file system mounted read-only here, if there is one (/sys in most containers).
std::optional<std::string> ReadOnlyFolder()
{
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point, options;
        fields >> id >> parent >> device >> root >> point >> options;
        if ((options == "ro" || options.rfind("ro,", 0) == 0) &&
            std::filesystem::is_directory(point))
            return point;
    }
    return std::nullopt;
}

class TmpdirAs
{
public:
    explicit TmpdirAs(const std::string& value)
    {
        if (const char* old = std::getenv("TMPDIR"))
            saved = old;
        ::setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpdirAs()
    {
        if (saved)
            ::setenv("TMPDIR", saved->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> saved;
};

TEST(Staging, TheTemporaryFolderOrTheReasonItCannotBe)
{
    TTempDir room;
    const std::optional<std::string> readOnly = ReadOnlyFolder();
    const struct
    {
        const char* what;
        std::string tmpdir;
        int64_t bytes;
        const char* reason; // empty: staged there
    } cases[] = {
        {"a folder with room", room.Path().string(), 1000, ""},
        {"TMPDIR empty", "", 1000, "TMPDIR is set but empty"},
        {"TMPDIR missing", (room / "gone").string(), 1000, "cannot be used"},
        {"TMPDIR a file", (room / "file").string(), 1000, "cannot be used"},
        {"no room, its margin kept", room.Path().string(), int64_t{1} << 60, "has no room for"},
        {"read-only", readOnly.value_or(""), 1000, "is read-only"},
    };
    WriteText(room / "file", "x");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.reason) == "is read-only" && !readOnly) {
            std::printf("no read-only file system mounted here: the read-only case is not run\n");
            continue;
        }
        const TmpdirAs tmpdir(c.tmpdir);
        std::string why;
        const std::optional<std::filesystem::path> staged =
            platform::StagingDirectory(c.bytes, &why);
        if (*c.reason == '\0') {
            ASSERT_TRUE(staged.has_value()) << why;
            EXPECT_EQ(std::filesystem::canonical(*staged), std::filesystem::canonical(room.Path()));
        } else {
            EXPECT_FALSE(staged.has_value()) << staged->string();
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        }
    }
}

} // namespace
} // namespace mv::test
