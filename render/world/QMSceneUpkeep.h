// The scene upkeep run once per frame by the world viewer's update, and what it empties: the
// graphics-refresh queue of objects, the frame listeners called when the roof or the player's
// height changes, and the queue that spreads the release of engine objects over frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class IQMCullObject;
class IQMObject;
class NiObject;

namespace QMSceneGraph
{
// The object's sprites follow it at the next upkeep (animated tiles and foliage); an object
// queued twice is refreshed twice. Main thread.
void QueueGraphicsRefresh(std::shared_ptr<IQMObject> object);
void ProcessGraphicsRefreshQueue();
size_t GetGraphicsRefreshCount();

// Any thread; a null listener is ignored. A listener must not register or unregister from its
// UpdateCulling.
void RegisterFrameListener(IQMCullObject* listener);
// Removes every occurrence; nothing once the scene is gone.
void UnregisterFrameListener(IQMCullObject* listener);
void CallFrameListeners();
size_t GetFrameListenerCount();
// Under the frame-listener lock (the scene's destruction).
void ClearFrameListeners();

// The engine object is released by a later flush; entries go in at the front, and a flush takes
// from the back, so the oldest go first.
void QueueNodeRelease(NiObject* object);
// Adds the frame time; flushes when more than the interval has passed since the last flush.
void TickNodeReleases(float elapsedSeconds);
// Releases a fifth of the pending entries plus one, but at least the minimum.
void FlushNodeReleases();
// Releases every entry at once (the scene's destruction and process exit).
void ShutdownNodeReleases();
size_t GetPendingNodeReleaseCount();
} // namespace QMSceneGraph
