// The active-effect list, the effects manager's life with the world viewer and the effects lock.
#include "effects/game/ActiveEffects.h"

#include "core/threads/ReadWriteLock.h"
#include "effects/framework/EffectsGlobals.h"
#include "effects/game/EffectNifCache.h"
#include "effects/manager/EffectsManager.h"
#include "engine/core/NiNode.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldViewer.h"
#include "world/definitions/IQMEffect.h"
#include "world/definitions/IQMEffectDefinition.h"

#include <algorithm>
#include <list>

namespace
{
std::list<std::shared_ptr<IQMEffect>> g_activeEffects;
std::unique_ptr<EffectsManager> g_effectsManager;
ParticleSystemManagerPtr g_particleManager;
constexpr const char* kEffectsDataFolder = "Data/Effects";

ReadWriteLock& EffectsLock()
{
    static ReadWriteLock lock;
    return lock;
}
} // namespace

bool CreateAndRegisterEffect(IQMEffectDefinition& definition, IQMObject* object,
                             std::shared_ptr<IQMEffect>& effect)
{
    if (!definition.CreateInstance(object, effect))
    {
        effect.reset();
        return false;
    }
    if (effect != nullptr)
    {
        g_activeEffects.push_back(effect);
    }
    return true;
}

void UpdateActiveEffects(float elapsedSeconds)
{
    TickActiveEffects(elapsedSeconds);
    UpdateEffectManagers(elapsedSeconds);
}

void TickActiveEffects(float elapsedSeconds)
{
    auto entry = g_activeEffects.begin();
    while (entry != g_activeEffects.end())
    {
        // Held for its turn: its update may drop other references to it.
        const std::shared_ptr<IQMEffect> effect = *entry;
        effect->Update(elapsedSeconds);
        if (effect->IsFinished())
        {
            effect->Shutdown();
            entry = g_activeEffects.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
}

void UpdateEffectManagers(float elapsedSeconds)
{
    if (g_effectsManager == nullptr)
    {
        return;
    }
    const auto milliseconds = elapsedSeconds > 0.0f ? static_cast<uint32_t>(elapsedSeconds * 1000.0f) : 0u;
    LockEffectsExclusive();
    g_effectsManager->Update(milliseconds);
    UnlockEffects();
}

bool InitializeEffects()
{
    if (const QMWorldViewer* viewer = QMWorldViewer::GetInstance())
    {
        SetEffectsCamera(viewer->GetCamera());
        SetEffectsGravityScale(viewer->GetBillboardRotation().GetCol(2));
    }
    SetEffectsTextureFolder(kEffectsDataFolder);
    SetEffectsModelFolder(kEffectsDataFolder);
    if (g_effectsManager == nullptr)
    {
        g_effectsManager = std::make_unique<EffectsManager>();
    }
    g_effectsManager->Initialize();
    g_particleManager = g_effectsManager->GetParticleSystemManager();
    if (g_particleManager != nullptr)
    {
        QMSceneGraph::AttachToLayer(QMSceneGraph::kLayerDrawKind5, g_particleManager->GetRoot());
    }
    return true;
}

void ClearActiveEffects()
{
    // Taken out first: a shutdown may reach back into the list, and an effect it starts (the
    // fade to death starts the death effect) is shut down in turn.
    while (!g_activeEffects.empty())
    {
        std::list<std::shared_ptr<IQMEffect>> effects;
        effects.swap(g_activeEffects);
        for (const std::shared_ptr<IQMEffect>& effect : effects)
        {
            effect->Shutdown();
        }
    }
}

bool ShutdownEffects()
{
    ClearActiveEffects();
    ClearEffectNifCache();
    g_particleManager = nullptr;
    g_effectsManager.reset();
    return true;
}

ParticleSystemManager* GetGameParticleManager()
{
    return g_particleManager;
}

EffectsManager* GetGameEffectsManager()
{
    return g_effectsManager.get();
}

size_t GetActiveEffectCount()
{
    return g_activeEffects.size();
}

bool IsActiveEffect(const IQMEffect* effect)
{
    return std::any_of(g_activeEffects.begin(), g_activeEffects.end(),
                       [effect](const std::shared_ptr<IQMEffect>& entry) { return entry.get() == effect; });
}

std::vector<std::shared_ptr<IQMEffect>> GetActiveEffects()
{
    return {g_activeEffects.begin(), g_activeEffects.end()};
}

void LockEffectsExclusive()
{
    EffectsLock().LockWrite();
}

void UnlockEffects()
{
    EffectsLock().Unlock();
}
