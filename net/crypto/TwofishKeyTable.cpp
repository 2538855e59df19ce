// Keystream generation over Crypto++'s Twofish.
#include "net/crypto/TwofishKeyTable.h"

#include "net/crypto/CipherConstants.h"

#include <algorithm>
#include <cryptopp/twofish.h>

std::array<uint8_t, 16> MakeTwofishKey(uint32_t key)
{
    std::array<uint8_t, 16> bytes{};
    for (uint32_t i = 0; i < 16; i += 4)
    {
        bytes[i] = static_cast<uint8_t>(key >> 24);
        bytes[i + 1] = static_cast<uint8_t>(key >> 16);
        bytes[i + 2] = static_cast<uint8_t>(key >> 8);
        bytes[i + 3] = static_cast<uint8_t>(key);
    }
    return bytes;
}

TwofishKeyTable::TwofishKeyTable() = default;
TwofishKeyTable::~TwofishKeyTable() = default;

void TwofishKeyTable::Init(uint32_t key)
{
    m_position = 0;
    const std::array<uint8_t, 16> keyBytes = MakeTwofishKey(key);
    m_cipher = std::make_unique<CryptoPP::Twofish::Encryption>(keyBytes.data(), keyBytes.size());
    m_block = BuildKeystreamPattern();
    Refill();
}

void TwofishKeyTable::Refill()
{
    if (!m_cipher)
    {
        return;
    }
    m_cipher->AdvancedProcessBlocks(m_block.data(), nullptr, m_block.data(), kBlockSize, 0);
}

void TwofishKeyTable::XorByte(uint8_t& byte)
{
    if (m_position == kBlockSize)
    {
        Refill();
        m_position = 0;
    }
    byte ^= m_block[m_position];
    ++m_position;
}

void TwofishKeyTable::XorBytes(uint8_t* data, uint32_t size)
{
    while (size > 0)
    {
        if (m_position == kBlockSize)
        {
            Refill();
            m_position = 0;
        }
        const uint32_t run = std::min(size, kBlockSize - m_position);
        const uint8_t* key = m_block.data() + m_position;
        for (uint32_t i = 0; i < run; ++i)
        {
            data[i] ^= key[i];
        }
        data += run;
        size -= run;
        m_position += run;
    }
}
