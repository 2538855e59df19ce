// The three shadow-write materials (directional, spot and point lights): a shadow caster drawn
// with one writes what the light sees of it (depth, depth and its square, or the distance to the
// light) as the active shadow technique's write fragment computes it. They are standard
// materials with their own descriptor, one pass, their own programs and the renderer's
// shadow-write shader; their type records name the fragment material as parent.
#pragma once

#include "engine/materials/NiStandardMaterial.h"

// What the three share; each class below is its own engine type.
class NiShadowWriteMaterial : public NiStandardMaterial
{
public:
    static constexpr uint16_t kShadowVertexVersion = 2;
    static constexpr uint16_t kShadowPixelVersion = 3;
    // Render-pass error for a descriptor of another kind.
    static constexpr uint32_t kErrorForeignDescriptor = 8;

    // The light index of the technique's write-fragment names: 0 directional, 1 point, 2 spot.
    uint32_t GetLightIndex() const { return m_uiLightIndex; }

    bool GetVertexInputSemantics(NiGeometry* geometry, uint32_t extraData,
                                 NiShaderDeclaration::SemanticDesc* semantics) override;
    // No fallbacks: a pass whose programs cannot be made gives no shader.
    void AddDefaultFallbacks() override {}
    bool GenerateDescriptor(NiGeometry* geometry, NiSkinInstance* skin, NiPropertyState* propertyState,
                            NiDynamicEffectState* effectState, NiFragmentDescriptor& descriptor) override;
    uint32_t GenerateRenderPasses(const NiFragmentDescriptor& descriptor, NiFragmentPassDescriptor* passes,
                                  uint32_t maxPasses, uint32_t& passCount) override;
    uint32_t ValidatePrograms(NiGPUProgram* vertexProgram, NiGPUProgram* geometryProgram,
                              NiGPUProgram* pixelProgram) override;
    NiShader* CreateShader(const NiFragmentDescriptor& descriptor) override;
    bool SetupShaderDeclaration(NiShader* shader, const NiFragmentDescriptor& descriptor,
                                const NiFragmentPassDescriptor* passes, uint32_t passCount) override;
    NiGPUProgram* GetVertexProgram(const NiFragmentDescriptor& descriptor,
                                   NiMaterialResourceArray& uniforms) override;
    NiGPUProgram* GetPixelProgram(const NiFragmentDescriptor& descriptor,
                                  NiMaterialResourceArray& uniforms) override;

    // The projected position leaves the vertex program twice: as the clip position and, through
    // a tee, as an interpolated set the pixel program reads as WorldPosProjected.
    bool AddViewProjectionFragment(const ProgramContext& context, bool needViewPosition,
                                   NiMaterialResource* worldPosition, NiMaterialResource*& projectedPosition,
                                   NiMaterialResource*& viewPosition) override;
    // The unnormalised vector to the camera (the light), handed to the pixel program.
    bool AddViewVectorFragment(const ProgramContext& context, NiMaterialResource* worldPosition,
                               NiMaterialResource* worldNormal, NiMaterialResource* worldBinormal,
                               NiMaterialResource* worldTangent, bool wantTangentView,
                               NiMaterialResource*& worldView, NiMaterialResource*& tangentView) override;
    // Position transform, projection and view vector; the projected position goes to the input.
    bool AddTransformStageFragments(const ProgramContext& context, NiMaterialResource* projectedPositionInput,
                                    const NiStandardVertexProgramDescriptor& descriptor, bool needWorldView,
                                    bool needViewPosition, NiMaterialResource*& worldPosition,
                                    NiMaterialResource*& viewPosition, NiMaterialResource*& worldNormal,
                                    NiMaterialResource*& worldView) override;

protected:
    NiShadowWriteMaterial(const char* name, NiFragmentNodeLibrary* library, uint32_t lightIndex);

private:
    uint32_t m_uiLightIndex;
    NiFixedString m_kShadowDescriptorIdentifier;
};

class NiDirectionalShadowWriteMaterial : public NiShadowWriteMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    explicit NiDirectionalShadowWriteMaterial(NiFragmentNodeLibrary* library);
};

class NiSpotShadowWriteMaterial : public NiShadowWriteMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    explicit NiSpotShadowWriteMaterial(NiFragmentNodeLibrary* library);
};

class NiPointShadowWriteMaterial : public NiShadowWriteMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    explicit NiPointShadowWriteMaterial(NiFragmentNodeLibrary* library);
};
