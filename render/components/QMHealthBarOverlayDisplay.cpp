// The health bar's geometry and its fill.
#include "render/components/QMHealthBarOverlayDisplay.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/math/NiColor.h"

#include <algorithm>

namespace
{
// The bar lies in the plane x = 1 (the fill a little in front), between heights 1 and 1.15.
constexpr float kBarPlane = 1.0f;
constexpr float kFillPlane = 0.99f;
constexpr float kBarLow = 1.0f;
constexpr float kBarHigh = 1.15f;
constexpr uint16_t kBarCorners = 4;

template <typename T> T* BarArray(uint16_t count)
{
    return static_cast<T*>(NiMalloc(sizeof(T) * count));
}

void WriteFill(NiPoint3* positions, NiColorA* colours, float fraction, int32_t kind)
{
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    const float right = fraction * QMHealthBarOverlayDisplay::kWidth + QMHealthBarOverlayDisplay::kLeftEnd;
    positions[0] = NiPoint3(kFillPlane, kBarLow, QMHealthBarOverlayDisplay::kLeftEnd);
    positions[1] = NiPoint3(kFillPlane, kBarLow, right);
    positions[2] = NiPoint3(kFillPlane, kBarHigh, right);
    positions[3] = NiPoint3(kFillPlane, kBarHigh, QMHealthBarOverlayDisplay::kLeftEnd);
    NiColorA lower(1.0f, 0.0f, 0.0f, 1.0f);
    NiColorA upper(0.7f, 0.0f, 0.0f, 1.0f);
    if (kind == QMHealthBarOverlayDisplay::kKindGreen)
    {
        lower = NiColorA(0.0f, 0.8f, 0.0f, 1.0f);
        upper = NiColorA(0.0f, 0.5f, 0.0f, 1.0f);
    }
    else if (kind == QMHealthBarOverlayDisplay::kKindYellow)
    {
        lower = NiColorA(1.0f, 1.0f, 0.0f, 1.0f);
        upper = NiColorA(1.0f, 0.7f, 0.0f, 1.0f);
    }
    colours[0] = lower;
    colours[1] = lower;
    colours[2] = upper;
    colours[3] = upper;
}
} // namespace

QMHealthBarOverlayDisplay::QMHealthBarOverlayDisplay()
{
    NiPoint3* const outline = BarArray<NiPoint3>(kBarCorners);
    NiColorA* const shades = BarArray<NiColorA>(kBarCorners);
    uint8_t* const connect = BarArray<uint8_t>(kBarCorners);
    outline[0] = NiPoint3(kBarPlane, kBarLow, kLeftEnd);
    outline[1] = NiPoint3(kBarPlane, kBarLow, -kLeftEnd);
    outline[2] = NiPoint3(kBarPlane, kBarHigh, -kLeftEnd);
    outline[3] = NiPoint3(kBarPlane, kBarHigh, kLeftEnd);
    shades[0] = NiColorA(1.0f, 1.0f, 1.0f, 1.0f);
    shades[1] = NiColorA(0.7f, 0.7f, 0.7f, 1.0f);
    shades[2] = NiColorA(0.5f, 0.5f, 0.5f, 1.0f);
    shades[3] = NiColorA(0.7f, 0.7f, 0.7f, 1.0f);
    std::fill(connect, connect + kBarCorners, uint8_t{1});
    m_frame = new NiLines(kBarCorners, outline, shades, connect);
    AttachChild(m_frame, true);

    NiPoint3* const positions = BarArray<NiPoint3>(kBarCorners);
    NiColorA* const colours = BarArray<NiColorA>(kBarCorners);
    uint16_t* const triangles = BarArray<uint16_t>(6);
    const uint16_t order[6] = {0, 3, 1, 1, 3, 2};
    std::copy(order, order + 6, triangles);
    WriteFill(positions, colours, 1.0f, 0);
    m_fill = new NiTriShape(kBarCorners, positions, nullptr, colours, nullptr, 0, 0, 2, triangles);
    AttachChild(m_fill, true);

    NiAlphaProperty* const alpha = new NiAlphaProperty;
    alpha->SetAlphaBlending(true);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    alpha->SetAlphaTesting(true);
    alpha->SetTestMode(NiAlphaProperty::TEST_GREATER);
    alpha->SetTestRef(0);
    AttachProperty(alpha);
    NiVertexColorProperty* const vertexColours = new NiVertexColorProperty;
    vertexColours->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    vertexColours->SetLightingMode(NiVertexColorProperty::LIGHTING_E);
    AttachProperty(vertexColours);
    NiMaterialProperty* const material = new NiMaterialProperty;
    material->SetEmittance(NiColor(1.0f, 1.0f, 1.0f));
    material->SetAlpha(1.0f);
    AttachProperty(material);
}

QMHealthBarOverlayDisplay::~QMHealthBarOverlayDisplay() = default;

void QMHealthBarOverlayDisplay::SetHealth(float fraction, int32_t kind)
{
    NiGeometryData* const data = m_fill != nullptr ? m_fill->GetModelData() : nullptr;
    if (data == nullptr)
        return;
    NiPoint3* const positions = BarArray<NiPoint3>(kBarCorners);
    NiColorA* const colours = BarArray<NiColorA>(kBarCorners);
    // A NaN fraction counts as none.
    WriteFill(positions, colours, fraction == fraction ? fraction : 0.0f, kind);
    data->Replace(kBarCorners, positions, nullptr, colours, nullptr, 0, 0);
    data->MarkAsChanged(NiGeometryData::VERTEX_MASK | NiGeometryData::COLOR_MASK);
}
