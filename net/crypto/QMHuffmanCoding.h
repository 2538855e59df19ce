// Huffman decompression of the game server's stream: the fixed code of the code table, in units
// that each end with an end marker. Every completed unit is handed on as one buffer.
#pragma once

#include "net/buffers/INetworkTransform.h"

#include <cstdint>
#include <vector>

class HuffmanUnitSlab;

class QMHuffmanCoding_S2C_Decompress final : public INetworkTransform
{
public:
    // A unit that decodes to more bytes than this is taken for a broken stream, met on the byte
    // that passes it, so wherever the reads split the stream; the units before it are handed on.
    static constexpr uint32_t kMaxUnitLength = 0x100000;

    QMHuffmanCoding_S2C_Decompress();
    virtual ~QMHuffmanCoding_S2C_Decompress();
    QMHuffmanCoding_S2C_Decompress(const QMHuffmanCoding_S2C_Decompress&) = delete;
    QMHuffmanCoding_S2C_Decompress& operator=(const QMHuffmanCoding_S2C_Decompress&) = delete;

    // A new container with one buffer per unit completed by this chunk, or null.
    BufferContainerPtr Transform(const BufferContainerPtr& input) override;
    bool HasFailed() const override { return m_failed; }

    // Bytes of the unit in progress decoded so far.
    uint32_t GetPartialUnitLength() const { return m_outputLength; }

    struct Node
    {
        int32_t value = -1; // -1 inner node, else the symbol
        int32_t child[2] = {-1, -1};
        int32_t inner = -1; // dense number of an inner node
    };

private:
    void BuildTree();
    // Decodes all the pending input in one pass, appending every completed unit to `units` (made
    // at the first). Returns the units completed.
    uint32_t DecodePending(BufferContainerPtr& units);
    // Retires a full slab and starts the next.
    void NewSlab();
    // A completed unit's buffer, placed in the current slab.
    NetBufferPtr MakeUnit(const uint8_t* bytes, uint32_t size);

    // Input is decoded in slices of this many bytes: the slice's output, and where its units
    // end, stay in the fastest caches until their buffers are made.
    static constexpr uint32_t kSliceBytes = 2048;
    // Room kept past the decoded bytes: a unit's buffer reads its whole inline size.
    static constexpr size_t kUnitSlack = BasicNetBuffer::kInlineSize;
    static constexpr size_t kUnitBufferBound = size_t{kMaxUnitLength} + 4 * size_t{kSliceBytes} + kUnitSlack;

    std::vector<Node> m_nodes; // m_nodes[0] is the root
    // Where completed units' buffers are placed, many to one allocation.
    HuffmanUnitSlab* m_slab = nullptr;
    BufferContainer m_pending;
    // Decoded bytes with room to spare: between calls the unit in progress, at the front, and
    // its length.
    std::vector<uint8_t> m_unit;
    // Where the units of the slice being decoded end among the decoded bytes.
    std::vector<uint32_t> m_ends;
    uint32_t m_outputLength = 0;
    // The inner node reached by the bits of a symbol not complete yet (0: the root).
    uint32_t m_state = 0;
    bool m_failed = false;
};
