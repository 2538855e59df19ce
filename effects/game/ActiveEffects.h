// The active-effect list: every running top-level effect, updated once a frame and shut down and
// dropped once finished; the effects framework set up and torn down with the world viewer; and
// the effects lock around the framework's update. Main thread, but for the lock.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class EffectsManager;
class IQMEffect;
class IQMEffectDefinition;
class IQMObject;
class ParticleSystemManager;

// The definition's instance for the object (which may be null), entered in the list when one was
// made. On failure the effect is emptied and nothing is entered; success may give no effect.
bool CreateAndRegisterEffect(IQMEffectDefinition& definition, IQMObject* object,
                             std::shared_ptr<IQMEffect>& effect);

// The world viewer's frame: TickActiveEffects, then UpdateEffectManagers.
void UpdateActiveEffects(float elapsedSeconds);
// Every listed effect's update in list order; one that is then finished is shut down and dropped
// (so an effect finished when it is made still gets one update). Effects listed during the walk
// are updated in the same walk.
void TickActiveEffects(float elapsedSeconds);
// Under the effects lock: the framework's managers with the elapsed milliseconds, truncated.
void UpdateEffectManagers(float elapsedSeconds);

// Points the effects framework at the world viewer's camera and sprite orientation and at
// "Data/Effects", makes the effects manager when there is none, initialises it and attaches its
// particle root to the effects layer. True.
bool InitializeEffects();
// Shuts every listed effect down in list order and empties the list; effects listed by those
// shutdowns are shut down too.
void ClearActiveEffects();
// ClearActiveEffects, empties the scene cache of the particle effects, drops the particle
// manager and deletes the effects manager. True.
bool ShutdownEffects();
// The effects manager's particle manager, kept for the scripted particle effects; null outside
// InitializeEffects and ShutdownEffects.
ParticleSystemManager* GetGameParticleManager();
// Null outside InitializeEffects and ShutdownEffects.
EffectsManager* GetGameEffectsManager();

size_t GetActiveEffectCount();
bool IsActiveEffect(const IQMEffect* effect);
// The listed effects in list order, held for the caller.
std::vector<std::shared_ptr<IQMEffect>> GetActiveEffects();

// The effects lock, taken for writing (recursively, by one thread) around the framework's update
// and by the effects that create framework effects.
void LockEffectsExclusive();
void UnlockEffects();
