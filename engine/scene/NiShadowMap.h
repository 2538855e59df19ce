// One pooled shadow-map texture of the shadow manager: a rendered 2-D texture with the render click
// that draws into it, and the sampling flags the receivers' materials read.
#pragma once

#include "engine/core/NiMemObject.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiTexture.h"
#include "engine/core/NiTexturingProperty.h"

#include <cstdint>

class NiShadowRenderClick;

class NiShadowMap : public NiMemObject
{
public:
    static const NiRTTI ms_RTTI;
    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }

    enum MapType : uint16_t
    {
        TYPE_SHADOWMAP = 0,
        TYPE_SHADOWMAP_CUBE = 1,
    };

    NiShadowMap();
    // Releases the click and the texture.
    virtual ~NiShadowMap();
    NiShadowMap(const NiShadowMap&) = delete;
    NiShadowMap& operator=(const NiShadowMap&) = delete;

    // Flags: bits 0-3 map type, 8-11 filter mode, 12-13 clamp mode; other bits zero.
    uint16_t GetFlags() const { return m_usFlags; }
    void SetFlags(uint16_t flags) { m_usFlags = flags; }
    MapType GetMapType() const { return static_cast<MapType>(m_usFlags & kTypeMask); }
    void SetMapType(MapType type);
    NiTexturingProperty::FilterMode GetFilterMode() const;
    void SetFilterMode(NiTexturingProperty::FilterMode mode);
    NiTexturingProperty::ClampMode GetClampMode() const;
    void SetClampMode(NiTexturingProperty::ClampMode mode);

    NiTexture* GetTexture() const { return m_spTexture; }
    void SetTexture(NiTexture* texture);
    // The click of a 2-D map; cube maps have one per face instead.
    NiShadowRenderClick* GetRenderClick() const;
    void SetRenderClick(NiShadowRenderClick* click);

    // Sets the render-needed bit of every click of the map.
    virtual void MarkRenderNeeded();
    // Whether any click of the map has the render-needed bit.
    virtual bool IsRenderNeeded() const;
    // Points every click of the map at a generator (null when the map is freed).
    virtual void SetClickGenerator(class NiShadowGenerator* generator);
    // The generator the map's clicks render for; null while the map is free.
    virtual NiShadowGenerator* GetClickGenerator() const;
    // Releases clicks and texture and clears the flags.
    virtual void Release();

    // Bytes a map of this size and format is reckoned to take.
    static uint32_t EstimateTextureSize(uint32_t width, uint32_t height, const NiTexture::FormatPrefs& prefs,
                                        uint32_t faces = 1);
    // The reckoning for this map's own texture (0 without one).
    virtual uint32_t GetTextureSizeEstimate() const;

    static constexpr uint16_t kTypeMask = 0x000F;
    static constexpr uint16_t kFilterMask = 0x0F00;
    static constexpr uint16_t kFilterShift = 8;
    static constexpr uint16_t kClampMask = 0x3000;
    static constexpr uint16_t kClampShift = 12;

protected:
    uint16_t m_usFlags = 0;
    NiTexturePtr m_spTexture;
    NiPointer<NiShadowRenderClick> m_spRenderClick;
};
