#include "engine/WorkSalvage.h"

#include "cipher/CipherIds.h"
#include "engine/ContainerHeader.h"
#include "engine/StoredName.h"
#include "engine/TextCodec.h"
#include "engine/Work.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>

namespace mv::engine {

namespace {

constexpr const char* SalvageSuffix = ".salvaged";
constexpr const char* ReportSuffix = ".txt";

// The damage map under a message: a line each, indented, so that every host shows it as the
// detail under the one line that says what happened.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// The report as a small output of its own, beside the salvaged file (NAME.salvaged.txt), claimed
// without replacing anything. Returns its name, or empty with the reason in error.
std::filesystem::path WriteReport(const std::filesystem::path& salvaged, const std::string& text,
                                  std::string& error)
{
    TJobOutput report;
    if (!report.Create(InspectOutput(salvaged, false), std::nullopt, error))
        return {};
    try {
        report.Write(text.data(), static_cast<int64_t>(text.size()));
        return report.CommitBeside(ReportSuffix);
    } catch (const platform::Exception& e) {
        error = e.what();
        report.Discard();
        return {};
    }
}

// The salvage kept: claimed beside output, its report written, the display ended, the user told.
TJobResult ClaimSalvage(TJobHost& host, TJobOutput& salvage, const std::filesystem::path& output,
                        const std::filesystem::path& input, const TDamageMap& map,
                        const std::string& damage, const TJobOptions& options)
{
    const TJobTexts& texts = host.Texts();
    const std::string inputText = input.string();
    std::filesystem::path kept;
    try {
        kept = salvage.CommitBeside(SalvageSuffix);
    } catch (const platform::Exception& e) {
        salvage.Discard(&host, options.SecureWipe);
        host.RefusedDisplay(LineDecryptFailed + inputText);
        for (const std::string& line : map.Lines())
            host.JobNote(line);
        const std::string message = damage + "\n" + e.what();
        host.ShowMessage(TMessageKind::Error, message);
        return JobResult(TJobOutcome::Damaged, output, message);
    }
    std::string reportError;
    const std::filesystem::path report =
        WriteReport(kept, map.Report(inputText, kept.string()), reportError);
    const std::string salvagedLine =
        texts.LineSalvaged + kept.string() + " (" + map.Recovered() + ")";
    if (options.SalvageOfRefused) {
        // After a refusal the window listed already with its map: the salvage's own line only.
        host.RefusedDisplay(salvagedLine);
    } else {
        host.RefusedDisplay(LineDecryptFailed + inputText);
        for (const std::string& line : map.Lines())
            host.JobNote(line);
        host.JobNote(salvagedLine);
    }
    // The damage was said in the question that led here, where the host asked it.
    std::string message = (options.SalvageOfRefused ? std::string() : damage + "\n\n") +
                          texts.SalvagedAs + kept.string() + " (" + map.Recovered() + ").\n  " +
                          (report.empty() ? reportError : texts.SalvageReportAt + report.string());
    if (options.DecWipeInput)
        message += "\n\n" + texts.NotConfirmedNotWiped + inputText;
    host.ShowMessage(TMessageKind::Warning, message);
    TJobResult result = JobResult(TJobOutcome::Damaged, kept, damage);
    result.DamageMap = map.Lines();
    result.Salvageable = true;
    result.SalvageReport = report;
    result.Recovered = map.Recovered();
    result.WipeSkipped = options.DecWipeInput;
    return result;
}

// why in texts where it is an inflater's result, as the map's lines say it; else as it is.
std::string InflateFaultInTexts(const std::string& why, const TDamageTexts& texts)
{
    for (const TInflateResult result :
         {TInflateResult::BadHeader, TInflateResult::NeedsDictionary, TInflateResult::BadData,
          TInflateResult::TooLong, TInflateResult::TooShort, TInflateResult::BadChecksum,
          TInflateResult::TrailingBytes})
        if (why == InflateResultText(result))
            return InflateResultText(result, texts);
    return why;
}

int BlockBytesOf(int cipherId)
{
    // Twofish and Rijndael have 16-byte blocks, the other four ciphers 8-byte ones.
    return cipherId == cipher::AlgorithmIds[0] || cipherId == cipher::AlgorithmIds[1] ? 16 : 8;
}

} // namespace

TDamageMap PlainDamageMap(int64_t bodyBytes, int cipherId, int modeIndex, bool whole,
                          const TDamageTexts& texts)
{
    TDamageMap map;
    map.Texts = texts;
    TSalvageRange range;
    range.State = TSalvageRange::Unchecked;
    range.Fault = whole ? texts.CrcDiffersDamaged : texts.CrcDiffers;
    // A body cut inside a cipher block: the steps end in a partial block, which every mode
    // decrypts as output feedback. For CFB and OFB those are the right bytes; CBC would have
    // needed the whole block, so there they are wrong if the body was cut.
    const int64_t inStep = bodyBytes % JobChunkSize;
    const int64_t partial = inStep % 8192 % BlockBytesOf(cipherId);
    range.Size = bodyBytes;
    if (modeIndex == 0 && partial != 0 && !whole) {
        range.Size = bodyBytes - partial;
        map.Ranges.push_back(range);
        range.Begin = range.Size;
        range.Size = partial;
        range.Fault = texts.CbcBlockCut;
    }
    map.Ranges.push_back(range);
    return map;
}

std::string SalvageQuestionText(const TJobResult& refused, const TDamageTexts& texts)
{
    const std::string name = refused.OutputPath.filename().string();
    std::string happened;
    if (refused.Cut)
        happened = refused.Detail;
    else {
        happened = texts.DamagedShort;
        if (!refused.DamageMap.empty() && !refused.DamageMap.back().empty()) {
            std::string last = refused.DamageMap.back();
            last[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(last[0])));
            happened += " " + last + ".";
        }
    }
    return happened + "\n\n" +
           FillText(texts.SaveQuestion,
                    {{"salvaged", platform::NameWithSuffix(name, SalvageSuffix)}, {"name", name}});
}

