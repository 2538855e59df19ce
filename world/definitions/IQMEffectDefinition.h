// What every effect definition is to the readers that build it and the effects that play it:
// a kind number and the ability to make an instance of itself for an object, or to play itself on
// an object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class IQMObject;
class IQMEffect;

// The kind every stored definition starts with, also what GetType reports.
enum EffectDefinitionKind : int32_t
{
    kEffectKindParticle = 0,
    kEffectKindSound = 1,
    kEffectKindRoundRobin = 2,
    kEffectKindDeath = 3,
    kEffectKindProjectile = 4,
    kEffectKindTile = 5,
    kEffectKindContainer = 6,
    kEffectKindPositionOffset = 7,
    kEffectKindStencil = 8,
    kEffectKindCollection = 9,
    kEffectKindWait = 10,
    kEffectKindLevelOfDetail = 11,
    kEffectKindPropertyFlag = 12,
    kEffectKindRain = 13,
    kEffectKindSnow = 14,
    kEffectKindEarthquake = 15,
    kEffectKindRandomCollection = 16,
    kEffectKindUserPreferenceFilter = 17,
    kEffectKindFade = 18,
};

class IQMEffectDefinition
{
public:
    virtual ~IQMEffectDefinition() = default;
    // Makes an instance for the object, links it to the object's effects component and starts
    // it; false when the object has no such component or the instance could not be made or
    // linked.
    virtual bool Apply(IQMObject* object) = 0;
    // Makes an instance for the object (which may be null); false when it could not be made.
    // The effect may be empty even on success (a choice that chose nothing).
    virtual bool CreateInstance(IQMObject* object, std::shared_ptr<IQMEffect>& effect) = 0;
    virtual int32_t GetType() const = 0;
};

// A definition list as the records store it, and a map of such lists keyed by a u32.
using QMEffectDefinitionList = std::vector<std::shared_ptr<IQMEffectDefinition>>;
using QMEffectDefinitionMap = std::map<uint32_t, QMEffectDefinitionList>;
