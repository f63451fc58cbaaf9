// The end of a decryption refused as damaged: the damage map, told to the user and kept in the
// result, and on request (TJobOptions::Salvage) the salvage. A salvage runs only with a password
// that the container's check value confirmed, is written like every output (invisible until
// complete, claimed beside the output's name as NAME.salvaged, replacing nothing), gets its report
// NAME.salvaged.txt beside it, never counts as a restored file, and never wipes the container.
#pragma once

#include "engine/DecryptDestination.h"
#include "engine/JobInput.h"
#include "engine/JobOutput.h"
#include "engine/JobHost.h"
#include "engine/JobOptions.h"
#include "engine/Salvage.h"
#include "engine/TextCodec.h"
#include "engine/Work.h"

#include <span>
#include <string>

namespace mv::engine {

// A compressed container refused as damaged for reason. header: as read from the container (its
// check value still encrypted); table: what was read as its chunk table, tableChecked when it
// passed CheckChunkLayout. The display may or may not have begun. confirmed: the reading of the
// password that the check value already confirmed; without it the password is read and checked.
TJobResult RefuseDamagedCompressed(TJobHost& host, const TJobOptions& options, TJobInput& input,
                                   platform::TStream& container, int64_t containerSize,
                                   const TContainerHeader& header, std::span<const uint8_t> table,
                                   bool tableChecked, const TDecryptDestination& destination,
                                   const std::string& storedName, const std::string& reason,
                                   const TPasswordCandidate* confirmed);

// A plain body whose password the check value confirmed and whose CRC-32 differs: what the damage
// map can say of it (nothing locates the damage). bodyBytes: the bytes decrypted; whole: the
// container's stored plain length says they are all of them (it is damaged, not cut). The map is
// written in texts.
TDamageMap PlainDamageMap(int64_t bodyBytes, int cipherId, int modeIndex, bool whole = false,
                          const TDamageTexts& texts = {});

// A plain body cut after bodyBytes of its plainLength: what is there and right (a CBC body cut
// inside a cipher block loses that block's bytes, which needed the block's end), and what is
// missing.
TDamageMap CutDamageMap(int64_t bodyBytes, int64_t plainLength, int cipherId, int modeIndex,
                        const TDamageTexts& texts = {});
// The message of a cut body: "The container is cut: 399,704 of its 832,400 bytes are there."
std::string CutText(int64_t bodyBytes, int64_t plainLength, const TDamageTexts& texts = {});
// The question a host asks after a decryption refused as damaged that a salvage could follow:
// what happened, and whether to save what can be recovered (named), with what a salvage writes.
// texts: those the refusal was told in.
std::string SalvageQuestionText(const TJobResult& refused, const TDamageTexts& texts = {});

// A salvage of a cut plain body: restored holds the right bytes; damage says what happened.
TJobResult KeepCutSalvage(TJobHost& host, const TJobOptions& options, TJobOutput& restored,
                          const std::filesystem::path& output, const std::filesystem::path& input,
                          const TDamageMap& map, const std::string& damage);

// Keeps the finished output of such a plain body as its salvage (options.Salvage): claimed beside
// output as NAME.salvaged, with the report beside it. The display has begun and its loop ended;
// the header is cleared here.
TJobResult KeepPlainSalvage(TJobHost& host, const TJobOptions& options, TJobOutput& restored,
                            const std::filesystem::path& output, const std::filesystem::path& input,
                            const TDamageMap& map);

} // namespace mv::engine
