// EncryptFile and EncryptCompressedFile: a file into a container, plain or compressed, in the
// steps of one job frame. The two bodies differ only in the header's layout, the step (32767
// plain bytes, or one chunk) and the table after the last chunk.
#include "cipher/CipherIds.h"
#include "cipher/ParallelDecrypt.h"
#include "engine/BackgroundIo.h"
#include "engine/CompressedBody.h"
#include "engine/ContainerHeader.h"
#include "engine/JobInput.h"
#include "engine/RangeStreams.h"
#include "engine/JobOutput.h"
#include "engine/JobFrame.h"
#include "engine/OutputFraming.h"
#include "engine/OutputTest.h"
#include "engine/StageClock.h"
#include "engine/TextCodec.h"
#include "engine/Work.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace mv::engine {

namespace {

// The input is read ahead in runs of this many steps (about 256 KiB).
constexpr size_t ReadRunSteps = 8;

enum class TBodyKind
{
    Plain,
    Compressed
};

// One encryption in the order it happens: the input opened once and what is refused before any
// output (a missing input, the same file, a size or a pipe the body cannot take, an untestable
// output, the replacement question), the output and the header, the body with the read-back test
// and the claim, then one ending with the wipe. Every way out after the output exists goes
// through Fail or the stopped ending, which remove it.
class TEncryptRun
{
public:
    TEncryptRun(TJobHost& host, const TJobOptions& options, const std::filesystem::path& input,
                const std::filesystem::path& output, const TOutputFraming& framing,
                TBodyKind body)
        : host(host), options(options), input(input), output(output), framing(framing),
          compressed(body == TBodyKind::Compressed), texts(host.Texts()),
          inputText(input.string())
    {
    }

    TJobResult Run()
    {
        if (std::optional<TJobResult> refused = OpenInput())
            return *refused;
        if (std::optional<TJobResult> refused = RefuseBeforeOutput())
            return *refused;
        if (std::optional<TJobResult> failed = CreateOutput())
            return *failed;
        if (std::optional<TJobResult> failed = RunBody())
            return *failed;
        return End();
    }

private:
    std::optional<TJobResult> OpenInput()
    {
        // A symlink loop is no missing file: the open below says what it is.
        if (!platform::IdentityOfPath(input) && errno != ELOOP) {
            host.ShowMessage(TMessageKind::Error, texts.InputMissing, TFocus::EncInput);
            return JobResult(TJobOutcome::InputMissing, output);
        }
        // Linux opens do not lock: the same file under another name, a symlink or a hard link
        // would be truncated while being read.
        if (IsSameFile(input, output)) {
            host.ShowMessage(TMessageKind::Plain, texts.SameInputOutput, TFocus::EncOutput);
            return JobResult(TJobOutcome::SameFile, output);
        }
        if (framing.Prepare) {
            if (std::optional<TJobResult> refused = framing.Prepare())
                return refused;
        }
        // Opened once, before anything else reads it: the CRC-32, the body and the final check
        // all see this file, whatever happens to its name meanwhile.
        std::string error;
        if (!inputFile.Open(input, error)) {
            host.ShowMessage(TMessageKind::Error, texts.UnableToOpenInput + "\n" + error);
            return JobResult(TJobOutcome::InputUnopenable, output, error);
        }
        // A pipe on standard input has no size: the body is read to its end, and what the
        // header needs of it is written there at the end.
        stream = inputFile.IsStream();
        totalBytes = inputFile.Size();
        // The table has room for 16383 entries: a larger input is refused before its CRC-32 pass
        // reads half a gigabyte for nothing, and before anything is written.
        if (compressed && totalBytes > MaxCompressedInput) {
            host.ShowMessage(TMessageKind::Error, TextTooLargeToCompress, TFocus::EncInput);
            return JobResult(TJobOutcome::InputUnopenable, output);
        }
        return std::nullopt;
    }

