#include "engine/JobFrame.h"

#include "cipher/BitOps.h"
#include "cipher/CipherIds.h"
#include "engine/ContainerHeader.h"
#include "engine/JobStatus.h"
#include "engine/Work.h"
#include "platform/TerminationSignals.h"

namespace mv::engine {

TJobResult JobResult(TJobOutcome outcome, const std::filesystem::path& output, std::string detail)
{
    TJobResult result;
    result.Outcome = outcome;
    result.OutputPath = output;
    result.Detail = std::move(detail);
    return result;
}

namespace {

std::unique_ptr<cipher::TMV_blockcipher> Prepare(TJobHost& host,
                                                 std::unique_ptr<cipher::TMV_blockcipher> cipher,
                                                 int modeIndex, std::string_view passwordBytes,
                                                 cipher::TMV_blockcipher* twin = nullptr)
{
    if (!cipher)
        host.InternalError(TextNoCipher);
    if (modeIndex < cipher::cmCBC || modeIndex > cipher::cmOFB)
        host.InternalError(TextInvalidMode);
    cipher->CipherMode = static_cast<cipher::TMV_ciphermode>(modeIndex);
    cipher->WipeKey();
    if (twin) {
        twin->CipherMode = cipher->CipherMode;
        twin->WipeKey();
    }
    cipher->SetPassword(passwordBytes);
    if (twin)
        twin->SetPassword(passwordBytes);
    return cipher;
}

} // namespace

std::unique_ptr<cipher::TMV_blockcipher>
CreateJobCipherByIndex(TJobHost& host, int algorithmIndex, int modeIndex,
                       std::string_view passwordBytes,
                       std::unique_ptr<cipher::TMV_blockcipher>* twin)
{
    if (!twin)
        return Prepare(host, cipher::CreateCipher(algorithmIndex), modeIndex, passwordBytes);
    std::unique_ptr<cipher::TMV_blockcipher> second = cipher::CreateCipher(algorithmIndex);
    auto first =
        Prepare(host, cipher::CreateCipher(algorithmIndex), modeIndex, passwordBytes, second.get());
    *twin = std::move(second);
    return first;
}

std::unique_ptr<cipher::TMV_blockcipher>
CreateJobCipherById(TJobHost& host, int cipherId, int modeIndex, std::string_view passwordBytes)
{
    return Prepare(host, cipher::CreateCipherById(cipherId), modeIndex, passwordBytes);
}

TTypedPassword::TTypedPassword(TJobHost& host) : text(host.Password()) {}

TTypedPassword::~TTypedPassword()
{
    cipher::SecureFill(text.data(), text.size(), 0);
}

TLoopEnd RunChunkLoop(TJobHost& host, const std::string& speedCaption, const std::string& rateText,
                      int64_t totalBytes, const std::function<TLoopStep()>& step)
{
    const int64_t startSecond = host.MonotonicSecond();
    host.ClearStopRequest();
    host.BeginLoop(rateText);
    int64_t processedBytes = 0;
    for (;;) {
        TLoopStep done = step();
        processedBytes += done.Consumed;
        const int64_t elapsed = host.MonotonicSecond() - startSecond;
        TStatusUpdate status =
            MakeStatusUpdate(host.Texts(), speedCaption, processedBytes, totalBytes, elapsed);
        status.RateText = std::move(done.RateText);
        host.UpdateStatus(status);
        host.ProcessMessages();
        // A caught terminating signal (the terminal closed, kill) stops the job like the Stop
        // button, whatever the host does with it: the unfinished output must go first.
        if (host.StopRequested() || platform::TerminationSignal() != 0)
            return TLoopEnd::Stopped;
        if (done.Last)
            return TLoopEnd::Finished;
    }
}

TLoopEnd RunStepLoop(TJobHost& host, const std::string& speedCaption, const std::string& rateText,
                     int64_t totalBytes, const std::function<int32_t()>& step)
{
    return RunChunkLoop(host, speedCaption, rateText, totalBytes, [&] {
        const int32_t n = step();
        return TLoopStep{n, n != JobChunkSize, {}};
    });
}

bool SignalledAfterOutput(TJobHost& host)
{
    host.ProcessMessages();
    return platform::TerminationSignal() != 0;
}

} // namespace mv::engine
