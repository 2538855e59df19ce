// Stencil test, stencil actions and the face-culling draw mode, with reference and mask.
#pragma once

#include "engine/core/NiProperty.h"

class NiStencilProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    // Stencil test functions: their own order, not the alpha property's.
    enum TestFunc : uint32_t
    {
        TEST_NEVER,
        TEST_LESS,
        TEST_EQUAL,
        TEST_LESSEQUAL,
        TEST_GREATER,
        TEST_NOTEQUAL,
        TEST_GREATEREQUAL,
        TEST_ALWAYS,
        TEST_MAX
    };
    enum Action : uint32_t
    {
        ACTION_KEEP,
        ACTION_ZERO,
        ACTION_REPLACE,
        ACTION_INCREMENT,
        ACTION_DECREMENT,
        ACTION_INVERT,
        ACTION_MAX
    };
    enum DrawMode : uint32_t
    {
        DRAW_CCW_OR_BOTH,
        DRAW_CCW,
        DRAW_CW,
        DRAW_BOTH,
        DRAW_MAX
    };
    static constexpr uint16_t kDefaultFlags = 0x4180;

    NiStencilProperty() = default;

    int32_t Type() const override { return STENCIL; }

    uint16_t GetFlags() const { return m_usFlags; }
    void SetFlags(uint16_t flags) { m_usFlags = flags; }
    bool GetStencilOn() const { return GetField(0x0001, 0) != 0; }
    void SetStencilOn(bool on) { SetField(0x0001, 0, on ? 1 : 0); }
    uint32_t GetStencilFailAction() const { return GetField(0x000E, 1); }
    void SetStencilFailAction(uint32_t action) { SetField(0x000E, 1, action); }
    uint32_t GetStencilPassZFailAction() const { return GetField(0x0070, 4); }
    void SetStencilPassZFailAction(uint32_t action) { SetField(0x0070, 4, action); }
    uint32_t GetStencilPassAction() const { return GetField(0x0380, 7); }
    void SetStencilPassAction(uint32_t action) { SetField(0x0380, 7, action); }
    uint32_t GetDrawMode() const { return GetField(0x0C00, 10); }
    void SetDrawMode(uint32_t mode) { SetField(0x0C00, 10, mode); }
    uint32_t GetStencilFunction() const { return GetField(0xF000, 12); }
    void SetStencilFunction(uint32_t function) { SetField(0xF000, 12, function); }
    uint32_t GetStencilReference() const { return m_uiRef; }
    void SetStencilReference(uint32_t ref) { m_uiRef = ref; }
    uint32_t GetStencilMask() const { return m_uiMask; }
    void SetStencilMask(uint32_t mask) { m_uiMask = mask; }

    static void StaticStartup();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint32_t GetField(uint16_t mask, int shift) const
    {
        return static_cast<uint32_t>((m_usFlags & mask) >> shift);
    }
    void SetField(uint16_t mask, int shift, uint32_t value)
    {
        m_usFlags = static_cast<uint16_t>((m_usFlags & ~mask) | ((value << shift) & mask));
    }

    uint16_t m_usFlags = kDefaultFlags;
    uint32_t m_uiRef = 0;
    uint32_t m_uiMask = 0xFFFFFFFF;
};

NiSmartPointer(NiStencilProperty);
