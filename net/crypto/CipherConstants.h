// The constants that client and server ciphers must share: the login cipher's seed masks and
// key words and the starting pattern of the game keystream. They are obfuscation shared with
// the server, not secrets; one module holds them for the client and the test tools, and a test
// server or a different shard family may install other values.
#pragma once

#include <array>
#include <cstdint>

struct CipherConstants
{
    std::array<uint16_t, 4> seedMasks{}; // masks 1 to 4
    uint32_t keyWord1 = 0;
    uint32_t keyWord2 = 0;
    // Rule of the 256-byte keystream starting pattern: byte i = (i * patternStep + patternBias) mod 256,
    // XOR patternMask.
    uint8_t patternStep = 0;
    uint8_t patternBias = 0;
    uint8_t patternMask = 0;
};

// The built-in values.
const CipherConstants& GetDefaultCipherConstants();
// The values in use (the built-in ones unless others were installed).
const CipherConstants& GetCipherConstants();
void SetCipherConstants(const CipherConstants& constants);

// The 256-byte keystream starting pattern under the constants in use.
std::array<uint8_t, 256> BuildKeystreamPattern();
