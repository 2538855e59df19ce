// The Corvel post-process shader ("CorvelPostProcess"): the screen passes of the post-process
// effects. A pass quad carries its technique and its sample tables' handles in its "Technique"
// list and its tweaks in "Tweaks"; the shader reads both at each draw, copies the tables found by
// their handles into its constants and samples the quad's base map (the source), shader map 0
// (the second image: the blurred glow or the history) and shader map 1 (the motion-blur mask).
// Quads cover the target drawn into; blending, depth and stencil come from their properties.
#pragma once

#include "render/shaderlib/CorvelProgramShader.h"

#include <cstdint>

class ShaderConstantBinding;

class CorvelPostProcessShader : public CorvelProgramShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "CorvelPostProcess";
    // Technique values the program knows; others draw the source as it is.
    static constexpr int32_t kTechniqueCount = 10;

    CorvelPostProcessShader();
    ~CorvelPostProcessShader() override;

    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    uint32_t SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                  const NiSkinPartition::Partition* partition,
                                  NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                  const NiDynamicEffectState* effectState, const NiTransform& world,
                                  const NiBound& worldBound) override;
    bool UsesPrograms() const override { return true; }

protected:
    bool LoadPrograms() override;
    void DescribeDeclaration(uint32_t index, std::vector<DeclarationEntry>& entries) const override;

private:
    ShaderConstantBinding* m_pkTechnique = nullptr;
    ShaderConstantBinding* m_pkLayout = nullptr;
    ShaderConstantBinding* m_pkOffsets = nullptr;
    ShaderConstantBinding* m_pkWeights = nullptr;
    ShaderConstantBinding* m_pkStrength = nullptr;
    ShaderConstantBinding* m_pkTint = nullptr;
    ShaderConstantBinding* m_pkTaps = nullptr;
    ShaderConstantBinding* m_pkBaseSampler = nullptr;
    ShaderConstantBinding* m_pkExtraSampler = nullptr;
    ShaderConstantBinding* m_pkMaskSampler = nullptr;
    ShaderConstantBinding* m_pkTargetParams = nullptr;
};

NiSmartPointer(CorvelPostProcessShader);
