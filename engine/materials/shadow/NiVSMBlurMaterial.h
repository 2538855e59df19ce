// The variance-shadow blur material: a screen-filling quad whose base map holds the map to blur
// is drawn with the library's horizontal or vertical tent blur (the quad's apply mode tells
// which), with the kernel size of the registered variance technique.
#pragma once

#include "engine/materials/NiFragmentMaterial.h"

class NiVSMBlurMaterial : public NiFragmentMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    static constexpr uint16_t kBlurVertexVersion = 1;
    static constexpr uint16_t kBlurPixelVersion = 1;
    static constexpr uint32_t kErrorForeignDescriptor = 8;
    // Kernel sizes the descriptors hold; the technique's size is clamped to them.
    static constexpr int32_t kMinKernelSize = 1;
    static constexpr int32_t kMaxKernelSize = 16;

    explicit NiVSMBlurMaterial(NiFragmentNodeLibrary* library);

    bool GetVertexInputSemantics(NiGeometry* geometry, uint32_t extraData,
                                 NiShaderDeclaration::SemanticDesc* semantics) override;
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

    virtual bool HandleBlurSample(const ProgramContext& context, NiMaterialResource* coordinate,
                                  NiMaterialResource*& color, NiMaterialNodePtr& fragment,
                                  const char* fragmentName, uint32_t kernelSize);
    virtual bool HandleTextureTransform(const ProgramContext& context, NiMaterialResource* coordinate,
                                        NiMaterialResource*& coordinateOut, const char* mapName,
                                        bool transformed);
    virtual bool HandlePositionTransform(const ProgramContext& context, uint32_t transform,
                                         NiMaterialResource*& worldPosition,
                                         NiMaterialResource*& worldMatrix);
    virtual bool HandleProjection(const ProgramContext& context, uint32_t choice,
                                  NiMaterialResource* worldPosition, NiMaterialResource*& projectedPosition,
                                  NiMaterialResource*& projectionExtra);
    virtual bool HandlePositionFragments(const ProgramContext& context, NiMaterialResource* projectedInput,
                                         const NiFragmentDescriptor& vertexDescriptor, uint32_t choice,
                                         NiMaterialResource*& worldPosition,
                                         NiMaterialResource*& projectionExtra);

private:
    NiFixedString m_kDescriptorIdentifier;
};
