// A way of writing and reading shadow maps: the material fragments that write depth into a map
// and look it up, per light type, the default depth biases and the maps' texture format.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiMemObject.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiTexture.h"

#include <cstdint>

class NiShadowClickGenerator;
class NiShadowMap;

class NiShadowTechnique : public NiMemObject
{
public:
    static const NiRTTI ms_RTTI;
    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }

    // Slot and id of a technique not yet registered.
    static constexpr uint16_t INVALID_SHADOWTECHNIQUE_ID = 16;
    static constexpr uint32_t kLightTypeCount = 3;

    // Fragment names by light index (directional, point, spot).
    NiShadowTechnique(const NiFixedString& name, const NiFixedString& directionalReadFragment,
                      const NiFixedString& pointReadFragment, const NiFixedString& spotReadFragment,
                      const NiFixedString& directionalWriteFragment, const NiFixedString& pointWriteFragment,
                      const NiFixedString& spotWriteFragment, bool useDescription = false);
    virtual ~NiShadowTechnique();
    NiShadowTechnique(const NiShadowTechnique&) = delete;
    NiShadowTechnique& operator=(const NiShadowTechnique&) = delete;

    // Adds clicks that post-process a freshly rendered map; the base adds none.
    virtual void AppendPostProcessRenderClicks(NiShadowMap* map, NiShadowClickGenerator* clickGenerator);
    // Sets the map's sampling flags; the base samples nearest.
    virtual void PrepareShadowMap(NiShadowMap* map);

    const NiFixedString& GetName() const { return m_kName; }
    // Null names for a light index outside 0-2.
    const NiFixedString& GetReadFragmentName(uint32_t lightIndex) const;
    const NiFixedString& GetWriteFragmentName(uint32_t lightIndex) const;
    void SetReadFragmentName(uint32_t lightIndex, const NiFixedString& name);
    void SetWriteFragmentName(uint32_t lightIndex, const NiFixedString& name);

    // The back-face row is used while a generator renders back faces, else the front-face row.
    float GetDefaultDepthBias(uint32_t lightIndex, bool renderBackfaces) const;
    void SetDefaultDepthBias(uint32_t lightIndex, bool renderBackfaces, float bias);

    const NiTexture::FormatPrefs& GetTextureFormatPrefs() const { return m_kFormatPrefs; }
    void SetTextureFormatPrefs(const NiTexture::FormatPrefs& prefs) { m_kFormatPrefs = prefs; }

    uint16_t GetActiveTechniqueSlot() const { return m_usActiveSlot; }
    void SetActiveTechniqueSlot(uint16_t slot) { m_usActiveSlot = slot; }
    uint16_t GetTechniqueID() const { return m_usTechniqueID; }
    void SetTechniqueID(uint16_t id) { m_usTechniqueID = id; }
    bool GetUseDescription() const { return m_bUseDescription; }
    // Whether the standard material writes this technique's lookup for point lights.
    bool GetPointLightSupport() const { return m_bPointLightSupport; }
    void SetPointLightSupport(bool support) { m_bPointLightSupport = support; }

protected:
    NiFixedString m_kName;
    NiFixedString m_akReadFragmentName[kLightTypeCount];
    NiFixedString m_akWriteFragmentName[kLightTypeCount];
    // Back-face row, then front-face row.
    float m_afDefaultDepthBias[2 * kLightTypeCount] = {};
    NiTexture::FormatPrefs m_kFormatPrefs;
    uint16_t m_usActiveSlot = INVALID_SHADOWTECHNIQUE_ID;
    uint16_t m_usTechniqueID = INVALID_SHADOWTECHNIQUE_ID;
    bool m_bUseDescription = false;
    bool m_bPointLightSupport = true;
};
