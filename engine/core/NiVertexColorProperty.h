// What vertex colours feed and which lighting equation applies, in one flags word.
#pragma once

#include "engine/core/NiProperty.h"

class NiVertexColorProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    enum SourceVertexMode : uint32_t
    {
        SOURCE_IGNORE,
        SOURCE_EMISSIVE,
        SOURCE_AMB_DIFF,
        SOURCE_NUM_MODES
    };
    enum LightingMode : uint32_t
    {
        LIGHTING_E,
        LIGHTING_E_A_D,
        LIGHTING_NUM_MODES
    };
    static constexpr uint16_t kDefaultFlags = 8;

    NiVertexColorProperty() = default;

    int32_t Type() const override { return VERTEX_COLOR; }

    uint16_t GetFlags() const { return m_usFlags; }
    void SetFlags(uint16_t flags) { m_usFlags = flags; }
    uint32_t GetSourceMode() const { return (m_usFlags & 0x30u) >> 4; }
    void SetSourceMode(uint32_t mode)
    {
        m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x30) | ((mode << 4) & 0x30));
    }
    uint32_t GetLightingMode() const { return (m_usFlags & 0x8u) >> 3; }
    void SetLightingMode(uint32_t mode)
    {
        m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x8) | ((mode << 3) & 0x8));
    }

    static void StaticStartup();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint16_t m_usFlags = kDefaultFlags;
};

NiSmartPointer(NiVertexColorProperty);
