// The process-wide list of animation components that advance every world-viewer update, in the
// order they were added, under one lock.
#pragma once

class QMAnimatedComponent
{
public:
    virtual ~QMAnimatedComponent() = default;
    // Advances the animation by a frame time in seconds.
    virtual void Update(float elapsedSeconds) = 0;
};

namespace AnimatedComponentList
{
// Appends the component; false for null. A component may be listed more than once.
bool Add(QMAnimatedComponent* component);
// Removes every entry of the component. A component leaves the list before it is destroyed.
void Remove(QMAnimatedComponent* component);
// Calls every listed component with the time clamped to at most 0.1 s, under the list's lock;
// an update may remove its own component.
void UpdateAll(float elapsedSeconds);
bool Contains(const QMAnimatedComponent* component);
void Clear();
} // namespace AnimatedComponentList
