// The entry object of the effects framework: it owns the managers that run effects and passes
// the frame's time and the by-kind requests to them. It holds the post-process manager (the
// chain the world is drawn through); the particle-system and dynamic-effects managers join it
// with their effects, and until then every request of their kinds answers as for a missing
// manager. Main thread only.
#pragma once

#include "effects/postprocess/PostProcessEffectsManager.h"

#include <cstdint>
#include <string>

class Effect;

class EffectsManager
{
public:
    EffectsManager();
    virtual ~EffectsManager();
    EffectsManager(const EffectsManager&) = delete;
    EffectsManager& operator=(const EffectsManager&) = delete;

    // Makes the sub-managers, replacing any held before. Always true.
    bool Initialize();
    // Releases and empties the sub-managers, in the reverse order of their creation.
    void ReleaseManagers();
    // Each sub-manager's update with the same elapsed milliseconds, in creation order.
    void Update(uint32_t elapsedMs);

    // Loads a particle script or a weapon-trail group of that name; load messages go into the
    // message. False for every other kind.
    bool LoadEffectResource(int32_t kind, const char* name, std::string& message);
    // A new effect of the kind, by its sub-manager, which sets the status; null for kind 1 and
    // unknown kinds, and when the kind's manager is missing.
    Effect* CreateEffect(int32_t kind, const char* name, int32_t& status);
    // True for the bloom, HDR bloom and colour kinds while the post-process manager exists.
    bool UnloadEffectResource(int32_t kind, const char* name);
    // Kind 1: the post-process manager's enabled flag.
    void SetVisible(int32_t kind, bool visible);
    bool IsVisible(int32_t kind) const;
    PostProcessEffectsManager* GetPostProcessEffectsManager() const { return m_postProcess; }
    // Every post-process effect's OnDeviceReset.
    void ReinitializePostProcessEffects();

private:
    PostProcessEffectsManagerPtr m_postProcess;
};
