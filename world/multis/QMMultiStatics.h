// One built multi: the tiles of a house or boat as world objects. The fixed tiles come from the
// multi's collection, the template tiles from its own house design; both are kept by cell,
// shown and hidden together, and moved and recoloured with the multi. Built on the multi-builder
// thread, moved and queried on the main thread; the lock guards the components and both maps.
#pragma once

#include "world/objects/IQMObject.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

class IQMObjectEffects;
class IQMObjectGraphics;
class IQMObjectLighting;
class QMMultiCollection;
class QMObjectComponentMulti;

struct MultiComponent
{
    uint32_t itemId = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    bool operator==(const MultiComponent&) const = default;
};

struct MultiCellEntry
{
    static constexpr uint8_t kFixed = 0;
    static constexpr uint8_t kTemplate = 1;

    uint8_t kind = kFixed;
    QMObjectPtr object;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dz = 0;
};

using MultiCellMap = std::map<uint32_t, std::vector<MultiCellEntry>>;

// A tile on its way to being shown: its cell, its entry (until it moves into a map, which then
// holds the object) and the components that showing it uses.
struct MultiBuiltTile
{
    uint32_t key = 0;
    IQMObject* object = nullptr;
    std::shared_ptr<IQMObjectGraphics> graphics;
    std::shared_ptr<IQMObjectLighting> lighting;
    std::shared_ptr<IQMObjectEffects> effects;
    MultiCellEntry entry;
};

// Where a built tile stands and what it is.
struct MultiTileCell
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint32_t type = 0;
};

// The low 16 bits of x in the high half, the low 16 bits of y in the low half.
constexpr uint32_t MultiCellKey(int32_t x, int32_t y)
{
    return ((static_cast<uint32_t>(x) & 0xFFFFu) << 16) | (static_cast<uint32_t>(y) & 0xFFFFu);
}

// One row of the plane table of format-3 house designs.
struct MultiPlaneInfo
{
    const char* name;
    int32_t z;
    int32_t xStart;
    int32_t yStart;
    int32_t xEnd;
    int32_t yEnd;
};
constexpr uint32_t kMultiPlaneCount = 9;
const MultiPlaneInfo& GetMultiPlaneInfo(uint32_t index);

class QMMultiStatics
{
public:
    QMMultiStatics(uint32_t version, const std::shared_ptr<QMObjectComponentMulti>& component);
    ~QMMultiStatics();
    QMMultiStatics(const QMMultiStatics&) = delete;
    QMMultiStatics& operator=(const QMMultiStatics&) = delete;

    // Template components. A run of them is added under one hold of the lock.
    void AddComponent(const MultiComponent& component);
    void AddComponents(const MultiComponent* components, size_t count);
    void ClearComponents();
    void ClearForNewVersion(uint32_t newVersion);
    // Adds the entries of a design plane: 5-byte entries carry their own z, 4-byte entries take
    // the plane's height (nothing for a plane index above 8). A trailing partial entry is ignored.
    void AddEntryComponents(uint32_t planeIndex, const uint8_t* bytes, size_t length, bool fiveByteEntries);
    // Adds a grid of item ids over the collection's bounds widened by the plane's row, column by
    // column; nothing without a collection or for a plane index above 8.
    void AddGridComponents(const uint8_t* bytes, size_t length, const QMMultiCollection* definition,
                           uint32_t planeIndex);
    std::vector<MultiComponent> GetComponents() const;
    size_t GetComponentCount() const;

    // Building and showing.
    void BuildFixedObjects(const std::shared_ptr<QMObjectComponentMulti>& component);
    void BuildComponentObjects(const std::shared_ptr<QMObjectComponentMulti>& component);
    void HideCoveredFixedObjects(const std::shared_ptr<QMObjectComponentMulti>& component);
    void AttachObjects(const MultiCellMap& cells);
    void DetachObjects(const MultiCellMap& cells);
    void Invalidate();

    // Moving and recolouring (main thread).
    void MoveTo(int32_t x, int32_t y, int32_t z);
    void MoveWorldBy(float dx, float dy, float dz);
    void SetHue(uint32_t hue);

