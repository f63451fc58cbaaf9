// The About page's two computed lines, and how "Check for updates" knows an installed copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace mv::app {

// The program's version: the four numbers of the build's project version joined by full stops.
std::string GetProgramVersion();

// Shown instead of the memory line when the process's figure cannot be had.
inline constexpr const char* MemoryFailureText = "Unable to retrieve memory usage structure!";

// "Morvane v0.5 beta 3 ( <version> )", the same in both languages.
std::string VersionLine(const std::string& version);
// prefix + the whole KiB of bytes (the remainder dropped) + " KBytes"; the failure text when
// bytes is nothing.
std::string UsedMemoryLine(const std::string& prefix, std::optional<uint64_t> bytes);
// Whether packageList, the text of dpkg's list of a package's files
// (/var/lib/dpkg/info/morvane.list), names programFile: the running copy is then the one the
// package installed, and the package manager updates it.
bool ListedByPackage(const std::string& packageList, const std::filesystem::path& programFile);

} // namespace mv::app
