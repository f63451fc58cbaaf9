// Reading and writing small text files of the settings kind (the INI file, the desktop's
// association files). Reading takes only a regular file and never waits: a FIFO or a device put in
// a file's place must not hold the window at start. Writing goes through a new file created
// exclusively beside the final name, never through a link planted there, and moves it into place
// only when it is complete and on the disk, so a failed save leaves the old file as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mv::platform {

struct TIniSection
{
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Keys; // in the order written
};

// The text of sections and keys as WriteIniFile writes it: "[Name]" lines, Key=Value lines, an
// empty line between sections.
std::string IniText(const std::vector<TIniSection>& sections);

// Reads INI text line by line and hands over every key in the order written, with the section it
// is in ("" before the first header): "[Section]" headers, "Key=Value" or "Key: Value" lines, the
// spaces around names and values taken off, whole-line comments after ";" or "#", a comment after
// " ;" at a value's end, and a byte-order mark at the start ignored. An indented line after a key
// continues it and is handed over under the same key again (a reader that keeps the first
// occurrence of a key keeps the first line). Lines that are none of these are skipped; reading
// goes on after them.
using TIniKeyFunction = std::function<void(const std::string& section, const std::string& key,
                                           const std::string& value)>;
void ParseIniText(const std::string& text, const TIniKeyFunction& onKey);

// The whole of path when it is a regular file (a link to one counts) of at most maxBytes;
// nothing otherwise, with the reason in error when given. Opening does not block on a FIFO.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path,
                                         std::string* error = nullptr, size_t maxBytes = 1 << 20);

// Replaces path with text the way a job's output is finished: a hidden file is created
// exclusively beside it (".<name>.xxxxxxxxxxxx.part", never opening a leftover or a link planted
// there), written, given exactly mode, forced to the disk, and given the name by ClaimName in
// place of whatever file (or link itself) is there. A folder at path is never replaced (EISDIR).
// False, with the system's reason in error when given, when any step fails; the hidden file is
// then removed and path stays as it was.
bool ReplaceFile(const std::filesystem::path& path, const std::string& text, unsigned mode,
                 std::string* error = nullptr);

// Creates directory and its missing parents, each with mode (less the umask); true when it exists
// as a directory afterwards.
bool CreateDirectories(const std::filesystem::path& directory, unsigned mode,
                       std::string* error = nullptr);

// Replaces path with exactly these sections and keys, readable and writable by its owner only.
bool WriteIniFile(const std::filesystem::path& path, const std::vector<TIniSection>& sections,
                  std::string* error = nullptr);

} // namespace mv::platform
