// The typed password of a decryption against the container's check value: its readings (the
// bytes of either Windows code page, or UTF-8), the one the check value picks, the cipher keyed
// with it, and the further tries a typed password gets while the check value refuses it.
#pragma once

#include "cipher/CipherBase.h"
#include "engine/JobHost.h"
#include "engine/JobOptions.h"
#include "engine/TextCodec.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace mv::engine {

class TPasswordChoice
{
public:
    TPasswordChoice(TJobHost& host, const TJobOptions& options) : host(host), options(options) {}

    // Asks for the password and makes its readings; false when it has none (only where one
    // reading was asked and the password has characters its code page lacks).
    bool Read();
    // Where there is a check value (alwaysChecked: a compressed body always carries one), picks
    // the reading that fits it before anything is created, with more tries for a typed password
    // that fits none; the body is then decrypted once, with that cipher. Sets Checked and Refused.
    void Choose(bool alwaysChecked);

    // The password's readings, in the order they are tried.
    std::vector<TPasswordCandidate> Candidates;
    // The header carries a check value (or the body does): the reading is known before the body.
    bool Checked = false;
    // The check value refused every reading of every try.
    bool Refused = false;
    // The reading chosen (by the check value, or by the pass whose CRC-32 matched).
    size_t Chosen = 0;
    // Keyed with Candidates[Chosen] when the check value chose it; made by the passes otherwise.
    std::unique_ptr<cipher::TMV_blockcipher> Cipher;

private:
    // One key setup for each reading; the check value picks the one that fits.
    bool TryReadings();

    TJobHost& host;
    const TJobOptions& options;
    std::array<uint8_t, 8> storedCheck{};
};

} // namespace mv::engine
