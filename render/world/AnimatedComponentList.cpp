// One recursive lock guards the list, so a component may add or remove entries from its own
// update; the walk goes by index and skips what a removal moved past.
#include "render/world/AnimatedComponentList.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace AnimatedComponentList
{
namespace
{
constexpr float kMaxStep = 0.1f;

std::recursive_mutex& ListLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::vector<QMAnimatedComponent*>& Entries()
{
    static std::vector<QMAnimatedComponent*> entries;
    return entries;
}
} // namespace

bool Add(QMAnimatedComponent* component)
{
    if (component == nullptr)
    {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    Entries().push_back(component);
    return true;
}

void Remove(QMAnimatedComponent* component)
{
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    std::vector<QMAnimatedComponent*>& entries = Entries();
    entries.erase(std::remove(entries.begin(), entries.end(), component), entries.end());
}

void UpdateAll(float elapsedSeconds)
{
    const float step = std::min(elapsedSeconds, kMaxStep);
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    std::vector<QMAnimatedComponent*>& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        QMAnimatedComponent* const component = entries[i];
        component->Update(step);
        // A component that removed itself shifted the rest down by one.
        if (i < entries.size() && entries[i] != component)
        {
            --i;
        }
    }
}

bool Contains(const QMAnimatedComponent* component)
{
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    const std::vector<QMAnimatedComponent*>& entries = Entries();
    return std::find(entries.begin(), entries.end(), component) != entries.end();
}

void Clear()
{
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    Entries().clear();
}
} // namespace AnimatedComponentList
