// DecryptFile: a plain container back into its file, in the steps of the job frame.
#include "cipher/BitOps.h"
#include "cipher/ParallelDecrypt.h"
#include "engine/ChunkCodec.h"
#include "engine/ContainerHeader.h"
#include "engine/ContainerLocator.h"
#include "engine/DecryptFrame.h"
#include "engine/JobInput.h"
#include "engine/RangeStreams.h"
#include "engine/StageClock.h"
#include "engine/JobOutput.h"
#include "engine/JobFrame.h"
#include "engine/Work.h"
#include "engine/WorkSalvage.h"
#include "platform/FileSystem.h"

namespace mv::engine {

namespace {

// Job steps decrypted together: enough for both cores to share, few enough that the status is
// refreshed and Stop is seen every few milliseconds, and memory stays at four steps.
constexpr int64_t GroupSteps = 4;

} // namespace

TJobResult DecryptPlainTo(TJobHost& host, const TJobOptions& options,
                          const std::filesystem::path& input,
                          const TDecryptDestination& destination, TContainerRange range)
{
    const TJobTexts& texts = host.Texts();
    TJobInput inputFile;
    TFoundContainer located;
    if (std::optional<TJobResult> refused =
            OpenContainer(host, options, input, range, inputFile, located))
        return *refused;
    const TContainerProbe& found = located.Found;
    if (CurrentHeader.IsCompressed)
        return DecryptCompressedFound(host, options, inputFile, located, destination);
    auto container =
        std::make_unique<TRangeStream>(inputFile.File(), found.Range.Begin, found.Range.End);
    container->Seek(HeaderSize, platform::TSeekOrigin::Begin);

    TDecryptBody body;
    body.PlainSize = container->Size() - HeaderSize;
    // A body shorter than the length its header carries is cut: told as such, and a salvage
    // keeps only the bytes that are right.
    int64_t writeLimit = -1;
    if (CurrentHeader.PlainLength && body.PlainSize < *CurrentHeader.PlainLength) {
        body.Cut = CutDamageMap(body.PlainSize, *CurrentHeader.PlainLength, CurrentHeader.CipherId,
                                CurrentHeader.ModeIndex, texts.Damage);
        body.CutText = CutText(body.PlainSize, *CurrentHeader.PlainLength, texts.Damage);
        writeLimit = body.Cut->Ranges.front().State == TSalvageRange::Missing
                         ? 0
                         : body.Cut->Ranges.front().Size;
    }
    body.Run = [&](cipher::TMV_blockcipher& cipher, TJobOutput& output) {
        // Steps are taken GroupSteps at a time and decrypted on the machine's cores, with exactly
        // the bytes and the chaining that one DecryptFromStream call per step would give (every
        // chaining value of CBC and CFB follows from cipher bytes already read; OFB runs as the
        // serial calls). The loop, its status and Stop stay on this thread, one round per group.
        TWipedBuffer buffer(static_cast<size_t>(GroupSteps) * JobChunkSize);
        // A body of one group has nothing to share: no thread is started for it.
        cipher::TParallelDecryptor decryptor(
            container->Size() > static_cast<int64_t>(buffer.size()) ? 0 : 1);
        std::vector<int32_t> portions;
        return RunChunkLoop(
            host, texts.DecryptionSpeed, texts.CompressedTo + TextRate100, container->Size(), [&] {
                const auto wanted = static_cast<int64_t>(buffer.size());
                int64_t n = 0;
                while (n < wanted) {
                    const int64_t got = container->Read(buffer.data() + n, wanted - n);
                    if (got <= 0)
                        break;
                    n += got;
                }
                portions.clear();
                cipher::AppendStepPortions(portions, n, JobChunkSize);
                {
                    const TStageTimer ciphering(TStage::Cipher, n);
                    decryptor.Decrypt(cipher, buffer.data(), buffer.data(), portions);
                }
                const int64_t kept =
                    writeLimit < 0 ? n
                                   : std::clamp<int64_t>(writeLimit - output.BytesWritten(), 0, n);
                output.Write(buffer.data(), kept);
                return TLoopStep{n, n != wanted, {}};
            });
    };
    body.Rewind = [&] { container->Seek(HeaderSize, platform::TSeekOrigin::Begin); };
    return RunDecryptFrame(host, options, inputFile, destination, located.StoredName, body);
}

TJobResult DecryptFile(TJobHost& host, const TJobOptions& options,
                       const std::filesystem::path& input,
                       const std::filesystem::path& outputDirectory, TContainerRange range)
{
    return DecryptPlainTo(host, options, input, {outputDirectory, {}}, range);
}

TJobResult DecryptFileAs(TJobHost& host, const TJobOptions& options,
                         const std::filesystem::path& input, const std::filesystem::path& output,
                         TContainerRange range)
{
    return DecryptPlainTo(host, options, input, {{}, output}, range);
}

} // namespace mv::engine
