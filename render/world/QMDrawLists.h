// Draw lists: statics, items and other sprite-drawn objects are not one scene node each. Their
// sprite records are gathered per world area (a chunk), per texture key (an array) and per draw
// kind (one of six lists), and each list is drawn as one batch geometry attached to the kind's
// scene layer. Rebuilds turn dirty lists into new batches; the roof pass, the reposition pass and
// the colour update rewrite vertices in place without a rebuild.
//
// Three process-wide critical sections guard them. Where they nest the order is chunk map, then
// array map, then draw list, then a scene layer's exclusive lock; code holding a layer lock never
// asks for one of the three.
#pragma once

#include "engine/core/NiPointer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class NiGeometry;
class NiNode;
struct SpriteArtInfo;

namespace QMSceneGraph
{
struct DrawListChunk;

// The chunk of sprites of objects that move.
constexpr uint32_t kMovableChunkId = 0xFFFFFFFFu;

// One batch: the records drawn as one geometry. The records are not owned.
struct tObjectDrawList
{
    tObjectDrawList() = default;
    // Releases the batch node and empties the list.
    ~tObjectDrawList();
    tObjectDrawList(const tObjectDrawList&) = delete;
    tObjectDrawList& operator=(const tObjectDrawList&) = delete;

    // Appends the record and counts its quads (4 vertices and 2 triangles each). The caller holds
    // the draw-list lock when the list is shared.
    void Add(SpriteArtInfo* record);
    // Takes out the first occurrence; false when the record is not in the list.
    bool Remove(SpriteArtInfo* record);

    std::vector<SpriteArtInfo*> sprites;
    uint32_t spriteCount = 0;
    uint32_t vertexCount = 0;
    uint32_t triangleCount = 0;
    // 0 sprite, 1 foliage, another value a plain triangle shape.
    int32_t geometryKind = 0;
    // The most recently built geometry.
    NiPointer<NiGeometry> geometry;
    // The node holding the batch geometry, attached to the kind's layer; null when none.
    NiPointer<NiNode> node;
    bool dirty = false;
};

// The six lists of one texture key in one chunk, indexed by draw kind.
struct tObjectDrawListArray
{
    explicit tObjectDrawListArray(const std::shared_ptr<DrawListChunk>& chunk);
    ~tObjectDrawListArray();
    tObjectDrawListArray(const tObjectDrawListArray&) = delete;
    tObjectDrawListArray& operator=(const tObjectDrawListArray&) = delete;

