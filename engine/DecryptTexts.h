// What a decryption says of the password's readings and of the file it restored.
#pragma once

#include "engine/JobHost.h"
#include "engine/StoredName.h"
#include "engine/TextCodec.h"

#include <filesystem>
#include <string>
#include <vector>

namespace mv::engine {

// A reading of the password as the status page and the messages name it: "code page 1250",
// "typed (UTF-8)".
std::string ReadingName(const TPasswordCandidate& candidate);

// How a stored name was read when that was a guess, by its letters or by the setting.
std::string NameGuessNote(const TJobTexts& texts, const TNameReading& name);

// The line that names what a decryption restored, and where.
std::string RestoredLine(const TJobTexts& texts, const std::filesystem::path& restored);

// The readings of the password besides the one used, as the unconfirmed message names them.
std::string OtherReadings(const std::vector<TPasswordCandidate>& candidates, size_t used);

} // namespace mv::engine
