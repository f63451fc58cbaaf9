// The Windows module as Explorer shows it: its resources read back from the PE file itself (the
// resource directory walked from the optional header's data directory), so a recipient's
// Properties dialog names the program, its maker and version, shows Morvane's icon, and Windows
// runs it with the user's own rights and long paths.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace mv::test {
namespace {

// Path to the built Windows module, baked in at compile time; the test reads the file from disk
// rather than loading it.
const std::filesystem::path Module = MORVANE_WINDOWS_MODULE;

// Returns the whole file as bytes; a missing file yields an empty vector, which the constructor
// then rejects with "cut off" on its first read.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The resources of a PE file: for each type id, the data of every resource of that type.
class TPeResources
{
public:
    explicit TPeResources(std::vector<uint8_t> file) : bytes(std::move(file))
    {
        // Offset 0x3C of the DOS header holds the file offset of the PE signature.
        const uint32_t pe = Load32(0x3C);
        if (Load32(pe) != 0x00004550) // "PE\0\0"
            throw std::runtime_error("no PE signature");
        // The section count and the optional header's size sit at +6 and +20 of the 24-byte
        // signature-plus-COFF header.
        const uint16_t sectionCount = Load16(pe + 6);
        const uint16_t optionalSize = Load16(pe + 20);
        const uint32_t optional = pe + 24;
        if (Load16(optional) != 0x20B)
            throw std::runtime_error("not a 64-bit PE");
        // The third data directory of PE32+: resources.
        const uint32_t resourceRva = Load32(optional + 112 + 2 * 8);
        for (uint16_t i = 0; i < sectionCount; ++i) {
            // Section headers are 40 bytes each and follow the optional header, so they are
            // located with its stated size rather than a fixed one.
            const uint32_t header = optional + optionalSize + 40u * i;
            // Fields are stored as virtual address (+12), virtual size (+8) and raw file offset
            // (+20), matching the order of TSection.
            sections.push_back({Load32(header + 12), Load32(header + 8), Load32(header + 20)});
        }
        // Every offset inside the resource tree is relative to this file offset, so it must be set
        // before Walk runs.
        base = FileOffset(resourceRva);
        Walk(base, 0, 0);
    }

    // A type with no resources gets a shared empty vector, so callers can check size() without a
    // lookup first.
    const std::vector<std::string>& Of(uint32_t type) const
    {
        static const std::vector<std::string> none;
        const auto found = resources.find(type);
        return found == resources.end() ? none : found->second;
    }

private:
    struct TSection
    {
        uint32_t Rva;
        uint32_t Size;
        uint32_t Raw;
    };

    uint16_t Load16(size_t at) const
    {
        if (at + 2 > bytes.size())
            throw std::runtime_error("cut off");
        // Little-endian: the byte at the lower offset is the low byte.
        return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    }
    uint32_t Load32(size_t at) const
    {
        return Load16(at) | static_cast<uint32_t>(Load16(at + 2)) << 16;
    }
    // Maps a virtual address to a file offset through the section that contains it, e.g. rva
    // 0x3010 in a section at 0x3000 stored at 0x1400 gives 0x1410.
    uint32_t FileOffset(uint32_t rva) const
    {
        for (const TSection& section : sections)
            if (rva >= section.Rva && rva < section.Rva + section.Size)
                return rva - section.Rva + section.Raw;
        throw std::runtime_error("address outside every section");
    }

    // A directory (type, then name, then language); leaves are data entries.
    void Walk(uint32_t directory, int level, uint32_t type)
    {
        // A directory table has a 16-byte header whose last two 16-bit fields count named and id
        // entries; both kinds follow as 8-byte entries.
        const uint32_t entries = Load16(directory + 12) + Load16(directory + 14);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint32_t entry = directory + 16 + 8 * i;
            const uint32_t id = Load32(entry);
            const uint32_t target = Load32(entry + 4);
            // Only the top level carries the type id; deeper levels pass it down so every leaf is
            // filed under its type.
            const uint32_t thisType = level == 0 ? id : type;
            // A set high bit marks a subdirectory; otherwise the offset points at a data entry of
            // address and size.
            if (target & 0x80000000u) {
                Walk(base + (target & 0x7FFFFFFFu), level + 1, thisType);
                continue;
            }
            const uint32_t data = base + target;
            // The data entry holds a virtual address, not a file offset, so it is translated
            // through the sections.
            const uint32_t at = FileOffset(Load32(data));
            const uint32_t size = Load32(data + 4);
            // Resources of one type pile up across all names and languages, so the counts below
            // include every language.
            resources[thisType].emplace_back(bytes.begin() + at, bytes.begin() + at + size);
        }
    }

    std::vector<uint8_t> bytes;
    std::vector<TSection> sections;
    uint32_t base = 0;
    std::map<uint32_t, std::vector<std::string>> resources;
};

// Widens ASCII only: "Mo" becomes the four bytes 'M', 0, 'o', 0, matching how version strings
// store text.
std::string Utf16(const std::string& text)
{
    std::string wide;
    for (const char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

constexpr uint32_t RtIcon = 3;
constexpr uint32_t RtGroupIcon = 14;
constexpr uint32_t RtVersion = 16;
constexpr uint32_t RtManifest = 24;

TEST(WindowsResources, TheModuleCarriesItsIconVersionAndManifest)
{
    const TPeResources resources(ReadAll(Module));

    ASSERT_EQ(resources.Of(RtGroupIcon).size(), 1u);
    ASSERT_GE(resources.Of(RtIcon).size(), 6u);
    for (const std::string& icon : resources.Of(RtIcon))
        EXPECT_EQ(icon.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));

    ASSERT_EQ(resources.Of(RtVersion).size(), 1u);
    const std::string& version = resources.Of(RtVersion)[0];
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"ProductName", "Morvane"},
                                     {"FileDescription", "Morvane self-decrypting file"},
                                     {"CompanyName", "The Morvane developers"},
                                     {"FileVersion", MORVANE_VERSION},
                                     {"ProductVersion", MORVANE_VERSION}}) {
        const size_t found = version.find(Utf16(key));
        ASSERT_NE(found, std::string::npos) << key;
        // The value is searched from the key's position on, so it must follow its own key.
        EXPECT_NE(version.find(Utf16(value), found), std::string::npos) << key << " = " << value;
    }
    // The fixed part: its signature, then the file version as two 32-bit halves (0.5 and 1.70).
    const size_t fixed = version.find(std::string("\xBD\x04\xEF\xFE", 4));
    ASSERT_NE(fixed, std::string::npos);
    const auto word = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(version[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(version[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(version[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(version[at + 3])) << 24;
    };
    char expected[32];
    // Each 32-bit half holds two 16-bit parts, high first: 0x00010002 prints as "1.2".
    std::snprintf(expected, sizeof expected, "%u.%u.%u.%u", word(fixed + 8) >> 16,
                  word(fixed + 8) & 0xFFFF, word(fixed + 12) >> 16, word(fixed + 12) & 0xFFFF);
    EXPECT_EQ(std::string(expected), MORVANE_VERSION);

    ASSERT_EQ(resources.Of(RtManifest).size(), 1u);
    const std::string& manifest = resources.Of(RtManifest)[0];
    // Searched as plain text, so the manifest resource is expected to be stored as single-byte
    // text.
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\""), std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(">true</longPathAware>"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("<description>Morvane self-decrypting file</description>"),
              std::string::npos);
}

} // namespace
} // namespace mv::test
