// Game cipher pair. The pad cipher works on 8-byte words so that it runs at memory speed.
#include "net/crypto/QMGameCipher.h"

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

#include <cstring>

BufferContainerPtr QMGameCipher_C2S_Encrypt::Transform(const BufferContainerPtr& input)
{
    if (input)
    {
        input->ForEachUnreadSpan([this](uint8_t* data, uint32_t size) { m_table.XorBytes(data, size); });
    }
    return input;
}

std::array<uint8_t, 16> DerivePad(uint32_t key)
{
    TwofishKeyTable table;
    table.Init(key);
    std::array<uint8_t, 16> pad{};
    CryptoPP::Weak::MD5 md5;
    md5.CalculateDigest(pad.data(), table.Block(), TwofishKeyTable::kBlockSize);
    return pad;
}

void QMGameCipher_S2C_Decrypt::SetKey(uint32_t key)
{
    m_pad = DerivePad(key);
    m_counter = 0;
}

void QMGameCipher_S2C_Decrypt::Apply(uint8_t* data, uint32_t size)
{
    // The pad turned to the current counter, twice over, so any 16-byte run can be read whole.
    uint8_t turned[32];
    for (uint32_t i = 0; i < 16; ++i)
    {
        turned[i] = m_pad[(m_counter + i) & 15];
        turned[i + 16] = turned[i];
    }
    uint64_t words[2];
    std::memcpy(words, turned, 16);
    uint32_t i = 0;
    for (; i + 16 <= size; i += 16)
    {
        uint64_t chunk[2];
        std::memcpy(chunk, data + i, 16);
        chunk[0] ^= words[0];
        chunk[1] ^= words[1];
        std::memcpy(data + i, chunk, 16);
    }
    for (; i < size; ++i)
    {
        data[i] ^= turned[i & 15];
    }
    m_counter += size;
}

BufferContainerPtr QMGameCipher_S2C_Decrypt::Transform(const BufferContainerPtr& input)
{
    if (input)
    {
        input->ForEachUnreadSpan([this](uint8_t* data, uint32_t size) { Apply(data, size); });
    }
    return input;
}
