// The twelve scene layers the world is drawn from: one engine root per kind of content, each
// behind its own reader/writer lock, so that the main thread draws or picks one layer while build
// jobs attach to another. Module state in a namespace: the world viewer creates the roots at
// start and destroys them at shutdown; the locks live for the whole process.
#pragma once

#include "engine/core/NiPointer.h"

#include <cstddef>
#include <cstdint>

class NiAVObject;
class NiNode;

namespace QMSceneGraph
{
constexpr int32_t kLayerCount = 12;
constexpr int32_t kDrawKindCount = 6;
constexpr uint32_t kLayerChildCapacity = 5000;

enum Layer : int32_t
{
    kLayerTerrain = 0,   // terrain
    kLayerDrawKind0 = 1, // normal sprite batches, parts of animated tiles
    kLayerDrawKind1 = 2, // sprites kept out of the normal list
    kLayerDrawKind2 = 3,
    kLayerPick = 4,   // pick nodes; never drawn
    kLayerLights = 5, // light sprites
    kLayerMobiles = 6,
    kLayerDrawKind5 = 7, // also the effects: particle effects and systems, rain and snow
    kLayerShadows = 8,   // draw kind 3, shadow geometry
    kLayerFoliage = 9,
    kLayerStencil = 10, // circle-of-transparency geometry
    kLayerDrawKind4 = 11,
};

// Fills the draw-kind table, creates the twelve roots and sets the initialised flag.
void CreateLayers();
// Empties the pending pick detaches, releases the roots, the draw-list chunks, the frame
// listeners and the deferred releases, and clears the initialised flag.
void DestroyLayers();
bool IsInitialised();

// A new counted reference to the layer's root; null before creation, after destruction and for
// a number outside 0..11.
NiPointer<NiNode> GetLayer(int32_t layer);
// The layer that receives the geometry of a draw kind 0..5; -1 for another kind.
int32_t GetDrawKindLayer(int32_t kind);

// The layer's lock: exclusive for changes of its children, shared for traversals. One release
// serves both. The exclusive lock is not re-entrant, and a shared holder must not ask for it.
void LockLayerExclusive(int32_t layer);
void LockLayerShared(int32_t layer);
void UnlockLayer(int32_t layer);

// Holds a layer's lock for the lifetime of a scope.
class LayerLock
{
public:
    LayerLock(int32_t layer, bool exclusive);
    ~LayerLock();
    LayerLock(const LayerLock&) = delete;
    LayerLock& operator=(const LayerLock&) = delete;

private:
    int32_t m_layer;
};

// Under the layer's exclusive lock: attaches the node to the root in its first free slot and
// updates it (transforms, properties, effects). Nothing for a null node or a missing root.
void AttachToLayer(int32_t layer, NiAVObject* node);
// AttachToLayer leaving the root's own bound as it was, for a run of attaches that ends with
// UpdateLayerBound: the root merges all its children's bounds once for the run rather than once
// per attach.
void AttachToLayerDeferringBound(int32_t layer, NiAVObject* node);
// Under the layer's exclusive lock: the root's bound merged again from its children's.
void UpdateLayerBound(int32_t layer);
// Under the layer's exclusive lock: detaches every child of the root.
void EmptyLayer(int32_t layer);

// AttachToLayer for the pick layer.
void AttachPickNode(NiAVObject* node);
// Detaches a pick node from its parent: on the main thread the detach waits in a queue for the
// next scene upkeep (a pick in progress keeps its node); elsewhere it happens at once under the
// pick layer's exclusive lock. A node without a parent is only released.
void DetachPickNode(NiAVObject* node);
// Detaches every queued pick node under the pick layer's lock; takes no lock when none waits.
void ProcessPendingPickDetaches();
size_t GetPendingPickDetachCount();

// The scene upkeep of a frame, on the main thread: idle draw-list chunks, pending pick detaches,
// moved sprites, the graphics-refresh queue, then the deferred releases.
void Update(float elapsedSeconds);
} // namespace QMSceneGraph
