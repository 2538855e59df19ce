// The owner of every world object: the map from object id to object, the player, the 49 x 49
// cell grid around the player, the deferred release of detached objects, the refresh queue, the
// rendering-component rules with their sprite jobs and the object queries. One process-wide
// instance is created at login and deleted at shutdown.
#pragma once

#include "core/threads/CriticalSection.h"
#include "net/core/QMNetMessage.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectCreateInfo.h"

#include <array>
#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class IQMObjectDefinition;
class QMObject;
class IQMObjectEffects;
class IQMObjectFilter;
class IQMObjectGraphics;
class IQMObjectLighting;

// Rendering components made and attached for an object but not yet added to it: a sprite job
// makes them on its thread and the main thread adds them.
struct PreparedRenderingComponents
{
    std::shared_ptr<IQMObjectGraphics> graphics;
    // The graphics component is a mobile or corpse animation.
    bool graphicsIsBodyAnimation = false;
    std::shared_ptr<IQMObjectLighting> lighting;
    std::shared_ptr<IQMObjectEffects> effects;
    std::shared_ptr<const IQMObjectDefinition> definition;
};

class QMObjectManager final : public IObjectDirectory, public std::enable_shared_from_this<QMObjectManager>
{
public:
    static constexpr int32_t kGridSize = 49;
    // Slot index meaning "not in the grid".
    static constexpr int32_t kNoSlot = kGridSize;
    static constexpr int32_t kGridReach = 24;
    static constexpr int32_t kFirstStackIndex = 10;
    // Cell index meaning "in no cell list".
    static constexpr int32_t kNoCell = -1;
    // The type whose definition stands in for types that have none.
    static constexpr uint32_t kFallbackType = 99999999u;
    static constexpr float kReleasePeriod = 1.0f;
    static constexpr float kReleaseFraction = 0.2f;
    static constexpr uint32_t kReleaseMinimum = 20;
    static constexpr int32_t kSpriteJobType = 13;
    static constexpr int32_t kSpritePriorityBase = 32767;

    QMObjectManager();
    ~QMObjectManager() override;
    QMObjectManager(const QMObjectManager&) = delete;
    QMObjectManager& operator=(const QMObjectManager&) = delete;

    // Lookups (any thread).
    QMObjectPtr FindObject(uint64_t id) override;
    QMObjectPtr GetPlayer() override;
    std::shared_ptr<const IQMObjectDefinition> GetObjectDefinition(uint32_t type) override;
    bool TakeJustDied(uint64_t corpseId) override;
    std::shared_ptr<const IQMObjectDefinition> ResolveDefinition(QMObjectCreateInfo& createInfo);
    uint64_t GetPlayerId();
    // The player's id (0 without a player) and, when the manager still holds it, its cell: both
    // under one lock, for callers that measure from the player once per object.
    bool FindPlayerCell(uint64_t& id, QMCellPosition& cell);
    bool IsPlayerDead();
    size_t GetObjectCount();
    // Changes whenever an object enters or leaves the map, so that a caller that keeps objects it
    // found (a boat's passengers, looked up every frame) knows when to look them up again.
    uint64_t GetDirectoryVersion() const { return m_directoryVersion.load(std::memory_order_acquire); }

    // Building and storing.
    QMObjectPtr BuildObject(QMObjectCreateInfo& createInfo);
    QMObjectPtr CreateOrReplace(QMObjectCreateInfo& createInfo);
    // Main thread: stores, places in the grid and queues the sprite job of a server object.
    QMObjectPtr CreateAndPlace(QMObjectCreateInfo& createInfo);
    // Null (and nothing changed but the old player's removal) when the player cannot be built.
    QMObjectPtr CreatePlayer(QMObjectCreateInfo& createInfo);

    // Removal (main thread, except RemoveObjects).
    bool DeleteObject(uint64_t id) override;
    void DetachObject(const QMObjectPtr& object);
    void CancelDeferredRelease(const QMObjectPtr& object);
    void RemoveObjects(const std::vector<QMObjectPtr>& objects);
    void ClearObjectsExceptPlayer();
    size_t GetDeferredReleaseCount();

    // Client-made ids: never a zero high word. The counter has no lock of its own; callers on
    // several threads serialise themselves.
    static uint64_t MakeClientObjectId();

    // Per frame and lifetime.
    void QueueChunkObjects(int32_t chunkX, int32_t chunkY);
    bool Update(float seconds);
    void RegisterHandlers();
    void Shutdown();

