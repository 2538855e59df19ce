// Components that keep their owner and otherwise do nothing. Test components derive from them
// and override only the slots they watch.
#pragma once

#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>
#include <memory>

// A component of the type given, over the interface given.
template <class Component> class QuietComponent : public Component
{
public:
    explicit QuietComponent(int32_t type) : m_type(type) {}

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        m_owner = owner;
        return true;
    }
    bool Detach() override { return true; }
    int32_t GetType() const override { return m_type; }
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}

private:
    int32_t m_type;
    std::weak_ptr<IQMObject> m_owner;
};

// A graphics component (over the graphics interface or the mobile animation one) of the kind
// given, always ready, built or not as told.
template <class Graphics = IQMObjectGraphics> class QuietGraphics : public QuietComponent<Graphics>
{
public:
    explicit QuietGraphics(int32_t kind, bool built = true)
        : QuietComponent<Graphics>(kComponentGraphics), m_kind(kind), m_built(built)
    {
    }

    bool IsReady() const override { return true; }
    int32_t GetKind() const override { return m_kind; }
    void Build() override {}
    void Unbuild() override {}
    bool IsBuilt() const override { return m_built; }
    void AttachToNode(NiNode*, bool) override {}
    NiAVObject* GetAttachedPickNode() const override { return nullptr; }
    void RefreshPlacement() override {}
    void SetMultiId(uint64_t) override {}

private:
    int32_t m_kind;
    bool m_built;
};
