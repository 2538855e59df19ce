// Layer roots, their locks and the queue of pick nodes waiting to leave the pick layer.
#include "render/world/QMSceneGraph.h"

#include "core/threads/ReadWriteLock.h"
#include "core/threads/ThreadManager.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMSceneUpkeep.h"

#include <array>
#include <atomic>
#include <deque>

namespace QMSceneGraph
{
namespace
{
// The locks outlive every root: they are made at static initialisation and never replaced.
std::array<ReadWriteLock, kLayerCount> g_locks;
std::array<NiPointer<NiNode>, kLayerCount> g_roots;
std::array<int32_t, kDrawKindCount> g_drawKindLayers = {-1, -1, -1, -1, -1, -1};
std::atomic<bool> g_initialised{false};
// Touched only on the main thread, so it needs no lock of its own.
std::deque<NiPointer<NiAVObject>> g_pendingPickDetaches;

bool IsLayer(int32_t layer)
{
    return layer >= 0 && layer < kLayerCount;
}

bool OnMainThread()
{
    const thread_monitor::ThreadManager* manager = thread_monitor::ThreadManager::Get();
    return manager != nullptr && manager->IsMainThread();
}
} // namespace

void CreateLayers()
{
    g_drawKindLayers = {kLayerDrawKind0, kLayerDrawKind1, kLayerDrawKind2,
                        kLayerShadows,   kLayerDrawKind4, kLayerDrawKind5};
    // Without a running engine no node can be made: the roots stay empty.
    for (int32_t layer = 0; layer < kLayerCount && NiIsInitialized(); ++layer)
    {
        NiPointer<NiNode> root = new NiNode(kLayerChildCapacity);
        g_roots[static_cast<size_t>(layer)] = root;
        root->Update(0.0f, true);
        root->UpdateProperties();
        root->UpdateEffects();
    }
    g_initialised.store(true);
}

void DestroyLayers()
{
    ProcessPendingPickDetaches();
    for (NiPointer<NiNode>& root : g_roots)
    {
        root = nullptr;
    }
    ClearDrawListChunks();
    ClearFrameListeners();
    ShutdownNodeReleases();
    g_initialised.store(false);
}

bool IsInitialised()
{
    return g_initialised.load();
}

NiPointer<NiNode> GetLayer(int32_t layer)
{
    return IsLayer(layer) ? g_roots[static_cast<size_t>(layer)] : NiPointer<NiNode>();
}

int32_t GetDrawKindLayer(int32_t kind)
{
    return kind >= 0 && kind < kDrawKindCount ? g_drawKindLayers[static_cast<size_t>(kind)] : -1;
}

void LockLayerExclusive(int32_t layer)
{
    if (IsLayer(layer))
    {
        g_locks[static_cast<size_t>(layer)].LockWrite();
    }
}

void LockLayerShared(int32_t layer)
{
    if (IsLayer(layer))
    {
        g_locks[static_cast<size_t>(layer)].LockRead();
    }
}

void UnlockLayer(int32_t layer)
{
    if (IsLayer(layer))
    {
        g_locks[static_cast<size_t>(layer)].Unlock();
    }
}

LayerLock::LayerLock(int32_t layer, bool exclusive) : m_layer(layer)
{
    if (exclusive)
    {
        LockLayerExclusive(layer);
    }
    else
    {
        LockLayerShared(layer);
    }
}

LayerLock::~LayerLock()
{
    UnlockLayer(m_layer);
}

namespace
{
void AttachUnderLock(int32_t layer, NiAVObject* node, bool updateBound)
{
    if (node == nullptr || !IsLayer(layer))
    {
        return;
    }
    LayerLock lock(layer, true);
    NiNode* const root = g_roots[static_cast<size_t>(layer)];
    if (root == nullptr)
    {
        return;
    }
    root->AttachChild(node, true);
    if (updateBound)
    {
        node->Update(0.0f, true);
    }
    else
    {
        node->UpdateDownwardPass(0.0f, true);
    }
    node->UpdateProperties();
    node->UpdateEffects();
}
} // namespace

void AttachToLayer(int32_t layer, NiAVObject* node)
{
    AttachUnderLock(layer, node, true);
}

void AttachToLayerDeferringBound(int32_t layer, NiAVObject* node)
{
    AttachUnderLock(layer, node, false);
}

void UpdateLayerBound(int32_t layer)
{
    if (!IsLayer(layer))
    {
        return;
    }
    LayerLock lock(layer, true);
    if (NiNode* const root = g_roots[static_cast<size_t>(layer)])
    {
        root->UpdateUpwardPass();
    }
}

void EmptyLayer(int32_t layer)
{
    if (!IsLayer(layer))
    {
        return;
    }
    LayerLock lock(layer, true);
    NiNode* const root = g_roots[static_cast<size_t>(layer)];
    if (root == nullptr)
    {
        return;
    }
    for (uint32_t i = root->GetArrayCount(); i > 0; --i)
    {
        root->DetachChildAt(i - 1);
    }
}

void AttachPickNode(NiAVObject* node)
{
    AttachToLayer(kLayerPick, node);
}

void DetachPickNode(NiAVObject* node)
{
    NiPointer<NiAVObject> held = node;
    if (node == nullptr || node->GetParent() == nullptr)
    {
        return;
    }
    // Without layers no upkeep comes to empty the queue and no pick runs: the node goes at once.
    if (OnMainThread() && IsInitialised())
    {
        g_pendingPickDetaches.push_back(held);
        return;
    }
    LayerLock lock(kLayerPick, true);
    if (NiNode* const parent = node->GetParent())
    {
        parent->DetachChild(node);
    }
}

void ProcessPendingPickDetaches()
{
    if (g_pendingPickDetaches.empty())
    {
        return;
    }
    LayerLock lock(kLayerPick, true);
    while (!g_pendingPickDetaches.empty())
    {
        const NiPointer<NiAVObject> node = g_pendingPickDetaches.front();
        if (NiNode* const parent = node->GetParent())
        {
            parent->DetachChild(node);
        }
        g_pendingPickDetaches.pop_front();
    }
}

size_t GetPendingPickDetachCount()
{
    return g_pendingPickDetaches.size();
}

} // namespace QMSceneGraph
