// The path rules of the choosers: the encrypted output's extension and the directory part of a
// chosen container. Paths are the platform's: "/" separates, and on Windows "\\" too.
#pragma once

#include "engine/SfxTarget.h"

#include <string>

namespace mv::engine {

inline constexpr const char* ContainerExtension = ".mvx";
inline constexpr const char* SelfExtractorExtension = ".exe";
// A self-decrypting file for Linux: the usual name of a self-extracting Linux program, so that a
// Linux user is not handed a ".exe" that looks like a Windows program.
inline constexpr const char* LinuxSelfExtractorExtension = ".run";

// Self-decrypting output: ".exe" for Windows, ".run" for Linux; ".mvx" otherwise.
const char* OutputExtension(bool selfExtract, TSfxTarget target);

// Replaces the file name's part from its last "." with extension, or appends extension when the
// file name (what follows the last "/") has no "." after its first character. A dot in a
// directory name is not an extension ("/v1.2/data" gives "/v1.2/data.mvx"), nor is the leading
// dot of a hidden file ("/home/u/.profile" gives "/home/u/.profile.mvx").
std::string ChangeFileExtension(const std::string& path, const std::string& extension);

// Everything up to and including the last separator; empty when the path has none.
std::string DirectoryPart(const std::string& path);

} // namespace mv::engine
