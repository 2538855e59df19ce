// The Corvel atlas terrain shader: a patch of masked texture layers, six per pass and as many
// passes as the layers need, later passes blended over the first, lit by the lighting shader.
#pragma once

#include "engine/core/NiShaderDeclaration.h"
#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/ShaderProgramBindings.h"

#include <memory>

class TerrainLayerSet_ShaderInterface;
class TerrainLayer_ShaderInterface;

class AtlasTerrainShader : public LightingShader
{
    NiDeclareRTTI;

public:
    static constexpr uint32_t kLayersPerPass = 6;
    static constexpr uint32_t kMaxLightPasses = 10;
    // Pulls the patch a little towards the camera so that it does not fight with coplanar geometry.
    static constexpr float kViewScale = 1.002f;

    // Takes ownership of the layer set.
    explicit AtlasTerrainShader(TerrainLayerSet_ShaderInterface* layers);
    ~AtlasTerrainShader() override;

    static const char* GetName() { return "AtlasTerrainShader"; }

    bool Initialize() override;
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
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

    // Writes the layer's two texture-transform rows when the binding has exactly two registers.
    void ComputeLayerTransform(ShaderConstantBinding* binding,
                               const TerrainLayer_ShaderInterface& layer) const;

    TerrainLayerSet_ShaderInterface* GetLayerSet() const { return m_pkLayers; }
    int32_t GetLayersInPass() const { return m_iLayersInPass; }
    ShaderProgramBindings* GetPixelProgram() const { return m_spPixelProgram; }
    ShaderProgramBindings* GetVertexProgram() const { return m_spVertexProgram; }
    LightingShaderBindings& GetLightBindings() { return m_kLightBindings; }

private:
    TerrainLayerSet_ShaderInterface* m_pkLayers;
    int32_t m_iLayersInPass = 0;
    NiPointer<ShaderProgramBindings> m_spVertexProgram;
    NiPointer<ShaderProgramBindings> m_spPixelProgram;
    LightingShaderBindings m_kLightBindings;
    NiShaderDeclarationPtr m_spDeclaration;
};

NiSmartPointer(AtlasTerrainShader);