TDamageMap CutDamageMap(int64_t bodyBytes, int64_t plainLength, int cipherId, int modeIndex,
                        const TDamageTexts& texts)
{
    TDamageMap map;
    map.Texts = texts;
    const TDamageMap there = PlainDamageMap(bodyBytes, cipherId, modeIndex, false, texts);
    TSalvageRange right = there.Ranges.front();
    right.Fault = texts.CutBytesThere;
    if (right.Size > 0)
        map.Ranges.push_back(right);
    TSalvageRange missing;
    missing.State = TSalvageRange::Missing;
    missing.Begin = right.Size;
    missing.Size = plainLength - right.Size;
    missing.Fault = texts.EndsBeforeThem;
    map.Ranges.push_back(missing);
    return map;
}

std::string CutText(int64_t bodyBytes, int64_t plainLength, const TDamageTexts& texts)
{
    auto grouped = [&](int64_t n) {
        std::string digits = std::to_string(n);
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(static_cast<size_t>(at), texts.DigitGroupSeparator);
        return digits;
    };
    const std::string link = IsLargeCount(plainLength) ? texts.LargeCountLink : std::string();
    return FillText(texts.Cut,
                    {{"there", grouped(bodyBytes)}, {"whole", grouped(plainLength) + link}});
}

TJobResult KeepCutSalvage(TJobHost& host, const TJobOptions& options, TJobOutput& restored,
                          const std::filesystem::path& output, const std::filesystem::path& input,
                          const TDamageMap& map, const std::string& damage)
{
    CurrentHeader.Clear();
    host.ClearPassword();
    TJobResult result = ClaimSalvage(host, restored, output, input, map, damage, options);
    result.Cut = true;
    return result;
}

TJobResult KeepPlainSalvage(TJobHost& host, const TJobOptions& options, TJobOutput& restored,
                            const std::filesystem::path& output, const std::filesystem::path& input,
                            const TDamageMap& map)
{
    CurrentHeader.Clear();
    host.ClearPassword();
    return ClaimSalvage(host, restored, output, input, map,
                        std::string(TextInvalidCrc) + Joined(map.Lines()), options);
}

namespace {

// The cipher of the first reading of the password that the header's check value confirms (matched
// then points at it); nothing when none does.
std::unique_ptr<cipher::TMV_blockcipher>
KeyByCheckValue(TJobHost& host, const TContainerHeader& header,
                const std::vector<TPasswordCandidate>& candidates,
                const TPasswordCandidate*& matched)
{
    for (const TPasswordCandidate& candidate : candidates) {
        auto tried = CreateJobCipherById(host, header.CipherId, header.ModeIndex, candidate.Bytes);
        auto check = header.CheckBytes();
        tried->DecryptBuffer(check.data(), check.data(), 8);
        if (std::equal(check.begin(), check.begin() + 4, check.begin() + 4)) {
            matched = &candidate;
            return tried;
        }
    }
    return nullptr;
}

// The line above the damage map: what happened, or only that it is damaged where the map says
// where and why ("chunk 13 of 26: invalid deflate data" is said by the map's line of chunk 13).
// The reason is the reader's, in English; the map says an inflater's result in its texts.
std::string DamageAboveTheMap(const std::string& reason, const std::string& damage,
                              const std::vector<std::string>& lines, const TDamageTexts& texts)
{
    const size_t colon = reason.rfind(": ");
    const std::string why =
        InflateFaultInTexts(colon == std::string::npos ? reason : reason.substr(colon + 2), texts);
    const bool mapSaysWhy = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(why) != std::string::npos;
    });
    return mapSaysWhy ? texts.DamagedShort : damage;
}

} // namespace

