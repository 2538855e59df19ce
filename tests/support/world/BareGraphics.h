// A graphics component of a chosen kind whose built form is a bare node hung where it is told:
// enough for tests of the world viewer and the object model that need a component of a kind
// without drawing anything.
#pragma once

#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointer.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectTypes.h"

#include <memory>

class BareGraphics final : public IQMMobileAnimation
{
public:
    explicit BareGraphics(int32_t kind) : m_kind(kind) {}
    ~BareGraphics() override { Unbuild(); }

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        m_owner = owner;
        return owner != nullptr;
    }
    bool Detach() override
    {
        Unbuild();
        return true;
    }
    int32_t GetType() const override { return kComponentGraphics; }
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}
    bool IsReady() const override { return true; }
    int32_t GetKind() const override { return m_kind; }
    // Without a running engine there is nothing to build.
    void Build() override
    {
        Unbuild();
        if (NiIsInitialized())
            m_node = new NiNode;
    }
    void Unbuild() override
    {
        if (m_node != nullptr && m_node->GetParent() != nullptr)
            m_node->GetParent()->DetachChild(m_node);
        m_node = nullptr;
    }
    bool IsBuilt() const override { return m_node != nullptr; }
    void AttachToNode(NiNode* node, bool flag) override
    {
        if (m_node != nullptr && node != nullptr)
            node->AttachChild(m_node, flag);
    }
    NiAVObject* GetAttachedPickNode() const override { return m_node; }
    void RefreshPlacement() override {}
    void SetMultiId(uint64_t) override {}
    int32_t GetShownDirection() const override { return m_direction; }
    void SetShownDirection(int32_t direction) override { m_direction = direction; }
    bool SetStance(int32_t) override { return true; }
    void Refresh() override {}

private:
    int32_t m_kind;
    std::weak_ptr<IQMObject> m_owner;
    NiPointer<NiNode> m_node;
    int32_t m_direction = kDirectionNone;
};
