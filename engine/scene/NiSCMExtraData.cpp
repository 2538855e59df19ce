// The shader constant-map extra data: three owned entry tables sized by two counts.
#include "engine/scene/NiSCMExtraData.h"

#include "engine/core/NiMemory.h"

#include <cstring>

NiImplementRTTI(NiSCMExtraData, NiExtraData);

namespace
{
NiSCMExtraData::Entry* NewTable(uint32_t count)
{
    if (count == 0)
    {
        return nullptr;
    }
    auto* table = static_cast<NiSCMExtraData::Entry*>(NiMalloc(sizeof(NiSCMExtraData::Entry) * count));
    std::memset(static_cast<void*>(table), 0, sizeof(NiSCMExtraData::Entry) * count);
    return table;
}
} // namespace

NiSCMExtraData::NiSCMExtraData(const NiFixedString& name, uint32_t firstCount, uint32_t secondCount)
    : NiExtraData(name), m_uiFirstCount(firstCount), m_uiSecondCount(secondCount)
{
    m_apkTables[0] = NewTable(firstCount);
    m_apkTables[1] = NewTable(secondCount);
    m_apkTables[2] = NewTable(firstCount);
}

NiSCMExtraData::~NiSCMExtraData()
{
    for (Entry*& table : m_apkTables)
    {
        NiFree(table);
        table = nullptr;
    }
}
