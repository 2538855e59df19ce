// Huffman decoder. The code tree is walked a whole input byte at a time: a table built once from
// the tree gives, for each inner node and input byte, the symbols completed, whether the end
// marker came, and the inner node reached. The result is the same as a walk bit by bit.
#include "net/crypto/QMHuffmanCoding.h"

#include "net/crypto/HuffmanCodeTable.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>

// Completed units are small and come by the thousand per read, so their buffers are placed many
// to one allocation instead of one allocation each. The slab lives until the decoder has moved
// on from it and the last unit placed in it is gone, on whatever thread that happens; a unit kept
// long keeps its slab, which is why slabs stay small.
class HuffmanUnitSlab
{
public:
    static constexpr size_t kSize = 8192;
    // The most one unit's buffer takes, with its shared count.
    static constexpr size_t kSlotBound = 128;

    bool HasRoom() const { return m_used + kSlotBound <= sizeof m_storage; }
    void* Place(size_t bytes)
    {
        void* slot = m_storage + m_used;
        m_used += static_cast<uint32_t>((bytes + 15) & ~size_t{15});
        ++m_placed;
        return slot;
    }
    // Placed buffers are gone; the last one out frees the slab.
    void Release(uint32_t count)
    {
        if (m_references.fetch_sub(count, std::memory_order_acq_rel) == count)
        {
            delete this;
        }
    }
    // The decoder places nothing more here.
    void Retire() { Release(kDecoderBias - m_placed); }

private:
    // The decoder holds this many references until it retires the slab, so placing a buffer
    // needs no atomic step: what it placed is subtracted from its share then.
    static constexpr uint32_t kDecoderBias = 1u << 30;

    std::atomic<uint32_t> m_references{kDecoderBias};
    uint32_t m_placed = 0; // the decoder's alone
    uint32_t m_used = 0;
    alignas(16) unsigned char m_storage[kSize - 16];
};

namespace
{
// Units are mostly dropped in the order they were made, many from one slab in a row, so each
// thread counts its drops from one slab on its own and takes the slab's shared count once per
// run: a thread holds back at most one slab that way, until it drops a unit of another slab or
// ends.
struct HeldReleases
{
    HuffmanUnitSlab* slab;
    uint32_t count;

    void Flush()
    {
        if (slab != nullptr)
        {
            HuffmanUnitSlab* const flushed = slab;
            slab = nullptr;
            flushed->Release(count);
        }
    }
};
// Plain data, so still readable while the thread's other objects are destroyed at its end.
thread_local constinit HeldReleases t_held = {nullptr, 0};
thread_local constinit bool t_heldGone = false;

struct HeldReleasesAtExit
{
    bool armed = false;
    ~HeldReleasesAtExit()
    {
        t_held.Flush();
        t_heldGone = true;
    }
};
thread_local HeldReleasesAtExit t_heldAtExit;

void ReleaseUnit(HuffmanUnitSlab* slab)
{
    if (t_held.slab == slab)
    {
        ++t_held.count;
        return;
    }
    if (t_heldGone)
    {
        slab->Release(1);
        return;
    }
    // Makes sure the thread flushes at its end.
    t_heldAtExit.armed = true;
    t_held.Flush();
    t_held = {slab, 1};
}
} // namespace

namespace
{
struct ByteStep
{
    uint8_t out[4]; // a code is at least 2 bits long, so a byte completes at most 4 symbols
    uint8_t count;
    uint8_t end;
};

void BuildHuffmanTree(std::vector<QMHuffmanCoding_S2C_Decompress::Node>& nodes)
{
    nodes.clear();
    nodes.reserve(2 * kHuffmanSymbolCount);
    nodes.emplace_back();
    for (int32_t symbol = 0; symbol < kHuffmanSymbolCount; ++symbol)
    {
        const HuffmanCode& code = kHuffmanCodes[symbol];
        int32_t current = 0;
        for (int32_t j = 0; j < code.bitLength; ++j)
        {
            const int bit = (code.value >> (code.bitLength - 1 - j)) & 1;
            if (nodes[current].child[bit] < 0)
            {
                nodes.emplace_back();
                nodes[current].child[bit] = static_cast<int32_t>(nodes.size() - 1);
            }
            current = nodes[current].child[bit];
        }
        nodes[current].value = symbol;
    }
    // Inner nodes are numbered densely, the root first, so the byte-step table can index them.
    int32_t innerCount = 0;
    for (QMHuffmanCoding_S2C_Decompress::Node& node : nodes)
    {
        node.inner = node.value < 0 ? innerCount++ : -1;
    }
}

struct StepTable
{
    std::vector<ByteStep> steps; // inner node number * 256 + input byte
    // The inner node each step reaches, on its own and by input byte first (input byte * 256 +
    // inner node number): it is the one value each byte's step waits for, found with one load
    // from the byte's column. The code has 257 symbols, so 256 inner nodes, each numbered in a
    // byte.
    std::vector<uint8_t> next;

