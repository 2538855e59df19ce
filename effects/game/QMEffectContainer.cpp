// The container's forwarding of every operation to its children.
#include "effects/game/QMEffectContainer.h"

QMEffectContainer::~QMEffectContainer()
{
    m_children.clear();
}

bool QMEffectContainer::Initialize(const QMEffectContainerDefinition&)
{
    return true;
}

bool QMEffectContainer::AddEffect(const std::shared_ptr<IQMEffect>& effect)
{
    m_children.push_back(effect);
    return true;
}

bool QMEffectContainer::RemoveEffect(const IQMEffect* effect)
{
    m_children.remove_if([effect](const std::shared_ptr<IQMEffect>& child) { return child.get() == effect; });
    return true;
}

bool QMEffectContainer::Start()
{
    for (const std::shared_ptr<IQMEffect>& child : m_children)
    {
        child->Start();
    }
    return true;
}

bool QMEffectContainer::Stop()
{
    for (const std::shared_ptr<IQMEffect>& child : m_children)
    {
        child->Stop();
    }
    return true;
}

void QMEffectContainer::SetHidden(bool hidden)
{
    m_hidden = hidden;
    for (const std::shared_ptr<IQMEffect>& child : m_children)
    {
        child->SetHidden(hidden);
    }
}

bool QMEffectContainer::Update(float elapsedSeconds)
{
    for (const std::shared_ptr<IQMEffect>& child : m_children)
    {
        child->Update(elapsedSeconds);
    }
    auto entry = m_children.begin();
    while (entry != m_children.end())
    {
        const std::shared_ptr<IQMEffect> child = *entry;
        if (child->IsFinished())
        {
            child->Shutdown();
            entry = m_children.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
    return true;
}

bool QMEffectContainer::Shutdown()
{
    // Taken out first: a child's shutdown may reach back into the container.
    std::list<std::shared_ptr<IQMEffect>> children;
    children.swap(m_children);
    for (const std::shared_ptr<IQMEffect>& child : children)
    {
        child->Shutdown();
    }
    return true;
}

void QMEffectContainer::SetPosition(const NiPoint3& point)
{
    m_position = point;
    for (const std::shared_ptr<IQMEffect>& child : m_children)
    {
        child->SetPosition(point);
    }
}

void QMEffectContainer::SetCellPosition(const QMCellPosition& cell)
{
    for (const std::shared_ptr<IQMEffect>& child : m_children)
    {
        child->SetCellPosition(cell);
    }
}
