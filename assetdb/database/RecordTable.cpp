// Record tables, word access, dependency entries and the decal order.
#include "assetdb/database/RecordTable.h"

#include <cstring>

int32_t RecordTable::Append(uint8_t* record)
{
    m_entries.push_back(record);
    return static_cast<int32_t>(m_entries.size() - 1);
}

void RecordTable::ReleaseOwned(const uint8_t* imageStart, const uint8_t* imageEnd)
{
    for (size_t i = m_imageCount; i < m_entries.size(); ++i)
    {
        uint8_t* record = m_entries[i];
        if (record == nullptr)
            continue;
        const bool inImage = imageStart != nullptr && record >= imageStart && record < imageEnd;
        if (!inImage)
            delete[] record;
    }
    m_entries.clear();
    m_imageCount = 0;
}

namespace DependencyEntry
{
void Copy(void* dst, const void* src)
{
    std::memmove(dst, src, kSize);
}

void Clear(void* entry)
{
    std::memset(entry, 0, kSize);
}

bool IsEmpty(const void* entry)
{
    static constexpr uint8_t kZero[kSize] = {};
    return std::memcmp(entry, kZero, kSize) == 0;
}

bool Differ(const void* a, const void* b)
{
    return std::memcmp(a, b, kSize) != 0;
}
} // namespace DependencyEntry

bool DecalOrderLess(const uint8_t* a, const uint8_t* b)
{
    if (a == nullptr || b == nullptr)
        return a == nullptr && b != nullptr;
    const uint32_t codeA = ReadRecordWord(a, 0);
    const uint32_t codeB = ReadRecordWord(b, 0);
    if (codeA != codeB)
        return codeA < codeB;
    if (a[8] != b[8])
        return a[8] < b[8];
    for (const uint32_t word : {3u, 7u, 11u})
    {
        const auto sourceA = static_cast<int32_t>(ReadRecordWord(a, word));
        const auto sourceB = static_cast<int32_t>(ReadRecordWord(b, word));
        if (sourceA != sourceB)
            return sourceA < sourceB;
    }
    return false;
}
