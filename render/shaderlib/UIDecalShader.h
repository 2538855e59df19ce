// The Corvel interface decal shader ("CorvelUIDecalShader"): geometry, skinned or not, drawn
// with the texturing property's base map as the decal (first texture set) times its dark map as
// the falloff (second texture set) times the vertex colours; blending and depth come from the
// geometry's properties.
#pragma once

#include "render/shaderlib/CorvelProgramShader.h"

class UIDecalShader : public CorvelProgramShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "CorvelUIDecalShader";

    UIDecalShader();
    ~UIDecalShader() override;

    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;

protected:
    bool LoadPrograms() override;
    void DescribeDeclaration(uint32_t index, std::vector<DeclarationEntry>& entries) const override;
    bool TurnsFogOff() const override { return false; }
};

NiSmartPointer(UIDecalShader);
