#include "engine/OutputName.h"

#include "platform/FileSystem.h"

namespace mv::engine {

namespace {

// Where a path's last directory part ends: after its last separator ("/", and on Windows "\\"
// too, which its users type and its dialogs return); npos when there is none.
size_t LastSeparator(const std::string& path)
{
    return platform::BackslashSeparates ? path.find_last_of("/\\") : path.rfind('/');
}

} // namespace

const char* OutputExtension(bool selfExtract, TSfxTarget target)
{
    if (!selfExtract)
        return ContainerExtension;
    return target == TSfxTarget::Linux ? LinuxSelfExtractorExtension
                                       : SelfExtractorExtension;
}

std::string ChangeFileExtension(const std::string& path, const std::string& extension)
{
    const size_t separator = LastSeparator(path);
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = path.rfind('.');
    // A leading dot names a hidden file on this platform, not an extension: ".profile" keeps its
    // name and gains the extension.
    if (dot == std::string::npos || dot <= nameStart)
        return path + extension;
    return path.substr(0, dot) + extension;
}

std::string DirectoryPart(const std::string& path)
{
    const size_t slash = LastSeparator(path);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace mv::engine
