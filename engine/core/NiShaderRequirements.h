// What a shader needs of the hardware: four version ranges (vertex-shader versions in the
// first, pixel-shader versions in the third), flags and a few library-defined values.
#pragma once

#include "engine/core/NiShaderDescBase.h"

#include <cstdint>

class NiShaderRequirements : public NiShaderDescBase
{
public:
    static constexpr uint32_t kRangeCount = 4;

    NiShaderRequirements() = default;

    // A new range is empty: minimum 0xFFFFFFFF, maximum 0.
    uint32_t GetMinVersion(uint32_t range) const { return range < kRangeCount ? m_auiMin[range] : 0; }
    uint32_t GetMaxVersion(uint32_t range) const { return range < kRangeCount ? m_auiMax[range] : 0; }
    // Widens the range to include the version.
    void AddVersion(uint32_t range, uint32_t version);

    uint32_t GetFlags() const { return m_uiFlags; }
    void SetFlags(uint32_t flags) { m_uiFlags |= flags; }
    void ClearFlags(uint32_t flags) { m_uiFlags &= ~flags; }
    bool GetFlagBit(uint32_t bit) const { return (m_uiFlags & (1u << bit)) != 0; }
    void SetFlagBit(uint32_t bit, bool on) { on ? SetFlags(1u << bit) : ClearFlags(1u << bit); }

    uint32_t GetFirstValue() const { return m_uiFirstValue; }
    void SetFirstValue(uint32_t value) { m_uiFirstValue = value; }
    uint32_t GetSecondValue() const { return m_uiSecondValue; }
    void SetSecondValue(uint32_t value) { m_uiSecondValue = value; }
    uint16_t GetShortValue() const { return m_usValue; }
    void SetShortValue(uint16_t value) { m_usValue = value; }
    uint8_t GetByte(uint32_t index) const { return index < 3 ? m_aucBytes[index] : 0; }
    void SetByte(uint32_t index, uint8_t value)
    {
        if (index < 3)
            m_aucBytes[index] = value;
    }

private:
    uint32_t m_auiMin[kRangeCount] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t m_auiMax[kRangeCount] = {0, 0, 0, 0};
    uint32_t m_uiFlags = 0;
    uint32_t m_uiFirstValue = 0;
    uint32_t m_uiSecondValue = 0;
    uint16_t m_usValue = 0xFFFF;
    uint8_t m_aucBytes[3] = {0, 0, 0};
};

NiSmartPointer(NiShaderRequirements);
