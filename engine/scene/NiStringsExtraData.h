// Extra data holding an owned array of strings; entries may be null.
#pragma once

#include "engine/core/NiExtraData.h"

class NiStringsExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiStringsExtraData() = default;
    NiStringsExtraData(uint32_t count, const char* const* values) { SetArray(count, values); }
    ~NiStringsExtraData() override;

    // Replaces the array with copies (null entries stay null); no values or a count of 0
    // leaves it empty.
    void SetArray(uint32_t count, const char* const* values);
    uint32_t GetSize() const { return m_uiSize; }
    // Stores a copy, or null for a null or empty text; false for an index beyond the count.
    bool SetValue(uint32_t index, const char* text);
    const char* GetValue(uint32_t index) const { return index < m_uiSize ? m_ppcValue[index] : nullptr; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint32_t m_uiSize = 0;
    char** m_ppcValue = nullptr;
};

NiSmartPointer(NiStringsExtraData);
