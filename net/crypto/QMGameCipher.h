// The game connection's cipher pair keyed from the 4-byte connection key: the client-to-server
// Twofish keystream cipher and the server-to-client 16-byte pad cipher.
#pragma once

#include "net/buffers/INetworkTransform.h"
#include "net/crypto/TwofishKeyTable.h"

#include <array>
#include <cstdint>

class QMGameCipher_C2S_Encrypt final : public INetworkTransform
{
public:
    virtual ~QMGameCipher_C2S_Encrypt() = default;

    BufferContainerPtr Transform(const BufferContainerPtr& input) override;
    void SetKey(uint32_t key) { m_table.Init(key); }
    const TwofishKeyTable& GetKeyTable() const { return m_table; }

private:
    TwofishKeyTable m_table;
};

class QMGameCipher_S2C_Decrypt final : public INetworkTransform
{
public:
    virtual ~QMGameCipher_S2C_Decrypt() = default;

    BufferContainerPtr Transform(const BufferContainerPtr& input) override;
    // The pad is the MD5 digest of the key's first keystream block.
    void SetKey(uint32_t key);
    void Apply(uint8_t* data, uint32_t size);

    const std::array<uint8_t, 16>& GetPad() const { return m_pad; }
    uint32_t GetCounter() const { return m_counter; }

private:
    std::array<uint8_t, 16> m_pad{};
    uint32_t m_counter = 0;
};

// MD5 of the first keystream block of a key: the server-to-client pad.
std::array<uint8_t, 16> DerivePad(uint32_t key);
