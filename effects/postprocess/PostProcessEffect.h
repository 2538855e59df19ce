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
#include <initializer_list>

class NiCamera;
class NiColorA;
class NiRenderer;
class NiShader;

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
    // A one-texture target of the back buffer's size divided by 1, 2, 3, ... (each side at least
    // 1) until one can be made; the divisor, or 0 (nothing made) when not even 1 x 1 can be.
    uint32_t CreateShrinkingRenderTarget(const NiTexture::FormatPrefs& prefs, RenderTargetRecord& record);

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

    // The shader the screen passes draw with, from the shader factory's libraries; none when no
    // library supplies it. Implementation 0 for the passes, -1 for the motion blur.
    static constexpr const char* kPostProcessShaderName = "CorvelPostProcess";
    static NiShader* FindPostProcessShader(int32_t implementation);
    // The six values of a pass quad's "Technique" list: the technique, then the effect's own.
    using TechniqueList = std::array<int32_t, 6>;

protected:
    // A screen rectangle (fractions of the target) showing the texture, appended to the debug list.
    void AddDebugQuad(float left, float top, float width, float height, NiTexture* texture);
    // Draws every debug quad into the group in use while show-debug is set.
    void DrawDebugQuads();
    // Draws a screen quad into the group in use.
    static void DrawScreenQuad(NiScreenElements* quad);
    // One polygon over the rectangle (fractions of the target, top left first) with texture
    // coordinates (0, 0) to (1, 1); when a colour is given, that colour at the four corners as the
    // emissive colour.
    static NiScreenElementsPtr MakeScreenQuad(float left, float top, float width, float height,
                                              const NiColorA* colour = nullptr);
    // The quad over the whole target in one emissive colour.
    static NiScreenElementsPtr MakeFullScreenQuad(const NiColorA& colour)
    {
        return MakeScreenQuad(0.0f, 0.0f, 1.0f, 1.0f, &colour);
    }

    // Entry `index` of the quad's "Tweaks" list, when the quad carries one that long.
    static void SetQuadTweak(NiScreenElements* quad, uint32_t index, float value);
    // Points the quad's base map at the texture (none: the map keeps no texture).
    static void SetQuadBaseTexture(NiScreenElements* quad, NiTexture* texture);

    // The screen passes (PostProcessScreenPasses.cpp). The pass quad of the destination record:
    // over the whole target, sampling texture 0 of the source (and the extra texture as shader map
    // 0) through the shader with the technique list (entry 0 becomes the technique) and the
    // effect's tweaks. The destination's scissor rectangle is dropped.
    void CreatePassQuad(const RenderTargetRecord& source, RenderTargetRecord& destination, NiShader* shader,
                        int32_t technique, NiTexture* extraTexture, TechniqueList list);
    // Clears the record's group to the background colour and draws its quad there (clipped to its
    // scissor rectangle, the scissor test off afterwards); the group ends unless it is the output
    // group. A record whose target or quad was not made draws nothing.
    void RenderPass(RenderTargetRecord& record);
    // Draws the output quad into the output group without clearing it; the group stays in use.
    void DrawFinalPass();
    // A quad an eighth of the screen wide and high at the place, showing texture 0 of the record.
    void CreateDebugQuad(const RenderTargetRecord& record, float left, float top);
    // Debug quads of the records in rows of eight from left 0, the first row at the top given and
    // each further one an eighth of the screen higher.
    void CreateDebugQuadRows(std::initializer_list<const RenderTargetRecord*> records, float top);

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
