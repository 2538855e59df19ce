// Chooses smooth or flat shading for the geometry it applies to.
#pragma once

#include "engine/core/NiProperty.h"

class NiShadeProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    static constexpr uint16_t kDefaultFlags = 1;

    NiShadeProperty() = default;

    int32_t Type() const override { return SHADE; }

    uint16_t GetFlags() const { return m_usFlags; }
    void SetFlags(uint16_t flags) { m_usFlags = flags; }
    bool GetSmooth() const { return (m_usFlags & 0x1) != 0; }
    void SetSmooth(bool on) { m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x1) | (on ? 0x1 : 0)); }

    static void StaticStartup();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint16_t m_usFlags = kDefaultFlags;
};

NiSmartPointer(NiShadeProperty);
