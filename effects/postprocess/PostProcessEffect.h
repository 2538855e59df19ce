// A full-screen effect applied to the drawn world each frame, and the render target record its
// passes use. The world (or the previous effect of the chain) draws into the effect's target;
// the effect draws its result into the next one's target or the back buffer. Main thread only.
#pragma once

#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/NiScreenElements.h"
#include "engine/core/NiTexture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class NiAVObject;
class NiCamera;
class NiRenderer;

// One render target as the effects use it: its textures, the group drawing into them, the screen
// quad a pass draws into it and an optional scissor rectangle (left, top, right, bottom).
struct RenderTargetRecord
{
    static constexpr uint32_t kMaxTextures = 8;

    std::array<NiRenderedTexturePtr, kMaxTextures> textures;
    NiRenderTargetGroupPtr group;
    NiScreenElementsPtr quad;
    std::unique_ptr<std::array<int32_t, 4>> scissor;
};

class PostProcessEffect
{
public:
    static constexpr uint32_t kTweakCount = 5;

    PostProcessEffect();
    virtual ~PostProcessEffect();
    PostProcessEffect(const PostProcessEffect&) = delete;
    PostProcessEffect& operator=(const PostProcessEffect&) = delete;

    // Takes the renderer and the size of the back buffer; false without a renderer. Derived
    // effects make their targets after it.
    virtual bool Initialize();
    // The group the world or the previous effect draws into, and the texture behind it.
    virtual NiRenderTargetGroup* GetRenderTarget() = 0;
    virtual NiTexture* GetRenderedTexture() = 0;
    // Draws the result into the destination group.
    virtual void Render(NiCamera* camera, NiRenderTargetGroup* destination,
                        NiTexture* destinationTexture) = 0;
    virtual void SetTweak(uint32_t index, float value);
    // Drops every target and quad of the effect.
    virtual void ReleaseRenderTargets() = 0;
    // Re-creates the targets at the current back-buffer size; the base keeps what it has.
    virtual void ResetRenderTargets() {}
    virtual void CreateDebugGeometry() = 0;
    // A target of `count` textures (at least one) of the size into the record; false when the
    // renderer does not make a texture of that size.
    virtual bool CreateRenderTarget(uint32_t width, uint32_t height, const NiTexture::FormatPrefs& prefs,
                                    RenderTargetRecord& record, uint32_t count);
    // Whether the effect can draw at all; an effect without its targets cannot be started.
    virtual bool HasTargets() const { return true; }

    // Each object once.
    void AddInput(NiAVObject* object);
    bool HasInputs() const { return !m_inputs.empty(); }
    const std::vector<NiPointer<NiAVObject>>& GetInputs() const { return m_inputs; }
    float GetTweak(uint32_t index) const { return index < kTweakCount ? m_tweaks[index] : 0.0f; }
    // Not 0: the debug quads are drawn after the effect's passes.
    void SetTechnique(int32_t technique) { m_technique = technique; }
    int32_t GetTechnique() const { return m_technique; }
    void ReleaseRenderTarget(RenderTargetRecord& record);

    // An active effect takes part in the chain; an effect without its targets stays inactive.
    bool Start(float seconds, bool flag);
    bool Stop();
    bool IsActive() const { return m_active; }

    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    const RenderTargetRecord& GetOutput() const { return m_output; }
    const std::vector<NiScreenElementsPtr>& GetDebugQuads() const { return m_debugQuads; }

protected:
    // A screen rectangle (fractions of the target) showing the texture, appended to the debug list.
    void AddDebugQuad(float left, float top, float width, float height, NiTexture* texture);
    void DrawDebugQuads();
    // Draws a screen quad into the group in use.
    static void DrawScreenQuad(NiScreenElements* quad);

    NiRenderer* m_renderer = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    NiDepthStencilBufferPtr m_depthStencil;
    RenderTargetRecord m_output;
    std::vector<NiScreenElementsPtr> m_debugQuads;
    std::array<float, kTweakCount> m_tweaks{};
    int32_t m_technique = 0;

private:
    std::vector<NiPointer<NiAVObject>> m_inputs;
    bool m_active = false;
};
