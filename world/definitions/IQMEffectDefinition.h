// What every effect definition is to the readers that build it and the effects that play it:
// a kind number and the ability to make an instance of itself for an object.
#pragma once

#include <cstdint>
#include <memory>

class IQMObject;
class IQMEffect;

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
