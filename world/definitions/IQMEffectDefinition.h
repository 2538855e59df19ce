// What every effect definition is to the readers that build it and the effects that play it:
// a kind number and the ability to make an instance of itself for an object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class IQMObject;
class IQMEffect;

// The kind every stored definition starts with, also what GetTypeId reports.
enum EffectKind : uint32_t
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
    // Plays the definition on the object through its effects component; ok is false when the
    // object has none or the instance could not be made or started.
    virtual void Apply(bool& ok, IQMObject* object) = 0;
    virtual std::shared_ptr<IQMEffect> CreateInstance() = 0;
    virtual uint32_t GetTypeId() const = 0;
};

// A definition list as the records store it, and a map of such lists keyed by a u32.
using QMEffectDefinitionList = std::vector<std::shared_ptr<IQMEffectDefinition>>;
using QMEffectDefinitionMap = std::map<uint32_t, QMEffectDefinitionList>;
