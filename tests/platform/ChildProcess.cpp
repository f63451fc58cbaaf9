// Other programs found on PATH and run: only absolute directories are searched and only
// executable files found; a program's output is kept up to the caller's buffer and the rest is
// drained; the environment given is added to this program's own.
#include "platform/ChildProcess.h"
#include "tests/support/Environment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace mv::platform {
namespace {

namespace fs = std::filesystem;
using test::TEnvironmentVariable;
using test::TTempDir;

fs::path Script(const fs::path& path, const std::string& body)
{
    test::WriteText(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(ChildProcess, FindsOnlyExecutableFilesInAbsoluteDirectories)
{
    TTempDir dir;
    for (const char* sub : {"a", "b", "c"})
        fs::create_directory(dir / sub);
    Script(dir / "b" / "tool", "exit 0\n");
    Script(dir / "c" / "tool", "exit 0\n");
    test::WriteText(dir / "a" / "tool", "not executable");
    fs::create_directory(dir / "a" / "dirtool");
    Script(dir / "c" / "dirtool", "exit 0\n");
    const struct
    {
        const char* name;
        std::string path;
        std::optional<fs::path> found;
    } cases[] = {
        // The first executable one; a file that cannot be run is passed over.
        {"first found",
         (dir / "a").string() + ":" + (dir / "b").string() + ":" + (dir / "c").string(),
         dir / "b" / "tool"},
        // An empty entry, ".", or a relative one would search the current directory.
        {"relative entries", ":.:b:" + (dir / "c").string(), dir / "c" / "tool"},
        {"nowhere", "/nonexistent:" + (dir / "a").string(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEnvironmentVariable path("PATH", c.path);
        EXPECT_EQ(FindProgram("tool"), c.found);
    }
    {
        // A directory of the name is no program.
        TEnvironmentVariable path("PATH", (dir / "a").string() + ":" + (dir / "c").string());
        EXPECT_EQ(FindProgram("dirtool"), dir / "c" / "dirtool");
        EXPECT_EQ(FindProgram("c/tool"), std::nullopt) << "a name, not a path";
    }
    TEnvironmentVariable unset("PATH", std::nullopt);
    EXPECT_EQ(FindProgram("tool"), std::nullopt);
}

TEST(ChildProcess, KeepsTheOutputThatFitsAndTheExitStatus)
{
    TTempDir dir;
    const fs::path talker = Script(dir / "talker", "printf 'first line\\n'; printf 'second' >&2; "
                                                   "i=0; while [ $i -lt 2000 ]; do "
                                                   "printf 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'; "
                                                   "i=$((i+1)); done; exit 3\n");
    char buffer[11];
    size_t length = 99;
    // 64000 bytes more than fit: drained, never blocking the program on a full pipe.
    EXPECT_EQ(RunProgramReading({talker.string()}, buffer, sizeof buffer, length), 3);
    EXPECT_EQ(std::string(buffer, length), "first line\n");

    const fs::path reader = Script(dir / "reader", "read -r line; printf '[%s]' \"$line\"\n");
    char small[64];
    EXPECT_EQ(RunProgramReading({reader.string()}, small, sizeof small, length), 0);
    EXPECT_EQ(std::string(small, length), "[]") << "standard input is /dev/null";

    EXPECT_EQ(RunProgramReading({(dir / "missing").string()}, small, sizeof small, length),
              std::nullopt);
    EXPECT_EQ(length, 0u);
    const fs::path killed = Script(dir / "killed", "kill -TERM $$\n");
    EXPECT_EQ(RunProgram({killed.string()}), std::nullopt);
}

TEST(ChildProcess, AddsTheEnvironmentGivenToItsOwn)
{
    TTempDir dir;
    TEnvironmentVariable inherited("MORVANE_TEST_INHERITED", "kept");
    TEnvironmentVariable replaced("MORVANE_TEST_REPLACED", "old");
    const fs::path out = dir / "out";
    const fs::path shower =
        Script(dir / "shower", "printf '%s %s %s' \"$MORVANE_TEST_INHERITED\" "
                               "\"$MORVANE_TEST_REPLACED\" \"$MORVANE_TEST_ADDED\" > \"$1\"\n");
    EXPECT_EQ(RunProgram({shower.string(), out.string()},
                         {"MORVANE_TEST_REPLACED=new", "MORVANE_TEST_ADDED=added"}),
              0);
    EXPECT_EQ(test::ReadFile(out), "kept new added");
    EXPECT_EQ(RunProgram({shower.string(), out.string()}), 0);
    EXPECT_EQ(test::ReadFile(out), "kept old ");
}

} // namespace
} // namespace mv::platform