    std::optional<TJobResult> RefuseBeforeOutput()
    {
        target = InspectOutput(output, true);
        const bool seekable = target.Kind != TOutputKind::PassThrough;
        if (stream && !seekable && (options.IncludeCRC || compressed)) {
            const std::string message = std::string("Cannot ") +
                                        (compressed ? "compress" : "store the CRC-32 of") +
                                        " standard input when it is a pipe and " + target.What +
                                        " is the output: the header before the data needs " +
                                        (compressed ? "the chunk sizes" : "the CRC-32") +
                                        ", known only at the end of a pipe, and " + target.What +
                                        " cannot be rewritten. Write to a file instead" +
                                        (compressed ? "." : ", or leave the CRC-32 out.");
            host.ShowMessage(TMessageKind::Error, message);
            return JobResult(TJobOutcome::Unsupported, output, message);
        }
        // The CRC-32 is taken in the encryption's own pass and written into the header before
        // the output is claimed; only an output that cannot be rewritten (a device, a FIFO)
        // needs a pass of its own first.
        crcInPass = options.IncludeCRC && seekable;
        if (options.IncludeCRC && !crcInPass) {
            std::string error;
            CurrentHeader.Crc32 = OpenFileCRC32(host, inputFile.File(), &error);
            // A checksum over part of the file would make every later decryption fail.
            if (!error.empty()) {
                host.ShowMessage(TMessageKind::Error, texts.UnableToOpenInput + "\n" + error);
                return JobResult(TJobOutcome::InputUnopenable, output, error);
            }
        }
        if (crcInPass)
            CurrentHeader.Crc32 = 0;
        // A wipe destroys the only other copy: it follows a tested container, always.
        testWanted = options.EncTestOutput || options.EncWipeInput;
        if (testWanted && !seekable) {
            const std::string reason = UntestableOutputText(target);
            host.ShowMessage(TMessageKind::Error, reason, TFocus::EncOutput);
            return JobResult(TJobOutcome::Unsupported, output, reason);
        }
        if (!ConfirmOverwrite(host, target, confirmed))
            return JobResult(TJobOutcome::OverwriteDeclined, output);
        // Checked again on the open file: the output may have become a link to it meanwhile.
        if (!stream && inputFile.Snapshot().Identity == platform::IdentityOfPath(output)) {
            host.ShowMessage(TMessageKind::Plain, texts.SameInputOutput, TFocus::EncOutput);
            return JobResult(TJobOutcome::SameFile, output);
        }
        return std::nullopt;
    }

    std::optional<TJobResult> CreateOutput()
    {
        std::string error;
        if (!outputFile.Create(target, confirmed, error, framing.OutputMode)) {
            host.ShowMessage(TMessageKind::Error,
                             std::string(TextUnableToCreateOutput) + "\n" + error);
            return JobResult(TJobOutcome::OutputUncreatable, output, error);
        }
        // The container's own CRC-32 is never asked for: the test reads it back whole.
        outputFile.LeaveOutCrc32();
        host.BeginDisplay(TextTaskEncrypting + inputText);
        FillHeader();
        return std::nullopt;
    }

    void FillHeader()
    {
        CurrentHeader.SetMark();
        CurrentHeader.CipherId = options.AlgorithmIndex < cipher::AlgorithmCount
                                     ? cipher::AlgorithmIds[options.AlgorithmIndex]
                                     : 0;
        // The password and the name in the bytes the Windows program reads them in (one encoding
        // for both, engine/TextCodec.h).
        const TTypedPassword typed(host);
        text.emplace(TextForContainer(
            typed.Text(),
            (options.StoredName.empty() ? input : platform::PathOfUtf8(options.StoredName))
                .filename()
                .string(),
            MaxFileNameLength));
        CurrentHeader.FileName = text->Name;
        CurrentHeader.NameTail = text->NameTail;
        CurrentHeader.CheckValue1 = CurrentHeader.CheckValue2 = NewCheckValue();
        CurrentHeader.ModeIndex = options.CipherModeIndex;
        CurrentHeader.HasCrc = options.IncludeCRC;
        if (compressed) {
            // A compressed body always carries the check value, whatever IncludePass says. A
            // stream's layout is known at its end and written then.
            SetCompressedLayout(CurrentHeader, stream ? 0 : totalBytes);
        } else {
            CurrentHeader.IsCompressed = false;
            CurrentHeader.HasPasswordCheck = options.IncludePass;
            // The length a reader tells a cut body by; a stream's is known at its end, and
            // written then where the header is rewritten anyway.
            CurrentHeader.PlainLength =
                stream ? std::nullopt : std::optional<int64_t>(std::max<int64_t>(totalBytes, 0));
        }
    }