    // Corpses and the ridden mobile.
    bool IsCorpseKnown(uint64_t corpseId);
    void SetCorpseOwner(uint64_t corpseId, uint64_t mobileId);
    uint64_t GetCorpseOwner(uint64_t corpseId);
    uint64_t GetMountedObjectId() const { return m_mountedObjectId; }
    void SetMountedObjectId(uint64_t id) { m_mountedObjectId = id; }

    // The cell grid.
    void SetGridCenter(int32_t x, int32_t y);
    void ResendGridCenter();
    bool AddToGrid(int32_t x, int32_t y, const QMObjectPtr& object);
    void MoveInGrid(const QMObjectPtr& object);
    bool RemoveFromGrid(uint64_t id);
    bool GetObjectsAt(int32_t x, int32_t y, std::vector<QMObjectPtr>& list);
    void RaiseCorpse(uint64_t id);
    bool IsGridCenterSet();
    // The window's centre; false (and no change) until it has been set.
    bool GetGridCenter(int32_t& x, int32_t& y);

    // Rendering components. AttachRenderingComponents adds them at once and is for a caller that
    // alone holds the object; PrepareRenderingComponents only makes and attaches them (any
    // thread) and CommitRenderingComponents adds them on the main thread.
    void AttachRenderingComponents(uint8_t noAnimation, uint32_t animationArgument, const QMObjectPtr& object,
                                   const std::shared_ptr<const IQMObjectDefinition>& definition);
    PreparedRenderingComponents
    PrepareRenderingComponents(uint8_t noAnimation, uint32_t animationArgument, const QMObjectPtr& object,
                               const std::shared_ptr<const IQMObjectDefinition>& definition,
                               int32_t playerRace);
    void CommitRenderingComponents(const QMObjectPtr& object, const PreparedRenderingComponents& prepared);
    void AttachGraphicsNode(const QMObjectPtr& object);
    // The first of the two steps of showing an object: its graphics node, and its pick node in the
    // pick layer (true when attached); for a caller that shows and hides the object itself.
    bool ShowGraphicsNode(const QMObjectPtr& object);
    // The player's race, 1 without player or status.
    int32_t GetPlayerRace();
    // A sprite job hands its finished components over; Update adds them, oldest first and at most
    // kSpriteCommitBatch a frame, when the object is still the one stored under its id. The pick
    // layer takes each frame's nodes in one update, so that a frame costs what its own items cost
    // however many the server sent before.
    static constexpr size_t kSpriteCommitBatch = 512;
    void QueueFinishedSprite(const QMObjectPtr& object, PreparedRenderingComponents prepared);
    void CommitFinishedSprites();
    // The sprites the last CommitFinishedSprites took, and how many wait for a later frame.
    size_t GetLastSpriteCommitCount() const { return m_lastSpriteCommits; }
    size_t GetWaitingSpriteCount();

    // The world-state messages (effects, animations, deaths, light, weather), bound by
    // RegisterHandlers.
    void HandleGraphicalEffect(QMNetMessageReceivePtr message);
    void HandleHuedEffect(QMNetMessageReceivePtr message);
    void HandleParticleEffect(QMNetMessageReceivePtr message);
    void HandleAnimation(QMNetMessageReceivePtr message);
    void HandleNewAnimation(QMNetMessageReceivePtr message);
    void HandleDeath(QMNetMessageReceivePtr message);
    void HandleDeathScreen(QMNetMessageReceivePtr message);
    void HandleGlobalLight(QMNetMessageReceivePtr message);
    void HandlePersonalLight(QMNetMessageReceivePtr message);
    void HandleWeather(QMNetMessageReceivePtr message);
    // The last light values the server gave.
    float GetGlobalLight() const { return m_globalLight; }
    float GetNightSight() const { return m_nightSight; }

    // Queries.
    void CollectObjects(IQMObjectFilter& filter, std::vector<QMObjectPtr>& list);
    bool IsUnselectableItem(const QMObjectPtr& object);

private:
    struct GridEntry;
    // A cell's entries in the order they entered it, and for each draw-order key the stack indexes
    // its entries were given (with their counts): a new entry's index is found from the highest
    // one without walking the cell, so a cell of many thousand items fills in linear time.
    struct GridCell
    {
        std::list<GridEntry*> entries;
        std::map<int32_t, std::map<int32_t, uint32_t>> stacks;
    };
    struct GridEntry
    {
        int32_t x = 0;
        int32_t y = 0;
        QMObjectPtr object;
        // The cell list that holds the entry (kNoCell for none), its place there and the key and
        // stack index it entered with.
        int32_t cell = kNoCell;
        std::list<GridEntry*>::iterator where;
        int32_t drawKey = 0;
        int32_t stackIndex = 0;
    };

