// The property that says which textures a geometry is drawn with: the numbered maps (base, dark,
// detail, gloss, glow, bump, normal, parallax), any number of decal maps and optional shader maps,
// each naming a texture and how it is sampled.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiTArray.h"
#include "engine/core/NiTexture.h"
#include "engine/core/NiTextureTransform.h"

#include <cstdint>

class NiTexturingProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    enum ApplyMode : uint32_t
    {
        APPLY_REPLACE = 0,
        APPLY_DECAL = 1,
        APPLY_MODULATE = 2,
        APPLY_MAX_MODES = 3,
    };
    enum FilterMode : uint32_t
    {
        FILTER_NEAREST = 0,
        FILTER_BILERP = 1,
        FILTER_TRILERP = 2,
        FILTER_NEAREST_MIPNEAREST = 3,
        FILTER_NEAREST_MIPLERP = 4,
        FILTER_BILERP_MIPNEAREST = 5,
        FILTER_MAX_MODES = 6,
    };
    enum ClampMode : uint32_t
    {
        CLAMP_S_CLAMP_T = 0,
        CLAMP_S_WRAP_T = 1,
        WRAP_S_CLAMP_T = 2,
        WRAP_S_WRAP_T = 3,
        CLAMP_MAX_MODES = 4,
    };
    enum MapClassID : uint32_t
    {
        MAP_CLASS_BASE = 0,
        MAP_CLASS_BUMP = 1,
        MAP_CLASS_PARALLAX = 2,
        MAP_CLASS_SHADER = 3,
    };
    enum MapIndex : uint32_t
    {
        BASE_INDEX = 0,
        DARK_INDEX = 1,
        DETAIL_INDEX = 2,
        GLOSS_INDEX = 3,
        GLOW_INDEX = 4,
        BUMP_INDEX = 5,
        NORMAL_INDEX = 6,
        PARALLAX_INDEX = 7,
        DECAL_BASE = 8,
        INDEX_MAX = 8,
    };
    // Map ids of the map names: 0-7 the numbered maps, 8 decal, 9 shader.
    static constexpr uint32_t kMapNameCount = 10;
    static constexpr uint32_t kMaxDecalMaps = 255;

    class Map : public NiMemObject
    {
    public:
        Map();
        Map(NiTexture* texture, uint32_t textureIndex, uint32_t clamp = WRAP_S_WRAP_T,
            uint32_t filter = FILTER_BILERP);
        Map(const Map& other);
        Map& operator=(const Map&) = delete;
        virtual ~Map();

        virtual void LoadBinary(NiStream& stream);
        virtual void SaveBinary(NiStream& stream);
        virtual uint32_t GetMapClass() const { return MAP_CLASS_BASE; }
        virtual Map* Clone() const { return new Map(*this); }
        virtual bool IsEqual(const Map* other) const;

        NiTexture* GetTexture() const { return m_spTexture; }
        void SetTexture(NiTexture* texture) { m_spTexture = texture; }
        uint32_t GetClampMode() const { return (m_usFlags >> 12) & 0x3u; }
        void SetClampMode(uint32_t clamp);
        uint32_t GetFilterMode() const { return (m_usFlags >> 8) & 0xFu; }
        void SetFilterMode(uint32_t filter);
        uint32_t GetTextureIndex() const { return m_usFlags & 0xFFu; }
        void SetTextureIndex(uint32_t index);
        uint16_t GetFlags() const { return m_usFlags; }
        NiTextureTransform* GetTextureTransform() const { return m_pkTextureTransform; }
        // Takes ownership; the previous transform is deleted.
        void SetTextureTransform(NiTextureTransform* transform);

    protected:
        uint16_t m_usFlags = 0x3100;
        NiTexturePtr m_spTexture;
        NiTextureTransform* m_pkTextureTransform = nullptr;
    };

    class BumpMap : public Map
    {
    public:
        BumpMap() = default;
        BumpMap(const BumpMap& other) = default;
        void LoadBinary(NiStream& stream) override;
        void SaveBinary(NiStream& stream) override;
        uint32_t GetMapClass() const override { return MAP_CLASS_BUMP; }
        Map* Clone() const override { return new BumpMap(*this); }
        bool IsEqual(const Map* other) const override;

        float m_fLumaScale = 1.0f;
        float m_fLumaOffset = 0.0f;
        float m_fBumpMat00 = 0.5f;
        float m_fBumpMat01 = 0.0f;
        float m_fBumpMat10 = 0.0f;
        float m_fBumpMat11 = 0.5f;
    };

    class ParallaxMap : public Map
    {
    public:
        ParallaxMap() = default;
        ParallaxMap(const ParallaxMap& other) = default;
        void LoadBinary(NiStream& stream) override;
        void SaveBinary(NiStream& stream) override;
        uint32_t GetMapClass() const override { return MAP_CLASS_PARALLAX; }
        Map* Clone() const override { return new ParallaxMap(*this); }
        bool IsEqual(const Map* other) const override;

        float m_fOffset = 0.5f;
    };

    class ShaderMap : public Map
    {
    public:
        ShaderMap() = default;
        explicit ShaderMap(uint32_t id) : m_uiID(id) {}
        ShaderMap(const ShaderMap& other) = default;
        void LoadBinary(NiStream& stream) override;
        void SaveBinary(NiStream& stream) override;
        uint32_t GetMapClass() const override { return MAP_CLASS_SHADER; }
        Map* Clone() const override { return new ShaderMap(*this); }
        bool IsEqual(const Map* other) const override;

        uint32_t m_uiID = 0;
    };

    using NiMapArray = NiTPrimitiveArray<Map*>;
    using NiShaderMapArray = NiTPrimitiveArray<ShaderMap*>;

    NiTexturingProperty();
    // A base map of a new source texture made from the file (set 0, wrap, bilinear).
    explicit NiTexturingProperty(const char* filename);
    explicit NiTexturingProperty(NiPixelData* pixels);
    ~NiTexturingProperty() override;

    int32_t Type() const override { return TEXTURING; }

    uint16_t GetFlags() const { return m_usFlags; }
    uint32_t GetApplyMode() const { return (m_usFlags >> 1) & 0x7u; }
    void SetApplyMode(uint32_t mode);
    bool IsMultiTexture() const { return (m_usFlags & 1) != 0; }
    uint32_t GetDecalMapCount() const { return (m_usFlags >> 4) & 0xFFu; }

    const NiMapArray& GetMaps() const { return m_kMaps; }
    Map* GetMap(uint32_t slot) const { return m_kMaps.GetAt(slot); }
    Map* GetBaseMap() const { return GetMap(BASE_INDEX); }
    Map* GetDarkMap() const { return GetMap(DARK_INDEX); }
    Map* GetDetailMap() const { return GetMap(DETAIL_INDEX); }
    Map* GetGlossMap() const { return GetMap(GLOSS_INDEX); }
    Map* GetGlowMap() const { return GetMap(GLOW_INDEX); }
    BumpMap* GetBumpMap() const;
    Map* GetNormalMap() const { return GetMap(NORMAL_INDEX); }
    ParallaxMap* GetParallaxMap() const;
    Map* GetDecalMap(uint32_t decal) const { return GetMap(DECAL_BASE + decal); }
    // Slots 0-7; the replaced map stays the caller's.
    void SetMap(uint32_t slot, Map* map);
    void SetBaseTexture(NiTexture* texture);
    void SetBaseClampMode(uint32_t clamp);
    void SetBaseFilterMode(uint32_t filter);
    // A replaced decal map other than the new one is deleted.
    void SetDecalMap(uint32_t decal, Map* map);
    uint32_t GetShaderMapCount() const { return m_pkShaderMaps != nullptr ? m_pkShaderMaps->GetSize() : 0; }
    ShaderMap* GetShaderMap(uint32_t index) const;
    // A replaced shader map other than the new one is deleted.
    void SetShaderMap(uint32_t index, ShaderMap* map);
    void UpdateMultiTextureFlag(const Map* map);

    static const NiFixedString& GetMapNameFromID(uint32_t id);
    static bool GetMapIDFromName(const NiFixedString& name, uint32_t& id);
    // The ten map names and the class default property, with the engine.
    static void StaticStartup();
    static void StaticShutdown();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    void CopyMembers(NiTexturingProperty* dest, NiCloningProcess& cloning);

private:
    void SetDecalMapCount(uint32_t count);
    void DeleteAllMaps();
    // Before the decal slots existed, slots 6 and 7 held decals; they move to slot 8 on.
    void RelocateOldDecalMaps();

    uint16_t m_usFlags = 0x0004;
    NiMapArray m_kMaps;
    NiShaderMapArray* m_pkShaderMaps = nullptr;
    uint32_t m_uiLoadedMapCount = 0;
};

NiSmartPointer(NiTexturingProperty);
