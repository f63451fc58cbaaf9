// The six block ciphers as the rows of one table. A row holds what the tests expect of its
// cipher, written out here rather than read from the class so that a changed constant shows as a
// failure, and how Crypto++, the independent implementation each one is compared with, is keyed
// for a key of ours. Only the cipher test programs include it: they link Crypto++.
#pragma once

#include "cipher/Blowfish.h"
#include "cipher/Cast128.h"
#include "cipher/Gost.h"
#include "cipher/RC2.h"
#include "cipher/Rijndael.h"
#include "cipher/Twofish.h"

#include "tests/support/CipherChecks.h"
#include "tests/support/TestSupport.h"

#include <cryptopp/aes.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/cast.h>
#include <cryptopp/gost.h>
#include <cryptopp/rc2.h>
#include <cryptopp/twofish.h>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mv::test {

using TOracle = std::unique_ptr<CryptoPP::BlockTransformation>;

template <class T> TOracle MakeOracle(const std::vector<uint8_t>& key, bool encrypting)
{
    if (encrypting)
        return std::make_unique<typename T::Encryption>(key.data(), key.size());
    return std::make_unique<typename T::Decryption>(key.data(), key.size());
}

// What the tests expect of a cipher, written out rather than read from the class.
struct TCipherFacts
{
    const char* name; // the row's name in the test names
    // The identity the class must show through the base.
    int id;
    const char* algorithm;
    int maxKeySize, blockSize;
    // Its known-answer file in tests/data/vectors and the records in it.
    const char* vectorFile;
    int vectorCount;
    // The schedule's size, and the only byte it holds without a key.
    size_t scheduleSize;
    uint8_t wipeByte;
    // Key sizes at which the cipher works differently (rounds, schedule length), where the block
    // and kernel checks run; accepted sizes that are not whole bytes; sizes SetKey refuses.
    std::span<const int32_t> keyBitsOfNote, partialByteKeyBits, refusedKeyBits;
};

// A row is a type: Cipher, its Facts, Trials(length) the random keys compared with Crypto++ at a
// key length in bytes, OracleKey(key, keyBits) Crypto++'s key for ours (whose first keyBits / 8
// bytes are used), and Oracle, Crypto++'s cipher with its Encryption and Decryption.

struct TBlowfishRow
{
    using Cipher = mv::cipher::TMV_blowfish;
    using Oracle = CryptoPP::Blowfish;
    // 57 vectors: 33 with 64-bit keys and 24 with keys of 1 to 24 bytes. 4 bits leave no key byte.
    static constexpr int32_t Noted[] = {160}, Partial[] = {12, 20, 164, 444},
                             Refused[] = {4, 0, -8, 6, 452, 1024};
    static constexpr TCipherFacts Facts{"Blowfish",     5,      "Blowfish", 448,  64,
                                        "blowfish.vec", 57,     4168,       0xFF, Noted,
                                        Partial,        Refused};
    static int Trials(size_t) { return 3; }
    // Crypto++ takes 4 to 56 bytes. The key is read cyclically, so a shorter one acts as itself
    // repeated to 4 bytes or more.
    static std::vector<uint8_t> OracleKey(const std::vector<uint8_t>& key, int32_t keyBits)
    {
        const std::vector<uint8_t> used = UsedBytes(key, keyBits);
        std::vector<uint8_t> repeated = used;
        while (!used.empty() && repeated.size() < 4)
            repeated.insert(repeated.end(), used.begin(), used.end());
        return repeated;
    }
};

struct TCast128Row
{
    using Cipher = mv::cipher::TMV_cast128;
    using Oracle = CryptoPP::CAST128;
    // 12 rounds up to 10 key bytes, 16 from 11.
    static constexpr int32_t Noted[] = {80, 128}, Partial[] = {4, 12, 44, 84, 92, 124},
                             Refused[] = {0, -8, 6, 132, 160, 256};
    static constexpr TCipherFacts Facts{"Cast128", 7,   "Cast128", 128,   64,      "cast128.vec",
                                        3,         128, 0xFF,      Noted, Partial, Refused};
    static int Trials(size_t) { return 20; }
    // Crypto++ takes 5 to 16 bytes and picks 12 rounds up to 10 bytes, as the standard does. Our
    // shorter keys are zero-padded to 128 bits anyway, so zero bytes appended up to 5 change
    // neither the key nor its 12 rounds.
    static std::vector<uint8_t> OracleKey(const std::vector<uint8_t>& key, int32_t keyBits)
    {
        return UsedBytes(key, keyBits, 5);
    }
};

