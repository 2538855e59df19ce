// The base of every full-screen effect applied to the drawn world: the world (or the previous
// effect of the chain) draws into the effect's target, and the effect draws its result into the
// next one's target or the back buffer. It runs for a duration in milliseconds (0: until
// stopped), keeps its input objects, five tweaks handed to its passes' shaders, debug quads, and
// the visible set and culling process of effects that draw their inputs. Main thread only.
#pragma once

#include "effects/framework/Effect.h"
#include "effects/postprocess/RenderTargetRecord.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiTArray.h"
#include "engine/core/NiTexture.h"
#include "engine/core/NiVisibleArray.h"

#include <array>
#include <cstdint>

class NiCamera;
class NiRenderer;

class PostProcessEffect : public Effect
{
public:
    static constexpr uint32_t kTweakCount = 5;
    static constexpr uint32_t kVisibleSetSize = 512;
    static constexpr uint32_t kVisibleSetGrowBy = 256;

    PostProcessEffect();
    ~PostProcessEffect() override;

    // Takes the renderer and the size of the back buffer; derived effects make their targets
    // after it. Always true.
    bool Initialize() override;
    // Counts the time; an active effect with a duration stops once the time reaches it (false).
    bool Update(uint32_t elapsedMs) override;
    // Active for the seconds, truncated to milliseconds (0: until stopped); the flag is unused.
    // Both answer false.
    bool Start(float seconds, bool flag) override;
    bool Stop() override;

    // The group the world or the previous effect draws into, and the texture behind it.
    virtual NiRenderTargetGroup* GetRenderTarget() = 0;
    virtual NiTexture* GetRenderTexture() = 0;
    // Draws the effect's result into the destination group.
    virtual void Render(NiCamera* camera, NiRenderTargetGroup* destination,
                        NiTexture* destinationTexture) = 0;
    // Each object once, in the first empty slot.
    virtual void AddInput(NiAVObject* object);
    // Empties the first slot holding the object.
    virtual void RemoveInput(NiAVObject* object);
    virtual void RemoveAllInputs();
    virtual bool HasInputs() const;
    // Stores the tweak (index 0-4) and writes it into the output quad's "Tweaks" list.
    virtual void SetTweak(uint32_t index, float value);
    virtual float GetTweak(uint32_t index) const;
    // While set, the effect draws its debug quads after its passes.
    virtual void SetShowDebug(bool show);
    virtual bool GetShowDebug() const;
    // Drops every target and quad of the effect.
    virtual void ReleaseResources() = 0;
    // Run after the device was reset; most effects make their targets again.
    virtual void OnDeviceReset() {}
    virtual void CreateDebugQuads() = 0;
    // A target of `count` textures (at least one) of the size into the record, sharing the
    // effect's depth/stencil buffer; false when a texture or the group cannot be made.
    virtual bool CreateRenderTarget(uint32_t width, uint32_t height, const NiTexture::FormatPrefs& prefs,
                                    RenderTargetRecord& record, uint32_t count);
    // Drops the textures' renderer data and releases textures, group and quad; the scissor stays.
    virtual void ReleaseRenderTarget(RenderTargetRecord& record);

    // Slots may be empty: GetSize counts the used slots, GetEffectiveSize the filled ones.
    const NiTObjectArray<NiAVObjectPtr>& GetInputs() const { return m_inputs; }
    uint32_t GetDuration() const { return m_duration; }
    uint32_t GetElapsed() const { return m_elapsed; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    NiRenderer* GetRenderer() const { return m_renderer; }
    NiDepthStencilBuffer* GetDepthStencilBuffer() const { return m_depthStencil; }
    const RenderTargetRecord& GetOutput() const { return m_output; }
    const NiTObjectArray<NiScreenElementsPtr>& GetDebugQuads() const { return m_debugQuads; }
    NiVisibleArray& GetVisibleSet() { return m_visibleSet; }
    NiCullingProcess& GetCullingProcess() { return *m_culler; }

protected:
    // A screen rectangle (fractions of the target) showing the texture, appended to the debug list.
    void AddDebugQuad(float left, float top, float width, float height, NiTexture* texture);
    void DrawDebugQuads();
    // Draws a screen quad into the group in use.
    static void DrawScreenQuad(NiScreenElements* quad);

    NiRenderer* m_renderer = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    RenderTargetRecord m_output;
    NiTObjectArray<NiScreenElementsPtr> m_debugQuads{0, 1};

private:
    NiDepthStencilBufferPtr m_depthStencil;
    bool m_showDebug = false;
    NiTObjectArray<NiAVObjectPtr> m_inputs{0, 1};
    uint32_t m_duration = 0;
    uint32_t m_elapsed = 0;
    std::array<float, kTweakCount> m_tweaks{};
    NiVisibleArray m_visibleSet{kVisibleSetSize, kVisibleSetGrowBy};
    NiCullingProcessPtr m_culler;
};

NiSmartPointer(PostProcessEffect);
