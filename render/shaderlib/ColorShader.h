// The Corvel flat-colour shader ("CorvelColorShader"): geometry, skinned or not, in its
// material's emissive colour and alpha, written in the output colour space. It has no pass
// object: it sets its few render states itself before the draw.
#pragma once

#include "render/shaderlib/CorvelProgramShader.h"

class ColorShader : public CorvelProgramShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "CorvelColorShader";

    ColorShader();
    ~ColorShader() override;

    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t FirstPass() override;
    uint32_t NextPass() override;

protected:
    bool LoadPrograms() override;
    void DescribeDeclaration(uint32_t index, std::vector<DeclarationEntry>& entries) const override;
    bool TurnsFogOff() const override { return false; }
};

NiSmartPointer(ColorShader);
