// Several effect instances that play, move, hide and end as one: what the collection kinds of
// definitions and multi-definition collections make. The container owns its children and
// forwards every operation to them; it is updated from one place only (the active-effect list or
// an outer container), so each child is updated once a frame.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "world/definitions/IQMEffect.h"

#include <list>
#include <memory>

class QMEffectContainerDefinition;

class QMEffectContainer final : public IQMEffect
{
public:
    static constexpr int32_t kType = 6;

    QMEffectContainer() = default;
    // Lets the children go without shutting them down.
    ~QMEffectContainer() override;
    QMEffectContainer(const QMEffectContainer&) = delete;
    QMEffectContainer& operator=(const QMEffectContainer&) = delete;

    bool Initialize(const QMEffectContainerDefinition& definition);
    bool AddEffect(const std::shared_ptr<IQMEffect>& effect);
    // Every entry that holds the effect.
    bool RemoveEffect(const IQMEffect* effect);
    size_t GetChildCount() const { return m_children.size(); }
    const std::list<std::shared_ptr<IQMEffect>>& GetChildren() const { return m_children; }

    // The children's results are not used.
    bool Start() override;
    bool Stop() override;
    void SetHidden(bool hidden) override;
    bool IsHidden() const override { return m_hidden; }
    // True once every child has finished and been dropped, and for no children at all.
    bool IsFinished() const override { return m_children.empty(); }
    // Every child's update, then finished children are shut down and dropped.
    bool Update(float elapsedSeconds) override;
    bool Shutdown() override;
    NiPoint3 GetPosition() const override { return m_position; }
    void SetPosition(const NiPoint3& point) override;
    void SetCellPosition(const QMCellPosition& cell) override;
    int32_t GetType() const override { return kType; }

private:
    NiPoint3 m_position{0.0f, 0.0f, 0.0f};
    std::list<std::shared_ptr<IQMEffect>> m_children;
    bool m_hidden = false;
};
