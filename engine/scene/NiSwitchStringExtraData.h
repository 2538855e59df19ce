// Extra data holding an owned array of strings and the index of the selected one.
#pragma once

#include "engine/core/NiExtraData.h"

class NiSwitchStringExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiSwitchStringExtraData() = default;
    NiSwitchStringExtraData(uint32_t count, const char* const* strings, int32_t index)
    {
        SetValue(count, strings, index);
    }
    ~NiSwitchStringExtraData() override;

    // Replaces the strings with copies; an index outside 0..count-1 becomes -1 (none).
    void SetValue(uint32_t count, const char* const* strings, int32_t index);
    uint32_t GetSize() const { return m_uiSize; }
    const char* GetValue(uint32_t index) const { return index < m_uiSize ? m_ppcValue[index] : nullptr; }
    int32_t GetIndex() const { return m_iIndex; }
    void SetIndex(int32_t index) { m_iIndex = index; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint32_t m_uiSize = 0;
    char** m_ppcValue = nullptr;
    int32_t m_iIndex = -1;
};

NiSmartPointer(NiSwitchStringExtraData);
