// GOST 28147-89's own behaviour; what it shares with every block cipher runs in BlockCiphers.cpp.
#include "cipher/Gost.h"

#include "tests/support/CipherChecks.h"
#include "tests/support/TestSupport.h"

#include <cryptopp/sha.h>
#include <gtest/gtest.h>
#include <string>

namespace {

using mv::cipher::TMV_gost;
using namespace mv::test;

// The key is its own schedule: K0..K7 are the used key bytes as they stand (little-endian
// words), zero after them; a password key fills K0..K4 with the digest.
TEST(Gost, KeyWordsHoldTheKeyBytesThenZeros)
{
    const Bytes key = PseudoRandomBytes(32, 99);
    TMV_gost cipher;
    for (const int32_t keyBits : {4, 12, 20, 160, 164, 252, 256}) {
        SCOPED_TRACE("keyBits " + std::to_string(keyBits));
        cipher.SetKey(key.data(), keyBits);
        EXPECT_EQ(ToHex(cipher.ScheduleBytes().data(), 32), ToHex(UsedBytes(key, keyBits, 32)));
    }
    const std::string password = "correct horse battery staple";
    uint8_t digest[CryptoPP::SHA1::DIGESTSIZE];
    CryptoPP::SHA1().CalculateDigest(digest, reinterpret_cast<const uint8_t*>(password.data()),
                                     password.size());
    cipher.SetPassword(password);
    EXPECT_EQ(ToHex(cipher.ScheduleBytes().data(), 32),
              ToHex(UsedBytes(Bytes(digest, digest + sizeof digest), 160, 32)));
}

} // namespace
