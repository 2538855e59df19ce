// Per-object shader constant-map data of the Direct3D 9 shader code: never saved and never
// cloned. Its creator fills and reads the entries; this class only owns them.
#pragma once

#include "engine/core/NiExtraData.h"

class NiSCMExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    // One entry of the three tables: a register word and the extra data it reads (owned by the
    // same object as this record).
    struct Entry
    {
        uint32_t m_uiFirst = 0;
        NiExtraData* m_pkExtraData = nullptr;
    };

    // The name its creator always gives it.
    static constexpr const char* kName = "__NDL_SCMData";

    NiSCMExtraData(const NiFixedString& name, uint32_t firstCount, uint32_t secondCount);
    ~NiSCMExtraData() override;

    uint32_t GetFirstCount() const { return m_uiFirstCount; }
    uint32_t GetSecondCount() const { return m_uiSecondCount; }
    // The first and third tables hold the first count of entries, the second the second count.
    Entry* GetTable(uint32_t table) const { return table < 3 ? m_apkTables[table] : nullptr; }
    uint32_t GetCounter(uint32_t counter) const { return counter < 4 ? m_auiCounters[counter] : 0; }
    void SetCounter(uint32_t counter, uint32_t value)
    {
        if (counter < 4)
            m_auiCounters[counter] = value;
    }

    // The per-draw read positions start over.
    void ResetCursors()
    {
        m_auiCounters[0] = 0;
        m_auiCounters[1] = 0;
        m_auiCounters[2] = 0;
    }

    bool IsStreamable() const override { return false; }
    bool IsCloneable() const override { return false; }

private:
    uint32_t m_uiFirstCount;
    uint32_t m_uiSecondCount;
    uint32_t m_auiCounters[4] = {0, 0, 0, 0};
    Entry* m_apkTables[3] = {nullptr, nullptr, nullptr};
};

NiSmartPointer(NiSCMExtraData);
