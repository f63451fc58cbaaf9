// RC2's own behaviour; what it shares with every block cipher runs in BlockCiphers.cpp.
#include "cipher/RC2.h"

#include "tests/support/CipherChecks.h"
#include "tests/support/CipherTable.h"
#include "tests/support/TestSupport.h"

#include <cryptopp/rc2.h>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using mv::cipher::TMV_rc2;
using namespace mv::test;

// The effective key length stays 1024 bits whatever the key's length: the same keys give other
// blocks at the RFC's usual effective lengths.
TEST(RC2, EffectiveKeyLengthIsAlways1024)
{
    static_assert(TRC2Row::Oracle::EffectiveBits == 1024);
    const Bytes key = PseudoRandomBytes(16, 31), block = PseudoRandomBytes(8, 32);
    TMV_rc2 ours;
    ours.SetKey(key.data(), 128);
    const Bytes actual = EncryptOne(ours, block);
    for (const int effective : {64, 128, 1023}) {
        CryptoPP::RC2::Encryption other(key.data(), key.size(), effective);
        Bytes out(8);
        other.ProcessBlock(block.data(), out.data());
        EXPECT_NE(ToHex(actual), ToHex(out)) << "effective length " << effective;
    }
}

// With a 128-byte key nothing is expanded: the schedule is the key itself, except that its first
// byte has passed through PITABLE (whose entry 0 is 0xD9).
TEST(RC2, FullLengthKeyReplacesOnlyTheFirstByte)
{
    Bytes key = PseudoRandomBytes(128, 41);
    key[0] = 0x00;
    TMV_rc2 cipher;
    cipher.SetKey(key.data(), 1024);
    Bytes expected = key;
    expected[0] = 0xD9;
    const auto schedule = cipher.ScheduleBytes();
    // The words are little-endian: byte 2i is the low byte of K[i], as the bytes of L.
    Bytes actual(128);
    for (size_t i = 0; i < 64; ++i) {
        uint16_t word;
        std::memcpy(&word, schedule.data() + 2 * i, 2);
        actual[2 * i] = static_cast<uint8_t>(word);
        actual[2 * i + 1] = static_cast<uint8_t>(word >> 8);
    }
    EXPECT_EQ(ToHex(actual), ToHex(expected));
}

} // namespace
