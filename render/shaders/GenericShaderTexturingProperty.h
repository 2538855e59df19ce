// The texturing property the generic material shader draws from: the engine's numbered maps and
// shader maps, plus the Corvel material channels (blend layers, normal, parallax, environment,
// reflection, specular and tint masks, two tint channels, Fresnel colours, distance fade, a
// light map, a depth pre-pass distance) and two lists of shareable overrides: blend overrides and
// texture overlays. It is built once per geometry from a plain property and the geometry's
// material variations, streamed from a scene file, or cloned. It holds data only.
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/math/NiColor.h"
#include "render/shaderlib/ColorSpace.h"

#include <cstdint>
#include <vector>

class NiGeometry;

class GenericShaderTexturingProperty : public NiTexturingProperty
{
    NiDeclareRTTI;

public:
    // A blend set-up shared by any number of properties; each holder is listed (not counted).
    class BlendOverrideInfo : public NiObject
    {
        NiDeclareRTTI;

    public:
        BlendOverrideInfo() = default;
        ~BlendOverrideInfo() override;

        uint32_t m_uiBlendMode = 0;
        float m_fAlphaFactor = 1.0f;
        // Owned.
        ShaderMap* m_pkMap = nullptr;
        std::vector<GenericShaderTexturingProperty*> m_kHolders;
    };
    using BlendOverrideInfoPtr = NiPointer<BlendOverrideInfo>;

    // An extra pass of another material over the geometry, shared like the blend overrides.
    class TextureOverlayInfo : public NiObject
    {
        NiDeclareRTTI;

    public:
        TextureOverlayInfo() = default;
        ~TextureOverlayInfo() override;

        float m_fAlphaWindow = 0.0f;
        uint32_t m_uiFirst = 0;
        uint32_t m_uiGeneratedCoordinates = 0;
        // 0 is unordered: such overlays follow the keyed ones.
        uint32_t m_uiOrderKey = 0;
        int32_t m_iPushAmount = 0;
        NiPropertyStatePtr m_spPropertyState;
        std::vector<GenericShaderTexturingProperty*> m_kHolders;
    };
    using TextureOverlayInfoPtr = NiPointer<TextureOverlayInfo>;

    // The tint of one channel: a value whose w is the strength, and colours A, B and C.
    struct TintChannel
    {
        float m_afValue[4];
        NiColor m_akColors[3];
    };

    GenericShaderTexturingProperty();
    ~GenericShaderTexturingProperty() override;

    // For a scene-file loader registry (this system enters none).
    static NiObject* Create();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;

    // Fills the property from a geometry's plain property and its material variations; answers the
    // variation chosen (0 without variation data). Name and prefix may be null.
    int32_t BuildFromTexturingProperty(NiGeometry* geometry, const NiTexturingProperty* source,
                                       int32_t requestedIndex, const char* name, const char* prefix);
    // The fill without variation data: base, dark, detail and glow maps and full tint strengths.
    void CopyBaseMaps(const NiTexturingProperty* source, const char* prefix);
    void ResolveTint();
    // Colours A, B, C of channel 0 or 1 (resolved first when the tint is dirty).
    const NiColor* GetTintChannelColors(uint32_t channel);
    uint32_t GetBlendMode() const;
    float GetBlendAlphaFactor() const;
    void AddBlendOverride(BlendOverrideInfo* info);
    void RemoveBlendOverride(BlendOverrideInfo* info);
    void AddTextureOverlay(TextureOverlayInfo* info);
    void RemoveTextureOverlay(TextureOverlayInfo* info);
    static void TransferOverrides(GenericShaderTexturingProperty* from, GenericShaderTexturingProperty* to);
    void ClearNormalMap();

    const std::vector<BlendOverrideInfoPtr>& GetBlendOverrides() const { return m_kBlendOverrides; }
    const std::vector<TextureOverlayInfoPtr>& GetTextureOverlays() const { return m_kTextureOverlays; }

