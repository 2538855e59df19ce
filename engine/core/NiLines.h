// Polyline geometry: drawn by the renderer as line segments built from its data's connection
// flags. Lines are lit but take no texture effects.
#pragma once

#include "engine/core/NiGeometry.h"
#include "engine/core/NiLinesData.h"

class NiLines : public NiGeometry
{
    NiDeclareRTTI;

public:
    NiLines() = default;
    explicit NiLines(NiLinesData* data) : NiGeometry(data) {}
    // Makes its data from the arrays (NiMalloc blocks, adopted; flags may be null).
    NiLines(uint16_t vertices, NiPoint3* vertex, NiColorA* color, uint8_t* flags);

    void RenderImmediate(NiRenderer* renderer) override;
    void UpdateEffectsDownward(NiDynamicEffectState* parentState) override;
    void LinkObject(NiStream& stream) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    // The effect state of geometry that takes lights only: null stays null, a state of lights
    // alone is shared, any other gives a new state holding just its lights.
    static NiDynamicEffectStatePtr MakeLightsOnlyState(NiDynamicEffectState* parentState);

protected:
    void CopyMembers(NiLines* dest, NiCloningProcess& cloning);
};

NiSmartPointer(NiLines);
