// The interface of every component of a world object. A component keeps only a weak pointer to
// its owner; the owner's map holds the one lasting reference to the component.
#pragma once

#include <cstdint>
#include <memory>

class IQMObject;
class IQMObjectDefinition;
class IQMObjectEffects;
class IQMObjectGraphics;
class IQMObjectLighting;
class QMObjectComponentObjectStatus;

class IQMObjectComponent
{
public:
    virtual ~IQMObjectComponent() = default;

    // Binds the component to its owner; on false the caller does not add it.
    virtual bool Attach(const std::shared_ptr<IQMObject>& owner,
                        const std::shared_ptr<const IQMObjectDefinition>& definition) = 0;
    // Undoes what Attach and later operations set up; the owner calls it when the component
    // leaves the map.
    virtual bool Detach() = 0;
    virtual int32_t GetType() const = 0;
    // Null once the owner is gone.
    virtual std::shared_ptr<IQMObject> GetOwner() const = 0;
    virtual void OnObjectChanged(int32_t change) = 0;

    // The component as one of the rendering interfaces or as a status, or null: paths that visit
    // many objects find them without a run-time type search, which compares type names.
    virtual IQMObjectGraphics* AsGraphics() { return nullptr; }
    virtual IQMObjectLighting* AsLighting() { return nullptr; }
    virtual IQMObjectEffects* AsEffects() { return nullptr; }
    virtual QMObjectComponentObjectStatus* AsObjectStatus() { return nullptr; }
};

using QMObjectComponentPtr = std::shared_ptr<IQMObjectComponent>;