struct TGostRow
{
    using Cipher = mv::cipher::TMV_gost;
    using Oracle = CryptoPP::GOST;
    // 14 vectors: ten 256-bit keys and the short keys of 160, 128, 8 and 12 bits.
    static constexpr int32_t Noted[] = {256}, Partial[] = {4, 12, 20, 164, 252},
                             Refused[] = {0, -8, 6, 260, 264, 1024};
    static constexpr TCipherFacts Facts{"Gost", 8,  "Gost", 256,   64,      "gost.vec",
                                        14,     32, 0x00,   Noted, Partial, Refused};
    static int Trials(size_t length) { return length == 32 ? 40 : 2; }
    // Crypto++'s GOST has the same S-boxes (those of the GOST R 34.11-94 test parameters), reads
    // key and block words little-endian and writes N2 before N1, so it agrees block for block.
    // It takes only 256-bit keys; a shorter key of ours is that key with zero bytes after it.
    static std::vector<uint8_t> OracleKey(const std::vector<uint8_t>& key, int32_t keyBits)
    {
        return UsedBytes(key, keyBits, 32);
    }
};

// Crypto++'s RC2 as this one always runs it: with the effective key length 1024 bits, whatever
// the key's length.
struct TRC2Oracle
{
    static constexpr int EffectiveBits = 1024;
    struct Encryption : CryptoPP::RC2::Encryption
    {
        Encryption(const uint8_t* key, size_t length)
            : CryptoPP::RC2::Encryption(key, length, EffectiveBits)
        {
        }
    };
    struct Decryption : CryptoPP::RC2::Decryption
    {
        Decryption(const uint8_t* key, size_t length)
            : CryptoPP::RC2::Decryption(key, length, EffectiveBits)
        {
        }
    };
};

struct TRC2Row
{
    using Cipher = mv::cipher::TMV_rc2;
    using Oracle = TRC2Oracle;
    // 4 bits leave no key byte.
    static constexpr int32_t Noted[] = {160}, Partial[] = {12, 20, 164, 1020},
                             Refused[] = {4, 0, -8, 6, 1028, 2048};
    static constexpr TCipherFacts Facts{"RC2", 1,   "RC2", 1024,  64,      "rc2.vec",
                                        10,    128, 0x00,  Noted, Partial, Refused};
    // The key schedule runs every key byte and every expanded byte through PITABLE, so the keys
    // of every length reach all of its entries.
    static int Trials(size_t) { return 3; }
    static std::vector<uint8_t> OracleKey(const std::vector<uint8_t>& key, int32_t keyBits)
    {
        return UsedBytes(key, keyBits);
    }
};

struct TRijndaelRow
{
    using Cipher = mv::cipher::TMV_rijndael;
    using Oracle = CryptoPP::AES;
    // 4 vectors: FIPS-197 Appendix B and the three of Appendix C. The schedule is both round-key
    // arrays of 480 bytes.
    static constexpr int32_t Noted[] = {128, 192, 256}, Partial[] = {4, 132, 196, 252},
                             Refused[] = {0, -8, 6, 2, 260, 512};
    static constexpr TCipherFacts Facts{"Rijndael", 9,   "Rijndael", 256,   128,     "rijndael.vec",
                                        4,          960, 0x00,       Noted, Partial, Refused};
    static int Trials(size_t length) { return length % 8 == 0 && length >= 16 ? 8 : 1; }
    // Crypto++ takes only the AES lengths 16, 24 and 32 bytes. The variant follows the byte count
    // keyBits / 8, the missing bytes zero: up to 16 bytes AES-128, up to 24 AES-192, else AES-256.
    static std::vector<uint8_t> OracleKey(const std::vector<uint8_t>& key, int32_t keyBits)
    {
        const int32_t bytes = keyBits / 8;
        return UsedBytes(key, keyBits, bytes <= 16 ? 16 : bytes <= 24 ? 24 : 32);
    }
};

