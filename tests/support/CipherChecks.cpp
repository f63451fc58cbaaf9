#include "tests/support/CipherChecks.h"

#include "tests/support/TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace mv::test {

using mv::cipher::TMV_blockcipher;

Bytes UsedBytes(const Bytes& key, int32_t keyBits, size_t padTo)
{
    Bytes used(key.begin(), key.begin() + keyBits / 8);
    if (used.size() < padTo)
        used.resize(padTo, 0);
    return used;
}

bool AllBytesAre(std::span<const uint8_t> bytes, uint8_t value)
{
    return std::all_of(bytes.begin(), bytes.end(), [value](uint8_t b) { return b == value; });
}

bool ChainsWiped(const TMV_blockcipher& cipher)
{
    const auto n = static_cast<size_t>(cipher.BlockBytes());
    return AllBytesAre({cipher.Chain(), n}, 0xFF) && AllBytesAre({cipher.StartChain(), n}, 0xFF);
}

Bytes EncryptOne(TMV_blockcipher& cipher, const Bytes& block)
{
    Bytes out(static_cast<size_t>(cipher.BlockBytes()));
    cipher.EncryptBlock(block.data(), out.data());
    return out;
}

Bytes DecryptOne(TMV_blockcipher& cipher, const Bytes& block)
{
    Bytes out(static_cast<size_t>(cipher.BlockBytes()));
    cipher.DecryptBlock(block.data(), out.data());
    return out;
}

void ExpectBlocksWorkInPlace(TMV_blockcipher& cipher)
{
    const auto b = static_cast<size_t>(cipher.BlockBytes());
    for (uint64_t seed = 0; seed < 16; ++seed) {
        SCOPED_TRACE("block " + std::to_string(seed));
        const Bytes plain = PseudoRandomBytes(b, 100 + seed);
        Bytes block = plain;
        cipher.EncryptBlock(block.data(), block.data());
        EXPECT_EQ(ToHex(block), ToHex(EncryptOne(cipher, plain)));
        EXPECT_NE(ToHex(block), ToHex(plain));
        cipher.DecryptBlock(block.data(), block.data());
        EXPECT_EQ(ToHex(block), ToHex(plain));
    }
}

void ExpectKernelsAgreeWithSingleBlocks(TMV_blockcipher& cipher)
{
    const auto b = static_cast<size_t>(cipher.BlockBytes());
    const Bytes chain(cipher.StartChain(), cipher.StartChain() + b);
    for (const size_t blocks : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33}) {
        SCOPED_TRACE(std::to_string(blocks) + " blocks");
        const Bytes data = PseudoRandomBytes(blocks * b, blocks);
        Bytes cbc(data.size()), cfb(data.size());
        Bytes prev = chain, stream(b);
        for (size_t at = 0; at < data.size(); at += b) {
            cipher.DecryptBlock(data.data() + at, cbc.data() + at);
            cipher.EncryptBlock(prev.data(), stream.data());
            for (size_t i = 0; i < b; ++i) {
                cbc[at + i] ^= prev[i];
                cfb[at + i] = static_cast<uint8_t>(data[at + i] ^ stream[i]);
            }
            prev.assign(data.data() + at, data.data() + at + b);
        }
        Bytes buffer = data;
        cipher.RestartChain();
        cipher.CbcDecrypt(buffer.data(), buffer.data(), static_cast<int32_t>(buffer.size()));
        EXPECT_EQ(ToHex(buffer), ToHex(cbc));
        EXPECT_EQ(ToHex(cipher.Chain(), b), ToHex(prev));
        buffer = data;
        cipher.RestartChain();
        cipher.CfbBlockDecrypt(buffer.data(), buffer.data(), static_cast<int32_t>(buffer.size()));
        EXPECT_EQ(ToHex(buffer), ToHex(cfb));
        EXPECT_EQ(ToHex(cipher.Chain(), b), ToHex(prev));
    }
}

} // namespace mv::test
