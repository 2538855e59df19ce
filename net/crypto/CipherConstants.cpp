// Built-in cipher constants and the keystream pattern rule.
#include "net/crypto/CipherConstants.h"

namespace
{
constexpr CipherConstants kDefaultConstants{
    {0x43A7, 0x1F5C, 0x9E21, 0x6B3D}, // seed masks
    0x2D4B67F1,                       // key word 1
    0xA2C51E9B,                       // key word 2
    0x9D,                             // pattern step (odd: every byte value appears once)
    0x3B,                             // pattern bias
    0x5A,                             // pattern mask
};

CipherConstants g_constants = kDefaultConstants;
} // namespace

const CipherConstants& GetDefaultCipherConstants()
{
    return kDefaultConstants;
}

const CipherConstants& GetCipherConstants()
{
    return g_constants;
}

void SetCipherConstants(const CipherConstants& constants)
{
    g_constants = constants;
}

std::array<uint8_t, 256> BuildKeystreamPattern()
{
    std::array<uint8_t, 256> pattern{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        pattern[i] = static_cast<uint8_t>((i * g_constants.patternStep + g_constants.patternBias) ^
                                          g_constants.patternMask);
    }
    return pattern;
}
