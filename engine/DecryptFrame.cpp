#include "engine/DecryptFrame.h"

#include "engine/CompressedBody.h"
#include "engine/ContainerHeader.h"
#include "engine/DecryptPassword.h"
#include "engine/DecryptTexts.h"
#include "engine/OutputTest.h"
#include "engine/StoredName.h"
#include "engine/TextCodec.h"
#include "engine/WorkSalvage.h"
#include "platform/FileSystem.h"

#include <cerrno>

#include <algorithm>
#include <array>
#include <vector>

namespace mv::engine {

namespace {

// A restored file whose CRC-32 does not match is known wrong: it never takes the real name, free
// or not, and is kept beside it for what can still be saved from it.
constexpr const char* CrcMismatchSuffix = ".crc-mismatch";
// A restored file that nothing could confirm may be garbage from a mistyped password: it never
// replaces a file, and goes beside one that stands at its name.
constexpr const char* UnconfirmedSuffix = ".unconfirmed";

// Claims the finished output under its own name when that name is free, or beside it under
// suffix when a file stands there (or appeared there while the job ran). Returns the name it got.
std::filesystem::path ClaimFreeNameOrBeside(TJobOutput& output, const TOutputTarget& target,
                                            const char* suffix)
{
    if (target.Kind == TOutputKind::Existing)
        return output.CommitBeside(suffix);
    try {
        output.Commit();
        return target.Path;
    } catch (const ENameTaken&) {
        return output.CommitBeside(suffix);
    }
}

// Passes over a body without a check value: one for each reading of the password, which gives
// at most three.
constexpr size_t MaxPasses = 3;

// One decryption from a usable header to its ending, in the order it happens: the password's
// reading, the restored name, the refusals that come before anything is created (same file,
// wrong password, cut body, untestable output, the replacement question), the output, the passes
// of the body with the read-back test and the claim, then exactly one ending. Every way out after
// the output exists goes through Fail or an ending that wipes the partial output.
class TDecryptRun
{
public:
    TDecryptRun(TJobHost& host, const TJobOptions& options, TJobInput& input,
                const TDecryptDestination& destination, const std::string& storedName,
                const TDecryptBody& body)
        : host(host), options(options), input(input), destination(destination),
          storedName(storedName), body(body), texts(host.Texts()), inputText(input.Path().string()),
          password(host, options)
    {
    }

    TJobResult Run()
    {
        if (std::optional<TJobResult> refused = ChoosePassword())
            return *refused;
        NameOutput();
        if (std::optional<TJobResult> refused = RefuseBeforeOutput())
            return *refused;
        if (std::optional<TJobResult> failed = CreateOutput())
            return *failed;
        if (std::optional<TJobResult> failed = RunPasses())
            return *failed;
        return End();
    }

private:
    // The password's reading, chosen by the check value where there is one, before anything is
    // created.
    std::optional<TJobResult> ChoosePassword()
    {
        if (!password.Read()) {
            // Only where one reading was asked: the password has no bytes in its code page.
            const std::string message = "The password cannot be read as " +
                                        ReadingName(*options.PasswordReading) +
                                        ": it holds characters that code page does not have.";
            host.RefusedDisplay(LineDecryptFailed + inputText);
            host.ShowMessage(TMessageKind::Error, message);
            return JobResult(TJobOutcome::InvalidPassword, {}, message);
        }
        password.Choose(body.AlwaysChecked);
        return std::nullopt;
    }

