// The fixed-function shader: rebuilds its passes for every geometry from the texturing property's
// maps, the texture effects, the alpha property and the fog property, packing as many maps as the
// device can combine into each pass. Other shaders use its pass-building operations.
#pragma once

#include "engine/dx9/shaders/NiD3DShader.h"

#include <cstdint>
#include <vector>

class NiD3DTextureStage;
class NiDynamicEffectState;
class NiTextureEffect;
class NiTexture;

#include "engine/core/NiTexturingProperty.h"

class NiD3DDefaultShader : public NiD3DShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "Default Shader From Lodestar 2.1";

    NiD3DDefaultShader();
    ~NiD3DDefaultShader() override;

    bool Initialize() override;
    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;

    // -1 without buffer data (or, without a geometry, with buffer data not packed yet).
    int32_t ConstructPipeline(NiGeometryBufferData* bufferData, NiGeometry* geometry,
                              const NiPropertyState* propertyState, const NiDynamicEffectState* effectState);

    // Pass building.
    void SetEffectState(const NiDynamicEffectState* effectState);
    void StartPass(uint32_t sourceBlend, uint32_t destinationBlend, bool reserveBaseAlpha, bool diffuseAlpha);
    void FinishPass(NiTexturingProperty::Map* baseMap);
    NiD3DTextureStage* AddMapStage(uint32_t textureIndex, NiTexturingProperty::Map* map);
    NiD3DTextureStage* AddTextureEffectStage(NiTextureEffect* effect);
    NiD3DTextureStage* AddClipStage(NiTextureEffect* effect);
    NiD3DTextureStage* AddBumpMapStage(uint32_t textureIndex, NiTexturingProperty::BumpMap* map);
    bool CurrentPassBlendIs(uint32_t sourceBlend, uint32_t destinationBlend) const;
    // Forgets the effect state the lists were gathered from (every frame).
    void ResetFrameData();

    bool GetBlendTextureAlpha() const { return m_bBlendTextureAlpha; }
    bool GetDecalsInSamePass() const { return m_bDecalsInSamePass; }
    void SetDecalsInSamePass(bool same) { m_bDecalsInSamePass = same; }
    uint32_t GetBumpOperation() const { return m_uiBumpOp; }
    uint32_t GetSavedLighting() const { return m_uiOldLightingValue; }
    uint32_t GetFreeStages() const { return m_uiFreeStages; }
    uint32_t GetFreeTextures() const { return m_uiFreeTextures; }

protected:
    enum EffectList : uint32_t
    {
        LIGHTS_CLIPPED,
        LIGHTS,
        SHADOWS_CLIPPED,
        SHADOWS,
        ENVIRONMENT_MAPS,
        FOG_MAPS,
        EFFECT_LISTS
    };

    // A new stage at the pass's high-water index, or null when the pass is full.
    NiD3DTextureStage* NewStage(NiTexture* texture);
    bool PassIsOpen() const { return m_pkCurrentPass != nullptr; }
    bool HasRoom(uint32_t stages, uint32_t textures) const;
    void MultipassFog(const NiPropertyState* propertyState, NiTexturingProperty::Map* baseMap);

    std::vector<NiTextureEffect*> m_akEffects[EFFECT_LISTS];
    bool m_bReserveBaseAlpha = false;
    bool m_bDiffuseAlpha = false;
    uint32_t m_uiMaxTextureIndex = 0;
    uint32_t m_uiFreeStages = 0;
    uint32_t m_uiFreeTextures = 0;
    // What LIGHTING was before this shader's draw; FALSE until a draw remembers it, so shaders
    // that restore it without a remembered value send a defined state.
    uint32_t m_uiOldLightingValue = 0;
    std::vector<uint32_t> m_kPassFog;
    bool m_bBlendTextureAlpha = false;
    bool m_bDecalsInSamePass = true;
    uint32_t m_uiBumpOp;
    const NiDynamicEffectState* m_pkLastEffectState = nullptr;
    bool m_bEffectsGathered = false;
};

NiSmartPointer(NiD3DDefaultShader);
