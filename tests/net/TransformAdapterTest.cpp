// The Crypto++ adapters: the AES-CFB pair and the zlib pair round-trip across chunks, and bad
// keys or corrupt compressed data become results.
#include "net/crypto/CryptoPPAdapter.h"
#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
Bytes RunTransform(INetworkTransform& transform, const Bytes& data, size_t chunk)
{
    Bytes out;
    for (size_t at = 0; at < data.size(); at += chunk)
    {
        auto container = std::make_shared<BufferContainer>();
        const size_t size = std::min(chunk, data.size() - at);
        container->Append(MakeBuffer(
            Bytes(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + size))));
        BufferContainerPtr result = transform.Transform(container);
        if (result)
        {
            const Bytes bytes = ContainerBytes(*result);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    }
    return out;
}

Bytes Sample(size_t size)
{
    std::mt19937 random(3);
    Bytes out(size);
    for (uint8_t& b : out)
    {
        b = static_cast<uint8_t>(random() % 5);
    }
    return out;
}
} // namespace

TEST(TransformAdapterTest, AesCfbPairRoundTripsAcrossChunks)
{
    const Bytes key(16, 0x21);
    const Bytes iv(16, 0x42);
    QMGameCipher2_C2S_Encrypt encrypt;
    QMGameCipher2_S2C_Decrypt decrypt;
    ASSERT_TRUE(encrypt.SetKey(key.data(), key.size(), iv.data()));
    ASSERT_TRUE(decrypt.SetKey(key.data(), key.size(), iv.data()));
    const Bytes plain = Sample(3000);
    const Bytes wire = RunTransform(encrypt, plain, 37);
    EXPECT_NE(wire, plain);
    EXPECT_EQ(RunTransform(decrypt, wire, 101), plain);
}

TEST(TransformAdapterTest, AesRefusesABadKeyAndKeepsTheOldState)
{
    QMGameCipher2_C2S_Encrypt encrypt;
    const Bytes badKey(7, 1);
    const Bytes iv(16, 0);
    EXPECT_FALSE(encrypt.SetKey(badKey.data(), badKey.size(), iv.data()));
    EXPECT_FALSE(encrypt.IsKeyed());
    const Bytes plain = {1, 2, 3};
    EXPECT_EQ(RunTransform(encrypt, plain, 3), plain) << "an unkeyed adapter passes bytes through";
}

TEST(TransformAdapterTest, ZlibPairRoundTripsEveryChunkAtOnce)
{
    ZlibTransform_Deflate deflate;
    ZlibTransform_Inflate inflate;
    const Bytes plain = Sample(20000);
    Bytes restored;
    for (size_t at = 0; at < plain.size(); at += 4000)
    {
        const Bytes chunk(plain.begin() + static_cast<long>(at),
                          plain.begin() + static_cast<long>(at + 4000));
        const Bytes packed = RunTransform(deflate, chunk, chunk.size());
        EXPECT_LT(packed.size(), chunk.size());
        const Bytes unpacked = RunTransform(inflate, packed, 333);
        EXPECT_EQ(unpacked, chunk) << "each chunk comes out whole after its flush";
        restored.insert(restored.end(), unpacked.begin(), unpacked.end());
    }
    EXPECT_EQ(restored, plain);
    EXPECT_EQ(deflate.Transform(std::make_shared<BufferContainer>()), nullptr);
}

TEST(TransformAdapterTest, CorruptCompressedDataFailsTheInflater)
{
    ZlibTransform_Inflate inflate;
    auto container = std::make_shared<BufferContainer>();
    container->Append(MakeBuffer({0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0x00, 0x12}));
    EXPECT_EQ(inflate.Transform(container), nullptr);
    EXPECT_TRUE(inflate.HasFailed());
}