    // The name is read in the code page of the reading that opened the container (the first
    // reading when only the body can tell), unless its tag gives it as it was typed.
    void NameOutput()
    {
        name = ReadStoredName(CurrentHeader.FileName, CurrentHeader.NameTail,
                              password.Refused ? nullptr : &password.Candidates[password.Chosen],
                              options.OldCodePage, options.PasswordReading);
        std::string safeName = SafeFileName(name.Text).value_or(storedName);
        if (name.Guessed && !name.Other.empty())
            nameNotes.push_back(NameGuessNote(texts, name));
        if constexpr (platform::WindowsNames) {
            // Never a failure to restore: a name Windows refuses (or would take for a device) is
            // changed, and the change is said.
            const std::string taken = WindowsFileName(safeName);
            if (taken != safeName) {
                host.PassNote("\"" + safeName +
                              "\" cannot be a file name on Windows; restored as \"" + taken + "\"");
                safeName = taken;
            }
        }
        // 255 8-bit characters read as UTF-8 can be longer than a name may be here: cut, and
        // said.
        if (const std::string fitted = platform::NameWithSuffix(safeName, ""); fitted != safeName) {
            host.PassNote("\"" + safeName + "\" is too long for a file name here; restored as \"" +
                          fitted + "\"");
            safeName = fitted;
        }
        output = destination.OutputFor(safeName);
        // The stored name is the container's, not the user's: a symlink there is a name to
        // replace, never a way to somewhere else. A path the user named may lead to a device or
        // FIFO.
        target = InspectOutput(output, !destination.Named.empty());
    }

    // What is refused or asked before anything is created.
    std::optional<TJobResult> RefuseBeforeOutput()
    {
        if (input.Snapshot().Identity == platform::IdentityOfPath(output)) {
            host.ShowMessage(TMessageKind::Plain, texts.SameInputOutput, TFocus::DecOutput);
            return JobResult(TJobOutcome::SameFile, output);
        }
        // A wrong password is told before any question and before anything is created: the
        // check value needs no output, and nothing may be risked for a password that opens
        // nothing.
        if (password.Refused) {
            input.Close();
            host.RefusedDisplay(LineDecryptFailed + inputText);
            host.ShowMessage(TMessageKind::Information, texts.InvalidPassword);
            return JobResult(TJobOutcome::InvalidPassword, output);
        }
        // A cut body is told before anything is created, and before any question: only a
        // salvage, asked for, writes the bytes that are right, beside the name, replacing
        // nothing.
        cutSalvage = body.Cut && options.Salvage && target.Kind != TOutputKind::PassThrough &&
                     body.Cut->Ranges.front().State != TSalvageRange::Missing;
        if (body.Cut && !cutSalvage)
            return RefuseCut();
        // The wipe of a container follows a tested output, always.
        testWanted = options.DecTestOutput || options.DecWipeInput;
        if (testWanted && target.Kind == TOutputKind::PassThrough) {
            const std::string reason = UntestableOutputText(target);
            host.ShowMessage(TMessageKind::Error, reason, TFocus::DecOutput);
            return JobResult(TJobOutcome::Unsupported, output, reason);
        }
        // Only a CRC-32 or a compressed body, whose every chunk carries its length and checksum,
        // tells a wrong password or a damaged body from the right one. Without either the
        // result may be garbage: it replaces nothing, so there is no replacement to ask about.
        confirmable = body.SelfVerifying || CurrentHeader.HasCrc;
        // Without a check value only the CRC-32 of a whole pass tells the right reading: each
        // reading is a pass of its own, at most MaxPasses. Bytes written straight through to a
        // device or FIFO cannot be taken back, so there the first reading is the only one.
        passCount = !password.Checked && !body.Cut && CurrentHeader.HasCrc && body.Rewind &&
                            target.Kind != TOutputKind::PassThrough
                        ? std::min(password.Candidates.size(), MaxPasses)
                        : 1;
        // A salvage asked for in advance writes beside the restored name and replaces nothing:
        // the question about a file at that name waits until a decryption that turned out whole
        // is to take the name. A damaged container then asks nothing.
        confirmAtClaim = confirmable && options.Salvage && !options.SalvageOfRefused &&
                         target.Kind == TOutputKind::Existing;
        if (confirmable && !cutSalvage && !options.SalvageOfRefused && !confirmAtClaim &&
            !ConfirmOverwrite(host, target, confirmed))
            return JobResult(TJobOutcome::OverwriteDeclined, output);
        return std::nullopt;
    }

