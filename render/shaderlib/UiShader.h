// The Corvel interface shader ("UiShader"): screen-space quads whose positions are pixels of
// the current render target (x right, y down, (0, 0) the top-left corner of the top-left pixel,
// z passed on as depth), drawn in the vertex colours or, without them, in the material's diffuse
// colour and alpha (white without a material property of the geometry's own), times the base
// map when the texturing property has one. No transform is sent; blending, depth and stencil
// come from the geometry's properties.
#pragma once

#include "render/shaderlib/CorvelProgramShader.h"

class ShaderConstantBinding;

class UiShader : public CorvelProgramShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "UiShader";
    // Declaration indices.
    static constexpr uint32_t kWithVertexColors = 0;
    static constexpr uint32_t kWithoutVertexColors = 1;

    UiShader();
    ~UiShader() override;

    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    uint32_t SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                  const NiSkinPartition::Partition* partition,
                                  NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                  const NiDynamicEffectState* effectState, const NiTransform& world,
                                  const NiBound& worldBound) override;
    uint32_t SelectDeclaration(NiGeometry* geometry,
                               const NiSkinPartition::Partition* partition) const override;
    bool UsesPrograms() const override { return true; }

    // The values last set (for tools and checks): "screenParams" and "color" of the vertex set.
    const float* GetScreenParams() const;
    const float* GetColor() const;

protected:
    bool LoadPrograms() override;
    void DescribeDeclaration(uint32_t index, std::vector<DeclarationEntry>& entries) const override;

private:
    ShaderConstantBinding* m_pkColor = nullptr;
    ShaderConstantBinding* m_pkScreenParams = nullptr;
    ShaderConstantBinding* m_pkUseVertexColors = nullptr;
    ShaderConstantBinding* m_pkVertexUseTexture = nullptr;
    ShaderConstantBinding* m_pkPixelUseTexture = nullptr;
    ShaderConstantBinding* m_pkBaseMapSampler = nullptr;
};

NiSmartPointer(UiShader);
