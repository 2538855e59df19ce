// The particle manager: its queue of running emitters and their per-frame update, the script,
// mesh and texture caches, and the particle root node.
#include "effects/particles/ParticleSystemManager.h"

#include "effects/framework/EffectsGlobals.h"
#include "effects/particles/Emitter.h"
#include "effects/particles/EmitterEffect.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiZBufferProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
// Names are normalised in buffers of 512 bytes.
constexpr size_t kMaxScriptName = 511;
// The engine's depth test "less or equal".
constexpr uint32_t kDepthTestLessEqual = 3;

// The upper-case file name without folders and extension, and the upper-case extension.
void SplitScriptPath(const std::string& path, std::string& baseName, std::string& extension)
{
    const size_t slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    baseName = MakeEffectsKey(GetEffectsBaseName(path));
    extension = MakeEffectsKey(dot == std::string::npos ? std::string() : file.substr(dot + 1));
}

std::string NormalizeScriptName(const std::string& name)
{
    return MakeEffectsKey(name, kMaxScriptName);
}

void UpdateScene(NiAVObject& scene)
{
    scene.Update(0.0f, true);
    scene.UpdateProperties();
    scene.UpdateEffects();
}
} // namespace

ParticleSystemManager::ParticleSystemManager() = default;

std::string ParticleSystemManager::GetScriptName(const std::string& path)
{
    return GetEffectsBaseName(path);
}

ParticleSystemManager::~ParticleSystemManager()
{
    m_root = nullptr;
    CorvScopeThreadLock lock(&m_lock);
    // The queue first: releasing the scripts may destroy the emitters it lists. Their particles
    // go back to the pool, whose memory goes with the manager.
    for (Emitter* emitter : m_activeEmitters)
    {
        emitter->Kill(&m_pool, false, true);
        emitter->SetRegistered(false);
        emitter->SetOwner(nullptr);
    }
    m_activeEmitters.clear();
    // Groups still held by effects outlive the manager: they must no longer reach it.
    for (auto& [name, group] : m_scripts)
    {
        group->SetOwner(nullptr);
    }
    m_scripts.clear();
    m_meshes.clear();
    m_textures.clear();
    if (GetEffectsParticleManager() == this)
    {
        SetEffectsParticleManager(nullptr);
    }
}

bool ParticleSystemManager::Initialize()
{
    m_root = new NiNode;
    m_root->SetName("ParticleSystemRoot");
    NiZBufferProperty* const depth = new NiZBufferProperty;
    depth->SetZBufferTest(true);
    depth->SetZBufferWrite(false);
    depth->SetTestFunction(kDepthTestLessEqual);
    m_root->AttachProperty(depth);
    m_root->UpdateProperties();
    SetEffectsParticleManager(this);
    return true;
}

void ParticleSystemManager::Update(uint32_t milliseconds)
{
    SetEffectsFrameMilliseconds(milliseconds);
    if (!m_enabled)
    {
        return;
    }
    const float step = static_cast<float>(milliseconds) * 0.001f;
    m_clock += step;
    CorvScopeThreadLock lock(&m_lock);
    // By index: an update may queue another emitter, which would move an iterator's ground.
    for (size_t i = 0; i < m_activeEmitters.size();)
    {
        Emitter* const emitter = m_activeEmitters[i];
        if (emitter == nullptr)
        {
            ++i;
            continue;
        }
        emitter->Update(m_clock, step);
        if (!emitter->IsActive() && emitter->CountLiveParticles() == 0)
        {
            m_activeEmitters.erase(m_activeEmitters.begin() + static_cast<std::ptrdiff_t>(i));
            emitter->SetRegistered(false);
        }
        else
        {
            ++i;
        }
    }
}

bool ParticleSystemManager::LoadScript(const std::string& path, std::string& message)
{
    std::string baseName;
    std::string extension;
    SplitScriptPath(path, baseName, extension);
    {
        CorvScopeThreadLock lock(&m_lock);
        if (m_scripts.count(baseName) != 0)
        {
            return true;
        }
    }
    if (extension.find("EMS") == std::string::npos)
    {
        return false;
    }
    if (!IsSafeEffectFileName(path))
    {
        message = "Can't locate " + path;
        return false;
    }
    {
        CorvScopeThreadLock lock(&m_lock);
        if (!m_loadingScripts.insert(baseName).second)
        {
            message = "Can't compile emitter script for " + path;
            return false;
        }
    }
    EmitterGroupPtr group = new EmitterGroup;
    group->SetOwner(this);
    const bool loaded = group->Load(path.c_str(), message);
    CorvScopeThreadLock lock(&m_lock);
    m_loadingScripts.erase(baseName);
    if (!loaded)
    {
        return false;
    }
    group->SetName(baseName);
    m_scripts.emplace(baseName, group);
    return true;
}