    TJobResult RefuseCut()
    {
        input.Close();
        // The bytes that are there need no line of their own: the one above counts them.
        const std::vector<std::string> lines = {body.Cut->Lines().back()};
        host.RefusedDisplay(LineDecryptFailed + inputText);
        for (const std::string& line : lines)
            host.JobNote(line);
        std::string message = body.CutText;
        for (const std::string& line : lines)
            message += "\n  " + line;
        TJobResult result = JobResult(TJobOutcome::Damaged, output, body.CutText);
        result.Cut = true;
        result.DamageMap = lines;
        result.Salvageable = body.Cut->Ranges.front().State != TSalvageRange::Missing;
        if (!(result.Salvageable && options.OfferSalvage))
            host.ShowMessage(TMessageKind::Error, message);
        return result;
    }

    // A new output for a pass, invisible until it is claimed.
    bool NewOutput(std::string& error)
    {
        outputFile = std::make_unique<TJobOutput>();
        outputFile->HoldsPlainBytes(body.PlainSize);
        if (!outputFile->Create(target, confirmed, error))
            return false;
        if (testWanted)
            outputFile->TakeDigest();
        // The restored bytes' CRC-32 is compared only with a stored one.
        if (!CurrentHeader.HasCrc)
            outputFile->LeaveOutCrc32();
        return true;
    }

    std::optional<TJobResult> CreateOutput()
    {
        // What an earlier decryption into this folder left when it was killed (a stick pulled,
        // the power gone) on a file system without unnamed files: wiped and removed, and said.
        if (destination.Named.empty() && target.Kind != TOutputKind::PassThrough)
            RemoveDeadOutputs(host, output.parent_path(), options.SecureWipe);
        std::string error;
        if (!NewOutput(error)) {
            host.ShowMessage(TMessageKind::Error,
                             std::string(TextUnableToCreateOutput) + "\n" + error);
            return JobResult(TJobOutcome::OutputUncreatable, output, error);
        }
        if (!outputFile->PlainOnMediumReason().empty())
            host.PassNote("The restored bytes are written into " + output.parent_path().string() +
                          " under a hidden name while the job runs: that file system keeps no "
                          "unnamed files, and " +
                          outputFile->PlainOnMediumReason() +
                          ". A kill or a pulled stick would leave them there until the next "
                          "decryption into that folder removes them; to avoid it, decrypt into a "
                          "folder on a disk with room, or set TMPDIR to one.");
        host.BeginDisplay(TextTaskDecrypting + inputText +
                          (passCount > 1 ? " (" + PassText(0) + ")" : std::string()));
        return std::nullopt;
    }

    std::string PassText(size_t pass) const
    {
        return "pass " + std::to_string(pass + 1) + " of " + std::to_string(passCount) +
               ": password as " + ReadingName(password.Candidates[pass]);
    }

    // The partial output holds plain bytes: wiped, not merely deleted, on every way out but the
    // finished one.
    TJobResult Fail(TJobOutcome outcome, const std::string& message, TMessageKind kind)
    {
        password.Cipher.reset();
        input.Close();
        outputFile->Discard(&host, options.SecureWipe);
        host.EndLoop();
        host.RefusedDisplay(LineDecryptFailed + inputText);
        host.ShowMessage(kind, message);
        return JobResult(outcome, output, message);
    }

