// The walk check: decides, before the server does, whether the player can step from one cell
// to a neighbouring one and at which height it will stand there, from the terrain, statics,
// items, mobiles and multi parts the client holds. It reads the world through IWalkWorld, so
// that it can run over the live world or over cells a test or benchmark lays out.
#pragma once

#include "world/objects/IQMObject.h"

#include <cstdint>
#include <vector>

// The walk check's own flag set (not the tile flags it is derived from).
constexpr uint32_t kWalkSolid = 0x40;      // blocks unless one stands on or above it
constexpr uint32_t kWalkSurface = 0x200;   // one can stand on its top
constexpr uint32_t kWalkBridge = 0x400;    // a stair or ramp: reachable from below its top
constexpr uint32_t kWalkHover = 0x2000000; // a flyer may stand on it
constexpr uint32_t kWalkDoor = 0x20000000;

// One terrain cell or object found at a cell. For terrain, bottom is the lowest corner, top the
// average and height the highest corner (not a height).
struct WalkRecord
{
    uint32_t flags = 0;
    int32_t bottom = 0;
    int32_t top = 0;
    int32_t height = 0;
    uint32_t isItem = 0;

    bool operator==(const WalkRecord&) const = default;
};

enum WalkMode : int32_t
{
    kWalkModeNormal = 0,
    kWalkModeGhost = 1,
    kWalkModeUnrestricted = 2,
    kWalkModeFlying = 3,
};

// Where a step ends: its direction (it may differ from the one asked for) and the end cell.
struct WalkStep
{
    int32_t direction = 8;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The housing system's customisation state: while active the player stands on the edited
// floor of the house.
struct HouseCustomizationState
{
    bool active = false;
    int32_t baseZ = 0;
    int32_t floor = 0;
};
using HouseCustomizationQuery = HouseCustomizationState (*)();
// Installs the query the live world answers with; null (the default) means never customising.
void SetHouseCustomizationQuery(HouseCustomizationQuery query);

// What the walk check reads of the world.
class IWalkWorld
{
public:
    virtual ~IWalkWorld() = default;
    // The current facet, -1 for none.
    virtual int32_t GetFacet() = 0;
    virtual bool IsChunkLoaded(uint32_t chunkKey) = 0;
    virtual uint64_t GetCellTileFlags(int32_t x, int32_t y) = 0;
    // The lowest, average and highest of the cell's four terrain corners.
    virtual void GetTerrainHeights(int32_t x, int32_t y, int32_t& minZ, int32_t& averageZ, int32_t& maxZ) = 0;
    virtual int32_t GetTerrainAverageZ(int32_t x, int32_t y) = 0;
    // Replaces list with the statics, dynamic objects and multi parts of the cell.
    virtual void GetTileContents(int32_t x, int32_t y, std::vector<QMObjectPtr>& list) = 0;
    virtual QMObjectPtr GetPlayer() = 0;
    // Property 0 ("weight") of the type's object definition; 0 without a definition.
    virtual uint32_t GetObjectWeight(uint32_t type) = 0;
    // The movement speed-up flag of message 0x32.
    virtual bool IsSpeedUpOn() = 0;
    virtual HouseCustomizationState GetHouseCustomization() = 0;
};

// The live world: the world manager, the object manager, the movement manager's speed-up flag
// and the installed housing query.
IWalkWorld& GetLiveWalkWorld();

class WalkCheck
{
public:
    // Mobile status flag: set on the player, mobiles never block it; set on a mobile, it never blocks.
    static constexpr uint32_t kStatusFlagPassMobiles = 0x10;
    // Body 987 walks as a ghost, like the bodies of the dead.
    static constexpr uint32_t kGhostlyType = 10000987u;
    // A step may climb this far above what one stands on.
    static constexpr int32_t kStepReach = 2;
    // Free height a surface needs above it to be stood on.
    static constexpr int32_t kHeadroom = 16;
    static constexpr int32_t kDoorReach = 3;
    static constexpr int32_t kHoverReach = 25;
    static constexpr int32_t kNoHeight = -128;
    // Heights of objects are kept within this, whatever their definitions say.
    static constexpr int32_t kHeightLimit = 1000000;

    explicit WalkCheck(IWalkWorld& world) : m_world(world) {}

    // The mode follows the player: unrestricted while the speed-up flag is on, ghost for a dead
    // body, flying, else normal (also without a player).
    WalkMode GetWalkMode();
    static int32_t GetObjectTop(const IQMObject& object);

    // Replaces records with the terrain and objects of the cell; empty without a player.
    void CollectWalkRecords(int32_t x, int32_t y, WalkMode mode, std::vector<WalkRecord>& records);
    // floor: the height stood on; reach: the highest surface that can be stepped onto.
    void GetStartZ(int32_t x, int32_t y, int32_t z, WalkMode mode, int32_t& floor, int32_t& reach);
    // Whether a step from (x, y, z) onto (tx, ty) can be made, at which height, and whether a
    // door lies within 3 of z in the target cell (set even when the step succeeds).
    bool GetNewZ(int32_t x, int32_t y, int32_t z, int32_t tx, int32_t ty, int32_t& newZ, bool& doorNear);
    // A diagonal step from the cell (fx, fy, fz): taken only when the diagonal cell and both
    // cardinal neighbours are passable, else slid along a passable cardinal (d + 1 before
    // d - 1). Even directions fail at once; on failure step holds the asked direction.
    bool CheckDiagonal(int32_t direction, float fx, float fy, float fz, WalkStep& step);

private:
    // GetNewZ onto (x, y) + step(direction) from the truncated cell; false off the map.
    bool TryStep(int32_t direction, int32_t x, int32_t y, int32_t z, WalkStep& step);

    IWalkWorld& m_world;
    // Reused between calls (emptied after each): the check runs several times for every step
    // request.
    std::vector<WalkRecord> m_startRecords;
    std::vector<WalkRecord> m_targetRecords;
    std::vector<QMObjectPtr> m_contents;
};