    // Queries. GetObjectsAt lists template objects, then fixed ones, then the owner when it
    // stands exactly on the cell; always true.
    bool GetObjectsAt(int32_t x, int32_t y, std::vector<QMObjectPtr>& list) const;
    // Copies of both maps, taken under the reader side.
    void CopyCellMaps(MultiCellMap& templateObjects, MultiCellMap& fixedObjects) const;
    // Appends the cell and object type of every tile of both maps, read under the reader side
    // (the radar's view); nothing is allocated once the list has room. Gives the change count of
    // what was read.
    uint32_t CollectTileCells(std::vector<MultiTileCell>& tiles) const;
    // Counts every change of the tiles' cells (a build's new map, a move), so a reader can tell
    // whether what it read before still holds.
    uint32_t GetChangeCount() const { return m_changeCount.load(); }

    uint32_t GetVersion() const { return m_version.load(); }
    uint32_t GetLastTemplateRequestMs() const { return m_lastTemplateRequestMs.load(); }
    void SetLastTemplateRequestMs(uint32_t ms) { m_lastTemplateRequestMs.store(ms); }
    bool IsTemplateDirty() const { return m_templateDirty.load(); }
    bool IsFixedDirty() const { return m_fixedDirty.load(); }
    int32_t GetReach() const { return m_reach.load(); }
    uint32_t GetHue() const { return m_hue.load(); }

    // Asks the server for the multi's design (0xBF 0x1E), at most once a second per multi.
    static void RequestTemplate(uint32_t serial, QMMultiStatics& multi);
    // Compares the built version with the server's and asks for the design when they differ.
    static void CheckServerVersion(QMMultiStatics& multi, uint32_t serverVersion, uint32_t serial);

private:
    void ApplyHueToCells(const MultiCellMap& cells, uint32_t hue);
    // Hands the objects of a replaced map to the main thread, where they are released, and
    // leaves its cells empty with their capacity for the next build.
    static void RetireCells(MultiCellMap& cells);
    // A tile with the components its showing needs (the graphics component when the caller has
    // it already); for a fresh build they are looked up while the object is still in the cache.
    static MultiBuiltTile MakeBuiltTile(uint32_t key, MultiCellEntry entry,
                                        QMObjectComponentPtr graphics = nullptr);
    // Moves a build's entries into the spare map, reusing its cells and dropping those the build
    // left empty; gives the tiles' indices in the map's order.
    static void FillCells(std::vector<MultiBuiltTile>& tiles, std::vector<uint32_t>& order,
                          MultiCellMap& cells);
    // Shows tiles in the order given (by index; null for their own order): light nodes, effects,
    // then the graphics built and hung under the pick layer at once.
    void ShowTiles(std::vector<MultiBuiltTile>& tiles, const std::vector<uint32_t>* order);

    std::atomic<uint32_t> m_version;
    std::atomic<uint32_t> m_lastTemplateRequestMs{0};
    std::vector<MultiComponent> m_components;
    MultiCellMap m_templateObjects;
    MultiCellMap m_fixedObjects;
    // What the maps held before the last build, with their objects handed away: the next build
    // fills these cells again instead of allocating new ones. Each build lock guards its spare
    // map and its scratch lists.
    MultiCellMap m_spareTemplateObjects;
    MultiCellMap m_spareFixedObjects;
    std::vector<MultiComponent> m_buildComponents;
    std::vector<MultiBuiltTile> m_builtTemplateTiles;
    std::vector<MultiBuiltTile> m_builtFixedTiles;
    std::vector<uint32_t> m_builtTemplateOrder;
    std::vector<uint32_t> m_builtFixedOrder;
    std::mutex m_templateBuildLock;
    std::mutex m_fixedBuildLock;
    QMObjectPtr m_owner;
    std::atomic<bool> m_templateDirty{true};
    std::atomic<bool> m_fixedDirty{true};
    mutable std::shared_mutex m_lock;
    std::atomic<uint32_t> m_hue{0};
    std::atomic<int32_t> m_reach{0};
    std::atomic<uint32_t> m_changeCount{0};
};