    // The body's passes (one, or one per reading where only the CRC-32 can tell), each followed
    // by the look at the container, the read-back test and the claim; a failure on the way.
    std::optional<TJobResult> RunPasses()
    {
        try {
            for (size_t pass = 0;; ++pass) {
                if (pass > 0)
                    if (std::optional<TJobResult> failed = NextPass(pass))
                        return failed;
                if (!password.Cipher)
                    password.Cipher =
                        CreateJobCipherById(host, CurrentHeader.CipherId, CurrentHeader.ModeIndex,
                                            password.Candidates[password.Chosen].Bytes);
                end = body.Run(*password.Cipher, *outputFile);
                if (end != TLoopEnd::Finished)
                    break;
                host.EndLoop();
                if (!input.Unchanged())
                    return Fail(TJobOutcome::InputChanged,
                                InputChangedText(input.Path(), "decrypted"), TMessageKind::Error);
                // The CRC-32 of the restored bytes was taken while they were written: a mismatch
                // is known before the output is claimed, so it never replaces a good file.
                crcMatches =
                    !CurrentHeader.HasCrc || outputFile->WrittenCrc32() == CurrentHeader.Crc32;
                if (!crcMatches && pass + 1 < passCount)
                    continue;
                input.Close();
                TestAndClaim();
                break;
            }
        } catch (const ENameTaken&) {
            return Fail(TJobOutcome::OutputTaken, OutputTakenText(output, input.Path()),
                        TMessageKind::Error);
        } catch (const EDamagedContainer& e) {
            password.Cipher.reset();
            const std::string reason = e.what();
            if (body.Damaged && password.Checked) {
                outputFile->Discard(&host, options.SecureWipe);
                host.EndLoop();
                return body.Damaged(reason, password.Candidates[password.Chosen]);
            }
            Fail(TJobOutcome::Damaged, FillText(texts.Damage.Damaged, {{"reason", reason}}),
                 TMessageKind::Error);
            return JobResult(TJobOutcome::Damaged, output, reason);
        } catch (const platform::Exception& e) {
            password.Cipher.reset();
            if (input.IsOpen() && !input.Unchanged())
                return Fail(TJobOutcome::InputChanged, InputChangedText(input.Path(), "decrypted"),
                            TMessageKind::Error);
            return Fail(TJobOutcome::IoFailed, e.what(), TMessageKind::Error);
        }
        password.Cipher.reset();
        if (test.End == TTestEnd::Failed)
            return Fail(TJobOutcome::TestFailed,
                        texts.TestFailed + output.string() + "\n(" + test.Reason + ")",
                        TMessageKind::Error);
        input.Close();
        return std::nullopt;
    }

    // The reading before gave the wrong CRC-32: its bytes go like any partial plain output, and
    // the body is read again, with the next reading, into a new output.
    std::optional<TJobResult> NextPass(size_t pass)
    {
        outputFile->Discard(&host, options.SecureWipe);
        std::string error;
        if (!NewOutput(error))
            return Fail(TJobOutcome::OutputUncreatable,
                        std::string(TextUnableToCreateOutput) + "\n" + error, TMessageKind::Error);
        body.Rewind();
        password.Chosen = pass;
        password.Cipher.reset();
        host.BeginDisplay(TextTaskDecrypting + inputText + " (" + PassText(pass) + ")");
        host.PassNote("CRC-32 mismatch; " + PassText(pass));
        return std::nullopt;
    }

    // Read back from the disk before the name is claimed: the file under the name is then the
    // one that was written. Claimed only when something confirmed it.
    void TestAndClaim()
    {
        if (crcMatches && testWanted) {
            const std::optional<uint32_t> storedCrc =
                CurrentHeader.HasCrc ? std::optional<uint32_t>(CurrentHeader.Crc32) : std::nullopt;
            test = TestRestoredFile(host, options, *outputFile, outputFile->WrittenDigest(),
                                    storedCrc);
            tested = test.End == TTestEnd::Passed;
            if (test.End == TTestEnd::Stopped)
                end = TLoopEnd::Stopped;
        }
        if (!confirmable || !crcMatches || test.End != TTestEnd::Passed ||
            end != TLoopEnd::Finished)
            return;
        if (confirmAtClaim) {
            if (!ConfirmOverwrite(host, InspectOutput(output, !destination.Named.empty()),
                                  confirmed)) {
                declinedAtClaim = true;
                return;
            }
            outputFile->ConfirmReplacement(confirmed);
        }
        outputFile->Commit();
    }

