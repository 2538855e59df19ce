// Base of the game's shaders: the engine's D3D shader pipeline, two cached device capabilities
// for the fixed-function shaders, and a per-pass hook (SetupPassStates) in which each shader sets
// its blend and fog states and, on pass 0, its texture stages. Also the shape shared by the
// fixed-function game shaders (one pass of one, two or four stages).
#pragma once

#include "engine/core/NiTexturingProperty.h"
#include "engine/dx9/shaders/NiD3DDefaultShader.h"

#include <cstdint>

class NiD3DTextureStage;
class NiDX9RenderState;
class NiTextureTransform;

class QMBaseShader : public NiD3DDefaultShader
{
    NiDeclareRTTI;

public:
    QMBaseShader();
    ~QMBaseShader() override;

    bool Initialize() override;
    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    uint32_t SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;

    // Slot 39: MaxSimultaneousTextures and the per-stage-constant bit of the renderer's caps.
    virtual void CacheDeviceCaps();
    // Slot 40: the concrete shader's per-pass states.
    virtual uint32_t SetupPassStates(NiGeometry* geometry, const NiSkinInstance* skin,
                                     NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                     const NiDynamicEffectState* effectState, const NiTransform& world,
                                     const NiBound& worldBound) = 0;

    uint32_t GetMaxSimultaneousTextures() const { return m_uiMaxSimultaneousTextures; }
    bool GetPerStageConstant() const { return m_bPerStageConstant; }

    // Binds a map to a stage: texture, coordinate set, filter and clamp modes, and the map's
    // texture transform (or none). A missing map or texture leaves the stage without a texture
    // and disabled, so the draw goes on.
    static void SetStageFromMap(const NiTexturingProperty::Map* map, uint32_t textureIndex,
                                NiD3DTextureStage* stage);
    static void SetStageTextureTransform(NiD3DTextureStage* stage, NiTextureTransform* transform);
    // Sets a render state so that the value it replaces becomes the cache's saved value.
    static void SetRenderStateRemembered(NiDX9RenderState* renderState, uint32_t state, uint32_t value);
    // D3DBLEND of an alpha property's blend mode (its 4-bit field).
    static uint32_t GetBlendValue(uint32_t mode);

protected:
    // The fixed-function shape: named after the registry name, one pass with the given number of
    // stages (their pointers kept in `stages`), property state applied, no light manager.
    void BuildFixedFunctionPass(const char* registryName, uint32_t stageCount, NiD3DTextureStage** stages);
    // The common start of the fixed-function SetupPassStates: blend from the alpha property, no
    // fog, in the pass's render-state group. True on pass 0, where the stages are written.
    bool SetupCommonPassStates(const NiPropertyState* propertyState);
    static NiTexturingProperty* GetTexturing(const NiPropertyState* propertyState);

    uint32_t m_uiMaxSimultaneousTextures = 0;
    bool m_bPerStageConstant = false;
};

NiSmartPointer(QMBaseShader);
