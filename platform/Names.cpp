#include "platform/FileSystem.h"

#include <cstdio>
#include <random>

namespace mv::platform {

namespace {

// Takes the last character off text: a whole UTF-8 sequence, or one byte that is none.
void PopCharacter(std::string& text)
{
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}

} // namespace

std::filesystem::path HiddenNameBeside(const std::filesystem::path& finalPath)
{
    static std::mt19937_64 generator{std::random_device{}()};
    // A hidden name that still says what it will become; cut so it stays within NAME_MAX.
    std::string stem = finalPath.filename().string();
    while (stem.size() > 200)
        PopCharacter(stem);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%012llx.part",
                  static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFull));
    const std::filesystem::path directory =
        finalPath.has_parent_path() ? finalPath.parent_path() : std::filesystem::path(".");
    return JoinUtf8(directory, "." + stem + suffix);
}

std::filesystem::path PathOfUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::filesystem::path JoinUtf8(const std::filesystem::path& directory, const std::string& name)
{
    return directory / PathOfUtf8(name);
}

namespace {

// The length of name as the system counts it against its limit.
size_t NameUnits(std::string_view name)
{
    if constexpr (!WindowsNames)
        return name.size();
    size_t units = 0;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // One unit a character, two for one beyond the basic plane (a 4-byte sequence).
        if ((u & 0xC0) != 0x80)
            units += u >= 0xF0 ? 2 : 1;
    }
    return units;
}

constexpr size_t NameLimit = 255;

} // namespace

bool NameFits(const std::string& name)
{
    return NameUnits(name) <= NameLimit;
}

std::string NameWithSuffix(const std::string& name, const std::string& suffix)
{
    if (NameFits(name + suffix))
        return name + suffix;
    // The extension stays when it is short enough to leave room for a stem.
    const size_t dot = name.rfind('.');
    const std::string extension =
        dot != std::string::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : "";
    std::string stem = name.substr(0, name.size() - extension.size());
    while (!stem.empty() && !NameFits(stem + extension + suffix))
        PopCharacter(stem);
    return stem + extension + suffix;
}

} // namespace mv::platform
