// DecryptCompressedFile: a compressed container back into its file. DecryptFile hands every
// container with IsCompressed set over to it once the mark is recognised; it reads the header
// again itself, then the chunk table at the end of the container's range, and trusts neither
// before they agree with each other and with the container's length.
#include "cipher/BitOps.h"
#include "engine/ChunkCodec.h"
#include "engine/CompressedBody.h"
#include "engine/ContainerHeader.h"
#include "engine/ContainerLocator.h"
#include "engine/DecryptFrame.h"
#include "engine/JobInput.h"
#include "engine/RangeStreams.h"
#include "engine/JobOutput.h"
#include "engine/JobFrame.h"
#include "engine/Work.h"
#include "engine/WorkSalvage.h"
#include "platform/FileSystem.h"

#include <vector>

namespace mv::engine {

TJobResult DecryptCompressedTo(TJobHost& host, const TJobOptions& options,
                               const std::filesystem::path& input,
                               const TDecryptDestination& destination, TContainerRange range)
{
    TJobInput inputFile;
    TFoundContainer located;
    if (std::optional<TJobResult> refused =
            OpenContainer(host, options, input, range, inputFile, located))
        return *refused;
    if (!CurrentHeader.IsCompressed)
        return RefuseFileType(host, input);
    return DecryptCompressedFound(host, options, inputFile, located, destination);
}

TJobResult DecryptCompressedFound(TJobHost& host, const TJobOptions& options, TJobInput& inputFile,
                                  const TFoundContainer& located,
                                  const TDecryptDestination& destination)
{
    const TJobTexts& texts = host.Texts();
    // The chunk table at the end of the container's range came with the locator, read and
    // checked against the header and the container's length.
    const TContainerProbe& found = located.Found;
    const int64_t containerSize = found.ContainerSize();
    const std::vector<uint8_t>& table = found.Table;
    auto container =
        std::make_unique<TRangeStream>(inputFile.File(), found.Range.Begin, found.Range.End);
    container->Seek(HeaderSize, platform::TSeekOrigin::Begin);
    // A table that cannot describe this body is refused before anything is created.
    const std::optional<std::string> fault =
        found.Damage.empty() ? std::nullopt : std::optional<std::string>(found.Damage);
    // What the check value still hides: a damaged container is mapped, and salvaged on request,
    // only once the password passed it.
    const TContainerHeader header = CurrentHeader;
    if (fault)
        return RefuseDamagedCompressed(host, options, inputFile, *container, containerSize, header,
                                       table, false, destination, located.StoredName, *fault, nullptr);

    TDecryptBody body;
    // Always checked, whatever HasPasswordCheck says: a compressed body always has one.
    body.AlwaysChecked = true;
    body.SelfVerifying = true;
    body.PlainSize = static_cast<int64_t>(table.size() / 2) * JobChunkSize;
    body.Run = [&](cipher::TMV_blockcipher& cipher, TJobOutput& output) {
        TCompressedBodyReader reader(cipher, *container, table, CurrentHeader.LastChunkSize,
                                     output);
        return RunChunkLoop(host, texts.DecryptionSpeed, texts.CompressedTo + TextRate100,
                            containerSize, [&] { return reader.ReadChunk(); });
    };
    body.Damaged = [&](const std::string& reason, const TPasswordCandidate& password) {
        return RefuseDamagedCompressed(host, options, inputFile, *container, containerSize, header,
                                       table, true, destination, located.StoredName, reason, &password);
    };
    return RunDecryptFrame(host, options, inputFile, destination, located.StoredName, body);
}

TJobResult DecryptCompressedFile(TJobHost& host, const TJobOptions& options,
                                 const std::filesystem::path& input,
                                 const std::filesystem::path& outputDirectory,
                                 TContainerRange range)
{
    return DecryptCompressedTo(host, options, input, {outputDirectory, {}}, range);
}

} // namespace mv::engine
