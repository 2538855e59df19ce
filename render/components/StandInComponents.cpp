// The bare rendering components.
#include "render/components/StandInComponents.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointer.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"

namespace
{
// A graphics component of one kind whose built form is a bare pick node.
class StandInGraphics final : public IQMMobileAnimation
{
public:
    StandInGraphics(int32_t kind, bool canAttach) : m_kind(kind), m_canAttach(canAttach) {}
    ~StandInGraphics() override { Unbuild(); }

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        if (!m_canAttach || owner == nullptr)
        {
            return false;
        }
        m_owner = owner;
        return true;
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
        {
            m_node = new NiNode;
        }
    }
    void Unbuild() override
    {
        // The node's own parent link: a layer may have been emptied or destroyed meanwhile.
        if (m_node != nullptr && m_node->GetParent() != nullptr)
        {
            m_node->GetParent()->DetachChild(m_node);
        }
        m_node = nullptr;
    }
    bool IsBuilt() const override { return m_node != nullptr; }
    void AttachToNode(NiNode* node, bool flag) override
    {
        if (m_node != nullptr && node != nullptr)
        {
            node->AttachChild(m_node, flag);
        }
    }
    void RefreshPlacement() override {}
    void SetMultiId(uint64_t multiId) override { m_multiId = multiId; }

    int32_t GetShownDirection() const override { return m_direction; }
    void SetShownDirection(int32_t direction) override { m_direction = direction; }
    bool SetStance(int32_t) override { return true; }
    void Refresh() override {}

private:
    int32_t m_kind;
    bool m_canAttach;
    std::weak_ptr<IQMObject> m_owner;
    NiPointer<NiNode> m_node;
    uint64_t m_multiId = 0;
    int32_t m_direction = kDirectionNone;
};
} // namespace

std::shared_ptr<IQMObjectGraphics> CreateStandInGraphics(int32_t kind, bool canAttach)
{
    return std::make_shared<StandInGraphics>(kind, canAttach);
}
