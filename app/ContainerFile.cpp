#include "app/ContainerFile.h"

#include "engine/ContainerLocator.h"

namespace mv::app {

std::optional<engine::TContainerRange> FindContainer(const std::filesystem::path& file)
{
    const engine::TContainerProbe probe = engine::LocateContainer(file);
    if (!probe.IsContainer())
        return std::nullopt;
    if (probe.Kind == engine::TContainerKind::Container)
        return engine::TContainerRange{};
    return probe.Range;
}

engine::TContainerRange DecryptRange(const std::filesystem::path& input)
{
    return FindContainer(input).value_or(engine::TContainerRange{});
}

} // namespace mv::app
