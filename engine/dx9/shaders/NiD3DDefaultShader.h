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

    // Everything a pipeline of one pass, made of base-map and vertex-colour stages only (no other
    // map, decal or texture effect), is built from, besides the base map's texture.
    struct SimpleInputs
    {
        NiTexture* m_pkBaseTexture = nullptr;
        uint16_t m_usTexturingFlags = 0;
        uint16_t m_usBaseFlags = 0;
        uint16_t m_usAlphaFlags = 0;
        uint16_t m_usTextureSets = 0;
        uint32_t m_uiMaxStages = 0;
        uint32_t m_uiMaxTextures = 0;

        bool SameShape(const SimpleInputs& other) const
        {
            return (m_pkBaseTexture != nullptr) == (other.m_pkBaseTexture != nullptr) &&
                   m_usTexturingFlags == other.m_usTexturingFlags && m_usBaseFlags == other.m_usBaseFlags &&
                   m_usAlphaFlags == other.m_usAlphaFlags && m_usTextureSets == other.m_usTextureSets &&
                   m_uiMaxStages == other.m_uiMaxStages && m_uiMaxTextures == other.m_uiMaxTextures;
        }
    };
    // The last pipeline when it was such a one, with what building it left behind.
    struct SimplePipeline
    {
        bool m_bValid = false;
        SimpleInputs m_kInputs;
        const NiD3DPass* m_pkPass = nullptr;
        uint32_t m_uiStageCount = 0;
        // The stages holding the base map's texture, as bits.
        uint32_t m_uiBaseStages = 0;
        uint32_t m_uiMaxTextureIndex = 0;
        bool m_bReserveBaseAlpha = false;
        bool m_bDiffuseAlpha = false;
    };
    // False when the inputs need more than such a pipeline (the effect lists must be gathered).
    bool GetSimpleInputs(NiGeometry* geometry, const NiPropertyState* propertyState,
                         SimpleInputs& inputs) const;
    // Keeps the pipeline just built when it is such a one.
    void RememberSimplePipeline(NiGeometry* geometry, const NiPropertyState* propertyState);
    // The pipeline a rebuild would give, kept from the last draw with only the base map's texture
    // changed, when its inputs allow it; false when it has to be rebuilt.
    bool ReuseSimplePipeline(NiGeometryBufferData* bufferData, NiGeometry* geometry,
                             const NiPropertyState* propertyState, const NiDynamicEffectState* effectState);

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
    SimplePipeline m_kSimple;
};

NiSmartPointer(NiD3DDefaultShader);
