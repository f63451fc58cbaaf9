// What every block cipher must show, run once for each row of the cipher table: its identity,
// its self-test and known answers, Crypto++'s blocks at every key length, the key sizes it takes
// and refuses, the wipe and the destruction, blocks in place, and the multi-block kernels. What
// only one cipher does is tested in that cipher's own file.
#include "tests/support/CipherChecks.h"
#include "tests/support/CipherTable.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Vectors.h"

#include <algorithm>
#include <cryptopp/sha.h>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>

namespace {

using mv::cipher::EMV_cipher;
using mv::cipher::TMV_blockcipher;
using namespace mv::test;

// The ciphers that count rounds show 0 without a key.
template <class C> void ExpectNoRounds(const C& cipher)
{
    if constexpr (requires { cipher.Rounds(); }) {
        EXPECT_EQ(cipher.Rounds(), 0);
    }
}

template <class Row> class BlockCipher : public ::testing::Test
{
protected:
    using Cipher = typename Row::Cipher;
    static constexpr size_t B = Row::Facts.blockSize / 8;
    static constexpr size_t KeyBytes = Row::Facts.maxKeySize / 8;
};

TYPED_TEST_SUITE(BlockCipher, TCipherRows, TRowName);

TYPED_TEST(BlockCipher, IdentitySeenThroughTheBase)
{
    const std::unique_ptr<TMV_blockcipher> cipher =
        std::make_unique<typename TestFixture::Cipher>();
    EXPECT_EQ(cipher->Id(), TypeParam::Facts.id);
    EXPECT_EQ(cipher->Algorithm(), std::string(TypeParam::Facts.algorithm));
    EXPECT_EQ(cipher->MaxKeySize(), TypeParam::Facts.maxKeySize);
    EXPECT_EQ(cipher->BlockSize(), TypeParam::Facts.blockSize);
    EXPECT_EQ(cipher->BlockBytes(), TypeParam::Facts.blockSize / 8);
}

TYPED_TEST(BlockCipher, SelfTestPasses)
{
    EXPECT_TRUE(TestFixture::Cipher::RunSelfTest());
}

TYPED_TEST(BlockCipher, KnownAnswerVectors)
{
    typename TestFixture::Cipher cipher;
    EXPECT_EQ(CheckVectorFile(TypeParam::Facts.vectorFile, cipher), TypeParam::Facts.vectorCount);
}

TYPED_TEST(BlockCipher, MatchesCryptoppAtEveryKeyLength)
{
    typename TestFixture::Cipher cipher;
    ExpectMatchesCryptoppAtEveryKeyLength<TypeParam>(cipher);
}

// A size that is not a whole number of bytes reads keyBits / 8 bytes; the row says what else it
// decides.
TYPED_TEST(BlockCipher, SizesBetweenWholeBytesMatchCryptopp)
{
    const Bytes key = PseudoRandomBytes(TestFixture::KeyBytes, 99);
    const Bytes zero(TestFixture::B, 0);
    for (const int32_t keyBits : TypeParam::Facts.partialByteKeyBits) {
        SCOPED_TRACE("keyBits " + std::to_string(keyBits));
        typename TestFixture::Cipher cipher;
        cipher.SetKey(key.data(), keyBits);
        const Bytes block = PseudoRandomBytes(TestFixture::B, static_cast<uint64_t>(keyBits));
        EXPECT_EQ(ToHex(EncryptOne(cipher, block)),
                  ToHex(OracleBlock<TypeParam>(key, keyBits, block)));
        EXPECT_EQ(ToHex(DecryptOne(cipher, block)),
                  ToHex(OracleBlock<TypeParam>(key, keyBits, block, false)));
        EXPECT_EQ(ToHex(cipher.StartChain(), TestFixture::B),
                  ToHex(OracleBlock<TypeParam>(key, keyBits, zero)));
    }
}

TYPED_TEST(BlockCipher, RefusedKeySizesLeaveTheObjectWipedAndNotReady)
{
    const Bytes key = PseudoRandomBytes(256, 1);
    for (const int32_t keyBits : TypeParam::Facts.refusedKeyBits) {
        for (const bool keyedBefore : {false, true}) {
            SCOPED_TRACE(std::to_string(keyBits) + (keyedBefore ? " after a key" : " fresh"));
            typename TestFixture::Cipher cipher;
            if (keyedBefore)
                cipher.SetKey(key.data(), TypeParam::Facts.maxKeySize);
            try {
                cipher.SetKey(key.data(), keyBits);
                ADD_FAILURE() << "accepted";
            } catch (const mv::platform::Exception& e) {
                EXPECT_STREQ(e.what(), "Invalid key size");
                // The platform's own class, not a cipher error.
                EXPECT_EQ(dynamic_cast<const EMV_cipher*>(&e), nullptr);
            }
            EXPECT_FALSE(cipher.Ready());
            EXPECT_TRUE(AllBytesAre(cipher.ScheduleBytes(), TypeParam::Facts.wipeByte));
            ExpectNoRounds(cipher);
            EXPECT_TRUE(ChainsWiped(cipher));
        }
    }
}

// The key is the SHA-1 digest of the password: 160 bits, or the cipher's maximum when smaller.
TYPED_TEST(BlockCipher, PasswordKeyIsTheDigestPrefix)
{
    const std::string password = "correct horse battery staple";
    uint8_t digest[CryptoPP::SHA1::DIGESTSIZE];
    CryptoPP::SHA1().CalculateDigest(digest, reinterpret_cast<const uint8_t*>(password.data()),
                                     password.size());
    const int32_t keyBits = std::min(160, TypeParam::Facts.maxKeySize);
    const Bytes key(digest, digest + keyBits / 8);
    typename TestFixture::Cipher ours;
    ours.SetPassword(password);
    const Bytes block = PseudoRandomBytes(TestFixture::B, 7);
    EXPECT_EQ(ToHex(EncryptOne(ours, block)), ToHex(OracleBlock<TypeParam>(key, keyBits, block)));
    // Without a chaining value, the key's own encryption of the zero block starts the chain.
    EXPECT_EQ(ToHex(ours.StartChain(), TestFixture::B),
              ToHex(OracleBlock<TypeParam>(key, keyBits, Bytes(TestFixture::B, 0))));
}

// The last step of SetKey: the given chaining value, or the encryption of a zero block.
TYPED_TEST(BlockCipher, SetKeyInstallsTheFirstChainingValue)
{
    const size_t b = TestFixture::B;
    const Bytes key = PseudoRandomBytes(TestFixture::KeyBytes, 3), chain = PseudoRandomBytes(b, 4);
    typename TestFixture::Cipher cipher;
    cipher.SetKey(key.data(), TypeParam::Facts.maxKeySize, chain.data());
    EXPECT_EQ(ToHex(cipher.StartChain(), b), ToHex(chain));
    EXPECT_EQ(ToHex(cipher.Chain(), b), ToHex(chain));
    cipher.SetKey(key.data(), TypeParam::Facts.maxKeySize);
    const Bytes zeroCipher = OracleBlock<TypeParam>(key, TypeParam::Facts.maxKeySize, Bytes(b, 0));
    EXPECT_EQ(ToHex(cipher.StartChain(), b), ToHex(zeroCipher));
    EXPECT_EQ(ToHex(cipher.Chain(), b), ToHex(zeroCipher));
}

TYPED_TEST(BlockCipher, WipeLeavesOnlyTheFillByte)
{
    const Bytes key = PseudoRandomBytes(TestFixture::KeyBytes, 6);
    typename TestFixture::Cipher cipher;
    EXPECT_EQ(cipher.ScheduleBytes().size(), TypeParam::Facts.scheduleSize);
    EXPECT_TRUE(AllBytesAre(cipher.ScheduleBytes(), TypeParam::Facts.wipeByte));
    ExpectNoRounds(cipher);
    for (const bool byPassword : {false, true}) {
        SCOPED_TRACE(byPassword ? "password" : "key");
        if (byPassword)
            cipher.SetPassword("secret");
        else
            cipher.SetKey(key.data(), TypeParam::Facts.maxKeySize);
        EXPECT_TRUE(cipher.Ready());
        EXPECT_FALSE(AllBytesAre(cipher.ScheduleBytes(), TypeParam::Facts.wipeByte));
        cipher.WipeKey();
        EXPECT_FALSE(cipher.Ready());
        EXPECT_EQ(cipher.ScheduleBytes().size(), TypeParam::Facts.scheduleSize);
        EXPECT_TRUE(AllBytesAre(cipher.ScheduleBytes(), TypeParam::Facts.wipeByte));
        ExpectNoRounds(cipher);
        EXPECT_TRUE(ChainsWiped(cipher));
    }
    // A new key after a wipe works as on a fresh object.
    cipher.SetKey(key.data(), TypeParam::Facts.maxKeySize);
    typename TestFixture::Cipher fresh;
    fresh.SetKey(key.data(), TypeParam::Facts.maxKeySize);
    const Bytes block = PseudoRandomBytes(TestFixture::B, 4);
    EXPECT_EQ(ToHex(EncryptOne(cipher, block)), ToHex(EncryptOne(fresh, block)));
    EXPECT_EQ(ToHex(cipher.StartChain(), TestFixture::B),
              ToHex(fresh.StartChain(), TestFixture::B));
}

// Destroying a keyed object leaves its storage as an unkeyed object's: no schedule byte stays
// behind in released memory.
TYPED_TEST(BlockCipher, DestructionWipesTheSchedule)
{
    using Cipher = typename TestFixture::Cipher;
    alignas(Cipher) unsigned char unkeyed1[sizeof(Cipher)];
    alignas(Cipher) unsigned char unkeyed2[sizeof(Cipher)];
    alignas(Cipher) unsigned char keyed[sizeof(Cipher)];
    auto image = [](unsigned char* storage, bool key) {
        // The same pattern under every object, so padding bytes compare equal.
        std::memset(storage, 0xA5, sizeof(Cipher));
        auto* c = new (storage) Cipher();
        if (key)
            c->SetPassword("a secret worth wiping");
        c->~Cipher();
        std::vector<unsigned char> bytes(sizeof(Cipher));
        const volatile unsigned char* seen = storage;
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = seen[i];
        return bytes;
    };
    const auto w1 = image(unkeyed1, false), w2 = image(unkeyed2, false), d = image(keyed, true);
    size_t compared = 0;
    for (size_t i = 0; i < sizeof(Cipher); ++i) {
        if (w1[i] != w2[i])
            continue; // pointers to the objects' own chain buffers
        ++compared;
        EXPECT_EQ(int(d[i]), int(w1[i])) << "byte " << i << " of " << sizeof(Cipher);
    }
    EXPECT_GT(compared, sizeof(Cipher) / 2);
}

TYPED_TEST(BlockCipher, BlocksWorkInPlace)
{
    const Bytes key = PseudoRandomBytes(TestFixture::KeyBytes, 5);
    for (const int32_t keyBits : TypeParam::Facts.keyBitsOfNote) {
        SCOPED_TRACE("keyBits " + std::to_string(keyBits));
        typename TestFixture::Cipher cipher;
        cipher.SetKey(key.data(), keyBits);
        ExpectBlocksWorkInPlace(cipher);
    }
}

TYPED_TEST(BlockCipher, MultiBlockKernelsAgreeWithSingleBlocks)
{
    const Bytes key = PseudoRandomBytes(TestFixture::KeyBytes, 21);
    const Bytes chain = PseudoRandomBytes(TestFixture::B, 22);
    for (const int32_t keyBits : TypeParam::Facts.keyBitsOfNote) {
        SCOPED_TRACE("keyBits " + std::to_string(keyBits));
        typename TestFixture::Cipher cipher;
        cipher.SetKey(key.data(), keyBits, chain.data());
        ExpectKernelsAgreeWithSingleBlocks(cipher);
    }
}

} // namespace
