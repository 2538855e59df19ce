// Fog state: on or off, the fog function, the fog depth and the fog colour.
#pragma once

#include "engine/core/NiProperty.h"
#include "engine/core/math/NiColor.h"

class NiFogProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    enum FogFunction : uint32_t
    {
        FOG_Z_LINEAR,
        FOG_RANGE_SQ,
        FOG_VERTEX_ALPHA,
        FOG_MAX_MODES
    };

    NiFogProperty() = default;

    int32_t Type() const override { return FOG; }

    uint16_t GetFlags() const { return m_usFlags; }
    void SetFlags(uint16_t flags) { m_usFlags = flags; }
    bool GetFog() const { return (m_usFlags & 0x1) != 0; }
    void SetFog(bool on) { m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x1) | (on ? 0x1 : 0)); }
    uint32_t GetFogFunction() const { return (m_usFlags & 0x6u) >> 1; }
    void SetFogFunction(uint32_t function)
    {
        m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x6) | ((function << 1) & 0x6));
    }
    float GetDepth() const { return m_fDepth; }
    void SetDepth(float depth) { m_fDepth = depth; }
    const NiColor& GetFogColor() const { return m_kColor; }
    void SetFogColor(const NiColor& color) { m_kColor = color; }

    static void StaticStartup();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint16_t m_usFlags = 0;
    float m_fDepth = 1.0f;
    NiColor m_kColor{0.0f, 0.0f, 0.0f};
};

NiSmartPointer(NiFogProperty);
