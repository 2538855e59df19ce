// Test-server ciphers over Crypto++'s ECB mode and MD5.
#include "tools/shardlib/ServerCiphers.h"

#include "net/crypto/CipherConstants.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>
#include <cryptopp/twofish.h>

namespace
{
std::array<uint8_t, 16> KeyBytes(uint32_t key)
{
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < 16; ++i)
    {
        bytes[i] = static_cast<uint8_t>(key >> (24 - 8 * (i % 4)));
    }
    return bytes;
}

void EncipherBlock(const std::array<uint8_t, 16>& key, std::array<uint8_t, 256>& block)
{
    CryptoPP::ECB_Mode<CryptoPP::Twofish>::Encryption ecb(key.data(), key.size());
    ecb.ProcessData(block.data(), block.data(), block.size());
}
} // namespace

ServerLoginCipher::ServerLoginCipher(uint32_t seed)
{
    const CipherConstants& c = GetCipherConstants();
    const uint16_t seedLow = static_cast<uint16_t>(seed);
    const uint16_t seedHigh = static_cast<uint16_t>(seed >> 16);
    const uint16_t notLow = static_cast<uint16_t>(~seedLow);
    const uint16_t notHigh = static_cast<uint16_t>(~seedHigh);
    m_a = (uint32_t{static_cast<uint16_t>(notLow ^ c.seedMasks[1])} << 16) |
          static_cast<uint16_t>(seedLow ^ c.seedMasks[0]);
    m_b = (uint32_t{static_cast<uint16_t>(notHigh ^ c.seedMasks[2])} << 16) |
          static_cast<uint16_t>(seedHigh ^ c.seedMasks[3]);
}

void ServerLoginCipher::Process(uint8_t* data, size_t size)
{
    const CipherConstants& c = GetCipherConstants();
    for (size_t i = 0; i < size; ++i)
    {
        data[i] = static_cast<uint8_t>(data[i] ^ (m_a & 0xFF));
        const uint32_t oldA = m_a;
        const uint32_t oldB = m_b;
        m_a = ((oldA >> 1) | (oldB << 31)) ^ c.keyWord1;
        uint32_t b = ((oldB >> 1) | (oldA << 31)) ^ (c.keyWord2 - 1);
        b = (b >> 1) | (oldA << 31);
        m_b = b ^ c.keyWord2;
    }
}

std::array<uint8_t, 256> ServerFirstKeystreamBlock(uint32_t key)
{
    std::array<uint8_t, 256> block = BuildKeystreamPattern();
    EncipherBlock(KeyBytes(key), block);
    return block;
}

ServerGameC2SDecrypt::ServerGameC2SDecrypt(uint32_t key)
    : m_key(KeyBytes(key)), m_block(ServerFirstKeystreamBlock(key))
{
}

void ServerGameC2SDecrypt::Process(uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (m_used == m_block.size())
        {
            EncipherBlock(m_key, m_block);
            m_used = 0;
        }
        data[i] ^= m_block[m_used++];
    }
}

ServerGameS2CEncrypt::ServerGameS2CEncrypt(uint32_t key)
{
    const std::array<uint8_t, 256> block = ServerFirstKeystreamBlock(key);
    CryptoPP::Weak::MD5().CalculateDigest(m_pad.data(), block.data(), block.size());
}

void ServerGameS2CEncrypt::Process(uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        data[i] ^= m_pad[m_count++ % 16];
    }
}
