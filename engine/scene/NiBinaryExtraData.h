// Extra data holding an owned block of raw bytes.
#pragma once

#include "engine/core/NiExtraData.h"

class NiBinaryExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiBinaryExtraData() = default;
    ~NiBinaryExtraData() override;

    // Copies the bytes; no bytes or a size of 0 leaves the block empty.
    void SetValue(uint32_t size, const void* bytes);
    void GetValue(uint32_t& size, const uint8_t*& bytes) const
    {
        size = m_uiSize;
        bytes = m_pcBinaryData;
    }
    uint32_t GetSize() const { return m_uiSize; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint8_t* m_pcBinaryData = nullptr;
    uint32_t m_uiSize = 0;
};

NiSmartPointer(NiBinaryExtraData);
