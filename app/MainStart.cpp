#include "app/Languages.h"
#include "app/MainControls.h"
#include "app/MainForm.h"
#include "app/PasswordQuery.h"
#include "app/PasswordStrength.h"
#include "cipher/BitOps.h"
#include "engine/WorkSalvage.h"
#include "platform/FileSystem.h"

namespace mv::app {

namespace {

// Overwrites a copy of the password before it is given up.
struct TWipedString
{
    std::string Value;
    ~TWipedString()
    {
        if (!Value.empty())
            cipher::SecureFill(Value.data(), Value.size(), 0);
    }
};

} // namespace

void TMainForm::Refuse(TText message, const char* focus)
{
    window_.ShowMessage(engine::TMessageKind::Plain, variabile_.Text(message));
    window_.SetFocus(focus);
}

bool TMainForm::PasswordConfirmed(const std::string& password)
{
    TWipedString retyped;
    // The dialog shows what the retyped password is worth, as the field's row does.
    const int algorithm = variabile_.AlgorithmIndex;
    const uint8_t language = variabile_.CurrentLanguage;
    // No row in a build without the estimate.
    std::function<std::string(const std::string&)> strength;
    if (StrengthEstimateBuilt())
        strength = [algorithm, language](const std::string& typed) {
            return StrengthLine(typed, algorithm, language);
        };
    if (!PasswordQuery(window_, variabile_.Text(TText::ConfirmCaption),
                       variabile_.Text(TText::ConfirmPrompt), retyped.Value, strength))
        return false;
    if (retyped.Value != password) {
        Refuse(TText::MsgPasswordMismatch, "edtPassword");
        return false;
    }
    return true;
}

void TMainForm::RunJob(const TJobEntry& job, const std::string& input, const std::string& output,
                       TSalvageStep salvage)
{
    if (!job) {
        window_.ShowMessage(engine::TMessageKind::Information, TextCompressedNotAvailable);
        return;
    }
    // The fields hold UTF-8; a path made from a plain string would read it in the system's code
    // page on Windows.
    lastJobResult_ = job(jobHost_, JobOptionsNow(salvage), platform::PathOfUtf8(input),
                         platform::PathOfUtf8(output));
}

engine::TJobOptions TMainForm::JobOptionsNow(TSalvageStep salvage) const
{
    // The jobs read the option globals as they are at this moment, and "Test output file" as its
    // box stands.
    engine::TJobOptions options = variabile_.JobOptions();
    options.EncTestOutput = window_.Checked("chkEncTestOutput");
    options.DecTestOutput = window_.Checked("chkDecTestOutput");
    options.OfferSalvage = salvage == TSalvageStep::Offer;
    options.Salvage = options.SalvageOfRefused = salvage == TSalvageStep::Salvage;
    return options;
}

const TJobEntry& TMainForm::EncryptJob() const
{
    const TJobTable& jobs = services_.Jobs;
    return variabile_.SelfExtract
               ? (variabile_.EncCompress ? jobs.EncryptCompressedToSelfExtractor
                                         : jobs.EncryptToSelfExtractor)
               : (variabile_.EncCompress ? jobs.EncryptCompressedFile : jobs.EncryptFile);
}

void TMainForm::btnStartClick()
{
    // Start is enabled on the Encrypt and Decrypt pages only; any page but the first decrypts.
    if (window_.PageIndex() == PageEncrypt)
        StartEncryption();
    else
        StartDecryption();
}

void TMainForm::StartEncryption()
{
    if (!encBatch_.empty())
        return RunBatch(TBatchKind::Encrypt);
    const std::string input = window_.Text("edtEncInput");
    const std::string output = window_.Text("edtEncOutput");
    if (input.empty())
        return Refuse(TText::MsgNoEncryptInput, "edtEncInput");
    if (output.empty())
        return Refuse(TText::MsgNoEncryptOutput, "edtEncOutput");
    // The strings only: the job itself recognises one file under two spellings.
    if (input == output)
        return Refuse(TText::MsgSameInputOutput, "edtEncOutput");
    TWipedString password{window_.Text("edtPassword")};
    if (password.Value.empty())
        return Refuse(TText::MsgNoPassword, "edtPassword");

    if (!PasswordConfirmed(password.Value))
        return;

    RunJob(EncryptJob(), variabile_.EncInputFile, variabile_.EncOutputFile);
}

void TMainForm::StartDecryption()
{
    if (!decBatch_.empty())
        return RunBatch(TBatchKind::Decrypt);
    if (window_.Text("edtDecInput").empty())
        return Refuse(TText::MsgNoDecryptInput, "edtDecInput");
    if (window_.Text("edtDecOutput").empty())
        return Refuse(TText::MsgNoDecryptOutput, "edtDecOutput");
    if (window_.Text("edtPassword").empty())
        return Refuse(TText::MsgNoPassword, "edtPassword");
    // No confirmation: a wrong password is refused by the container's own checks.
    // A result that nothing could confirm is the job's to tell: it warns, and keeps it beside a
    // file it would have replaced.
    RunJob(services_.Jobs.DecryptFile, variabile_.DecInputFile, variabile_.DecOutputPath,
           TSalvageStep::Offer);
    // A container refused as damaged may still hold most of the file, and the password passed
    // its check value: one question, which says what happened and what a salvage writes, and the
    // same decryption keeps what can be recovered beside the output's name, every damaged chunk
    // as zero bytes, asking nothing about the restored name, which it never writes.
    if (lastJobResult_ && lastJobResult_->Outcome == engine::TJobOutcome::Damaged &&
        lastJobResult_->Salvageable &&
        window_.AskYesNo(engine::SalvageQuestionText(*lastJobResult_, jobHost_.Texts().Damage)) ==
            engine::TAnswer::Yes)
        RunJob(services_.Jobs.DecryptFile, variabile_.DecInputFile, variabile_.DecOutputPath,
               TSalvageStep::Salvage);
}

} // namespace mv::app
