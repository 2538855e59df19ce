// The Corvel water shader ("CorvelNewWaterShader"): water surfaces with a diffuse, a detail, a
// normal and a reflection map from a WaterTexturingProperty (the library's default textures
// standing in for missing ones), lit by the lighting shader's passes in the hybrid lighting mode,
// with the camera's position and directions, world time, fog and the bloom pass's luma scale.
// Its type record names CorvelBaseShader as parent, so the cached lighting states do not take it.
#pragma once

#include "engine/core/NiShaderDeclaration.h"
#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/ShaderProgramBindings.h"

#include <vector>

class NiTextureTransform;

class NewWaterShader : public LightingShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "CorvelNewWaterShader";
    static constexpr uint32_t kDeclarationCount = 3;

    NewWaterShader();
    ~NewWaterShader() override;

    bool Initialize() override;
    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    // Gathers the lights, then writes the current light pass.
    uint32_t SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                  const NiSkinPartition::Partition* partition,
                                  NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                  const NiDynamicEffectState* effectState, const NiTransform& world,
                                  const NiBound& worldBound) override;
    uint32_t SetupShaderPrograms(NiGeometry* geometry, const NiSkinInstance* skin,
                                 const NiSkinPartition::Partition* partition,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;
    NiGeometryBufferData* PrepareGeometryForRendering(NiGeometry* geometry,
                                                      const NiSkinPartition::Partition* partition,
                                                      NiGeometryBufferData* bufferData,
                                                      const NiPropertyState* propertyState) override;
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;
    // The number of texture-coordinate sets; more than two draw with the two-set declaration.
    uint32_t SelectDeclaration(NiGeometry* geometry) const;
    // The programmable path is taken while the programmable-pipeline switch is on; off, the default shader's.
    bool UsesPrograms() const { return AreShadersEnabled(); }

    ShaderProgramBindings* GetPixelProgram() const { return m_spPixelProgram; }
    ShaderProgramBindings* GetVertexProgram() const { return m_spVertexProgram; }
    LightingShaderBindings& GetLightBindings() { return m_kLightBindings; }
    NiShaderDeclaration* GetDeclaration(uint32_t index) const
    {
        return index < m_kDeclarations.size() ? m_kDeclarations[index] : nullptr;
    }

private:
    void SetTransformRows(const char* name, NiTextureTransform* transform);
    void SetFloat4(ShaderProgramBindings* program, const char* name, float x, float y, float z, float w);

    NiPointer<ShaderProgramBindings> m_spPixelProgram;
    NiPointer<ShaderProgramBindings> m_spVertexProgram;
    LightingShaderBindings m_kLightBindings;
    std::vector<NiShaderDeclarationPtr> m_kDeclarations;
};

NiSmartPointer(NewWaterShader);
