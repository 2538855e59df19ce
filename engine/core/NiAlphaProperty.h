// The alpha property: blending and alpha-test state of a geometry. Only the flag word and the two
// flags the sorting accumulators read are here.
#pragma once

#include "engine/core/NiProperty.h"

#include <cstdint>

class NiAlphaProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    static constexpr uint16_t ALPHA_BLEND_MASK = 0x0001;
    static constexpr uint16_t NO_SORTER_MASK = 0x2000;
    static constexpr uint16_t kDefaultFlags = 236;

    NiAlphaProperty() = default;

    int32_t Type() const override { return ALPHA; }

    uint16_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint16_t flags) { m_uFlags = flags; }
    bool GetAlphaBlending() const { return (m_uFlags & ALPHA_BLEND_MASK) != 0; }
    void SetAlphaBlending(bool on) { SetBit(ALPHA_BLEND_MASK, on); }
    bool GetNoSorter() const { return (m_uFlags & NO_SORTER_MASK) != 0; }
    void SetNoSorter(bool on) { SetBit(NO_SORTER_MASK, on); }

private:
    void SetBit(uint16_t mask, bool on)
    {
        m_uFlags = static_cast<uint16_t>(on ? (m_uFlags | mask) : (m_uFlags & ~mask));
    }

    uint16_t m_uFlags = kDefaultFlags;
};

NiSmartPointer(NiAlphaProperty);
