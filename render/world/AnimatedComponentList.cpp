// One recursive lock guards the list, so a component may register or unregister from its own
// update; the walk goes by index and skips what a removal moved past.
#include "render/world/AnimatedComponentList.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
constexpr float kMaxAnimationStep = 0.1f;

std::recursive_mutex& AnimatedListLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::vector<QMAnimatedComponent*>& AnimatedEntries()
{
    static std::vector<QMAnimatedComponent*> entries;
    return entries;
}
} // namespace

bool RegisterAnimatedComponent(QMAnimatedComponent* component)
{
    if (component == nullptr)
    {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(AnimatedListLock());
    AnimatedEntries().push_back(component);
    return true;
}

bool UnregisterAnimatedComponent(QMAnimatedComponent* component)
{
    std::lock_guard<std::recursive_mutex> guard(AnimatedListLock());
    std::vector<QMAnimatedComponent*>& entries = AnimatedEntries();
    entries.erase(std::remove(entries.begin(), entries.end(), component), entries.end());
    return true;
}

void UpdateAnimatedComponents(float elapsedSeconds)
{
    const float step = std::min(elapsedSeconds, kMaxAnimationStep);
    std::lock_guard<std::recursive_mutex> guard(AnimatedListLock());
    std::vector<QMAnimatedComponent*>& entries = AnimatedEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        QMAnimatedComponent* const component = entries[i];
        if (component == nullptr)
        {
            continue;
        }
        component->UpdateAnimation(step);
        // A component that unregistered itself shifted the rest down by one.
        if (i < entries.size() && entries[i] != component)
        {
            --i;
        }
    }
}

bool ClearAnimatedComponents()
{
    std::lock_guard<std::recursive_mutex> guard(AnimatedListLock());
    AnimatedEntries().clear();
    return true;
}

void InitializeAnimatedComponents()
{
    ClearAnimatedComponents();
}

void ShutdownAnimatedComponents()
{
    std::lock_guard<std::recursive_mutex> guard(AnimatedListLock());
    std::vector<QMAnimatedComponent*>().swap(AnimatedEntries());
}

bool IsAnimatedComponentRegistered(const QMAnimatedComponent* component)
{
    std::lock_guard<std::recursive_mutex> guard(AnimatedListLock());
    const std::vector<QMAnimatedComponent*>& entries = AnimatedEntries();
    return std::find(entries.begin(), entries.end(), component) != entries.end();
}