    // Every way out but the finished one removes the output; it holds only cipher bytes.
    TJobResult Fail(TJobOutcome outcome, const std::string& message)
    {
        currentCipher.reset();
        testCipher.reset();
        inputFile.Close();
        outputFile.Discard();
        host.EndLoop();
        host.RefusedDisplay(LineEncryptFailed + inputText);
        host.ShowMessage(TMessageKind::Error, message);
        return JobResult(outcome, output, message);
    }

    std::optional<TJobResult> RunBody()
    {
        try {
            if (std::optional<TJobResult> failed = WriteContainer())
                return failed;
        } catch (const ENameTaken&) {
            return Fail(TJobOutcome::OutputTaken, OutputTakenText(output, input));
        } catch (const platform::Exception& e) {
            // A failed read or write (full disk, I/O error): the container is incomplete, so it
            // goes and the input stays whatever the options say. A read cut short by a file that
            // shrank is told as the change it is.
            currentCipher.reset();
            testCipher.reset();
            if (inputFile.IsOpen() && !inputFile.Unchanged())
                return Fail(TJobOutcome::InputChanged, InputChangedText(input, "encrypted"));
            return Fail(TJobOutcome::IoFailed, e.what());
        }
        currentCipher.reset();
        testCipher.reset();
        if (test.End == TTestEnd::Failed)
            return Fail(TJobOutcome::TestFailed,
                        texts.TestFailed + output.string() + "\n(" + test.Reason + ")");
        return std::nullopt;
    }

    // The header, the body through the cipher, then (when the loop finished) Complete.
    std::optional<TJobResult> WriteContainer()
    {
        if (framing.WriteLeading)
            framing.WriteLeading(outputFile);
        currentCipher = CreateJobCipherByIndex(host, options.AlgorithmIndex,
                                               options.CipherModeIndex, text->Password,
                                               testWanted ? &testCipher : nullptr);
        if (CurrentHeader.HasPasswordCheck) {
            auto check = CurrentHeader.CheckBytes();
            currentCipher->EncryptBuffer(check.data(), check.data(), 8);
            CurrentHeader.SetCheckBytes(check);
        }
        headerOffset = outputFile.BytesWritten();
        // The job's own copy of its header: what is rewritten at the end comes from it, not from
        // the shared record, which another job may have cleared meanwhile; the test compares the
        // header read back with its bytes.
        header = CurrentHeader;
        written.Header = header.Encode();
        outputFile.Write(written.Header.data(), HeaderSize);

        std::unique_ptr<TRangeStream> range;
        if (!stream)
            range = std::make_unique<TRangeStream>(inputFile.File(), 0, totalBytes);
        TReadCounter counted(stream ? static_cast<platform::TStream&>(inputFile.File()) : *range,
                             crcInPass);
        // The digest of the input is taken as it is read: the test compares the container's
        // plain bytes with it, so nothing has to be read twice from the input.
        TDigestingReader digested(counted);
        platform::TStream& summed = testWanted ? static_cast<platform::TStream&>(digested)
                                               : static_cast<platform::TStream&>(counted);
        // A file is read ahead on a thread of its own, which takes the CRC-32 and the digest on
        // the way: the cipher finds its next bytes waiting. A pipe is read on this thread, where
        // a signal interrupts a read that would wait for good.
        // Runs of whole steps: a step always lies in one run, where the cipher takes it from.
        std::optional<TReadAheadStream> ahead;
        if (!stream)
            ahead.emplace(summed, ReadRunSteps * size_t{JobChunkSize});
        platform::TStream& source = ahead ? static_cast<platform::TStream&>(*ahead) : summed;
        std::optional<TCompressedBodyWriter> writer;
        if (compressed) {
            writer.emplace(*currentCipher, source, totalBytes, outputFile, texts.CompressedTo);
            // lblRate is left as it is until the first chunk gives a figure.
            end = RunChunkLoop(host, texts.EncryptionSpeed, {}, std::max<int64_t>(totalBytes, 0),
                               [&] { return writer->WriteChunk(); });
            if (end == TLoopEnd::Finished)
                writer->WriteTable();
        } else {
            TWipedBuffer step(JobChunkSize);
            end = RunStepLoop(host, texts.EncryptionSpeed, texts.CompressedTo + TextRate100,
                              std::max<int64_t>(totalBytes, 0),
                              [&] { return EncryptStep(source, ahead ? &*ahead : nullptr, step); });
        }
        // The loops read to the input's end (or stop), so once the thread has ended the count,
        // the CRC-32 and the digest are those of exactly the bytes the cipher had.
        if (ahead)
            ahead->Finish();
        bytesRead = counted.Count();
        if (end != TLoopEnd::Finished)
            return std::nullopt;
        return Complete(counted, digested, writer ? &*writer : nullptr);
    }

