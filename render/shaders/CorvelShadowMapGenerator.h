// A shadow generator that renders the depth of chosen scene objects, seen from its directional
// light, into a square single-channel render target with the Corvel shadow-map shader; the
// lighting shader then samples that map with the world-to-light matrix of the last render.
#pragma once

#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/NiScreenElements.h"
#include "engine/core/NiVisibleArray.h"
#include "render/shaderlib/CorvelShadowGenerator.h"
#include "render/shaders/ShaderOverrideSorter.h"

#include <cstdint>
#include <memory>

class NiAVObject;
class NiShader;

class CorvelShadowMapGenerator : public CorvelShadowGenerator
{
public:
    static constexpr uint32_t kVisibleCapacity = 512;
    static constexpr uint32_t kVisibleGrowth = 256;
    // The light camera's near and far planes per unit of the bound's diameter.
    static constexpr float kNearFactor = 0.20000005f;
    static constexpr float kFarFactor = 2.2f;

    ~CorvelShadowMapGenerator() override;

    // A generator with a size x size map on the current renderer; none when the map cannot be made.
    static CorvelShadowMapGenerator* Create(uint32_t size);

    // Renders `scene` (and `second`, when given) from the light around `focus`; `clearOnly` only
    // resets the map to the farthest depth. Nothing is drawn for a light pointing below the
    // horizontal. Call inside a frame.
    void Render(const NiPoint3& focus, NiAVObject* scene, NiAVObject* second, bool clearOnly);
    // A new group over the current map's buffer (after a device reset).
    bool RecreateRenderTargetGroup();

    NiCamera* GetCamera() const { return m_spCamera; }
    NiRenderedTexture* GetShadowMapTexture() const { return m_spTexture; }
    NiRenderTargetGroup* GetRenderTargetGroup() const { return m_spRenderTargetGroup; }
    ShaderOverrideSorter* GetSorter() const { return m_spSorter; }
    NiScreenElements* GetClearQuad() const { return m_spClearQuad; }

    // The world up axis the light camera uses for a light direction.
    static NiPoint3 ChooseUpAxis(const NiPoint3& direction);

private:
    CorvelShadowMapGenerator();
    void DrawClearQuad(NiRenderer* renderer);

    NiPointer<NiCamera> m_spCamera;
    NiPointer<NiRenderedTexture> m_spTexture;
    NiPointer<NiRenderTargetGroup> m_spRenderTargetGroup;
    NiPointer<NiScreenElements> m_spClearQuad;
    std::unique_ptr<NiVisibleArray> m_pkVisible;
    NiCullingProcessPtr m_spCuller;
    int32_t m_iClearQuadRectangle = -1;
    ShaderOverrideSorterPtr m_spSorter;
};