EmitterEffect* ParticleSystemManager::CreateEmitterEffect(const std::string& name, int32_t& notFound)
{
    EmitterGroupPtr group;
    {
        CorvScopeThreadLock lock(&m_lock);
        const auto found = m_scripts.find(NormalizeScriptName(name));
        if (found != m_scripts.end())
        {
            group = found->second;
        }
    }
    if (group == nullptr)
    {
        notFound = 1;
        return nullptr;
    }
    notFound = 0;
    return new EmitterEffect(group);
}

bool ParticleSystemManager::UnloadScript(const std::string& name)
{
    CorvScopeThreadLock lock(&m_lock);
    const auto found = m_scripts.find(NormalizeScriptName(name));
    if (found == m_scripts.end() || found->second->GetRefCount() > 1)
    {
        return false;
    }
    m_scripts.erase(found);
    return true;
}

void ParticleSystemManager::AddActiveEmitter(Emitter* emitter)
{
    if (emitter == nullptr || emitter->IsRegistered())
    {
        return;
    }
    CorvScopeThreadLock lock(&m_lock);
    m_activeEmitters.push_back(emitter);
    emitter->SetRegistered(true);
}

bool ParticleSystemManager::RemoveActiveEmitter(Emitter* emitter)
{
    if (emitter == nullptr || !emitter->IsRegistered())
    {
        return false;
    }
    CorvScopeThreadLock lock(&m_lock);
    const auto found = std::find(m_activeEmitters.begin(), m_activeEmitters.end(), emitter);
    if (found != m_activeEmitters.end())
    {
        m_activeEmitters.erase(found);
    }
    emitter->SetRegistered(false);
    return true;
}

void ParticleSystemManager::GetCounts(uint32_t& emitters, uint32_t& runningEffects, uint32_t& liveParticles)
{
    CorvScopeThreadLock lock(&m_lock);
    emitters = static_cast<uint32_t>(m_activeEmitters.size());
    runningEffects = 0;
    liveParticles = 0;
    for (const Emitter* emitter : m_activeEmitters)
    {
        if (emitter == nullptr)
        {
            continue;
        }
        if (emitter->GetEffect() != nullptr && emitter->GetEffect()->GetUpdatesEnabled())
        {
            ++runningEffects;
        }
        liveParticles += emitter->CountLiveParticles();
    }
}

NiPointer<NiAVObject> ParticleSystemManager::LoadMesh(const std::string& path)
{
    auto found = m_meshes.find(path);
    if (found == m_meshes.end())
    {
        NiStream stream;
        if (!stream.Load(path.c_str()) || stream.GetObjectCount() == 0)
        {
            return nullptr;
        }
        NiPointer<NiAVObject> scene = NiDynamicCast(NiAVObject, stream.GetObjectAt(0));
        if (scene == nullptr)
        {
            return nullptr;
        }
        UpdateScene(*scene);
        found = m_meshes.emplace(path, scene).first;
    }
    NiPointer<NiAVObject> copy = NiDynamicCast(NiAVObject, found->second->Clone());
    if (copy != nullptr)
    {
        UpdateScene(*copy);
    }
    return copy;
}

NiPointer<NiSourceTexture> ParticleSystemManager::LoadTexture(const std::string& path)
{
    const auto found = m_textures.find(path);
    if (found != m_textures.end())
    {
        return found->second;
    }
    NiPointer<NiSourceTexture> texture = NiSourceTexture::Create(path.c_str());
    if (texture != nullptr)
    {
        m_textures.emplace(path, texture);
    }
    return texture;
}

void ParticleSystemManager::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_root != nullptr)
    {
        m_root->SetAppCulled(!enabled);
    }
}

bool ParticleSystemManager::IsRootVisible() const
{
    return m_root != nullptr && !m_root->GetAppCulled();
}

void ParticleSystemManager::SetRootScale(float scale)
{
    if (m_root != nullptr)
    {
        m_root->SetScale(std::fabs(scale));
        m_root->Update(0.0f, true);
    }
}

void ParticleSystemManager::SaveRoot(const char* path)
{
    if (m_root == nullptr)
    {
        return;
    }
    NiPointer<NiAVObject> copy = NiDynamicCast(NiAVObject, m_root->Clone());
    if (copy == nullptr)
    {
        return;
    }
    UpdateScene(*copy);
    NiStream stream;
    stream.InsertObject(copy);
    stream.Save(path);
}

NiNode* ParticleSystemManager::GetRoot() const
{
    return m_root;
}

void ParticleSystemManager::SetCamera(NiCamera* camera)
{
    SetEffectsCamera(camera);
}
