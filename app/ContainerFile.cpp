#include "app/ContainerFile.h"

#include "engine/ContainerHeader.h"
#include "engine/SfxTrailer.h"

#include <fstream>

namespace mv::app {

namespace {

// Whether a container's mark starts at offset in file.
bool MarkAt(std::ifstream& file, int64_t offset)
{
    engine::THeaderBytes bytes{};
    file.clear();
    file.seekg(offset);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), bytes.size()))
        return false;
    return engine::TContainerHeader::Decode(bytes).HasMark();
}

} // namespace

std::optional<engine::TContainerRange> FindContainer(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    if (MarkAt(in, 0))
        return engine::TContainerRange{};
    try {
        const engine::TSfxLocation location = engine::LocateSfxContainer(file);
        if (location.Fault == engine::TSfxFault::None && MarkAt(in, location.Range.Begin))
            return location.Range;
    } catch (const std::exception&) {
        // Unreadable: the file is no container this window can open.
    }
    return std::nullopt;
}

engine::TContainerRange DecryptRange(const std::filesystem::path& input)
{
    return FindContainer(input).value_or(engine::TContainerRange{});
}

} // namespace mv::app
