// DecryptFile: a plain container back into its file, in the steps of the job frame.
#include "cipher/BitOps.h"
#include "cipher/ParallelDecrypt.h"
#include "engine/BackgroundIo.h"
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

#include <chrono>
#include <optional>
#include <span>

namespace mv::engine {

namespace {

// Job steps decrypted together. A group starts at MinGroupSteps and doubles while one takes less
// than GroupTime, up to MaxGroupSteps: a fast cipher shares 2 MiB at a time between the cores,
// where waking the other thread is a small part of the work, and a slow one (a block per byte in
// 8-bit CFB) still refreshes the status and sees Stop every few tens of milliseconds. The grouping
// never changes a byte: every group is decrypted as the serial calls would.
constexpr int64_t MinGroupSteps = 4;
constexpr int64_t MaxGroupSteps = 64;
constexpr auto GroupTime = std::chrono::milliseconds(20);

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
        // Steps are taken a group at a time and decrypted on the machine's cores, with exactly
        // the bytes and the chaining that one DecryptFromStream call per step would give (every
        // chaining value of CBC and CFB follows from cipher bytes already read; OFB runs as the
        // serial calls). The loop, its status and Stop stay on this thread, one round per group.
        // The cipher bytes are read ahead, and the restored ones written, on threads of their
        // own, in runs of the largest group: a group is decrypted from the run it was read into
        // straight into the run that is written, and the groups are cut so that none lies
        // across two runs.
        // A small body needs no more than its own steps.
        const int64_t runSteps =
            std::clamp<int64_t>((body.PlainSize + JobChunkSize - 1) / JobChunkSize, 1, MaxGroupSteps);
        const size_t runBytes = static_cast<size_t>(runSteps) * JobChunkSize;
        // One run decrypted while the next is read.
        TReadAheadStream ahead(*container, runBytes, 2);
        output.WriteInRunsOf(runBytes);
        // A body of one group has nothing to share: no thread is started for it.
        cipher::TParallelDecryptor decryptor(
            container->Size() > MinGroupSteps * JobChunkSize ? 0 : 1);
        // Only for a group the reader could not give in place.
        std::optional<TWipedBuffer> gathered;
        int64_t groupSteps = MinGroupSteps;
        int64_t stepsDone = 0;
        std::vector<int32_t> portions;
        return RunChunkLoop(
            host, texts.DecryptionSpeed, texts.CompressedTo + TextRate100, container->Size(), [&] {
                const auto started = std::chrono::steady_clock::now();
                const int64_t wanted =
                    std::min(groupSteps, runSteps - stepsDone % runSteps) * JobChunkSize;
                std::span<const uint8_t> in = ahead.Take(static_cast<size_t>(wanted));
                if (in.empty()) {
                    if (!gathered)
                        gathered.emplace(runBytes);
                    in = gathered->first(
                        static_cast<size_t>(ReadFully(ahead, gathered->data(), wanted)));
                }
                const auto n = static_cast<int64_t>(in.size());
                stepsDone += wanted / JobChunkSize;
                if (n > 0) {
                    portions.clear();
                    cipher::AppendStepPortions(portions, n, JobChunkSize);
                    uint8_t* out = output.WriteRoom(in.size());
                    {
                        const TStageTimer ciphering(TStage::Cipher, n);
                        decryptor.Decrypt(cipher, in.data(), out, portions);
                    }
                    const int64_t kept = writeLimit < 0 ? n
                                                        : std::clamp<int64_t>(
                                                              writeLimit - output.BytesWritten(), 0, n);
                    output.Wrote(static_cast<size_t>(kept));
                }
                if (groupSteps < MaxGroupSteps &&
                    std::chrono::steady_clock::now() - started < GroupTime)
                    groupSteps *= 2;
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
