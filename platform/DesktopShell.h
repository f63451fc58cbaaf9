// The desktop's open request for documents and web addresses. The Qt window asks through its
// own opener; this is the same request without a toolkit (xdg-open), for a program that has none,
// and the spelling of a local file as an address.
#pragma once

#include <filesystem>
#include <string>

namespace mv::platform {

// The file: address of an absolute path, every byte outside the unreserved characters and "/"
// percent-encoded ("/a b/#1.html" is "file:///a%20b/%231.html").
std::string FileUrl(const std::filesystem::path& path);

// Hands address to xdg-open in the background and returns at once; false when xdg-open is not
// installed or no process could be started. What xdg-open then finds (a browser or none) is not
// waited for: it may run as long as the browser does.
bool OpenWithDesktop(const std::string& address);

// Whether the system's package manager installed file (dpkg-query --search names a package that
// owns it); false when it did not, for a path that is not absolute or holds a wildcard, or where
// there is no dpkg.
bool InstalledByPackageManager(const std::filesystem::path& file);

// How the copy of the program at file came to be there, which says how it is updated.
enum class TProgramSource
{
    SystemPackage,    // the Debian package: the package manager updates it
    OwnBuild,         // built or copied by hand on Linux
    WindowsInstaller, // the MSI: the next version's installer replaces it
    PortableFolder    // a Windows folder copied from the portable zip
};
TProgramSource ProgramSource(const std::filesystem::path& file);

} // namespace mv::platform