    // Owned maps; a setter deletes the map it replaces.
    ShaderMap* GetBaseBlendMap() const { return m_pkBaseBlendMap; }
    void SetBaseBlendMap(ShaderMap* map) { Replace(m_pkBaseBlendMap, map); }
    ShaderMap* GetGlowBlendMap() const { return m_pkGlowBlendMap; }
    void SetGlowBlendMap(ShaderMap* map) { Replace(m_pkGlowBlendMap, map); }
    ShaderMap* GetTintMaskMap() const { return m_pkTintMaskMap; }
    void SetTintMaskMap(ShaderMap* map) { Replace(m_pkTintMaskMap, map); }
    ShaderMap* GetTintMaskBlendMap() const { return m_pkTintMaskBlendMap; }
    void SetTintMaskBlendMap(ShaderMap* map) { Replace(m_pkTintMaskBlendMap, map); }
    ShaderMap* GetGenericNormalMap() const { return m_pkNormalMap; }
    void SetGenericNormalMap(ShaderMap* map) { Replace(m_pkNormalMap, map); }
    ShaderMap* GetGenericParallaxMap() const { return m_pkParallaxMap; }
    void SetGenericParallaxMap(ShaderMap* map) { Replace(m_pkParallaxMap, map); }
    ShaderMap* GetEnvironmentMap() const { return m_pkEnvironmentMap; }
    void SetEnvironmentMap(ShaderMap* map) { Replace(m_pkEnvironmentMap, map); }
    ShaderMap* GetReflectMap() const { return m_pkReflectMap; }
    void SetReflectMap(ShaderMap* map) { Replace(m_pkReflectMap, map); }
    ShaderMap* GetReflectBlendMap() const { return m_pkReflectBlendMap; }
    void SetReflectBlendMap(ShaderMap* map) { Replace(m_pkReflectBlendMap, map); }
    ShaderMap* GetSpecularMaskMap() const { return m_pkSpecularMaskMap; }
    void SetSpecularMaskMap(ShaderMap* map) { Replace(m_pkSpecularMaskMap, map); }
    ShaderMap* GetSpecularMaskBlendMap() const { return m_pkSpecularMaskBlendMap; }
    void SetSpecularMaskBlendMap(ShaderMap* map) { Replace(m_pkSpecularMaskBlendMap, map); }
    ShaderMap* GetAdditionalShaderMap() const { return m_pkAdditionalMap; }
    void SetAdditionalShaderMap(ShaderMap* map) { Replace(m_pkAdditionalMap, map); }

    int32_t GetSelectedVariation() const { return m_iSelectedVariation; }
    void SetSelectedVariation(int32_t index) { m_iSelectedVariation = index; }
    int32_t GetTintSource() const { return m_iTintSource; }
    void SetTintSource(int32_t source) { m_iTintSource = source; }
    TintChannel& GetTintChannel(uint32_t channel) { return m_akTint[channel & 1]; }
    const TintChannel& GetTintChannel(uint32_t channel) const { return m_akTint[channel & 1]; }
    bool GetTintDirty() const { return m_bTintDirty; }
    void SetTintDirty(bool dirty) { m_bTintDirty = dirty; }
    float GetParallaxOffset() const { return m_fParallaxOffset; }
    void SetParallaxOffset(float value) { m_fParallaxOffset = value; }
    float GetParallaxScale() const { return m_fParallaxScale; }
    void SetParallaxScale(float value) { m_fParallaxScale = value; }
    bool GetHasBlendMaps() const { return m_bHasBlendMaps; }
    void SetHasBlendMaps(bool value) { m_bHasBlendMaps = value; }
    bool GetFresnelEnabled() const { return m_bFresnelEnabled; }
    void SetFresnelEnabled(bool value) { m_bFresnelEnabled = value; }
    const NiColor& GetFresnelGlancing() const { return m_kFresnelGlancing; }
    void SetFresnelGlancing(const NiColor& colour) { m_kFresnelGlancing = colour; }
    const NiColor& GetFresnelFacing() const { return m_kFresnelFacing; }
    void SetFresnelFacing(const NiColor& colour) { m_kFresnelFacing = colour; }
    int32_t GetEnvironmentSource() const { return m_iEnvironmentSource; }
    void SetEnvironmentSource(int32_t source) { m_iEnvironmentSource = source; }
    bool GetSpecularEnabled() const { return m_bSpecularEnabled; }
    void SetSpecularEnabled(bool value) { m_bSpecularEnabled = value; }
    float GetShininess() const { return m_fShininess; }
    void SetShininess(float value) { m_fShininess = value; }
    int32_t GetShininessSource() const { return m_iShininessSource; }
    void SetShininessSource(int32_t source) { m_iShininessSource = source; }
    const NiColor& GetDarkMapLightingScale() const { return m_kDarkMapLightingScale; }
    void SetDarkMapLightingScale(const NiColor& scale) { m_kDarkMapLightingScale = scale; }
    void GetLightmapSettings(int16_t& coordinateSet, int16_t& page) const
    {
        coordinateSet = m_sLightmapCoordinateSet;
        page = m_sLightmapPage;
    }
    void SetLightmapSettings(int16_t coordinateSet, int16_t page)
    {
        m_sLightmapCoordinateSet = coordinateSet;
        m_sLightmapPage = page;
    }
    NiTexture* GetLightmapTexture() const { return m_spLightmapTexture; }
    void SetLightmapTexture(NiTexture* texture) { m_spLightmapTexture = texture; }
    ColorSpace* GetColorSpace() const { return m_spColorSpace; }
    void SetColorSpace(ColorSpace* space) { m_spColorSpace = space; }
    float GetDepthPrePassDistance() const { return m_fDepthPrePassDistance; }
    void SetDepthPrePassDistance(float distance) { m_fDepthPrePassDistance = distance; }
    float GetDistanceFadeStart() const { return m_fDistanceFadeStart; }
    float GetDistanceFadeEnd() const { return m_fDistanceFadeEnd; }
    void SetDistanceFade(float start, float end)
    {
        m_fDistanceFadeStart = start;
        m_fDistanceFadeEnd = end;
    }
    // The overlay whose extra pass this property's material serves (not counted), or none.
    TextureOverlayInfo* GetOwningOverlay() const { return m_pkOwningOverlay; }
    void SetOwningOverlay(TextureOverlayInfo* overlay) { m_pkOwningOverlay = overlay; }

private:
    static void Replace(ShaderMap*& slot, ShaderMap* map);
    // The owned maps of the block in stream order (the additional map excluded).
    ShaderMap** StreamMapSlot(uint32_t index);
    void ReleaseOverrides();

