// The part of a decryption that the plain and the compressed readers share, from the moment the
// header was read and found usable: the output's name and question, the key and the check value,
// the step loop of the body, and every ending (finished, CRC-32 mismatch, stopped, refused
// password, failed read or write, changed container, name taken), each with its clean-up.
#pragma once

#include "cipher/CipherBase.h"
#include "engine/ContainerLocator.h"
#include "engine/DecryptDestination.h"
#include "engine/JobInput.h"
#include "engine/JobOutput.h"
#include "engine/JobFrame.h"
#include "engine/JobHost.h"
#include "engine/JobOptions.h"
#include "engine/Salvage.h"
#include "engine/Work.h"
#include "platform/FileSystem.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace mv::engine {

struct TDecryptBody
{
    // The check value is checked even when the header does not say it is there: a compressed
    // body always carries one.
    bool AlwaysChecked = false;
    // A body that proves itself (every chunk inflated to its exact length with its checksum).
    bool SelfVerifying = false;
    // The restored file's size, or an upper bound of it (where the output is staged).
    int64_t PlainSize = 0;
    // Runs the step loop: the body's cipher bytes through cipher into output.
    std::function<TLoopEnd(cipher::TMV_blockcipher& cipher, TJobOutput& output)> Run;
    // A plain body shorter than the length its header carries: what is there and what is
    // missing, and the words for it. Refused before anything is created, unless a salvage was
    // asked, which keeps the bytes that are right (Run writes no more than those).
    std::optional<TDamageMap> Cut;
    std::string CutText;
    // Puts the body back at its first byte for another pass with another reading of the password;
    // empty when the body cannot be read twice.
    std::function<void()> Rewind;
    // What a body found damaged ends in, once the partial output is wiped and the loop ended: the
    // damage map and, on request, the salvage. Empty: the refusal alone.
    // password: the reading of the password that the check value confirmed.
    std::function<TJobResult(const std::string& reason, const TPasswordCandidate& password)>
        Damaged;
};

// Restores the body of the container in input (CurrentHeader holds its checked header) at the
// destination; when that is a directory, under storedName (the stored name's last element, as
// SafeFileName leaves it) read as text in the code page the password's matching reading gives
// (engine/TextCodec.h).
TJobResult RunDecryptFrame(TJobHost& host, const TJobOptions& options, TJobInput& input,
                           const TDecryptDestination& destination, const std::string& storedName,
                           const TDecryptBody& body);

// A container that both readers start from: opened, located in its file by the one locator, its
// header in CurrentHeader and accepted (a listed cipher and mode, a usable stored name).
struct TFoundContainer
{
    TContainerProbe Found;
    std::string StoredName; // the stored name's last element, as SafeFileName leaves it
};

// Opens the container file of a decryption into input and finds the container in range: a result
// when it cannot be used (missing, not a regular file, a pipe, unreadable, no container, a header
// the readers refuse), after telling the user why.
std::optional<TJobResult> OpenContainer(TJobHost& host, const TJobOptions& options,
                                        const std::filesystem::path& path, TContainerRange range,
                                        TJobInput& input, TFoundContainer& container);

// "Invalid input file type !" for input, with the reason when there is more to say.
TJobResult RefuseFileType(TJobHost& host, const std::filesystem::path& input,
                          const std::string& reason = {});

// The two readers with a destination of either kind.
TJobResult DecryptPlainTo(TJobHost& host, const TJobOptions& options,
                          const std::filesystem::path& input,
                          const TDecryptDestination& destination, TContainerRange range);
TJobResult DecryptCompressedTo(TJobHost& host, const TJobOptions& options,
                               const std::filesystem::path& input,
                               const TDecryptDestination& destination, TContainerRange range);
// The compressed reader on a container OpenContainer found.
TJobResult DecryptCompressedFound(TJobHost& host, const TJobOptions& options, TJobInput& input,
                                  const TFoundContainer& container,
                                  const TDecryptDestination& destination);

} // namespace mv::engine
