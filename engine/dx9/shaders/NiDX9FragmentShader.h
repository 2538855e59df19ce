// The shader of a generated material: made empty by the renderer for one material descriptor and
// filled by the material with passes, programs, constant maps and named samplers. At draw time
// every sampler finds its texture in the geometry's texturing property or dynamic effects.
#pragma once

#include "engine/core/NiFragmentDescriptor.h"
#include "engine/dx9/shaders/NiD3DShader.h"

#include <cstdint>

class NiD3DTextureStage;

class NiDX9FragmentShader : public NiD3DShader
{
    NiDeclareRTTI;

public:
    // Map ids: one of the eight standard maps (0x200000 + index * 0x100000), or a decal or shader
    // map with its index in the low 16 bits.
    static constexpr uint32_t kStandardMapMask = 0x00F00000u;
    static constexpr uint32_t kStandardMapBase = 0x00200000u;
    static constexpr uint32_t kStandardMapStep = 0x00100000u;
    static constexpr uint32_t kDecalMapFlag = 0x01000000u;
    static constexpr uint32_t kShaderMapFlag = 0x02000000u;
    static constexpr uint32_t kMapIndexMask = 0x0000FFFFu;
    // Top four bits 0001: the stage also takes its texture coordinates from its source.
    static constexpr uint32_t kTexCoordSourceMask = 0xF0000000u;
    static constexpr uint32_t kTexCoordSourceBits = 0x10000000u;

    // Object-texture kinds (high byte of a stage's object-texture word).
    enum ObjectTextureKind : uint32_t
    {
        OBJ_ENVIRONMENT_MAP = 8,
        OBJ_PROJECTED_SHADOW = 9,
        OBJ_PROJECTED_LIGHT = 10,
        OBJ_FOG_MAP = 11,
        OBJ_POINT_SHADOW = 12,
        OBJ_DIRECTIONAL_SHADOW = 13,
        OBJ_SPOT_SHADOW = 14,
    };

    explicit NiDX9FragmentShader(const NiFragmentShaderInstanceDescriptor& descriptor);
    ~NiDX9FragmentShader() override;

    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    uint32_t SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                  const NiSkinPartition::Partition* partition,
                                  NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                  const NiDynamicEffectState* effectState, const NiTransform& world,
                                  const NiBound& worldBound) override;
    uint32_t PostRender(NiGeometry* geometry, const NiSkinInstance* skin,
                        const NiSkinPartition::Partition* partition, NiGeometryBufferData* bufferData,
                        const NiPropertyState* propertyState, const NiDynamicEffectState* effectState,
                        const NiTransform& world, const NiBound& worldBound) override;
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;
    uint32_t FirstPass() override;
    bool SupportsGenericConfiguration() override { return true; }

    // Generic configuration by the material.
    NiShaderDeclaration* CreateShaderDeclaration(uint32_t entriesPerStream, uint32_t streamCount) override;
    bool AppendRenderPass(uint32_t& passIndex) override;
    bool SetAlphaOverride(uint32_t passIndex, bool alphaBlend, bool keepSource, uint32_t sourceBlend,
                          bool keepDestination, uint32_t destinationBlend) override;
    bool SetGPUProgram(uint32_t passIndex, NiGPUProgram* program, uint32_t& programKind) override;
    NiShaderConstantMap* CreateShaderConstantMap(uint32_t passIndex, uint32_t programKind,
                                                 uint32_t reserved) override;
    bool AppendTextureSampler(uint32_t passIndex, uint32_t& stageIndex, const NiFixedString& samplerName,
                              const NiFixedString& sharedName, uint32_t objectIndex) override;
    const NiShaderInstanceDescriptor* GetShaderInstanceDesc() const override { return &m_kDescriptor; }

    // Slot 39: binds the shader to the current renderer on first use; false without one.
    virtual bool InitializeIfNeeded();
    bool Initialize() override { return InitializeIfNeeded(); }

    const NiFragmentShaderInstanceDescriptor& GetInstanceDescriptor() const { return m_kDescriptor; }

    // Resolves one stage's texture, clamp and filter from the draw's texturing property and effects.
    static void ResolveStageSource(NiD3DTextureStage* stage, const NiPropertyState* propertyState,
                                   const NiDynamicEffectState* effectState, NiDX9Renderer* renderer);

private:
    NiFragmentShaderInstanceDescriptor m_kDescriptor;
};

NiSmartPointer(NiDX9FragmentShader);
