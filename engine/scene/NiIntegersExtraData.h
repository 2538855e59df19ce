// Extra data holding an owned array of signed 32-bit integers.
#pragma once

#include "engine/core/NiExtraData.h"

class NiIntegersExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiIntegersExtraData() = default;
    NiIntegersExtraData(uint32_t count, const int32_t* values) { SetArray(count, values); }
    ~NiIntegersExtraData() override;

    // Replaces the array with a copy; no values or a count of 0 leaves it empty.
    void SetArray(uint32_t count, const int32_t* values);
    void GetArray(uint32_t& count, int32_t*& values) const
    {
        count = m_uiSize;
        values = m_piValue;
    }
    uint32_t GetSize() const { return m_uiSize; }
    // False for an index at or beyond the count.
    bool SetValue(uint32_t index, int32_t value);
    // 0 for an index at or beyond the count.
    int32_t GetValue(uint32_t index) const { return index < m_uiSize ? m_piValue[index] : 0; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint32_t m_uiSize = 0;
    int32_t* m_piValue = nullptr;
};

NiSmartPointer(NiIntegersExtraData);
