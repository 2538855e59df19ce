// The login connection's client-to-server stream cipher: two 32-bit registers keyed from the
// seed of the opening message, stepped once per byte.
#pragma once

#include "net/buffers/INetworkTransform.h"

#include <cstdint>

class QMLoginCipher_C2S_Encrypt final : public INetworkTransform
{
public:
    QMLoginCipher_C2S_Encrypt();
    virtual ~QMLoginCipher_C2S_Encrypt() = default;

    BufferContainerPtr Transform(const BufferContainerPtr& input) override;
    void SetSeed(uint32_t seed);
    void Apply(uint8_t* data, uint32_t size);

    uint32_t GetRegisterA() const { return m_a; }
    uint32_t GetRegisterB() const { return m_b; }

private:
    uint32_t m_a = 0;
    uint32_t m_b = 0;
    uint32_t m_keyWord1 = 0;
    uint32_t m_keyWord2 = 0;
};
