// The front door on hostile bytes: each input is a file that may be a container, a
// self-decrypting file of either system (its trailer leads the locator to offsets in the file),
// or neither. Asked by path and through the open file, the locator must give the same answer;
// besides the sanitizers' findings, an answer is a finding when its range leaves the file or
// holds no header, when the name it would restore has a path separator, is empty, "." or "..",
// or has more than 255 bytes, or when the name's shown form holds a control or direction
// character.
#include "engine/ContainerLocator.h"
#include "engine/StoredName.h"
#include "engine/TextCodec.h"
#include "fuzz/FuzzFiles.h"
#include "platform/FileStream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace mv;

namespace {

[[noreturn]] void Finding(const char* what)
{
    std::fprintf(stderr, "locator finding: %s\n", what);
    std::abort();
}

bool ShowsOnlyItself(const std::string& text)
{
    for (size_t position = 0; position < text.size();) {
        const std::optional<char32_t> c = engine::NextUtf8Character(text, position);
        if (!c || engine::IsDeceptiveCharacter(*c))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::TMemoryFile file(data, size);
    const engine::TCodePage page =
        size > 0 && (data[size - 1] & 1) ? engine::TCodePage::Cp1250 : engine::TCodePage::Cp1252;
    const engine::TContainerProbe byPath = engine::LocateContainer(file.Path(), page);
    platform::TFileStream stream(file.Path(), platform::TFileMode::OpenRead);
    const engine::TContainerProbe byFile = engine::LocateContainer(stream, page);
    if (byPath.Kind != byFile.Kind || byPath.Range.Begin != byFile.Range.Begin ||
        byPath.Range.End != byFile.Range.End || byPath.Damage != byFile.Damage ||
        byPath.RestoredName != byFile.RestoredName)
        Finding("the path and the open file give different answers");
    const engine::TContainerProbe& probe = byFile;
    if (probe.FileSize != static_cast<int64_t>(size))
        Finding("the file's size");
    if (!probe.IsContainer())
        return 0;
    if (probe.Range.Begin < 0 || probe.Range.End > probe.FileSize ||
        probe.ContainerSize() < engine::HeaderSize || !probe.Header.HasMark())
        Finding("a container outside the file, or without its header");
    if (probe.Table.size() > static_cast<size_t>(std::max(probe.Header.ChunkTableSize, 0)))
        Finding("a chunk table larger than the header's");
    const std::string& name = probe.RestoredName;
    if (!name.empty() && (name == "." || name == ".." || name.size() > 255 ||
                          name.find('/') != std::string::npos ||
                          name.find('\0') != std::string::npos))
        Finding("a restored name that is no single file name");
    if (!ShowsOnlyItself(engine::EscapeForDisplay(probe.Name.Text)))
        Finding("a shown name with a control or direction character");
    if (probe.Damage.empty() && probe.Refusal.empty())
        (void)engine::PlainSizeOf(probe); // under UBSan: no overflow on any header
    return 0;
}
