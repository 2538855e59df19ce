// Extra data holding a colour with alpha.
#pragma once

#include "engine/core/NiExtraData.h"
#include "engine/core/math/NiColor.h"

class NiColorExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiColorExtraData() = default;
    NiColorExtraData(float r, float g, float b, float a) : m_kColor(r, g, b, a) {}
    NiColorExtraData(float r, float g, float b) : m_kColor(r, g, b, 1.0f) {}
    explicit NiColorExtraData(const NiColorA& color) : m_kColor(color) {}

    const NiColorA& GetValue() const { return m_kColor; }
    void SetValue(const NiColorA& color) { m_kColor = color; }
    // Sets r, g and b; alpha stays.
    void SetValue(const NiColor& color)
    {
        m_kColor.r = color.r;
        m_kColor.g = color.g;
        m_kColor.b = color.b;
    }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiColorA m_kColor{0.0f, 0.0f, 0.0f, 1.0f};
};

NiSmartPointer(NiColorExtraData);
