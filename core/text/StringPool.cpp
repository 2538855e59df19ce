// Open-addressed intern pool with linear probing; grows when more than two thirds full.
#include "core/text/StringPool.h"

#include <cstring>

namespace
{
constexpr uint32_t kShiftTable[32] = {0, 0, 0, 1, 1, 2, 1, 3, 3, 4, 3, 4, 5, 4, 5, 4,
                                      5, 5, 5, 5, 3, 5, 5, 5, 5, 4, 5, 5, 5, 5, 7, 5};
} // namespace

StringPool::StringPool()
{
    Resize(5);
}

StringPool::~StringPool() = default;

uint32_t StringPool::Hash(const char* text) const
{
    uint32_t h = 0;
    for (const char* p = text; *p; ++p)
    {
        // Bytes count as signed, so those above 0x7F are sign-extended.
        const auto c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        h = (h << m_shift) + c;
        h = h + (h >> m_bits);
    }
    return h;
}

uint32_t StringPool::Probe(const char* text) const
{
    uint32_t slot = Hash(text) & m_mask;
    while (m_slots[slot] && std::strcmp(m_slots[slot].get(), text) != 0)
        slot = (slot + 1) & m_mask;
    return slot;
}

void StringPool::Resize(uint32_t bits)
{
    std::vector<std::unique_ptr<char[]>> old = std::move(m_slots);
    m_bits = bits;
    m_slotCount = 1u << bits;
    m_mask = m_slotCount - 1;
    m_shift = kShiftTable[bits & 31];
    m_slots.clear();
    m_slots.resize(m_slotCount);
    for (auto& entry : old)
    {
        if (entry)
        {
            const uint32_t slot = Probe(entry.get());
            m_slots[slot] = std::move(entry);
        }
    }
}

const char* StringPool::Intern(const char* text)
{
    if (!text || !*text)
        return nullptr;
    const uint32_t slot = Probe(text);
    if (m_slots[slot])
        return m_slots[slot].get();
    const size_t n = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(n);
    std::memcpy(copy.get(), text, n);
    const char* result = copy.get();
    m_slots[slot] = std::move(copy);
    ++m_count;
    if (m_slotCount < m_count + m_count / 2 && m_bits < 31)
        Resize(m_bits + 1);
    return result;
}

bool StringPool::Contains(const char* text) const
{
    if (!text)
        return false;
    return m_slots[Probe(text)] != nullptr;
}
