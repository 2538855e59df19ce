// Alpha blending and alpha test state, packed into one flags word with a test reference.
#pragma once

#include "engine/core/NiProperty.h"

class NiAlphaProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    enum AlphaFunction : uint16_t
    {
        ALPHA_ONE,
        ALPHA_ZERO,
        ALPHA_SRCCOLOR,
        ALPHA_INVSRCCOLOR,
        ALPHA_DESTCOLOR,
        ALPHA_INVDESTCOLOR,
        ALPHA_SRCALPHA,
        ALPHA_INVSRCALPHA,
        ALPHA_DESTALPHA,
        ALPHA_INVDESTALPHA,
        ALPHA_SRCALPHASAT,
        ALPHA_MAX_MODES
    };
    enum TestFunction : uint16_t
    {
        TEST_ALWAYS,
        TEST_LESS,
        TEST_EQUAL,
        TEST_LESSEQUAL,
        TEST_GREATER,
        TEST_NOTEQUAL,
        TEST_GREATEREQUAL,
        TEST_NEVER,
        TEST_MAX_MODES
    };
    static constexpr uint16_t kDefaultFlags = 236;

    NiAlphaProperty() = default;

    int32_t Type() const override { return ALPHA; }

    uint16_t GetFlags() const { return m_usFlags; }
    void SetFlags(uint16_t flags) { m_usFlags = flags; }
    bool GetAlphaBlending() const { return GetField(0x0001, 0) != 0; }
    void SetAlphaBlending(bool on) { SetField(0x0001, 0, on ? 1 : 0); }
    AlphaFunction GetSrcBlendMode() const { return static_cast<AlphaFunction>(GetField(0x001E, 1)); }
    void SetSrcBlendMode(AlphaFunction mode) { SetField(0x001E, 1, mode); }
    AlphaFunction GetDestBlendMode() const { return static_cast<AlphaFunction>(GetField(0x01E0, 5)); }
    void SetDestBlendMode(AlphaFunction mode) { SetField(0x01E0, 5, mode); }
    bool GetAlphaTesting() const { return GetField(0x0200, 9) != 0; }
    void SetAlphaTesting(bool on) { SetField(0x0200, 9, on ? 1 : 0); }
    TestFunction GetTestMode() const { return static_cast<TestFunction>(GetField(0x1C00, 10)); }
    void SetTestMode(TestFunction mode) { SetField(0x1C00, 10, mode); }
    bool GetNoSorter() const { return GetField(0x2000, 13) != 0; }
    void SetNoSorter(bool on) { SetField(0x2000, 13, on ? 1 : 0); }
    uint8_t GetTestRef() const { return m_ucTestRef; }
    void SetTestRef(uint8_t ref) { m_ucTestRef = ref; }

    // Name of a blend or test function for viewer lines; null when it has none.
    static const char* GetBlendName(uint32_t mode);
    static const char* GetTestName(uint32_t mode);

    static void StaticStartup();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint16_t GetField(uint16_t mask, int shift) const
    {
        return static_cast<uint16_t>((m_usFlags & mask) >> shift);
    }
    void SetField(uint16_t mask, int shift, uint32_t value)
    {
        m_usFlags = static_cast<uint16_t>((m_usFlags & ~mask) | ((value << shift) & mask));
    }

    uint16_t m_usFlags = kDefaultFlags;
    uint8_t m_ucTestRef = 0;
};

NiSmartPointer(NiAlphaProperty);
