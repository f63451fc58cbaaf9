// Self-decrypting output: an executable made of the SFX module's bytes, a complete container and
// a 16-byte trailer by which the module finds the container inside its own file. The two jobs
// write it; the module finds its container again through the trailer (engine/SfxTrailer.h).
#pragma once

#include "engine/JobHost.h"
#include "engine/JobOptions.h"
#include "engine/SfxTarget.h"
#include "engine/SfxTrailer.h"
#include "engine/Work.h"

#include <filesystem>
#include <optional>
#include <string>

namespace mv::engine {

// Fixed English text; the message adds the module's path on a line of its own.
inline constexpr const char* TextSfxModuleMissing =
    "Unable to find SFX module. Please reinstall Morvane!";

// The module of target (engine/SfxTarget.h) in programDirectory; an empty programDirectory means
// the directory of the running program file.
std::filesystem::path SfxModulePath(TSfxTarget target,
                                    const std::filesystem::path& programDirectory = {});

// Nothing when the module of target can be read; otherwise the message a job would show
// (TextSfxModuleMissing, a line break, the module's path). For a caller that would rather say it
// before asking anything; the jobs look again themselves.
std::optional<std::string> SfxModuleMissing(TSfxTarget target,
                                            const std::filesystem::path& programDirectory = {});

// EncryptFile's frame with the module's bytes before the plain container and the trailer after
// it; options.SfxTarget chooses the module. The output gets mode 0755 less the umask. A missing,
// unreadable or empty module is refused with TextSfxModuleMissing and the module's path (outcome
// Unsupported) before any file is created or any question is asked, so an existing output is
// never touched. The progress figures count only the input.
TJobResult EncryptToSelfExtractor(TJobHost& host, const TJobOptions& options,
                                  const std::filesystem::path& input,
                                  const std::filesystem::path& output,
                                  const std::filesystem::path& programDirectory = {});

// The same around a compressed container (EncryptCompressedFile's frame).
TJobResult EncryptCompressedToSelfExtractor(TJobHost& host, const TJobOptions& options,
                                            const std::filesystem::path& input,
                                            const std::filesystem::path& output,
                                            const std::filesystem::path& programDirectory = {});

} // namespace mv::engine