TJobResult RefuseDamagedCompressed(TJobHost& host, const TJobOptions& options, TJobInput& input,
                                   platform::TStream& container, int64_t containerSize,
                                   const TContainerHeader& header, std::span<const uint8_t> table,
                                   bool tableChecked, const TDecryptDestination& destination,
                                   const std::string& storedName, const std::string& reason,
                                   const TPasswordCandidate* confirmed)
{
    const TDamageTexts& texts = host.Texts().Damage;
    const std::string inputText = input.Path().string();
    const std::string damage = FillText(texts.Damaged, {{"reason", reason}});
    std::filesystem::path output; // the restored name, once the password has read it
    auto refuse = [&](const std::string& message, std::vector<std::string> lines = {},
                      bool salvageable = false) {
        input.Close();
        host.RefusedDisplay(LineDecryptFailed + inputText);
        for (const std::string& line : lines)
            host.JobNote(line);
        // A host that offers the salvage itself says what happened in its question.
        if (!(salvageable && options.OfferSalvage))
            host.ShowMessage(TMessageKind::Error, message);
        TJobResult result = JobResult(TJobOutcome::Damaged, output, reason);
        result.DamageMap = std::move(lines);
        return result;
    };

    // Only the check value tells that the password is right: without it, no chunk is read.
    std::vector<TPasswordCandidate> candidates;
    if (confirmed) {
        candidates.push_back(*confirmed);
    } else {
        const TTypedPassword typed(host);
        candidates = PasswordCandidates(typed.Text(), options.PasswordReading);
    }
    const TPasswordCandidate* matched = nullptr;
    std::unique_ptr<cipher::TMV_blockcipher> keyed =
        KeyByCheckValue(host, header, candidates, matched);
    if (!keyed)
        return refuse(damage +
                      (options.Salvage ? "\n" + texts.NothingSalvagedPassword : std::string()));

    const TNameReading name = ReadStoredName(header.FileName, header.NameTail, matched,
                                             options.OldCodePage, options.PasswordReading);
    output = destination.OutputFor(RestoredFileName(name.Text).value_or(storedName));
    const TOutputTarget target = InspectOutput(output, !destination.Named.empty());
    const bool salvaging = options.Salvage && (target.Kind == TOutputKind::Absent ||
                                               target.Kind == TOutputKind::Existing);

    std::unique_ptr<TJobOutput> salvage;
    if (salvaging) {
        salvage = std::make_unique<TJobOutput>();
        const int64_t chunks = header.ChunkTableSize > 0 ? header.ChunkTableSize / 2 : 1;
        salvage->HoldsPlainBytes(chunks * JobChunkSize);
        std::string error;
        if (!salvage->Create(target, std::nullopt, error))
            return refuse(damage + "\n" + TextUnableToCreateOutput + "\n" + error);
    }
    host.BeginDisplay(TextTaskDecrypting + inputText);
    TLoopEnd end = TLoopEnd::Finished;
    TDamageMap map;
    try {
        TCompressedSalvage walk(*keyed, container, containerSize, header, table, tableChecked,
                                salvage.get(), texts);
        end = RunChunkLoop(host, host.Texts().DecryptionSpeed, {}, containerSize,
                           [&] { return walk.Step(); });
        map = walk.Map();
    } catch (const platform::Exception& e) {
        keyed.reset();
        if (salvage)
            salvage->Discard(&host, options.SecureWipe);
        host.EndLoop();
        return refuse(damage + "\n" + e.what());
    }
    keyed.reset();
    host.EndLoop();
    if (end == TLoopEnd::Stopped) {
        if (salvage)
            salvage->Discard(&host, options.SecureWipe);
        input.Close();
        host.StoppedDisplay(LineDecryptStopped + inputText);
        return JobResult(TJobOutcome::Stopped, output);
    }
    input.Close();
    std::vector<std::string> lines = map.Lines();
    const std::string said = DamageAboveTheMap(reason, damage, lines, texts);
    if (!map.AnythingRecoverable()) {
        if (salvage)
            salvage->Discard(&host, options.SecureWipe);
        lines.push_back(options.Salvage ? texts.NothingRecoverableWritten
                                        : texts.NothingRecoverable);
        return refuse(said + Joined(lines), lines);
    }
    if (!salvage) {
        std::string message = said + Joined(lines);
        if (options.Salvage)
            message += "\n" + FillText(texts.NothingSalvagedNameTaken,
                                       {{"output", output.string()}, {"what", target.What}});
        TJobResult result = refuse(message, lines, !options.Salvage);
        result.Salvageable = true;
        return result;
    }
    return ClaimSalvage(host, *salvage, output, input.Path(), map, said + Joined(lines), options);
}

} // namespace mv::engine
