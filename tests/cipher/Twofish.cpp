// Twofish's own behaviour; what it shares with every block cipher runs in BlockCiphers.cpp.
#include "cipher/Twofish.h"

#include "tests/support/CipherChecks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

using mv::cipher::TMV_twofish;
using namespace mv::test;

// Unlike the other ciphers, the schedule length follows keyBits and not the byte count: 132 and
// 128 bits read the same 16 bytes, yet 132 bits run the 192-bit schedule.
TEST(Twofish, ScheduleLengthFollowsKeyBitsNotTheByteCount)
{
    const Bytes key = PseudoRandomBytes(32, 42);
    const Bytes block = PseudoRandomBytes(16, 43);
    TMV_twofish ours;
    for (const auto& [shorter, longer] : {std::pair{128, 132}, std::pair{192, 196}}) {
        SCOPED_TRACE(std::to_string(shorter) + " and " + std::to_string(longer) + " bits");
        ours.SetKey(key.data(), shorter);
        const Bytes atShorter = EncryptOne(ours, block);
        ours.SetKey(key.data(), longer);
        EXPECT_NE(ToHex(EncryptOne(ours, block)), ToHex(atShorter));
    }
}

} // namespace
