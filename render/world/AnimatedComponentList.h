// The process-wide list of animation components that advance every world-viewer update, in the
// order they were registered, under one lock.
#pragma once

class QMAnimatedComponent
{
public:
    virtual ~QMAnimatedComponent() = default;
    // Advances the animation by a frame time in seconds.
    virtual void UpdateAnimation(float elapsedSeconds) = 0;
};

// Appends the component; false for null. A component may be listed more than once.
bool RegisterAnimatedComponent(QMAnimatedComponent* component);
// Removes every entry of the component; true. A component leaves the list before it is destroyed.
bool UnregisterAnimatedComponent(QMAnimatedComponent* component);
// Calls every listed component with the time clamped to at most 0.1 s, under the list's lock;
// an update may unregister its own component.
void UpdateAnimatedComponents(float elapsedSeconds);
// Empties the list; true.
bool ClearAnimatedComponents();
// The empty list at start, and emptied at the end.
void InitializeAnimatedComponents();
void ShutdownAnimatedComponents();
bool IsAnimatedComponentRegistered(const QMAnimatedComponent* component);