    StepTable()
    {
        std::vector<QMHuffmanCoding_S2C_Decompress::Node> nodes;
        BuildHuffmanTree(nodes);
        std::vector<int32_t> innerNodes(nodes.size(), -1);
        int32_t innerCount = 0;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            if (nodes[i].value < 0)
            {
                innerNodes[static_cast<size_t>(nodes[i].inner)] = static_cast<int32_t>(i);
                ++innerCount;
            }
        }
        steps.resize(static_cast<size_t>(innerCount) * 256);
        next.resize(steps.size());
        for (int32_t state = 0; state < innerCount; ++state)
        {
            for (int32_t byte = 0; byte < 256; ++byte)
            {
                ByteStep step{};
                int32_t current = innerNodes[static_cast<size_t>(state)];
                for (int bit = 7; bit >= 0; --bit)
                {
                    current = nodes[static_cast<size_t>(current)].child[(byte >> bit) & 1];
                    const int32_t value = nodes[static_cast<size_t>(current)].value;
                    if (value == kHuffmanEndOfUnit)
                    {
                        // The bits after the marker up to the byte boundary are filler.
                        step.end = 1;
                        current = 0;
                        break;
                    }
                    if (value >= 0)
                    {
                        step.out[step.count++] = static_cast<uint8_t>(value);
                        current = 0;
                    }
                }
                steps[static_cast<size_t>(state) * 256 + static_cast<size_t>(byte)] = step;
                next[static_cast<size_t>(byte) * 256 + static_cast<size_t>(state)] =
                    static_cast<uint8_t>(nodes[static_cast<size_t>(current)].inner);
            }
        }
    }
};

const StepTable& GetStepTable()
{
    static const StepTable table;
    return table;
}

// Places a unit's buffer and shared count in a slab and releases the slab's share with them.
template <typename T> struct UnitSlabAllocator
{
    using value_type = T;

    explicit UnitSlabAllocator(HuffmanUnitSlab* s) noexcept : slab(s) {}
    template <typename U> UnitSlabAllocator(const UnitSlabAllocator<U>& other) noexcept : slab(other.slab) {}

    T* allocate(size_t n)
    {
        static_assert(sizeof(T) <= HuffmanUnitSlab::kSlotBound, "a unit's buffer outgrew its slab slot");
        static_assert(alignof(T) <= 16);
        return static_cast<T*>(slab->Place(n * sizeof(T)));
    }
    void deallocate(T*, size_t) noexcept { ReleaseUnit(slab); }
    template <typename U> bool operator==(const UnitSlabAllocator<U>& other) const noexcept
    {
        return slab == other.slab;
    }

    HuffmanUnitSlab* slab;
};
} // namespace

QMHuffmanCoding_S2C_Decompress::QMHuffmanCoding_S2C_Decompress()
{
    BuildTree();
    GetStepTable();
}

QMHuffmanCoding_S2C_Decompress::~QMHuffmanCoding_S2C_Decompress()
{
    if (m_slab != nullptr)
    {
        m_slab->Retire();
    }
}

void QMHuffmanCoding_S2C_Decompress::BuildTree()
{
    BuildHuffmanTree(m_nodes);
}

void QMHuffmanCoding_S2C_Decompress::NewSlab()
{
    if (m_slab != nullptr)
    {
        m_slab->Retire();
    }
    m_slab = new HuffmanUnitSlab;
}

