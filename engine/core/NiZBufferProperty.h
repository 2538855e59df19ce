// Depth test and depth write state with the depth test function, in one flags word.
#pragma once

#include "engine/core/NiProperty.h"

class NiZBufferProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    // The test functions share the alpha property's table: 0 always ... 7 never.
    static constexpr uint16_t kDefaultFlags = 15;

    NiZBufferProperty() = default;

    int32_t Type() const override { return ZBUFFER; }

    uint16_t GetFlags() const { return m_usFlags; }
    void SetFlags(uint16_t flags) { m_usFlags = flags; }
    bool GetZBufferTest() const { return (m_usFlags & 0x1) != 0; }
    void SetZBufferTest(bool on) { m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x1) | (on ? 0x1 : 0)); }
    bool GetZBufferWrite() const { return (m_usFlags & 0x2) != 0; }
    void SetZBufferWrite(bool on) { m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x2) | (on ? 0x2 : 0)); }
    uint32_t GetTestFunction() const { return (m_usFlags & 0x3C) >> 2; }
    void SetTestFunction(uint32_t function)
    {
        m_usFlags = static_cast<uint16_t>((m_usFlags & ~0x3C) | ((function << 2) & 0x3C));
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

NiSmartPointer(NiZBufferProperty);
