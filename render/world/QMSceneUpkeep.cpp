// The per-frame upkeep and its queues.
#include "render/world/QMSceneUpkeep.h"

#include "engine/core/NiObject.h"
#include "engine/core/NiPointer.h"
#include "render/components/IQMCullObject.h"
#include "render/components/QMObjectComponentGraphics.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMSceneGraph.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectTypes.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

namespace QMSceneGraph
{
namespace
{
// Main thread only.
std::vector<std::shared_ptr<IQMObject>> g_refreshQueue;

std::recursive_mutex g_frameListenerLock;
std::vector<IQMCullObject*> g_frameListeners;

// Engine objects whose release is spread over frames.
struct NodeReleaseQueue
{
    std::deque<NiPointer<NiObject>> entries;
    uint32_t pending = 0;
    float elapsed = 0.0f;
    float interval = 1.0f;
    float fraction = 0.2f;
    uint32_t minimum = 20;
    std::mutex lock;
};
NodeReleaseQueue g_releases;

void FlushLocked()
{
    uint32_t count = static_cast<uint32_t>(static_cast<float>(g_releases.pending) * g_releases.fraction) + 1;
    count = std::max(count, g_releases.minimum);
    for (uint32_t i = 0; i < count && !g_releases.entries.empty(); ++i)
    {
        g_releases.entries.pop_back();
        --g_releases.pending;
    }
}
} // namespace

void QueueGraphicsRefresh(std::shared_ptr<IQMObject> object)
{
    if (object != nullptr)
    {
        g_refreshQueue.push_back(std::move(object));
    }
}

void ProcessGraphicsRefreshQueue()
{
    // Taken out first: a refresh may queue its object again for the next upkeep.
    std::vector<std::shared_ptr<IQMObject>> queue;
    queue.swap(g_refreshQueue);
    for (const std::shared_ptr<IQMObject>& object : queue)
    {
        const auto graphics =
            std::dynamic_pointer_cast<QMObjectComponentGraphics>(object->GetComponent(kComponentGraphics));
        if (graphics == nullptr)
        {
            continue;
        }
        const int32_t kind = graphics->GetGraphicsKind();
        if (kind == kGraphicsFoliage || kind == kGraphicsAnimatedTile)
        {
            graphics->RepositionVertices();
        }
    }
}

size_t GetGraphicsRefreshCount()
{
    return g_refreshQueue.size();
}

void RegisterFrameListener(IQMCullObject* listener)
{
    if (listener == nullptr)
    {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(g_frameListenerLock);
    g_frameListeners.push_back(listener);
}

void UnregisterFrameListener(IQMCullObject* listener)
{
    if (!IsInitialised() || listener == nullptr)
    {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(g_frameListenerLock);
    g_frameListeners.erase(std::remove(g_frameListeners.begin(), g_frameListeners.end(), listener),
                           g_frameListeners.end());
}

void CallFrameListeners()
{
    std::lock_guard<std::recursive_mutex> lock(g_frameListenerLock);
    for (IQMCullObject* listener : g_frameListeners)
    {
        listener->UpdateCulling();
    }
}

size_t GetFrameListenerCount()
{
    std::lock_guard<std::recursive_mutex> lock(g_frameListenerLock);
    return g_frameListeners.size();
}

void ClearFrameListeners()
{
    std::lock_guard<std::recursive_mutex> lock(g_frameListenerLock);
    g_frameListeners.clear();
}

void QueueNodeRelease(NiObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(g_releases.lock);
    g_releases.entries.emplace_front(object);
    ++g_releases.pending;
}

void TickNodeReleases(float elapsedSeconds)
{
    std::lock_guard<std::mutex> lock(g_releases.lock);
    g_releases.elapsed += elapsedSeconds;
    if (g_releases.elapsed > g_releases.interval)
    {
        g_releases.elapsed = 0.0f;
        FlushLocked();
    }
}

void FlushNodeReleases()
{
    std::lock_guard<std::mutex> lock(g_releases.lock);
    FlushLocked();
}

void ShutdownNodeReleases()
{
    std::deque<NiPointer<NiObject>> entries;
    {
        std::lock_guard<std::mutex> lock(g_releases.lock);
        entries.swap(g_releases.entries);
        g_releases.pending = 0;
        g_releases.elapsed = 0.0f;
    }
}

size_t GetPendingNodeReleaseCount()
{
    std::lock_guard<std::mutex> lock(g_releases.lock);
    return g_releases.pending;
}

void Update(float elapsedSeconds)
{
    ReleaseIdleChunks();
    ProcessPendingPickDetaches();
    RepositionMovedSprites();
    ProcessGraphicsRefreshQueue();
    TickNodeReleases(elapsedSeconds);
}
} // namespace QMSceneGraph
