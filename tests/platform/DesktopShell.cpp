// The file: address the Help button hands to the desktop, and the package manager's word on
// whether it installed a file.
#include "platform/DesktopShell.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mv::test {
namespace {

TEST(DesktopShell, FileUrlPercentEncodesAllButTheUnreservedAndSlashes)
{
    const struct
    {
        const char* Path;
        const char* Url;
    } cases[] = {
        {"/opt/morvane/Help/Morvane.html", "file:///opt/morvane/Help/Morvane.html"},
        {"/home/ana/My Programs/Help/Morvane.html",
         "file:///home/ana/My%20Programs/Help/Morvane.html"},
        {"/a/#1?x=%y&z", "file:///a/%231%3Fx%3D%25y%26z"},
        {"/d\xC3\xA9j\xC3\xA0/m_~-.html", "file:///d%C3%A9j%C3%A0/m_~-.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::FileUrl(c.Path), c.Url);
}

// "Check for updates" asks the package manager whether it installed the program: a file of a
// Debian package is known to it, a file of the test's own is not.
TEST(DesktopShell, PackageManagerKnowsOnlyWhatItInstalled)
{
    if (std::system("command -v dpkg-query >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no dpkg on this system";
    EXPECT_TRUE(platform::InstalledByPackageManager("/usr/bin/dpkg-query"));
    TTempDir dir;
    WriteFile(dir / "morvane", "#!/bin/sh\n");
    EXPECT_FALSE(platform::InstalledByPackageManager(dir / "morvane"));
    EXPECT_FALSE(platform::InstalledByPackageManager(dir / "missing"));
    // Never a pattern nor an option: "/usr/bin/dpkg-quer?" would match a file dpkg installed.
    for (const char* path : {"--help", "usr/bin/dpkg-query", "/usr/bin/dpkg-quer?",
                             "/usr/bin/dpkg-que*", "/usr/bin/dpkg-quer[y]"})
        EXPECT_FALSE(platform::InstalledByPackageManager(path)) << path;
}

} // namespace
} // namespace mv::test
