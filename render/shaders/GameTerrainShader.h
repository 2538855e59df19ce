// The Corvel game terrain shader: like the atlas terrain shader, six masked layers per pass, with
// per-layer specular, the patch position and size and fog on the last pass, in three program
// variants: hybrid lighting, vertex lighting, and off-screen (no lights, depth test or fog, in the
// colour space of the draw's layer set).
#pragma once

#include "engine/core/NiShaderDeclaration.h"
#include "render/shaderlib/GameTerrainTexturingProperty.h"
#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/ShaderProgramBindings.h"

class TerrainLayerSet_ShaderInterface;
class TerrainLayer_ShaderInterface;

class GameTerrainShader : public LightingShader
{
    NiDeclareRTTI;

public:
    static constexpr uint32_t kLayersPerPass = 6;

    // A shader with a layer set owns it; an off-screen shader reads each draw's own set and never
    // destroys the one it is given.
    GameTerrainShader(TerrainLayerSet_ShaderInterface* layers, bool offscreen);
    ~GameTerrainShader() override;

    static const char* GetName() { return "GameTerrain"; }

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
    void ComputeLayerTransform(ShaderConstantBinding* binding, const TerrainLayer_ShaderInterface& layer,
                               const TerrainLayerSet_ShaderInterface& layers,
                               const NiGeometry* geometry) const;

    bool IsOffscreen() const { return m_bOffscreen; }
    GameTerrainTexturingProperty* GetLayerSetHolder() const { return m_pkHolder; }
    int32_t GetLayersInPass() const { return m_iLayersInPass; }
    ShaderProgramBindings* GetPixelProgram() const { return m_spPixelProgram; }
    ShaderProgramBindings* GetVertexProgram() const { return m_spVertexProgram; }
    LightingShaderBindings& GetLightBindings() { return m_kLightBindings; }

private:
    // The holder made for the layer set given at construction; the holder in use is either it or,
    // off-screen, the draw's texturing property.
    GameTerrainTexturingPropertyPtr m_spOwnHolder;
    GameTerrainTexturingProperty* m_pkHolder = nullptr;
    bool m_bOffscreen;
    int32_t m_iLayersInPass = 0;
    NiPointer<GameTerrainVertexProgram> m_spVertexProgram;
    NiPointer<GameTerrainPixelProgram> m_spPixelProgram;
    LightingShaderBindings m_kLightBindings;
    NiShaderDeclarationPtr m_spDeclaration;
};

NiSmartPointer(GameTerrainShader);