NetBufferPtr QMHuffmanCoding_S2C_Decompress::MakeUnit(const uint8_t* bytes, uint32_t size)
{
    if (m_slab == nullptr || !m_slab->HasRoom())
    {
        NewSlab();
    }
    // The unit in an exactly sized buffer of its own: when it holds one message, framing hands
    // this very buffer to the handler.
    return std::allocate_shared<BasicNetBuffer>(UnitSlabAllocator<BasicNetBuffer>(m_slab), bytes, size,
                                                BasicNetBuffer::PaddedSource{});
}

uint32_t QMHuffmanCoding_S2C_Decompress::DecodePending(BufferContainerPtr& units)
{
    const ByteStep* const table = GetStepTable().steps.data();
    const uint8_t* const nextColumns = GetStepTable().next.data();
    if (m_ends.size() < kSliceBytes)
    {
        m_ends.resize(kSliceBytes);
    }
    uint32_t* const ends = m_ends.data();
    uint32_t state = m_state;
    // Between slices the unit in progress starts at the front of m_unit.
    uint32_t length = m_outputLength;
    uint32_t consumed = 0;
    uint32_t completed = 0;
    bool tooLong = false;
    bool first = true;
    for (const NetBufferPtr& buffer : m_pending.Buffers())
    {
        const uint32_t skip = first ? m_pending.GetReadOffset() : 0;
        first = false;
        const uint8_t* const data = buffer->GetData();
        const uint32_t size = buffer->GetSize();
        for (uint32_t sliceStart = skip; sliceStart < size && !tooLong;)
        {
            const uint8_t* const slice = data + sliceStart;
            const uint32_t sliceSize = std::min(size - sliceStart, kSliceBytes);
            // Each input byte adds at most 4 bytes.
            const size_t needed = size_t{length} + 4 * size_t{sliceSize} + kUnitSlack;
            if (m_unit.size() < needed)
            {
                m_unit.resize(std::max(needed, std::min(m_unit.size() * 2, kUnitBufferBound)));
            }
            uint8_t* const out = m_unit.data();
            // First the bytes alone, each unit's end noted without a branch, so that the loop
            // waits on nothing but each byte's next state: one load from the byte's column.
            uint32_t ended = 0;
            for (uint32_t i = 0; i < sliceSize; ++i)
            {
                const uint32_t byte = slice[i];
                const ByteStep& step = table[state << 8 | byte];
                const uint8_t* const column = nextColumns + (byte << 8);
                state = column[state];
                std::memcpy(out + length, step.out, 4);
                length += step.count;
                ends[ended] = length;
                ended += step.end;
            }
            // Then one buffer per completed unit, in stream order, up to a unit past the length
            // limit: the units before it are handed on wherever the reads split the stream.
            uint32_t unitStart = 0;
            uint32_t made = 0;
            for (; made < ended; ++made)
            {
                if (ends[made] - unitStart > kMaxUnitLength)
                {
                    tooLong = true;
                    break;
                }
                if (!units)
                {
                    units = std::make_shared<BufferContainer>();
                }
                units->Append(MakeUnit(out + unitStart, ends[made] - unitStart));
                unitStart = ends[made];
            }
            completed += made;
            tooLong = tooLong || length - unitStart > kMaxUnitLength;
            if (tooLong)
            {
                break;
            }
            if (unitStart > 0)
            {
                length -= unitStart;
                std::memmove(out, out + unitStart, length);
            }
            consumed += sliceSize;
            sliceStart += sliceSize;
        }
        if (tooLong)
        {
            break;
        }
    }
    if (tooLong)
    {
        // No server sends a unit this long; the stream has lost its way. The units completed
        // before it are still handed on, as they would be had they arrived in an earlier read.
        m_failed = true;
        m_pending.Clear();
        m_unit = std::vector<uint8_t>();
        m_outputLength = 0;
        m_state = 0;
        return completed;
    }
    m_pending.Consume(consumed);
    m_state = state;
    m_outputLength = length;
    if (m_unit.size() > 0x10000 && length < 0x1000)
    {
        m_unit.resize(length);
        m_unit.shrink_to_fit();
    }
    return completed;
}

BufferContainerPtr QMHuffmanCoding_S2C_Decompress::Transform(const BufferContainerPtr& input)
{
    if (m_failed)
    {
        return nullptr;
    }
    if (input)
    {
        m_pending.AppendAll(*input);
    }
    // Every unit that this chunk completes goes into the result, in stream order.
    BufferContainerPtr result;
    DecodePending(result);
    return result;
}
