// Draw-list chunks, arrays and lists, their rebuilds and the in-place passes.
#include "render/world/QMDrawLists.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiNode.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiColor.h"
#include "render/components/SpriteBatch.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/SpriteArtInfo.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace QMSceneGraph
{
namespace
{
// Taken in this order where they nest, and before any layer lock.
std::recursive_mutex g_chunkMapLock;
std::recursive_mutex g_arrayMapLock;
std::recursive_mutex g_drawListLock;
std::map<uint32_t, std::shared_ptr<DrawListChunk>> g_chunks;
// Main thread only.
std::set<uint64_t> g_movedObjects;

constexpr int32_t kDrawKindNoRoofPass = 4;
constexpr uint32_t kTextureKeyStep = 100000;

bool IsDrawKind(int32_t kind)
{
    return kind >= 0 && kind < kDrawKindCount;
}

uint32_t VerticesOf(const SpriteArtInfo& record)
{
    return 4 * GetSpriteQuadCount(record);
}

std::vector<std::shared_ptr<DrawListChunk>> SnapshotChunks()
{
    std::lock_guard<std::recursive_mutex> lock(g_chunkMapLock);
    std::vector<std::shared_ptr<DrawListChunk>> chunks;
    chunks.reserve(g_chunks.size());
    for (const auto& entry : g_chunks)
    {
        chunks.push_back(entry.second);
    }
    return chunks;
}

std::vector<std::shared_ptr<tObjectDrawListArray>> SnapshotArrays(const DrawListChunk& chunk)
{
    std::lock_guard<std::recursive_mutex> lock(g_arrayMapLock);
    std::vector<std::shared_ptr<tObjectDrawListArray>> arrays;
    arrays.reserve(chunk.arrays.size());
    for (const auto& entry : chunk.arrays)
    {
        arrays.push_back(entry.second);
    }
    return arrays;
}

// Walks a list's records over its batch geometries: the records lie in the geometries in list
// order, each whole within one geometry.
class BatchCursor
{
public:
    explicit BatchCursor(std::vector<NiGeometry*> geometries) : m_geometries(std::move(geometries)) {}

    bool Valid() const { return !m_geometries.empty(); }
    // The data and first vertex of a record of the given vertex count; advances past it.
    NiGeometryData* Next(uint32_t vertices, uint32_t& first)
    {
        while (m_geometry < m_geometries.size())
        {
            NiGeometryData* const data = m_geometries[m_geometry]->GetModelData();
            if (m_vertex + vertices <= data->GetVertexCount())
            {
                first = m_vertex;
                m_vertex += vertices;
                return data;
            }
            ++m_geometry;
            m_vertex = 0;
        }
        return nullptr;
    }
    const std::vector<NiGeometry*>& Geometries() const { return m_geometries; }

private:
    std::vector<NiGeometry*> m_geometries;
    size_t m_geometry = 0;
    uint32_t m_vertex = 0;
};

void MoveBetweenNormalLists(tObjectDrawListArray& array, SpriteArtInfo* record, bool toNormal)
{
    std::lock_guard<std::recursive_mutex> lock(g_drawListLock);
    tObjectDrawList& from = array.lists[toNormal ? 1 : 0];
    tObjectDrawList& to = array.lists[toNormal ? 0 : 1];
    from.Remove(record);
    from.dirty = true;
    if (toNormal)
    {
        record->listState &= ~kListStateInList1;
        record->inNormalList = 1;
    }
    else
    {
        record->listState |= kListStateInList1;
        record->inNormalList = 0;
    }
    to.Add(record);
    to.dirty = true;
}
} // namespace

tObjectDrawList::~tObjectDrawList()
{
    node = nullptr;
    geometry = nullptr;
    sprites.clear();
}

void tObjectDrawList::Add(SpriteArtInfo* record)
{
    sprites.push_back(record);
    ++spriteCount;
    const uint32_t quads = GetSpriteQuadCount(*record);
    vertexCount += 4 * quads;
    triangleCount += 2 * quads;
}

bool tObjectDrawList::Remove(SpriteArtInfo* record)
{
    const auto found = std::find(sprites.begin(), sprites.end(), record);
    if (found == sprites.end())
    {
        return false;
    }
    sprites.erase(found);
    --spriteCount;
    const uint32_t quads = GetSpriteQuadCount(*record);
    vertexCount -= 4 * quads;
    triangleCount -= 2 * quads;
    return true;
}

tObjectDrawListArray::tObjectDrawListArray(const std::shared_ptr<DrawListChunk>& chunk) : owner(chunk.get())
{
}

tObjectDrawListArray::~tObjectDrawListArray() = default;

uint32_t MakeDrawListChunkId(int32_t x, int32_t y, int32_t facet)
{
    return (static_cast<uint32_t>(x / 32) & 0x3FFu) << 10 | (static_cast<uint32_t>(y / 32) & 0x3FFu) |
           (static_cast<uint32_t>(facet) & 0xFu) << 20;
}

uint32_t MakeDrawListTextureKey(int32_t artId, uint32_t artCategory)
{
    uint32_t index = 0;
    switch (artCategory)
    {
    case 1:
        index = 1;
        break;
    case 2:
        index = 2;
        break;
    case 6:
        index = 3;
        break;
    case 7:
        index = 4;
        break;
    default:
        break;
    }
    return static_cast<uint32_t>(artId) + kTextureKeyStep * index;
}

namespace
{
// One hold for the look-up and the insertion: two threads asking for a new id get one chunk.
std::shared_ptr<DrawListChunk> FindOrMakeChunk(uint32_t chunkId, bool forAdding)
{
    std::lock_guard<std::recursive_mutex> lock(g_chunkMapLock);
    std::shared_ptr<DrawListChunk>& slot = g_chunks[chunkId];
    if (slot == nullptr)
    {
        slot = std::make_shared<DrawListChunk>();
        slot->id = chunkId;
        slot->fetchedSinceReleasePass = false;
    }
    slot->fetchedSinceReleasePass = slot->fetchedSinceReleasePass || forAdding;
    return slot;
}
} // namespace

std::shared_ptr<DrawListChunk> GetDrawListChunk(uint32_t chunkId)
{
    return FindOrMakeChunk(chunkId, true);
}

std::shared_ptr<DrawListChunk> FindDrawListChunk(uint32_t chunkId)
{
    std::lock_guard<std::recursive_mutex> lock(g_chunkMapLock);
    const auto found = g_chunks.find(chunkId);
    return found != g_chunks.end() ? found->second : nullptr;
}

std::vector<std::shared_ptr<DrawListChunk>> GetDrawListChunks()
{
    return SnapshotChunks();
}

size_t GetDrawListChunkCount()
{
    std::lock_guard<std::recursive_mutex> lock(g_chunkMapLock);
    return g_chunks.size();
}

std::shared_ptr<tObjectDrawListArray> GetDrawListArray(const std::shared_ptr<DrawListChunk>& chunk,
                                                       uint32_t textureKey)
{
    if (chunk == nullptr)
    {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(g_arrayMapLock);
    std::shared_ptr<tObjectDrawListArray>& slot = chunk->arrays[textureKey];
    if (slot == nullptr)
    {
        slot = std::make_shared<tObjectDrawListArray>(chunk);
    }
    slot->awaitingRecord.store(true);
    return slot;
}

std::shared_ptr<tObjectDrawListArray> GetChunkDrawListArray(uint32_t chunkId, uint32_t textureKey)
{
    return GetDrawListArray(GetDrawListChunk(chunkId), textureKey);
}

void AddToDrawList(int32_t kind, SpriteArtInfo* record, tObjectDrawListArray* array)
{
    if (array == nullptr || record == nullptr || !IsDrawKind(kind))
    {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(g_drawListLock);
    tObjectDrawList& list = array->lists[static_cast<size_t>(kind)];
    list.Add(record);
    list.dirty = true;
    array->awaitingRecord.store(false);
}

void RemoveFromDrawList(int32_t kind, SpriteArtInfo* record, tObjectDrawListArray* array)
{
    if (array == nullptr || !IsDrawKind(kind))
    {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(g_drawListLock);
    tObjectDrawList& list = array->lists[static_cast<size_t>(kind)];
    list.Remove(record);
    list.dirty = true;
}

namespace
{
// The layers a rebuild attached to without bringing their roots' bounds up to date, by bit.
using LayerSet = uint32_t;

void ReplaceDrawListGeometry(int32_t kind, tObjectDrawList& list, NiNode* node, LayerSet* deferredBounds)
{
    const NiPointer<NiNode> old = list.node;
    list.node = node;
    const int32_t layer = GetDrawKindLayer(kind);
    if (node != nullptr)
    {
        if (deferredBounds != nullptr && layer >= 0)
        {
            AttachToLayerDeferringBound(layer, node);
            *deferredBounds |= LayerSet{1} << layer;
        }
        else
        {
            AttachToLayer(layer, node);
        }
    }
    if (old != nullptr)
    {
        LayerLock lock(layer, true);
        if (NiNode* const parent = old->GetParent())
        {
            parent->DetachChild(old);
        }
    }
}

void UpdateLayerBounds(LayerSet layers)
{
    // Under the draw-list lock, as the attaches were: moved sprites update their batch nodes'
    // bounds upward under it too.
    std::lock_guard<std::recursive_mutex> lock(g_drawListLock);
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
    {
        if ((layers & (LayerSet{1} << layer)) != 0)
        {
            UpdateLayerBound(layer);
        }
    }
}
} // namespace

void SetDrawListGeometry(int32_t kind, tObjectDrawList& list, NiNode* node)
{
    ReplaceDrawListGeometry(kind, list, node, nullptr);
}

namespace
{
int32_t RebuildArrayLists(tObjectDrawListArray& array, SpriteBatchTextures& textures,
                          LayerSet& deferredBounds)
{
    int32_t nonEmpty = 0;
    for (int32_t kind = 0; kind < kDrawKindCount; ++kind)
    {
        std::lock_guard<std::recursive_mutex> lock(g_drawListLock);
        tObjectDrawList& list = array.lists[static_cast<size_t>(kind)];
        if (list.dirty)
        {
            list.dirty = false;
            const NiPointer<NiNode> node = BuildSpriteBatchNode(list, &textures);
            ReplaceDrawListGeometry(kind, list, node, &deferredBounds);
        }
        if (list.spriteCount > 0)
        {
            ++nonEmpty;
        }
    }
    return nonEmpty;
}
} // namespace

int32_t RebuildDrawListArray(tObjectDrawListArray& array)
{
    SpriteBatchTextures textures;
    LayerSet deferredBounds = 0;
    const int32_t nonEmpty = RebuildArrayLists(array, textures, deferredBounds);
    UpdateLayerBounds(deferredBounds);
    return nonEmpty;
}

int32_t RebuildDrawListChunk(DrawListChunk& chunk)
{
    std::lock_guard<std::recursive_mutex> lock(g_arrayMapLock);
    chunk.nonEmptyArrays = 0;
    chunk.releaseRequested = false;
    // The chunk's batches share the hue and missing textures, and often their art's maps. Each
    // layer's root merges its children's bounds once, after the chunk's batches are in.
    SpriteBatchTextures textures;
    LayerSet deferredBounds = 0;
    for (auto entry = chunk.arrays.begin(); entry != chunk.arrays.end();)
    {
        tObjectDrawListArray& array = *entry->second;
        const bool awaiting = array.awaitingRecord.exchange(false);
        if (RebuildArrayLists(array, textures, deferredBounds) > 0)
        {
            ++chunk.nonEmptyArrays;
            ++entry;
        }
        else if (awaiting)
        {
            // Its record may be on its way: it goes at the next rebuild if it stays empty.
            ++entry;
        }
        else
        {
            entry = chunk.arrays.erase(entry);
        }
    }
    UpdateLayerBounds(deferredBounds);
    return chunk.nonEmptyArrays;
}

void ReleaseIdleChunks()
{
    std::lock_guard<std::recursive_mutex> lock(g_chunkMapLock);
    // A chunk's counts and release mark are written under the array-map lock.
    std::lock_guard<std::recursive_mutex> arrays(g_arrayMapLock);
    for (auto entry = g_chunks.begin(); entry != g_chunks.end();)
    {
        DrawListChunk& chunk = *entry->second;
        const bool fetched = chunk.fetchedSinceReleasePass;
        chunk.fetchedSinceReleasePass = false;
        bool keepsNothing = false;
        if (chunk.releaseRequested || chunk.nonEmptyArrays == 0)
        {
            RebuildDrawListChunk(chunk);
            keepsNothing = chunk.arrays.empty();
        }
        if (keepsNothing && !fetched)
        {
            entry = g_chunks.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
}

void DiscardStaticDrawLists(uint32_t chunkId)
{
    const std::shared_ptr<DrawListChunk> chunk = FindOrMakeChunk(chunkId, false);
    std::lock_guard<std::recursive_mutex> arrays(g_arrayMapLock);
    std::lock_guard<std::recursive_mutex> lists(g_drawListLock);
    for (const auto& entry : chunk->arrays)
    {
        for (const size_t kind : {0u, 1u, 3u})
        {
            tObjectDrawList& list = entry.second->lists[kind];
            list.sprites.clear();
            list.spriteCount = 0;
            list.vertexCount = 0;
            list.triangleCount = 0;
            list.dirty = true;
        }
    }
    chunk->releaseRequested = true;
}

void ClearDrawListReleaseMark(uint32_t chunkId)
{
    const std::shared_ptr<DrawListChunk> chunk = FindOrMakeChunk(chunkId, false);
    std::lock_guard<std::recursive_mutex> lock(g_arrayMapLock);
    chunk->releaseRequested = false;
}

void ClearDrawListChunks()
{
    std::lock_guard<std::recursive_mutex> lock(g_chunkMapLock);
    {
        std::lock_guard<std::recursive_mutex> arrays(g_arrayMapLock);
        for (auto& entry : g_chunks)
        {
            entry.second->arrays.clear();
            entry.second->nonEmptyArrays = 0;
        }
    }
    g_chunks.clear();
}

std::vector<NiGeometry*> GetMatchingBatchGeometries(const tObjectDrawList& list)
{
    std::vector<NiGeometry*> geometries;
    if (list.node == nullptr)
    {
        return geometries;
    }
    uint32_t vertices = 0;
    for (uint32_t i = 0; i < list.node->GetArrayCount(); ++i)
    {
        auto* const geometry = NiDynamicCast(NiGeometry, list.node->GetAt(i));
        if (geometry == nullptr || geometry->GetModelData() == nullptr)
        {
            continue;
        }
        vertices += geometry->GetModelData()->GetVertexCount();
        geometries.push_back(geometry);
    }
    if (geometries.empty() || vertices != list.vertexCount)
    {
        geometries.clear();
    }
    return geometries;
}

void RefreshRoofVisibility()
{
    const bool roofChanged = GetRoofChanged() != 0;
    for (const std::shared_ptr<DrawListChunk>& chunk : SnapshotChunks())
    {
        bool moved = false;
        for (const std::shared_ptr<tObjectDrawListArray>& array : SnapshotArrays(*chunk))
        {
            std::vector<SpriteArtInfo*> toList1;
            std::vector<SpriteArtInfo*> toList0;
            for (int32_t kind = 0; kind < kDrawKindCount; ++kind)
            {
                if (kind == kDrawKindNoRoofPass)
                {
                    continue;
                }
                // Held for the walk of one list; never across a rebuild.
                std::lock_guard<std::recursive_mutex> lock(g_drawListLock);
                tObjectDrawList& list = array->lists[static_cast<size_t>(kind)];
                BatchCursor cursor(GetMatchingBatchGeometries(list));
                if (!cursor.Valid())
                {
                    continue;
                }
                std::set<NiGeometryData*> recoloured;
                for (SpriteArtInfo* record : list.sprites)
                {
                    uint32_t first = 0;
                    NiGeometryData* const data = cursor.Next(VerticesOf(*record), first);
                    if (roofChanged && data != nullptr)
                    {
                        const float alpha = GetSpriteBatchAlpha(*record);
                        NiColorA* const colours = data->GetColors();
                        for (uint32_t v = 0; v < VerticesOf(*record) && colours != nullptr; ++v)
                        {
                            colours[first + v].a = alpha;
                        }
                        recoloured.insert(data);
                    }
                    if (kind == 0 && !IsSpriteInNormalList(record->cellZ, record->artFlags))
                    {
                        toList1.push_back(record);
                    }
                    else if (kind == 1 && IsSpriteInNormalList(record->cellZ, record->artFlags))
                    {
                        toList0.push_back(record);
                    }
                }
                for (NiGeometryData* data : recoloured)
                {
                    data->MarkAsChanged(NiGeometryData::COLOR_MASK);
                }
            }
            for (SpriteArtInfo* record : toList0)
            {
                MoveBetweenNormalLists(*array, record, true);
            }
            for (SpriteArtInfo* record : toList1)
            {
                MoveBetweenNormalLists(*array, record, false);
            }
            moved = moved || !toList0.empty() || !toList1.empty();
        }
        if (moved)
        {
            RebuildDrawListChunk(*chunk);
        }
    }
    ClearRoofChanged();
}

void MarkSpriteMoved(uint64_t objectId)
{
    g_movedObjects.insert(objectId);
}

size_t GetMovedSpriteCount()
{
    return g_movedObjects.size();
}

void RepositionMovedSprites()
{
    if (g_movedObjects.empty())
    {
        return;
    }
    if (const std::shared_ptr<DrawListChunk> chunk = FindDrawListChunk(kMovableChunkId))
    {
        for (const std::shared_ptr<tObjectDrawListArray>& array : SnapshotArrays(*chunk))
        {
            for (int32_t kind = 0; kind < kDrawKindCount; ++kind)
            {
                std::lock_guard<std::recursive_mutex> lock(g_drawListLock);
                tObjectDrawList& list = array->lists[static_cast<size_t>(kind)];
                BatchCursor cursor(GetMatchingBatchGeometries(list));
                if (!cursor.Valid())
                {
                    continue;
                }
                std::set<NiGeometryData*> moved;
                for (const SpriteArtInfo* record : list.sprites)
                {
                    uint32_t first = 0;
                    NiGeometryData* const data = cursor.Next(VerticesOf(*record), first);
                    if (data != nullptr && g_movedObjects.count(record->objectId) != 0)
                    {
                        WriteSpriteBatchPositions(*record, data->GetVertices() + first);
                        moved.insert(data);
                    }
                }
                for (NiGeometryData* data : moved)
                {
                    data->MarkAsChanged(NiGeometryData::VERTEX_MASK);
                    NiBound bound;
                    bound.ComputeFromData(data->GetVertexCount(), data->GetVertices());
                    data->SetBound(bound);
                }
                if (!moved.empty())
                {
                    for (NiGeometry* geometry : cursor.Geometries())
                    {
                        geometry->Update(0.0f, true);
                    }
                    list.node->Update(0.0f, true);
                }
            }
        }
    }
    g_movedObjects.clear();
}

void UpdateSpriteColours(uint32_t chunkId, const SpriteArtInfo* record)
{
    const std::shared_ptr<DrawListChunk> chunk = record != nullptr ? FindDrawListChunk(chunkId) : nullptr;
    if (chunk == nullptr)
    {
        return;
    }
    for (const std::shared_ptr<tObjectDrawListArray>& array : SnapshotArrays(*chunk))
    {
        for (int32_t kind = 0; kind < kDrawKindCount; ++kind)
        {
            std::lock_guard<std::recursive_mutex> lock(g_drawListLock);
            tObjectDrawList& list = array->lists[static_cast<size_t>(kind)];
            BatchCursor cursor(GetMatchingBatchGeometries(list));
            if (!cursor.Valid())
            {
                continue;
            }
            for (const SpriteArtInfo* entry : list.sprites)
            {
                uint32_t first = 0;
                NiGeometryData* const data = cursor.Next(VerticesOf(*entry), first);
                if (entry != record || data == nullptr)
                {
                    continue;
                }
                NiColorA* const colours = data->GetColors();
                for (uint32_t v = 0; v < VerticesOf(*entry) && colours != nullptr; ++v)
                {
                    colours[first + v].r = entry->red;
                    colours[first + v].g = entry->green;
                    colours[first + v].b = entry->blue;
                }
                if (NiPoint2* const hues = data->GetTextureSet(2))
                {
                    WriteSpriteBatchHueCoordinates(*entry, hues + first);
                }
                data->MarkAsChanged(NiGeometryData::COLOR_MASK | NiGeometryData::TEXTURE_MASK);
                break;
            }
        }
    }
}

std::shared_ptr<tObjectDrawListArray> FindChunkDrawListArray(uint32_t chunkId, uint32_t textureKey)
{
    const std::shared_ptr<DrawListChunk> chunk = FindDrawListChunk(chunkId);
    if (chunk == nullptr)
    {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(g_arrayMapLock);
    const auto found = chunk->arrays.find(textureKey);
    return found != chunk->arrays.end() ? found->second : nullptr;
}

void MarkDrawListDirty(int32_t kind, tObjectDrawListArray* array)
{
    if (array == nullptr || !IsDrawKind(kind))
    {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(g_drawListLock);
    array->lists[static_cast<size_t>(kind)].dirty = true;
}

void RequestDrawListChunkRebuild(uint32_t chunkId)
{
    const std::shared_ptr<DrawListChunk> chunk = GetDrawListChunk(chunkId);
    std::lock_guard<std::recursive_mutex> lock(g_arrayMapLock);
    chunk->releaseRequested = true;
}

DrawListLock::DrawListLock()
{
    g_drawListLock.lock();
}

DrawListLock::~DrawListLock()
{
    g_drawListLock.unlock();
}
} // namespace QMSceneGraph