    // One step of a plain body: the bytes EncryptFromStream(source, outputFile, JobChunkSize)
    // would move, in the same buffer calls, but encrypted from where the reader left them
    // straight into the output's run (through the step buffer only for a pipe).
    int32_t EncryptStep(platform::TStream& source, TReadAheadStream* ahead, TWipedBuffer& step)
    {
        std::span<const uint8_t> plain;
        if (ahead)
            plain = ahead->Take(JobChunkSize);
        if (plain.empty())
            plain = step.first(static_cast<size_t>(ReadFully(source, step.data(), JobChunkSize)));
        if (plain.empty())
            return 0;
        portions.clear();
        cipher::AppendStepPortions(portions, static_cast<int64_t>(plain.size()), JobChunkSize);
        uint8_t* out = outputFile.WriteRoom(plain.size());
        {
            const TStageTimer ciphering(TStage::Cipher, static_cast<int64_t>(plain.size()));
            size_t at = 0;
            for (const int32_t portion : portions) {
                currentCipher->EncryptBuffer(plain.data() + at, out + at, portion);
                at += static_cast<size_t>(portion);
            }
        }
        outputFile.Wrote(plain.size());
        return static_cast<int32_t>(plain.size());
    }

    // A finished loop: the look at the input, what the header could not know before the body,
    // the trailing framing, the read-back test and the claim.
    std::optional<TJobResult> Complete(TReadCounter& counted, TDigestingReader& digested,
                                       TCompressedBodyWriter* writer)
    {
        host.EndLoop();
        // A file that grew, shrank or was rewritten meanwhile is not what the container holds:
        // neither kept nor, above all, wiped.
        if (!inputFile.Unchanged(bytesRead))
            return Fail(TJobOutcome::InputChanged, InputChangedText(input, "encrypted"));
        inputFile.Close();
        // Written in place now, before the output is visible under any name.
        if (crcInPass || (stream && compressed)) {
            if (crcInPass)
                header.Crc32 = counted.Crc32();
            if (!compressed)
                header.PlainLength = bytesRead;
            if (stream && compressed) {
                header.ChunkTableSize = writer->ChunkTableBytes();
                header.LastChunkSize = writer->LastChunkBytes();
            }
            CurrentHeader = header;
            written.Header = header.Encode();
            outputFile.WriteAt(headerOffset, written.Header.data(), HeaderSize);
        }
        written.Begin = headerOffset;
        written.End = outputFile.BytesWritten();
        if (framing.WriteTrailing) {
            framing.WriteTrailing(outputFile);
            written.TrailerEnd = outputFile.BytesWritten();
        }
        if (testWanted) {
            written.PlainSize = bytesRead;
            written.PlainDigest = digested.Finish();
            test = TestContainer(host, options, outputFile, *testCipher, written);
            tested = test.End == TTestEnd::Passed;
            if (test.End == TTestEnd::Stopped)
                end = TLoopEnd::Stopped;
        }
        if (test.End == TTestEnd::Passed && end == TLoopEnd::Finished)
            outputFile.Commit();
        return std::nullopt;
    }

    TJobResult End()
    {
        if (end == TLoopEnd::Stopped) {
            // Only cipher bytes: a plain delete is enough.
            inputFile.Close();
            outputFile.Discard();
            host.ClearPassword();
            host.StoppedDisplay(LineEncryptStopped + inputText);
            return JobResult(TJobOutcome::Stopped, output);
        }
        CurrentHeader.Clear();
        TJobResult result = JobResult(TJobOutcome::Finished, output);
        result.Tested = tested;
        std::string jobLine = LineEncryptOk + inputText;
        std::string wipeReport;
        if (options.EncWipeInput && SignalledAfterOutput(host)) {
            result.StoppedBeforeWipe = true;
            jobLine += texts.StoppedBeforeWipe;
        } else if (options.EncWipeInput && !Wipe(result, wipeReport)) {
            return result;
        }
        host.ClearPassword();
        host.FinishedDisplay(jobLine, false);
        if (!wipeReport.empty())
            host.WipeNote(wipeReport);
        return result;
    }

