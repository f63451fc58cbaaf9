// Checks of a keyed block cipher that hold whatever the cipher: the state a wipe leaves, blocks in
// place, and the multi-block kernels of the modes against the same rules applied block by block.
#pragma once

#include "cipher/CipherBase.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mv::test {

using Bytes = std::vector<uint8_t>;

// The bytes a key size reads, the first keyBits / 8 of key, with zero bytes after them up to
// padTo.
std::vector<uint8_t> UsedBytes(const std::vector<uint8_t>& key, int32_t keyBits, size_t padTo = 0);

bool AllBytesAre(std::span<const uint8_t> bytes, uint8_t value);

// Both chaining values hold the 0xFF bytes of a cipher without a key.
bool ChainsWiped(const mv::cipher::TMV_blockcipher& cipher);

// One block through EncryptBlock or DecryptBlock, into a separate buffer.
std::vector<uint8_t> EncryptOne(mv::cipher::TMV_blockcipher& cipher,
                                const std::vector<uint8_t>& block);
std::vector<uint8_t> DecryptOne(mv::cipher::TMV_blockcipher& cipher,
                                const std::vector<uint8_t>& block);

// Blocks encrypted and decrypted in place give what a separate buffer gets, and come back.
void ExpectBlocksWorkInPlace(mv::cipher::TMV_blockcipher& cipher);

// CBC decryption runs the cipher's multi-block DecryptRawN and block-CFB decryption its
// EncryptRawN, in batches; over runs of odd and even length and across a batch's end both must
// agree with single blocks chained by hand from the cipher's StartChain.
void ExpectKernelsAgreeWithSingleBlocks(mv::cipher::TMV_blockcipher& cipher);

} // namespace mv::test
