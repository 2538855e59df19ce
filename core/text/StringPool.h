// Interns narrow strings: one pooled copy per distinct text, so equal names compare by address.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class StringPool
{
public:
    StringPool();
    ~StringPool();
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    // The pooled copy equal to text, added when missing; null for a null or empty text.
    const char* Intern(const char* text);
    bool Contains(const char* text) const;

    uint32_t GetCount() const { return m_count; }
    uint32_t GetSlotCount() const { return m_slotCount; }

private:
    uint32_t Hash(const char* text) const;
    // The slot holding text, or the free slot where it would go.
    uint32_t Probe(const char* text) const;
    void Resize(uint32_t bits);

    uint32_t m_bits = 5;
    uint32_t m_slotCount = 0;
    uint32_t m_mask = 0;
    uint32_t m_shift = 0;
    uint32_t m_count = 0;
    std::vector<std::unique_ptr<char[]>> m_slots;
};
