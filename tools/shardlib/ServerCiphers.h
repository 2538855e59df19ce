// Server side of the client's ciphers, written independently of the client's classes and
// sharing only the cipher constants: what a test server needs to read the client's login and
// game streams and to encipher its own game stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Deciphers what the login cipher keyed with the seed produced (the cipher is its own inverse).
class ServerLoginCipher
{
public:
    explicit ServerLoginCipher(uint32_t seed);
    void Process(uint8_t* data, size_t size);

private:
    uint32_t m_a;
    uint32_t m_b;
};

// Deciphers the client's game stream: the Twofish keystream under the connection key.
class ServerGameC2SDecrypt
{
public:
    explicit ServerGameC2SDecrypt(uint32_t key);
    void Process(uint8_t* data, size_t size);

private:
    std::array<uint8_t, 16> m_key;
    std::array<uint8_t, 256> m_block;
    size_t m_used = 0;
};

// Enciphers the server's game stream with the MD5 pad of the first keystream block.
class ServerGameS2CEncrypt
{
public:
    explicit ServerGameS2CEncrypt(uint32_t key);
    void Process(uint8_t* data, size_t size);
    const std::array<uint8_t, 16>& Pad() const { return m_pad; }

private:
    std::array<uint8_t, 16> m_pad;
    uint64_t m_count = 0;
};

// The first 256-byte keystream block of a key, computed straight from Crypto++.
std::array<uint8_t, 256> ServerFirstKeystreamBlock(uint32_t key);
