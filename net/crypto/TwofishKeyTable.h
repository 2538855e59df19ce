// The keystream generator of the game ciphers: a 256-byte block enciphered again and again with
// Twofish-128 in ECB mode under the connection key, used one byte at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace CryptoPP
{
class BlockTransformation;
}

class TwofishKeyTable
{
public:
    static constexpr uint32_t kBlockSize = 256;

    TwofishKeyTable();
    ~TwofishKeyTable();
    TwofishKeyTable(const TwofishKeyTable&) = delete;
    TwofishKeyTable& operator=(const TwofishKeyTable&) = delete;

    // Keys with the four key bytes (wire order) repeated four times, fills the starting
    // pattern and enciphers it once.
    void Init(uint32_t key);
    void Refill();
    void XorByte(uint8_t& byte);
    // XORs a run of bytes with the keystream, refilling exactly when a byte needs a new block.
    void XorBytes(uint8_t* data, uint32_t size);

    const uint8_t* Block() const { return m_block.data(); }
    uint32_t GetPosition() const { return m_position; }

private:
    std::unique_ptr<CryptoPP::BlockTransformation> m_cipher;
    alignas(16) std::array<uint8_t, kBlockSize> m_block{};
    uint32_t m_position = 0;
};

// Twofish key bytes for a connection key: its four bytes in wire order (big-endian) four times.
std::array<uint8_t, 16> MakeTwofishKey(uint32_t key);
