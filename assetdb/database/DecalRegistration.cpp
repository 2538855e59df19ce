// Decal registration: the one decal record of a (channel, variant, three sources) key, made on
// first use, with the sorted decal index kept in step so every lookup is one binary search.
#include "assetdb/database/AllocatorSelection.h"
#include "assetdb/database/Database.h"

#include <atomic>
#include <cstring>

namespace CorvAssets
{
namespace
{
std::atomic<const AllocatorSelectionHooks*> s_allocatorSelection{nullptr};

constexpr uint32_t kDecalRecordSize = 60;

void MakeDecalKey(uint8_t* key, uint32_t code, uint8_t variant, int32_t first, int32_t second, int32_t third)
{
    std::memset(key, 0, kDecalRecordSize);
    WriteRecordWord(key, 0, code);
    WriteRecordWord(key, 1, 0xFFFFFFFFu);
    key[8] = variant;
    WriteRecordWord(key, 3, static_cast<uint32_t>(first));
    WriteRecordWord(key, 7, static_cast<uint32_t>(second));
    WriteRecordWord(key, 11, static_cast<uint32_t>(third));
}
} // namespace

void SetDefaultAllocatorSelection(const AllocatorSelectionHooks* hooks)
{
    s_allocatorSelection.store(hooks);
}

const AllocatorSelectionHooks* GetDefaultAllocatorSelection()
{
    return s_allocatorSelection.load();
}

DefaultAllocatorSelection::DefaultAllocatorSelection() : m_hooks(s_allocatorSelection.load())
{
    if (m_hooks != nullptr && m_hooks->select != nullptr)
        m_hooks->select();
}

DefaultAllocatorSelection::~DefaultAllocatorSelection()
{
    if (m_hooks != nullptr && m_hooks->select != nullptr && m_hooks->restore != nullptr)
        m_hooks->restore();
}

int32_t Database::GetDecalIndex(uint32_t code, uint8_t variant, int32_t first, int32_t second, int32_t third)
{
    const DefaultAllocatorSelection selection;
    uint8_t key[kDecalRecordSize];
    MakeDecalKey(key, code, variant, first, second, third);

    int64_t low = 0;
    int64_t high = static_cast<int64_t>(decalOrder.size()) - 1;
    while (low <= high)
    {
        const int64_t middle = (low + high) / 2;
        const int32_t index = decalOrder[static_cast<size_t>(middle)];
        const uint8_t* record = decals.Get(index);
        if (record == nullptr || DecalOrderLess(record, key))
            low = middle + 1;
        else if (DecalOrderLess(key, record))
            high = middle - 1;
        else
            return index;
    }

    // `low` is the first entry that does not order before the key: inserting there keeps the
    // index sorted without sorting it again.
    auto* record = new uint8_t[kDecalRecordSize]();
    std::memcpy(record, key, kDecalRecordSize);
    const int32_t index = AppendRecord(decals, record);
    decalOrder.insert(decalOrder.begin() + static_cast<std::ptrdiff_t>(low), index);
    return index;
}

int32_t Database::GetMaskDecalIndex(int32_t mask)
{
    if (static_cast<uint32_t>(mask) >= sources.size())
        return -1;
    return GetDecalIndex(kDecalMask, 0, mask, -1, -1);
}

int32_t Database::GetDiffuseDecalIndex(int32_t mask, int32_t diffuse, uint8_t variant)
{
    if (static_cast<uint32_t>(diffuse) >= sources.size())
        return -1;
    return GetDecalIndex(kDecalDiffuse, variant, mask, diffuse, -1);
}

int32_t Database::GetTintDecalIndex(int32_t mask, int32_t tint)
{
    if (static_cast<uint32_t>(tint) >= sources.size())
        return tint;
    return GetDecalIndex(kDecalTint, 0, mask, -1, tint);
}

int32_t Database::GetNormalDecalIndex(int32_t mask, int32_t normal)
{
    if (static_cast<uint32_t>(normal) >= sources.size())
        return normal;
    return GetDecalIndex(kDecalNormal, 0, mask, normal, -1);
}

int32_t Database::GetSpecularDecalIndex(int32_t mask, int32_t normal, int32_t specular)
{
    if (static_cast<uint32_t>(specular) >= sources.size())
        return specular;
    if (static_cast<uint32_t>(normal) >= sources.size())
        normal = -1;
    return GetDecalIndex(kDecalSpecular, 0, mask, normal, specular);
}

int32_t Database::GetGlowDecalIndex(int32_t mask, int32_t glow)
{
    if (static_cast<uint32_t>(glow) >= sources.size())
        return glow;
    return GetDecalIndex(kDecalGlow, 0, mask, glow, -1);
}
} // namespace CorvAssets
