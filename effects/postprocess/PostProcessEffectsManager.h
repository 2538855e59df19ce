// The post-process chain: the world is drawn into the target of the first active effect, each
// active effect draws into the next one's target, and the last one into the back buffer, where
// the interface is then drawn. The chain holds counted references to its effects, advances them
// every frame and drops an inactive effect that nothing else holds; an effect that an owner
// keeps (the world viewer's shadow while shadows are off) stays, skipped while inactive. After a
// device reset every effect makes its targets again. Main thread only.
#pragma once

#include "effects/postprocess/PostProcessEffect.h"
#include "engine/core/NiObject.h"
#include "engine/materials/NiTObjectSet.h"

#include <cstdint>

class NiCamera;
class NiDX9Renderer;

class PostProcessEffectsManager : public NiObject
{
public:
    // Registers the reset callback with the Direct3D 9 renderer when one exists.
    PostProcessEffectsManager();
    ~PostProcessEffectsManager() override;

    // Appends the effect at the end of the chain, which takes a reference to it.
    void AddEffect(PostProcessEffect* effect);
    // A new effect of kind 3 (bloom), 4 (HDR bloom), 5 (colour) or 6 (motion blur), initialised
    // and appended but not started; status 0. Null with status 1 for any other kind, and with
    // status 2 (-1 for the colour kind) when the effect does not initialise.
    PostProcessEffect* CreateEffect(int32_t kind, int32_t& status);
    // Updates every active effect; an effect inactive afterwards leaves the chain, and its place
    // takes the last effect's, unless something besides the chain still holds it.
    void Update(uint32_t elapsedMs);
    // Begins the group the world is drawn into: the first active effect's target with every
    // buffer cleared, else the back buffer while a frame is open and no group is in use.
    void BeginFrame();
    // Runs every active effect in order; the group the last one draws into stays in use.
    void RenderEffects(NiCamera* camera);
    // Every effect's OnDeviceReset, in order.
    void OnDeviceReset();
    // Releases the effect's resources and drops it from the chain; the last effect takes its place.
    void RemoveEffect(PostProcessEffect* effect);
    // Releases every effect's resources and empties the chain.
    void RemoveAllEffects();

    // The target BeginFrame draws the scene into: the first active effect's, null while none is.
    NiRenderTargetGroup* GetSceneTarget() const;
    // The render step drives the chain only while it is enabled (from construction).
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    uint32_t GetEffectCount() const { return m_effects.GetSize(); }
    // The array's capacity: it doubles when full, starting at 1.
    uint32_t GetCapacity() const { return m_effects.GetCapacity(); }
    PostProcessEffect* GetEffect(uint32_t index) const;
    // The index of the reset callback's registration, -1 when none.
    int32_t GetResetRegistration() const { return m_resetIndex; }

    // The renderer's reset notification: after the reset it runs the manager's OnDeviceReset.
    static bool OnRendererReset(bool beforeReset, void* manager);

private:
    // The first active effect after the index (-1: from the start), or null.
    PostProcessEffect* NextActive(int64_t index) const;
    void RemoveAt(uint32_t index);

    bool m_enabled = true;
    NiTObjectSet<PostProcessEffectPtr> m_effects;
    int32_t m_resetIndex = -1;
    // The renderer the callback was registered with.
    NiDX9Renderer* m_resetRenderer = nullptr;
};

NiSmartPointer(PostProcessEffectsManager);
