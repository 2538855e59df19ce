// The run-time home of the scripted particle effects: the particle pool, the clock in seconds, the
// queue of emitters that still emit or have live particles (advanced once per frame), the caches
// of compiled scripts, meshes and textures, and the "ParticleSystemRoot" node the particle
// drawing hangs under. The queue and the script cache are guarded by a recursive lock because an
// emitter's update may start another emitter.
#pragma once

#include "core/threads/CriticalSection.h"
#include "effects/particles/EmitterGroup.h"
#include "effects/particles/Particle.h"
#include "effects/particles/PoolFactory.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiPointer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>

class Emitter;
class EmitterEffect;
class NiAVObject;
class NiCamera;
class NiNode;
class NiSourceTexture;

class ParticleSystemManager : public NiObject
{
public:
    ParticleSystemManager();
    ~ParticleSystemManager() override;

    // Makes the root with its depth property and becomes the framework's particle manager.
    // Always true; attaching the root to a scene is the caller's.
    bool Initialize();
    // Records the frame's milliseconds; when enabled, moves the clock on and updates every
    // queued emitter, dropping those that are inactive and have no particles left.
    void Update(uint32_t milliseconds);

    // Compiles the ".ems" script at the path once, cached under its upper-case base name; true
    // when it is cached. Refuses names that could leave the data folders.
    bool LoadScript(const std::string& path, std::string& message);
    // The name a script's path is cached under, as written: its file name without folders and
    // extension.
    static std::string GetScriptName(const std::string& path);
    // A new node running the cached script of that name (any case); null with `notFound` 1 when
    // none is cached.
    EmitterEffect* CreateEmitterEffect(const std::string& name, int32_t& notFound);
    // Drops the cached script unless something besides the cache still holds it.
    bool UnloadScript(const std::string& name);

    // Queues an emitter not queued yet; null is ignored.
    void AddActiveEmitter(Emitter* emitter);
    // True when the emitter was queued and is not any more.
    bool RemoveActiveEmitter(Emitter* emitter);
    // The queued emitters, those of them run by an effect whose updates are on, and their live
    // particles.
    void GetCounts(uint32_t& emitters, uint32_t& runningEffects, uint32_t& liveParticles);

    // A copy of the scene file's first object, read once per path; null when it cannot be read.
    NiPointer<NiAVObject> LoadMesh(const std::string& path);
    // The texture of the file, made once per path; null when it cannot be made.
    NiPointer<NiSourceTexture> LoadTexture(const std::string& path);

    // The enabled flag, and the root culled while it is off.
    void SetEnabled(bool enabled);
    void SetEnabledFlag(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    bool IsRootVisible() const;
    // The root's scale, made positive.
    void SetRootScale(float scale);
    // Writes a copy of the root as the only object of a scene file.
    void SaveRoot(const char* path);
    NiNode* GetRoot() const;
    void SetCamera(NiCamera* camera);

    PoolFactory<Particle>& GetPool() { return m_pool; }
    float GetClock() const { return m_clock; }

private:
    PoolFactory<Particle> m_pool;
    float m_clock = 0.0f;
    bool m_enabled = true;
    CriticalSection m_lock;
    NiPointer<NiNode> m_root;
    std::deque<Emitter*> m_activeEmitters;
    std::map<std::string, EmitterGroupPtr> m_scripts;
    // Scripts being compiled: a script whose particles run itself must not load itself again.
    std::set<std::string> m_loadingScripts;
    std::map<std::string, NiPointer<NiAVObject>> m_meshes;
    std::map<std::string, NiPointer<NiSourceTexture>> m_textures;
};

NiSmartPointer(ParticleSystemManager);