    std::array<tObjectDrawList, 6> lists;
    // Fetched, and no record added since: the next chunk rebuild keeps it even when it is empty,
    // as its fetcher may be about to add its record. Set by the fetch, cleared by an addition or
    // by the rebuild that kept it.
    std::atomic<bool> awaitingRecord{true};
    // The chunk whose map holds the array. Not owned: an array that owned its chunk would make a
    // cycle with the chunk's map, and chunk and arrays would outlive the chunks' table (at exit,
    // or whenever the table goes without clearing them first).
    DrawListChunk* owner = nullptr;
};

struct DrawListChunk
{
    // By texture key; guarded by the array-map lock.
    std::map<uint32_t, std::shared_ptr<tObjectDrawListArray>> arrays;
    uint32_t id = 0;
    bool releaseRequested = false;
    // Arrays with a non-empty list at the last rebuild; -1 until the first.
    int32_t nonEmptyArrays = -1;
    // Fetched through GetDrawListChunk since the last idle release: that pass does not erase it,
    // as its fetcher may be about to add to it. Guarded by the chunk-map lock.
    bool fetchedSinceReleasePass = true;
};

// The chunk id of sprites of objects at a fixed place: facet, then the 32-cell block of x and y.
uint32_t MakeDrawListChunkId(int32_t x, int32_t y, int32_t facet);
// The texture key of a sprite: its art id plus 100000 times the index of its art category.
uint32_t MakeDrawListTextureKey(int32_t artId, uint32_t artCategory);

// Finds or creates, under one hold of the chunk-map lock.
std::shared_ptr<DrawListChunk> GetDrawListChunk(uint32_t chunkId);
// Finds or creates the array of the key in the chunk, under the array-map lock.
std::shared_ptr<tObjectDrawListArray> GetDrawListArray(const std::shared_ptr<DrawListChunk>& chunk,
                                                       uint32_t textureKey);
std::shared_ptr<tObjectDrawListArray> GetChunkDrawListArray(uint32_t chunkId, uint32_t textureKey);
// The chunk of the id when it exists; no chunk is created.
std::shared_ptr<DrawListChunk> FindDrawListChunk(uint32_t chunkId);
size_t GetDrawListChunkCount();
// The chunks in id order, as they are now.
std::vector<std::shared_ptr<DrawListChunk>> GetDrawListChunks();

// Under the draw-list lock; nothing for a null array or a kind outside 0..5.
void AddToDrawList(int32_t kind, SpriteArtInfo* record, tObjectDrawListArray* array);
// Removing a record that is not in the list only marks the list dirty.
void RemoveFromDrawList(int32_t kind, SpriteArtInfo* record, tObjectDrawListArray* array);
// Replaces the list's batch node: the new one is attached to the kind's layer, the old one
// detached from it.
void SetDrawListGeometry(int32_t kind, tObjectDrawList& list, NiNode* node);

// Rebuilds the dirty lists; the number of lists with at least one record.
int32_t RebuildDrawListArray(tObjectDrawListArray& array);
// Rebuilds every array and drops those left empty, except one fetched for a record not added
// yet (kept once); the number of arrays with records.
int32_t RebuildDrawListChunk(DrawListChunk& chunk);
// Rebuilds the chunks marked for release or left empty, and erases those that keep no array,
// except one fetched since the previous pass.
void ReleaseIdleChunks();
// Empties lists 0, 1 and 3 of every array of the area's chunk and marks the chunk for release:
// the area's statics are gone.
void DiscardStaticDrawLists(uint32_t chunkId);
// The area's statics are being built again: the chunk is no longer to be released.
void ClearDrawListReleaseMark(uint32_t chunkId);
// Empties every chunk's arrays (their batch nodes go with them) and the chunk map.
void ClearDrawListChunks();

// The roof pass: rewrites vertex alphas when the cut-off changed and moves sprites between lists
// 0 and 1 as the player's height changes; clears the roof-changed value.
void RefreshRoofVisibility();
// The object's sprites are to be moved at the next upkeep (main thread).
void MarkSpriteMoved(uint64_t objectId);
size_t GetMovedSpriteCount();
// Rewrites the vertex positions of the moved objects' sprites in the movable chunk.
void RepositionMovedSprites();
// Rewrites one record's vertex colours (alpha kept) and hue coordinates in place.
void UpdateSpriteColours(uint32_t chunkId, const SpriteArtInfo* record);

// The chunk's array of the texture key when both exist; nothing is created.
std::shared_ptr<tObjectDrawListArray> FindChunkDrawListArray(uint32_t chunkId, uint32_t textureKey);
// Under the draw-list lock; nothing for a null array or a kind outside 0..5.
void MarkDrawListDirty(int32_t kind, tObjectDrawListArray* array);
// Under the array-map lock: the next upkeep rebuilds the chunk (created when missing).
void RequestDrawListChunkRebuild(uint32_t chunkId);
// Holds the draw-list lock for the lifetime of a scope (a private scene's lists).
class DrawListLock
{
public:
    DrawListLock();
    ~DrawListLock();
    DrawListLock(const DrawListLock&) = delete;
    DrawListLock& operator=(const DrawListLock&) = delete;
};

// The batch geometries under a list's node, in child order; empty when their vertex count is not
// the list's (a rebuild is pending).
std::vector<NiGeometry*> GetMatchingBatchGeometries(const tObjectDrawList& list);
} // namespace QMSceneGraph
