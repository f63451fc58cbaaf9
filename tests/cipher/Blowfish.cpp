// Blowfish's own behaviour; what it shares with every block cipher runs in BlockCiphers.cpp.
#include "cipher/Blowfish.h"

#include "tests/support/CipherChecks.h"
#include "tests/support/CipherTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using mv::cipher::TMV_blowfish;
using namespace mv::test;

// A key of n bytes is read cyclically, so it must act exactly as the key repeated to any
// multiple of n bytes; this also reaches the lengths below 4 bytes that Crypto++ refuses.
TEST(Blowfish, ShortKeysAreReadCyclically)
{
    struct TCase
    {
        size_t keyBytes, repeatedTo;
    };
    const TCase cases[] = {{1, 4}, {1, 56}, {2, 8}, {3, 12}, {3, 54}, {5, 40}, {20, 40}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.keyBytes) + " bytes as " + std::to_string(c.repeatedTo));
        const Bytes key = PseudoRandomBytes(c.keyBytes, c.keyBytes);
        Bytes repeated;
        while (repeated.size() < c.repeatedTo)
            repeated.insert(repeated.end(), key.begin(), key.end());
        TMV_blowfish ours;
        ours.SetKey(key.data(), static_cast<int32_t>(c.keyBytes * 8));
        const Bytes block = PseudoRandomBytes(8, c.repeatedTo);
        Bytes expected(8);
        MakeOracle<TBlowfishRow::Oracle>(repeated, true)
            ->ProcessBlock(block.data(), expected.data());
        EXPECT_EQ(ToHex(EncryptOne(ours, block)), ToHex(expected));
    }
}

} // namespace
