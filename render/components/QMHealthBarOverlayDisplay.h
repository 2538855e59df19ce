// A health bar hung in the scene over a mobile: an outlined frame and a coloured fill whose
// length and colour follow the mobile's health. The targeting code makes it, turns it and sets
// its health.
#pragma once

#include "engine/core/NiLines.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriShape.h"

#include <cstdint>

class QMHealthBarOverlayDisplay : public NiNode
{
public:
    // Fill kinds: green for 1, yellow for 2, red for any other.
    static constexpr int32_t kKindGreen = 1;
    static constexpr int32_t kKindYellow = 2;
    static constexpr float kLeftEnd = -0.6f;
    static constexpr float kWidth = 1.2f;

    // The frame, a full red fill and the blending, vertex colour and material properties.
    QMHealthBarOverlayDisplay();
    ~QMHealthBarOverlayDisplay() override;

    // The fraction (clamped to 0..1) of the width filled, coloured by kind.
    void SetHealth(float fraction, int32_t kind);

    NiLines* GetFrame() const { return m_frame; }
    NiTriShape* GetFill() const { return m_fill; }

private:
    NiLinesPtr m_frame;
    NiTriShapePtr m_fill;
};
