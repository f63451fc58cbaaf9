// Rijndael's own behaviour: the AES-instruction path against the table path, and the variant a
// key size chooses; what it shares with every block cipher runs in BlockCiphers.cpp, on the path
// the processor allows, and here once more on the tables.
#include "cipher/Rijndael.h"

#include "tests/support/CipherChecks.h"
#include "tests/support/CipherTable.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Vectors.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using mv::cipher::TMV_ciphermode;
using mv::cipher::TMV_rijndael;
using mv::cipher::TRijndaelAesNi;
using namespace mv::test;
using TPath = TMV_rijndael::TPath;
using TRow = TRijndaelRow;

std::string PathName(TPath path)
{
    return path == TPath::TableOnly ? "tables" : "automatic";
}

// On a processor without AES instructions the two paths are the same and the comparison of the
// two skips.
class RijndaelPaths : public testing::TestWithParam<TPath>
{
};

INSTANTIATE_TEST_SUITE_P(Rijndael, RijndaelPaths,
                         testing::Values(TPath::Automatic, TPath::TableOnly),
                         [](const auto& info) { return PathName(info.param); });

// The variant follows the byte count keyBits / 8 (up to 16 AES-128, up to 24 AES-192, else
// AES-256), missing bytes zero. Crypto++ refuses the 20-byte password key, so it is compared with
// its explicit zero-padded 24-byte form.
TEST_P(RijndaelPaths, KeySizesChooseTheVariantFromTheByteCount)
{
    struct TCase
    {
        int32_t keyBits;
        size_t keyBytesUsed;
        size_t paddedLength;
        int32_t rounds;
    };
    const TCase cases[] = {
        {4, 0, 16, 10},    {8, 1, 16, 10},    {120, 15, 16, 10}, {128, 16, 16, 10},
        {132, 16, 16, 10}, {136, 17, 24, 12}, {160, 20, 24, 12}, {192, 24, 24, 12},
        {196, 24, 24, 12}, {200, 25, 32, 14}, {252, 31, 32, 14}, {256, 32, 32, 14},
    };
    const Bytes key = PseudoRandomBytes(32, 42);
    TMV_rijndael ours(GetParam());
    for (const auto& c : cases) {
        SCOPED_TRACE("keyBits " + std::to_string(c.keyBits));
        const Bytes block = PseudoRandomBytes(16, 1000 + c.keyBits);
        ours.SetKey(key.data(), c.keyBits);
        EXPECT_EQ(ours.Rounds(), c.rounds);
        Bytes padded(key.begin(), key.begin() + static_cast<ptrdiff_t>(c.keyBytesUsed));
        padded.resize(c.paddedLength, 0);
        Bytes expected(16);
        MakeOracle<TRow::Oracle>(padded, true)->ProcessBlock(block.data(), expected.data());
        const Bytes got = EncryptOne(ours, block);
        EXPECT_EQ(ToHex(got), ToHex(expected));
        Bytes back(16);
        ours.DecryptBlock(got.data(), back.data());
        EXPECT_EQ(ToHex(back), ToHex(block));
    }
    // A password key is the 160-bit digest: AES-192.
    ours.SetPassword("secret");
    EXPECT_EQ(ours.Rounds(), 12);
}

TEST(Rijndael, AutomaticPathUsesTheProcessorsInstructionsWhenPresent)
{
    EXPECT_EQ(TMV_rijndael().UsesAesNi(), TRijndaelAesNi::Supported());
    EXPECT_FALSE(TMV_rijndael(TPath::TableOnly).UsesAesNi());
}

// The shared suite runs the automatic path, which is the instruction path where the processor
// has one; the table path must meet the same known answers and Crypto++'s blocks.
TEST(Rijndael, TablePathPassesTheSharedBlockChecks)
{
    TMV_rijndael cipher(TPath::TableOnly);
    ASSERT_FALSE(cipher.UsesAesNi());
    EXPECT_EQ(CheckVectorFile(TRow::Facts.vectorFile, cipher), TRow::Facts.vectorCount);
    ExpectMatchesCryptoppAtEveryKeyLength<TRow>(cipher);
    const Bytes key = PseudoRandomBytes(32, 5), chain = PseudoRandomBytes(16, 22);
    for (const int32_t keyBits : TRow::Facts.keyBitsOfNote) {
        SCOPED_TRACE("keyBits " + std::to_string(keyBits));
        cipher.SetKey(key.data(), keyBits, chain.data());
        ExpectBlocksWorkInPlace(cipher);
        ExpectKernelsAgreeWithSingleBlocks(cipher);
    }
}

// The AES-instruction kernels against the table ones: every mode, both directions, runs of calls
// of odd and even lengths (whole blocks, partial blocks, single bytes, several 8-block batches)
// so the chaining value carries across calls, at every key length.
TEST(Rijndael, InstructionAndTablePathsGiveIdenticalBytes)
{
    if (!TRijndaelAesNi::Supported())
        GTEST_SKIP() << "no AES instructions on this processor";
    const int32_t calls[] = {1, 15, 16, 17, 31, 48, 127, 128, 129, 200, 4096 + 5, 8191, 0, 33};
    size_t total = 0;
    for (const int32_t n : calls)
        total += static_cast<size_t>(n);
    for (const int32_t keyBits : {128, 160, 192, 256}) {
        for (const TMV_ciphermode mode : {mv::cipher::cmCBC, mv::cipher::cmCFB8bit,
                                          mv::cipher::cmCFBblock, mv::cipher::cmOFB}) {
            SCOPED_TRACE("keyBits " + std::to_string(keyBits) + " mode " + std::to_string(mode));
            const Bytes key = PseudoRandomBytes(32, 300 + static_cast<uint64_t>(keyBits));
            const Bytes plain = PseudoRandomBytes(total, 400 + mode);
            TMV_rijndael fast(TPath::Automatic), tables(TPath::TableOnly);
            ASSERT_TRUE(fast.UsesAesNi());
            for (TMV_rijndael* c : {&fast, &tables}) {
                c->SetKey(key.data(), keyBits);
                c->CipherMode = mode;
            }
            // The instruction path in place, the table path from a separate buffer.
            Bytes inPlace = plain, separate(total);
            size_t at = 0;
            for (const int32_t n : calls) {
                fast.EncryptBuffer(inPlace.data() + at, inPlace.data() + at, n);
                tables.EncryptBuffer(plain.data() + at, separate.data() + at, n);
                ASSERT_EQ(ToHex(inPlace.data() + at, static_cast<size_t>(n)),
                          ToHex(separate.data() + at, static_cast<size_t>(n)))
                    << "encrypting at " << at;
                ASSERT_EQ(ToHex(fast.Chain(), 16), ToHex(tables.Chain(), 16));
                at += static_cast<size_t>(n);
            }
            EXPECT_NE(ToHex(inPlace), ToHex(plain));
            fast.RestartChain();
            tables.RestartChain();
            Bytes back(total);
            at = 0;
            for (const int32_t n : calls) {
                fast.DecryptBuffer(inPlace.data() + at, inPlace.data() + at, n);
                tables.DecryptBuffer(separate.data() + at, back.data() + at, n);
                ASSERT_EQ(ToHex(inPlace.data() + at, static_cast<size_t>(n)),
                          ToHex(back.data() + at, static_cast<size_t>(n)))
                    << "decrypting at " << at;
                ASSERT_EQ(ToHex(fast.Chain(), 16), ToHex(tables.Chain(), 16));
                at += static_cast<size_t>(n);
            }
            EXPECT_EQ(ToHex(inPlace), ToHex(plain));
        }
    }
}

} // namespace