    // The input destroyed after its tested container; false when the job ends refused instead
    // (the file changed since it was read), with result saying so.
    bool Wipe(TJobResult& result, std::string& wipeReport)
    {
        if (stream) {
            // Nothing on the disk to destroy: the bytes came through a pipe.
            result.WipeFailed = true;
            result.Detail = "Not wiped: standard input is a pipe, not a file";
            host.ShowMessage(TMessageKind::Error, result.Detail);
            return true;
        }
        // The digest of the bytes encrypted was taken for the test, which every wipe follows:
        // the file is destroyed only if it still holds exactly those bytes.
        std::string wipeError;
        bool contentChanged = false;
        TWipeExpectation expected;
        expected.Snapshot = &inputFile.Snapshot();
        expected.Digest = &written.PlainDigest;
        expected.ContentChanged = &contentChanged;
        expected.Report = &wipeReport;
        if (WipeFile(host, input, options.SecureWipe, &wipeError, expected))
            return true;
        result.WipeFailed = true;
        result.Detail = wipeError;
        if (contentChanged) {
            // The container holds the bytes that were read; the file now holds others. Both
            // stay, and the job says it did not do what was asked.
            host.ClearPassword();
            host.RefusedDisplay(LineEncryptFailed + inputText);
            host.ShowMessage(TMessageKind::Error,
                             wipeError + "\nThe container \"" + output.string() + "\" was kept.");
            result.Outcome = TJobOutcome::InputChanged;
            return false;
        }
        host.ShowMessage(TMessageKind::Error, wipeError);
        return true;
    }

    TJobHost& host;
    const TJobOptions& options;
    const std::filesystem::path& input;
    const std::filesystem::path& output;
    const TOutputFraming& framing;
    const bool compressed;
    const TJobTexts& texts;
    const std::string inputText;

    // The input, opened once.
    TJobInput inputFile;
    bool stream = false;
    int64_t totalBytes = 0;
    // The output and what the options ask of it.
    TOutputTarget target;
    bool crcInPass = false;
    bool testWanted = false;
    std::optional<platform::TFileIdentity> confirmed;
    TJobOutput outputFile;
    // The container as it is written: the password and name's bytes, the header and its place.
    std::optional<TContainerText> text;
    TContainerHeader header;
    int64_t headerOffset = 0;
    std::unique_ptr<cipher::TMV_blockcipher> currentCipher;
    std::vector<int32_t> portions;
    // Keyed with the same password as currentCipher and used only by the test.
    std::unique_ptr<cipher::TMV_blockcipher> testCipher;
    TLoopEnd end = TLoopEnd::Finished;
    int64_t bytesRead = 0;
    TWrittenContainer written;
    TTestResult test;
    bool tested = false;
};

TJobResult EncryptWithFrame(TJobHost& host, const TJobOptions& options,
                            const std::filesystem::path& input, const std::filesystem::path& output,
                            const TOutputFraming& framing, TBodyKind body)
{
    return TEncryptRun(host, options, input, output, framing, body).Run();
}

} // namespace

std::string OutputTakenText(const std::filesystem::path& output, const std::filesystem::path& input)
{
    return "\"" + output.string() + "\" was taken by another file while \"" + input.string() +
           "\" was being processed: it was not replaced, the new output was removed, and \"" +
           input.string() + "\" was kept";
}

TJobResult EncryptFramedFile(TJobHost& host, const TJobOptions& options,
                             const std::filesystem::path& input,
                             const std::filesystem::path& output, const TOutputFraming& framing)
{
    return EncryptWithFrame(host, options, input, output, framing, TBodyKind::Plain);
}

TJobResult EncryptFile(TJobHost& host, const TJobOptions& options,
                       const std::filesystem::path& input, const std::filesystem::path& output)
{
    return EncryptFramedFile(host, options, input, output, {});
}

TJobResult EncryptCompressedFramedFile(TJobHost& host, const TJobOptions& options,
                                       const std::filesystem::path& input,
                                       const std::filesystem::path& output,
                                       const TOutputFraming& framing)
{
    return EncryptWithFrame(host, options, input, output, framing, TBodyKind::Compressed);
}

TJobResult EncryptCompressedFile(TJobHost& host, const TJobOptions& options,
                                 const std::filesystem::path& input,
                                 const std::filesystem::path& output)
{
    return EncryptCompressedFramedFile(host, options, input, output, {});
}

} // namespace mv::engine