    struct FinishedSprite
    {
        QMObjectPtr object;
        PreparedRenderingComponents prepared;
    };

    void BuildComponents(QMObject& built, const QMObjectPtr& object, const QMObjectCreateInfo& createInfo,
                         const std::shared_ptr<const IQMObjectDefinition>& definition);
    void AddEffects(const QMObjectPtr& object, const PreparedRenderingComponents& prepared);
    // The second step of showing an object: its light node.
    void CreateLightNode(const QMObjectPtr& object);
    void ReleaseEverything();
    // Binds the world-state messages and, at the house design's place, the multis' messages.
    void BindMessageHandlers();
    void SubmitSpriteJob(const QMObjectPtr& object, const QMObjectCreateInfo& createInfo);
    void TakeOutOfContainer(const QMObjectPtr& object);
    void ProcessPendingRefresh();
    void RunDeferredRelease(float seconds);

    int32_t FindColumn(int32_t x) const;
    int32_t FindRow(int32_t y) const;
    int32_t AllocateColumn(int32_t x);
    int32_t AllocateRow(int32_t y);
    void FindOrAllocateGridSlots(int32_t x, int32_t y, int32_t& column, int32_t& row);
    GridEntry& FindOrAddGridEntry(const QMObjectPtr& object);
    bool MoveEntryToCellEnd(int32_t column, int32_t row, uint64_t id);
    int32_t ClearGridCell(int32_t cell);
    static int32_t CellIndex(int32_t column, int32_t row) { return column * kGridSize + row; }
    GridCell& CellAt(int32_t column, int32_t row)
    {
        return m_cells[static_cast<size_t>(CellIndex(column, row))];
    }
    void PlaceInCell(GridEntry& entry, int32_t column, int32_t row);
    // Takes the entry out of its cell list; false when it was in none.
    bool TakeOutOfCell(GridEntry& entry);

    // Under m_objectLock: every change to m_objects also bumps the version.
    void ObjectsChanged() { m_directoryVersion.fetch_add(1, std::memory_order_acq_rel); }

    std::map<uint64_t, QMObjectPtr> m_objects;
    QMObjectPtr m_player;
    CriticalSection m_objectLock;
    std::atomic<uint64_t> m_directoryVersion{1};

    std::array<int32_t, kGridSize> m_columnKeys{};
    std::array<int32_t, kGridSize> m_rowKeys{};
    std::array<GridCell, kGridSize * kGridSize> m_cells;
    std::map<uint64_t, std::unique_ptr<GridEntry>> m_gridEntries;
    CriticalSection m_gridLock;
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    bool m_centreSet = false;

    uint64_t m_mountedObjectId = 0;
    float m_globalLight = 1.0f;
    float m_nightSight = 0.0f;
    std::map<uint64_t, uint64_t> m_corpseOwners;
    // Mobiles whose death arrived while they were known, until their corpse takes them.
    std::set<uint64_t> m_justDied;
    CriticalSection m_corpseLock;

    std::list<QMObjectPtr> m_deferredRelease;
    float m_releaseElapsed = 0.0f;
    CriticalSection m_releaseLock;

    std::vector<QMObjectPtr> m_pendingRefresh;
    CriticalSection m_refreshLock;

    std::deque<FinishedSprite> m_finishedSprites;
    std::mutex m_finishedLock;
    size_t m_lastSpriteCommits = 0;
};

// The process-wide manager: created if absent (and installed as the objects' directory),
// looked up, and deleted at shutdown.
QMObjectManager* CreateObjectManager();
QMObjectManager* GetObjectManager();
std::shared_ptr<QMObjectManager> GetObjectManagerShared();
void DestroyObjectManager();

// The movement component (type 1) of the manager's player; null without either.
std::shared_ptr<IQMObjectComponent> GetMovementComponent(QMObjectManager* manager);
// The graphic an item of this type shows for an amount: the definition's art for the amount, or
// the type's low 16 bits without definition.
uint16_t GetItemDisplayGraphic(uint32_t type, uint32_t amount);