    // Exactly one ending once the passes are over.
    TJobResult End()
    {
        if (end == TLoopEnd::Stopped) {
            outputFile->Discard(&host, options.SecureWipe);
            host.ClearPassword();
            host.StoppedDisplay(LineDecryptStopped + inputText);
            return JobResult(TJobOutcome::Stopped, output);
        }
        if (declinedAtClaim) {
            outputFile->Discard(&host, options.SecureWipe);
            host.ClearPassword();
            CurrentHeader.Clear();
            host.RefusedDisplay(LineDecryptFailed + inputText);
            return JobResult(TJobOutcome::OverwriteDeclined, output);
        }
        if (cutSalvage) {
            const std::string message = body.CutText + "\n  " + body.Cut->Lines().back();
            return KeepCutSalvage(host, options, *outputFile, output, input.Path(), *body.Cut,
                                  message);
        }
        if (!crcMatches)
            return EndCrcMismatch();
        TJobResult result = JobResult(TJobOutcome::Finished, output);
        // Confirmed by the container itself: a CRC-32 that matched (a mismatch ended above), or
        // a body whose every chunk inflated to its exact length with its checksum. A check value
        // proves only the password: a compressed container whose flag byte was damaged reads as
        // a plain body that passes its check value and restores garbage.
        result.Verified = confirmable;
        result.Unconfirmed = !confirmable;
        result.Tested = tested;
        result.NameCodePage = name.Page;
        result.NameCodePageGuessed = name.Guessed;
        // Said only where something proved the reading: a check value or the CRC-32.
        if (password.Checked || CurrentHeader.HasCrc)
            result.PasswordCodePage = password.Candidates[password.Chosen].MatchedCodePages();
        CurrentHeader.Clear();
        return confirmable ? EndVerified(std::move(result)) : EndUnconfirmed(std::move(result));
    }

    // With a password the check value confirmed, a CRC-32 mismatch is a damaged body (or a
    // damaged mode byte): the map says what little is known, and a salvage keeps the bytes.
    TJobResult EndCrcMismatch()
    {
        const TDamageMap damage =
            password.Checked
                ? PlainDamageMap(outputFile->BytesWritten(), CurrentHeader.CipherId,
                                 CurrentHeader.ModeIndex,
                                 CurrentHeader.PlainLength &&
                                     *CurrentHeader.PlainLength == outputFile->BytesWritten(),
                                 texts.Damage)
                : TDamageMap{};
        if (password.Checked && options.Salvage && target.Kind != TOutputKind::PassThrough)
            return KeepPlainSalvage(host, options, *outputFile, output, input.Path(), damage);
        // Known wrong, and kept for what can still be saved from it, never under the real name.
        std::filesystem::path kept;
        std::string message = TextInvalidCrc;
        for (const std::string& line : damage.Lines())
            message += "\n  " + line;
        if (passCount > 1) {
            message += "\nThe password was tried as";
            for (size_t pass = 0; pass < passCount; ++pass)
                message += (pass == 0               ? " "
                            : pass + 1 == passCount ? " and as "
                                                    : ", as ") +
                           ReadingName(password.Candidates[pass]);
            message += "; none gave the stored CRC-32. The last one is kept.";
        }
        try {
            kept = outputFile->CommitBeside(CrcMismatchSuffix);
        } catch (const platform::Exception& e) {
            outputFile->Discard(&host, options.SecureWipe);
            message += std::string("\n") + e.what();
        }
        if (!kept.empty() && kept != output)
            message += "\nThe restored file was kept as \"" + kept.string() + "\"; \"" +
                       output.string() + "\" was not " +
                       (target.Kind == TOutputKind::Existing ? "touched." : "created.");
        host.RefusedDisplay(LineDecryptCrcFailed + inputText);
        for (const std::string& line : damage.Lines())
            host.JobNote(line);
        CurrentHeader.Clear();
        host.ShowMessage(TMessageKind::Information, message);
        TJobResult result = JobResult(TJobOutcome::CrcMismatch, kept.empty() ? output : kept,
                                      kept == output ? std::string() : message);
        result.DamageMap = damage.Lines();
        if (target.Kind == TOutputKind::Existing && !kept.empty())
            result.LeftAlone = output;
        return result;
    }

    // Under the job's line: the file it made and its folder, and how its name was read when
    // that was a guess. Bytes written to a device or FIFO made no file.
    void TellRestored(const std::filesystem::path& restored)
    {
        if (target.Kind == TOutputKind::PassThrough)
            return;
        host.RestoredNote(RestoredLine(texts, restored));
        for (const std::string& note : nameNotes)
            host.RestoredNote(note);
    }

