// The render click that draws one shadow map (or one face of a cube shadow map): a view click
// that knows the generator it renders for and whether its map must be drawn again.
#pragma once

#include "engine/core/NiViewRenderClick.h"

#include <cstdint>

class NiShadowGenerator;

class NiShadowRenderClick : public NiViewRenderClick
{
public:
    static const NiRTTI ms_RTTI;

    // Flag bits.
    static constexpr uint8_t ALWAYS_RENDER_MASK = 0x08;
    static constexpr uint8_t RENDER_NEEDED_MASK = 0x10;

    // Clears with its own white, the farthest depth a map can hold, and starts out needing a draw.
    NiShadowRenderClick();

    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    // Sets the shadow casters' face culling from the generator, renders, then clears the
    // render-needed bit.
    void PerformRendering(int32_t frameNumber) override;

    // The generator whose map this click renders; null while the map is free.
    NiShadowGenerator* GetGenerator() const { return m_pkGenerator; }
    void SetGenerator(NiShadowGenerator* generator) { m_pkGenerator = generator; }
    // The validator accepts a click that always renders without testing it.
    bool GetAlwaysRender() const { return (m_ucShadowFlags & ALWAYS_RENDER_MASK) != 0; }
    void SetAlwaysRender(bool always) { SetShadowFlag(ALWAYS_RENDER_MASK, always); }
    bool GetRenderNeeded() const { return (m_ucShadowFlags & RENDER_NEEDED_MASK) != 0; }
    void SetRenderNeeded(bool needed) { SetShadowFlag(RENDER_NEEDED_MASK, needed); }
    uint8_t GetShadowFlags() const { return m_ucShadowFlags; }

private:
    void SetShadowFlag(uint8_t mask, bool on)
    {
        m_ucShadowFlags = static_cast<uint8_t>(on ? (m_ucShadowFlags | mask) : (m_ucShadowFlags & ~mask));
    }

    NiShadowGenerator* m_pkGenerator = nullptr;
    uint8_t m_ucShadowFlags = RENDER_NEEDED_MASK;
};

NiSmartPointer(NiShadowRenderClick);
