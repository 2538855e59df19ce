// The entry object of the effects framework: it owns the managers that run effects and passes
// the frame's time and the by-kind requests to them. It holds the particle-system manager (the
// scripted particle effects), the post-process manager (the chain the world is drawn through)
// and the dynamic-effects manager (the weapon trails). Main thread only.
#pragma once

#include "effects/framework/DynamicEffectsManager.h"
#include "effects/particles/ParticleSystemManager.h"
#include "effects/postprocess/PostProcessEffectsManager.h"

#include <cstdint>
#include <string>

class Effect;
class NiCamera;
class NiNode;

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
    // True for the bloom, HDR bloom and colour kinds while the post-process manager exists; false
    // for trails, whose groups are only dropped all at once (ClearDynamicEffects).
    bool UnloadEffectResource(int32_t kind, const char* name);
    // Kind 0: the particle manager's enabled flag and its root's visibility; kind 1: the
    // post-process manager's enabled flag.
    void SetVisible(int32_t kind, bool visible);
    bool IsVisible(int32_t kind) const;
    // The running emitters, those of them run by an effect whose updates are on, and the live
    // particles; all 0 without a particle manager.
    void GetParticleStatistics(uint32_t& emitters, uint32_t& runningEffects, uint32_t& liveParticles) const;
    // Kind 0 and a camera: the camera particle quads face.
    void SetCamera(int32_t kind, NiCamera* camera);
    NiNode* GetParticleRoot() const;
    // Kind 0: the particle manager's update runs only while the flag is set.
    void SetParticlesEnabled(int32_t kind, bool enabled);
    // Kind 0: writes the particle root to a scene file. Always false.
    bool SaveParticleScene(int32_t kind, const char* path);
    // The per-axis factors every particle sequence's gravity is multiplied by.
    void SetGravityScale(float x, float y, float z);
    // Every weapon-trail group the dynamic-effects manager holds is dropped.
    void ClearDynamicEffects();
    // The node the weapon trails hang under, while the dynamic-effects manager exists.
    NiNode* GetDynamicEffectsRoot() const;
    ParticleSystemManager* GetParticleSystemManager() const { return m_particles; }
    PostProcessEffectsManager* GetPostProcessEffectsManager() const { return m_postProcess; }
    DynamicEffectsManager* GetDynamicEffectsManager() const { return m_dynamic; }
    // Every post-process effect's OnDeviceReset.
    void ReinitializePostProcessEffects();

private:
    ParticleSystemManagerPtr m_particles;
    PostProcessEffectsManagerPtr m_postProcess;
    DynamicEffectsManagerPtr m_dynamic;
};