struct TTwofishRow
{
    using Cipher = mv::cipher::TMV_twofish;
    using Oracle = CryptoPP::Twofish;
    // 15 vectors: three of intermediate values and four rows of the chained table per key length.
    // The schedule is the 160 bytes of subkeys and the 4096 of the key-dependent tables.
    static constexpr int32_t Noted[] = {128, 192, 256}, Partial[] = {4, 12, 132, 196, 252},
                             Refused[] = {0, -8, 6, 2, 260, 512};
    static constexpr TCipherFacts Facts{"Twofish", 6,    "Twofish", 256,   128,     "twofish.vec",
                                        15,        4256, 0xFF,      Noted, Partial, Refused};
    static int Trials(size_t length) { return length % 8 == 0 && length >= 16 ? 8 : 1; }
    // Crypto++ takes only the defined lengths 16, 24 and 32 bytes. The schedule length follows
    // keyBits, not the byte count: up to 128 bits a 128-bit key, up to 192 a 192-bit one, else
    // 256, the missing bytes zero and a trailing half byte ignored.
    static std::vector<uint8_t> OracleKey(const std::vector<uint8_t>& key, int32_t keyBits)
    {
        return UsedBytes(key, keyBits, keyBits <= 128 ? 16 : keyBits <= 192 ? 24 : 32);
    }
};

using TCipherRows =
    ::testing::Types<TBlowfishRow, TCast128Row, TGostRow, TRC2Row, TRijndaelRow, TTwofishRow>;

// Names the typed tests after the rows: BlockCipher/Twofish.KnownAnswerVectors.
struct TRowName
{
    template <class Row> static std::string GetName(int) { return Row::Facts.name; }
};

// One block through Crypto++ keyed for our key of keyBits.
template <class Row>
std::vector<uint8_t> OracleBlock(const std::vector<uint8_t>& key, int32_t keyBits,
                                 const std::vector<uint8_t>& block, bool encrypting = true)
{
    std::vector<uint8_t> out(block.size());
    MakeOracle<typename Row::Oracle>(Row::OracleKey(key, keyBits), encrypting)
        ->ProcessBlock(block.data(), out.data());
    return out;
}

// Every whole-byte key length from one byte to MaxKeySize, random keys and blocks, both
// directions, and the first chaining value, the encryption of a zero block, against Crypto++.
template <class Row> void ExpectMatchesCryptoppAtEveryKeyLength(mv::cipher::TMV_blockcipher& ours)
{
    const size_t b = Row::Facts.blockSize / 8;
    const std::vector<uint8_t> zero(b, 0);
    for (size_t length = 1; length <= static_cast<size_t>(Row::Facts.maxKeySize / 8); ++length) {
        const auto keyBits = static_cast<int32_t>(length * 8);
        for (int trial = 0; trial < Row::Trials(length); ++trial) {
            const uint64_t seed = length * 1000 + static_cast<uint64_t>(trial);
            const std::vector<uint8_t> key = PseudoRandomBytes(length, seed);
            const std::vector<uint8_t> data = PseudoRandomBytes(64, seed + 500);
            const std::vector<uint8_t> oracleKey = Row::OracleKey(key, keyBits);
            const TOracle enc = MakeOracle<typename Row::Oracle>(oracleKey, true);
            const TOracle dec = MakeOracle<typename Row::Oracle>(oracleKey, false);
            ours.SetKey(key.data(), keyBits);
            SCOPED_TRACE("key " + ToHex(key));
            std::vector<uint8_t> expected(b), actual(b);
            enc->ProcessBlock(zero.data(), expected.data());
            EXPECT_EQ(ToHex(ours.StartChain(), b), ToHex(expected));
            for (size_t at = 0; at < data.size(); at += b) {
                SCOPED_TRACE("block " + std::to_string(at / b));
                enc->ProcessBlock(data.data() + at, expected.data());
                ours.EncryptBlock(data.data() + at, actual.data());
                EXPECT_EQ(ToHex(actual), ToHex(expected));
                dec->ProcessBlock(data.data() + at, expected.data());
                ours.DecryptBlock(data.data() + at, actual.data());
                EXPECT_EQ(ToHex(actual), ToHex(expected));
            }
        }
    }
}

} // namespace mv::test
