// CAST-128's own behaviour; what it shares with every block cipher runs in BlockCiphers.cpp.
#include "cipher/Cast128.h"

#include "tests/support/CipherChecks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using mv::cipher::TMV_cast128;
using namespace mv::test;

// RFC 2144 Appendix B.2: a and b, each two blocks, keyed by each other a million times. Every
// iteration runs both key schedules, so this reaches S5..S8 far beyond the single vectors.
TEST(Cast128, FullMaintenanceTest)
{
    Bytes a = Hex("0123456712345678234567893456789A");
    Bytes b = a;
    TMV_cast128 cipher;
    for (int i = 0; i < 1000000; ++i) {
        cipher.SetKey(b.data(), 128);
        cipher.EncryptBlock(a.data(), a.data());
        cipher.EncryptBlock(a.data() + 8, a.data() + 8);
        cipher.SetKey(a.data(), 128);
        cipher.EncryptBlock(b.data(), b.data());
        cipher.EncryptBlock(b.data() + 8, b.data() + 8);
    }
    EXPECT_EQ(ToHex(a), ToHex(Hex("EEA9D0A249FD3BA6B3436FB89D6DCA92")));
    EXPECT_EQ(ToHex(b), ToHex(Hex("B2C95EB00C31AD7180AC05B8E83D696E")));
}

// The byte count keyBits / 8 picks the rounds: 12 up to 10 bytes, 16 from 11, so 84 bits is 10
// bytes and 12 rounds, 88 bits 11 bytes and 16, and 4 bits, no byte, 12. The 16 digest bytes of
// a password key take 16.
TEST(Cast128, RoundsFollowTheKeysByteCount)
{
    const Bytes key = PseudoRandomBytes(16, 99);
    TMV_cast128 cipher;
    for (int32_t keyBits = 4; keyBits <= 128; keyBits += 4) {
        SCOPED_TRACE("keyBits " + std::to_string(keyBits));
        cipher.SetKey(key.data(), keyBits);
        EXPECT_EQ(cipher.Rounds(), keyBits / 8 <= 10 ? 12 : 16);
    }
    cipher.SetPassword("correct horse battery staple");
    EXPECT_EQ(cipher.Rounds(), 16);
}

} // namespace