    // Nothing confirmed the bytes: they take a free name only, and the container is kept.
    TJobResult EndUnconfirmed(TJobResult result)
    {
        try {
            result.OutputPath = ClaimFreeNameOrBeside(*outputFile, target, UnconfirmedSuffix);
        } catch (const ENameTaken&) {
            return Fail(TJobOutcome::OutputTaken, OutputTakenText(output, input.Path()),
                        TMessageKind::Error);
        } catch (const platform::Exception& e) {
            return Fail(TJobOutcome::IoFailed, e.what(), TMessageKind::Error);
        }
        std::string message = texts.NotConfirmed;
        if (result.OutputPath != output) {
            result.LeftAlone = output;
            message += "\n\n" + texts.NotConfirmedLeftAlone + output.string() + "\n" +
                       texts.NotConfirmedKeptAs + result.OutputPath.string();
        }
        if (password.Candidates.size() > 1)
            message += "\n\n" +
                       FillText(texts.ReadingUsed,
                                {{"reading", ReadingName(password.Candidates[password.Chosen])},
                                 {"others", OtherReadings(password.Candidates, password.Chosen)}});
        // The container may be the only way back to the data: it stays.
        if (options.DecWipeInput) {
            result.WipeSkipped = true;
            message += "\n\n" + texts.NotConfirmedNotWiped + input.Path().string();
        }
        host.ClearPassword();
        host.FinishedDisplay(texts.LineDecryptUnconfirmed + inputText, true);
        TellRestored(result.OutputPath);
        // After a kept container the window puts the focus back on it.
        host.ShowMessage(TMessageKind::Warning, message,
                         options.DecWipeInput ? TFocus::DecInput : TFocus::None);
        return result;
    }

    // The restored file is under its name: the container is wiped when asked, and the job told.
    TJobResult EndVerified(TJobResult result)
    {
        std::string stoppedBeforeWipe;
        std::string wipeReport;
        if (options.DecWipeInput && SignalledAfterOutput(host)) {
            result.StoppedBeforeWipe = true;
            stoppedBeforeWipe = texts.StoppedBeforeWipe;
        } else if (options.DecWipeInput) {
            std::string wipeError;
            TWipeExpectation expected;
            expected.Snapshot = &input.Snapshot();
            expected.Report = &wipeReport;
            if (!WipeFile(host, input.Path(), options.SecureWipe, &wipeError, expected)) {
                result.WipeFailed = true;
                result.Detail = wipeError;
                host.ShowMessage(TMessageKind::Error, wipeError);
            }
        }
        host.ClearPassword();
        host.FinishedDisplay(
            LineDecryptOk + inputText +
                (result.PasswordCodePage.empty()
                     ? std::string()
                     : " (" + texts.PasswordMatchedAs + result.PasswordCodePage + ")") +
                stoppedBeforeWipe,
            true);
        TellRestored(output);
        if (!wipeReport.empty())
            host.WipeNote(wipeReport);
        return result;
    }

    TJobHost& host;
    const TJobOptions& options;
    TJobInput& input;
    const TDecryptDestination& destination;
    const std::string& storedName;
    const TDecryptBody& body;
    const TJobTexts& texts;
    const std::string inputText;

    // The password: its readings, the one the check value (or the CRC-32) chose, its cipher.
    TPasswordChoice password;
    // The restored name and where it goes.
    TNameReading name;
    std::vector<std::string> nameNotes;
    std::filesystem::path output;
    TOutputTarget target;
    // What the body and the options ask of the run.
    bool cutSalvage = false;
    bool testWanted = false;
    bool confirmable = false;
    size_t passCount = 1;
    bool confirmAtClaim = false;
    std::optional<platform::TFileIdentity> confirmed;
    // The output and how its passes ended.
    std::unique_ptr<TJobOutput> outputFile;
    TLoopEnd end = TLoopEnd::Finished;
    bool crcMatches = true;
    bool declinedAtClaim = false;
    TTestResult test;
    bool tested = false;
};

} // namespace

TJobResult RunDecryptFrame(TJobHost& host, const TJobOptions& options, TJobInput& input,
                           const TDecryptDestination& destination, const std::string& storedName,
                           const TDecryptBody& body)
{
    return TDecryptRun(host, options, input, destination, storedName, body).Run();
}

} // namespace mv::engine
