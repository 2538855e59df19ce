// Login cipher: per byte, XOR with the low byte of A, then step both registers.
#include "net/crypto/QMLoginCipher.h"

#include "net/crypto/CipherConstants.h"

QMLoginCipher_C2S_Encrypt::QMLoginCipher_C2S_Encrypt()
{
    const CipherConstants& constants = GetCipherConstants();
    m_keyWord1 = constants.keyWord1;
    m_keyWord2 = constants.keyWord2;
}

void QMLoginCipher_C2S_Encrypt::SetSeed(uint32_t seed)
{
    const CipherConstants& constants = GetCipherConstants();
    m_keyWord1 = constants.keyWord1;
    m_keyWord2 = constants.keyWord2;
    const uint32_t inverted = ~seed;
    const uint32_t aLow = (seed & 0xFFFF) ^ constants.seedMasks[0];
    const uint32_t aHigh = (inverted & 0xFFFF) ^ constants.seedMasks[1];
    const uint32_t bHigh = (inverted >> 16) ^ constants.seedMasks[2];
    const uint32_t bLow = (seed >> 16) ^ constants.seedMasks[3];
    m_a = (aHigh << 16) | aLow;
    m_b = (bHigh << 16) | bLow;
}

void QMLoginCipher_C2S_Encrypt::Apply(uint8_t* data, uint32_t size)
{
    uint32_t a = m_a;
    uint32_t b = m_b;
    for (uint32_t i = 0; i < size; ++i)
    {
        data[i] ^= static_cast<uint8_t>(a);
        const uint32_t newA = ((a >> 1) | (b << 31)) ^ m_keyWord1;
        const uint32_t newB = (((((b >> 1) | (a << 31)) ^ (m_keyWord2 - 1)) >> 1) | (a << 31)) ^ m_keyWord2;
        a = newA;
        b = newB;
    }
    m_a = a;
    m_b = b;
}

BufferContainerPtr QMLoginCipher_C2S_Encrypt::Transform(const BufferContainerPtr& input)
{
    if (input)
    {
        input->ForEachUnreadSpan([this](uint8_t* data, uint32_t size) { Apply(data, size); });
    }
    return input;
}
