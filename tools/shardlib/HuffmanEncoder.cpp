// Huffman encoder over the shared code table, written bit by bit for clarity.
#include "tools/shardlib/HuffmanEncoder.h"

#include "net/crypto/HuffmanCodeTable.h"

namespace
{
class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}

    void Write(const HuffmanCode& code)
    {
        for (int32_t j = code.bitLength - 1; j >= 0; --j)
        {
            if (m_used == 0)
            {
                m_out.push_back(0);
            }
            if ((code.value >> j) & 1)
            {
                m_out.back() = static_cast<uint8_t>(m_out.back() | (0x80 >> m_used));
            }
            m_used = (m_used + 1) & 7;
        }
    }

private:
    std::vector<uint8_t>& m_out;
    int m_used = 0;
};
} // namespace

void AppendHuffmanUnit(std::vector<uint8_t>& out, const uint8_t* data, size_t size)
{
    BitWriter writer(out);
    for (size_t i = 0; i < size; ++i)
    {
        writer.Write(kHuffmanCodes[data[i]]);
    }
    writer.Write(kHuffmanCodes[kHuffmanEndOfUnit]);
}

std::vector<uint8_t> EncodeHuffmanUnit(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    AppendHuffmanUnit(out, data, size);
    return out;
}
