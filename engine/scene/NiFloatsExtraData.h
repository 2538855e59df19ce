// Extra data holding an owned array of floats.
#pragma once

#include "engine/core/NiExtraData.h"

class NiFloatsExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiFloatsExtraData() = default;
    NiFloatsExtraData(uint32_t count, const float* values) { SetArray(count, values); }
    ~NiFloatsExtraData() override;

    // Replaces the array with a copy; no values or a count of 0 leaves it empty.
    void SetArray(uint32_t count, const float* values);
    void GetArray(uint32_t& count, float*& values) const
    {
        count = m_uiSize;
        values = m_pfValue;
    }
    uint32_t GetSize() const { return m_uiSize; }
    // False for an index at or beyond the count.
    bool SetValue(uint32_t index, float value);
    // 0.0 for an index at or beyond the count.
    float GetValue(uint32_t index) const { return index < m_uiSize ? m_pfValue[index] : 0.0f; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint32_t m_uiSize = 0;
    float* m_pfValue = nullptr;
};

NiSmartPointer(NiFloatsExtraData);