    TextureOverlayInfo* m_pkOwningOverlay = nullptr;
    int32_t m_iSelectedVariation = 0;
    ShaderMap* m_pkBaseBlendMap = nullptr;
    ShaderMap* m_pkGlowBlendMap = nullptr;
    int32_t m_iTintSource = 0;
    TintChannel m_akTint[2];
    bool m_bTintDirty = false;
    ShaderMap* m_pkTintMaskMap = nullptr;
    ShaderMap* m_pkTintMaskBlendMap = nullptr;
    ShaderMap* m_pkNormalMap = nullptr;
    ShaderMap* m_pkParallaxMap = nullptr;
    float m_fParallaxOffset = 0.0f;
    float m_fParallaxScale = 0.05f;
    bool m_bHasBlendMaps = false;
    bool m_bFresnelEnabled = false;
    NiColor m_kFresnelGlancing{1.0f, 1.0f, 1.0f};
    NiColor m_kFresnelFacing{1.0f, 1.0f, 1.0f};
    int32_t m_iEnvironmentSource = 0;
    ShaderMap* m_pkEnvironmentMap = nullptr;
    ShaderMap* m_pkReflectMap = nullptr;
    ShaderMap* m_pkReflectBlendMap = nullptr;
    bool m_bSpecularEnabled = false;
    float m_fShininess = 40.0f;
    ShaderMap* m_pkSpecularMaskMap = nullptr;
    ShaderMap* m_pkSpecularMaskBlendMap = nullptr;
    int32_t m_iShininessSource = 0;
    NiColor m_kDarkMapLightingScale{1.0f, 1.0f, 1.0f};
    int16_t m_sLightmapCoordinateSet = -1;
    int16_t m_sLightmapPage = -1;
    NiTexturePtr m_spLightmapTexture;
    float m_fDepthPrePassDistance = -1.0f;
    std::vector<BlendOverrideInfoPtr> m_kBlendOverrides;
    std::vector<TextureOverlayInfoPtr> m_kTextureOverlays;
    float m_fDistanceFadeStart = -1.0f;
    float m_fDistanceFadeEnd = -1.0f;
    ShaderMap* m_pkAdditionalMap = nullptr;
    ColorSpacePtr m_spColorSpace;
    // Present flags read by LoadBinary, consumed by LinkObject in the same order.
    std::vector<ShaderMap*> m_kLinkMaps;
};

NiSmartPointer(GenericShaderTexturingProperty);
