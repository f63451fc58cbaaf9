// The options a job reads. In the app these are the option globals of the process, and the app
// passes its one set to every job; the terminal tool builds one from its command line.
#pragma once

#include "engine/SfxTarget.h"
#include "engine/TextCodec.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mv::engine {

struct TJobOptions
{
    bool IncludePass = false;  // store the encrypted password check value
    bool IncludeCRC = false;   // store the CRC-32 of the input
    bool EncWipeInput = false; // wipe the input after a finished encryption
    bool DecWipeInput = false; // wipe the container after a finished decryption
    bool EncCompress = false;  // compressed body (the compressed jobs)
    bool SelfExtract = false;  // self-decrypting output (the SFX jobs)
    // The system the self-decrypting output runs on: which module the SFX jobs put before the
    // container. Windows, as the self-decrypting files were always made for Windows users.
    TSfxTarget SfxTarget = TSfxTarget::Windows;
    bool SecureWipe = false; // three overwriting passes instead of one
    // A decryption refused as damaged keeps what can still be recovered beside the output's name,
    // as NAME.salvaged with its report NAME.salvaged.txt; the job still ends as damaged, and
    // nothing is wiped.
    bool Salvage = false;
    // The host asks itself, after the job, whether to salvage a container refused as damaged: a
    // refusal that a salvage could follow shows no message box (its job line and map go to the
    // list as ever, and the result says what happened).
    bool OfferSalvage = false;
    // The salvage of a container this host was just told is damaged (Salvage is set too): no
    // question about the restored name, which a salvage never writes, and the job line and map
    // are not listed a second time.
    bool SalvageOfRefused = false;
    // Test the output before it is claimed: the finished container is read back from the disk
    // and decrypted with the same key, its plain bytes compared with the input's digest
    // (EncTestOutput); the restored file is read back and compared with what was written
    // (DecTestOutput). A wipe of the input always runs the test first, whatever these say.
    bool EncTestOutput = false;
    bool DecTestOutput = false;
    // Position in the user's algorithm list, 0..5 (Twofish, Rijndael, RC2, GOST, CAST-128,
    // Blowfish); any other value is an internal error.
    uint8_t AlgorithmIndex = 0;
    // Chaining mode, 0..3 (cmCBC, cmCFB8bit, cmCFBblock, cmOFB); any other value is an internal
    // error.
    uint8_t CipherModeIndex = 0;
    // Sees every portion of the output that the test reads back, at its offset in the output
    // file, and may change it: the way a test shows that a byte altered between the write and
    // the read-back fails the test. Empty everywhere but in tests.
    std::function<void(uint8_t* bytes, int64_t count, int64_t offset)> ReadBackFilter;
    // The name stored in a new container instead of the input's own last element (standard input
    // has none); empty: the input's.
    std::string StoredName;
    // The code page a stored 8-bit name is read in when nothing in the container tells (an ASCII
    // password, or one whose bytes both code pages share): the user's "Code page of old
    // containers".
    TCodePage OldCodePage = TCodePage::Cp1252;
    // The one reading of the typed password a decryption tries: its bytes in code page 1250 or
    // 1252, or its own UTF-8 bytes. A stored name without a tag is then read in that code page too.
    // Nothing: every reading, in the order PasswordCandidates gives them.
    std::optional<TCodePage> PasswordReading;
};

} // namespace mv::engine
