// The walk check and its live world over the world manager and the object manager.
#include "world/movement/WalkCheck.h"

#include "core/geometry/DirectionSteps.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldCoordinates.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/QMObjectManager.h"
#include "world/objects/StatusAccessors.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Tile flags of terrain and object definitions that the check reads.
constexpr uint64_t kTileImpassable = 0x40;
constexpr uint64_t kTileSurface = 0x200;
constexpr uint64_t kTileBridge = 0x400;
constexpr uint64_t kTileIgnored = 0x100;
constexpr uint64_t kTileHoverOver = 0x2000000;
constexpr uint64_t kTileDoor = 0x20000000;

// A ghost passes these whatever they weigh.
constexpr uint32_t kGhostPassableTypes[] = {1682, 1781, 1782, 2118, 2163};
// Server objects of these types never block.
constexpr uint32_t kPassableServerFirst = 14662;
constexpr uint32_t kPassableServerLast = 14692;
constexpr uint32_t kPassableServerType = 130;
// A ghost passes server objects up to this weight.
constexpr uint32_t kGhostWeightLimit = 90;

constexpr int32_t kCeiling = 128;
constexpr int32_t kFarAway = 1000000;

HouseCustomizationQuery g_houseQuery = nullptr;

// Definitions are outside data: a wild height must not overflow the sums below.
int32_t Bounded(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, -WalkCheck::kHeightLimit, WalkCheck::kHeightLimit));
}

bool IsGhostPassable(uint32_t type)
{
    return std::find(std::begin(kGhostPassableTypes), std::end(kGhostPassableTypes), type) !=
           std::end(kGhostPassableTypes);
}

// Stable: records with equal bottoms keep the order they were collected in (terrain, statics,
// dynamic objects, multi parts, the ceiling), which decides between equally close surfaces.
void SortByBottom(std::vector<WalkRecord>& records)
{
    for (size_t i = 1; i < records.size(); ++i)
    {
        const WalkRecord moving = records[i];
        size_t j = i;
        while (j > 0 && records[j - 1].bottom > moving.bottom)
        {
            records[j] = records[j - 1];
            --j;
        }
        records[j] = moving;
    }
}

class LiveWalkWorld final : public IWalkWorld
{
public:
    int32_t GetFacet() override
    {
        QMWorldManager* world = GetWorldManager();
        return world != nullptr ? world->GetFacet() : -1;
    }
    bool IsChunkLoaded(uint32_t chunkKey) override
    {
        QMWorldManager* world = GetWorldManager();
        return world != nullptr && world->IsChunkReady(chunkKey);
    }
    uint64_t GetCellTileFlags(int32_t x, int32_t y) override
    {
        QMWorldManager* world = GetWorldManager();
        return world != nullptr ? world->GetCellTileFlags(x, y) : 0;
    }
    void GetTerrainHeights(int32_t x, int32_t y, int32_t& minZ, int32_t& averageZ, int32_t& maxZ) override
    {
        QMWorldManager* world = GetWorldManager();
        minZ = world != nullptr ? world->GetTerrainMinZ(x, y) : QMWorldManager::kNoHeight;
        averageZ = world != nullptr ? world->GetTerrainAverageZ(x, y) : QMWorldManager::kNoHeight;
        maxZ = world != nullptr ? world->GetTerrainMaxZ(x, y) : QMWorldManager::kNoHeight;
    }
    int32_t GetTerrainAverageZ(int32_t x, int32_t y) override
    {
        QMWorldManager* world = GetWorldManager();
        return world != nullptr ? world->GetTerrainAverageZ(x, y) : QMWorldManager::kNoHeight;
    }
    void GetTileContents(int32_t x, int32_t y, std::vector<QMObjectPtr>& list) override
    {
        list.clear();
        if (QMWorldManager* world = GetWorldManager())
        {
            world->GetTileContents(x, y, list);
        }
    }
    QMObjectPtr GetPlayer() override
    {
        QMObjectManager* objects = GetObjectManager();
        return objects != nullptr ? objects->GetPlayer() : nullptr;
    }
    uint32_t GetObjectWeight(uint32_t type) override
    {
        QMObjectManager* objects = GetObjectManager();
        const std::shared_ptr<const IQMObjectDefinition> definition =
            objects != nullptr ? objects->GetObjectDefinition(type) : nullptr;
        return definition != nullptr ? definition->GetProperty(kPropertyWeight) : 0;
    }
    bool IsSpeedUpOn() override { return GetMovementSpeedUp(); }
    HouseCustomizationState GetHouseCustomization() override
    {
        return g_houseQuery != nullptr ? g_houseQuery() : HouseCustomizationState{};
    }
};
} // namespace

void SetHouseCustomizationQuery(HouseCustomizationQuery query)
{
    g_houseQuery = query;
}

IWalkWorld& GetLiveWalkWorld()
{
    static LiveWalkWorld world;
    return world;
}

WalkMode WalkCheck::GetWalkMode()
{
    if (m_world.IsSpeedUpOn())
    {
        return kWalkModeUnrestricted;
    }
    const QMObjectPtr player = m_world.GetPlayer();
    if (player == nullptr)
    {
        return kWalkModeNormal;
    }
    const uint32_t type = player->GetType();
    if (IsDeadBodyType(type) || type == kGhostlyType)
    {
        return kWalkModeGhost;
    }
    return player->IsFlying(true) ? kWalkModeFlying : kWalkModeNormal;
}

int32_t WalkCheck::GetObjectTop(const IQMObject& object)
{
    const int64_t z = Bounded(object.GetPosition().z);
    const int64_t height = Bounded(object.GetHeight());
    return Bounded(object.HasFlagBit10() ? z + height / 2 : z + height);
}

void WalkCheck::CollectWalkRecords(int32_t x, int32_t y, WalkMode mode, std::vector<WalkRecord>& records)
{
    records.clear();
    const QMObjectPtr player = m_world.GetPlayer();
    if (player == nullptr)
    {
        return;
    }
    const int32_t facet = m_world.GetFacet();

    if (facet != -1 && x >= 0 && y >= 0 && m_world.IsChunkLoaded(MakeChunkKey(x, y, facet)))
    {
        const uint64_t tile = m_world.GetCellTileFlags(x, y);
        if ((tile & kTileIgnored) == 0)
        {
            uint32_t flags = 0;
            if (mode == kWalkModeUnrestricted)
            {
                flags = kWalkSurface | kWalkBridge;
            }
            else
            {
                flags = (tile & kTileImpassable) != 0 ? kWalkSolid : kWalkSolid | kWalkSurface | kWalkBridge;
                if (mode == kWalkModeFlying && (tile & kTileHoverOver) != 0)
                {
                    flags |= kWalkHover;
                }
            }
            WalkRecord terrain{flags, 0, 0, 0, 0};
            m_world.GetTerrainHeights(x, y, terrain.bottom, terrain.top, terrain.height);
            records.push_back(terrain);
        }
    }

    // Other mobiles block a player who is not fully rested; without a status the player counts
    // as rested, so that missing data never walls the player in.
    bool tired = false;
    if (const QMMobileStatusBlock* status = GetMobileStatus(player))
    {
        tired = status->CurrentStamina != status->MaxStamina;
    }
    const bool mobilesBlock = facet == 0 && (player->GetStatusFlags() & kStatusFlagPassMobiles) == 0 && tired;

    m_world.GetTileContents(x, y, m_contents);
    const uint64_t playerId = player->GetId();
    for (const QMObjectPtr& object : m_contents)
    {
        if (object == nullptr || object->GetId() == playerId)
        {
            continue;
        }
        const int32_t bottom = Bounded(object->GetPosition().z);
        const int32_t height = Bounded(object->GetHeight());
        const int32_t top = GetObjectTop(*object);
        if ((mode == kWalkModeNormal || mode == kWalkModeFlying) && mobilesBlock && object->IsMobile() &&
            !IsDeadBodyType(object->GetType()) && (object->GetStatusFlags() & kStatusFlagPassMobiles) == 0)
        {
            records.push_back(WalkRecord{kWalkSolid, bottom, top + kHeadroom, kHeadroom, 1});
            continue;
        }
        if (mode == kWalkModeUnrestricted)
        {
            records.push_back(WalkRecord{kWalkSurface | kWalkBridge, bottom, top, height, 1});
            continue;
        }

        const uint64_t tile = object->GetFlags();
        const bool isDoor = (tile & kTileDoor) != 0;
        const bool isServer = object->IsServerObject();
        uint32_t flags = (tile & (kTileImpassable | kTileSurface)) != 0 ? kWalkSolid : 0;
        if ((tile & kTileImpassable) == 0)
        {
            flags |= (tile & kTileSurface) != 0 ? kWalkSurface : 0;
            flags |= (tile & kTileBridge) != 0 ? kWalkBridge : 0;
        }
        if (isDoor && isServer)
        {
            flags |= kWalkDoor;
        }
        if (mode == kWalkModeGhost)
        {
            const uint32_t type = object->GetType();
            bool passes = false;
            if (IsGhostPassable(type))
            {
                passes = true;
            }
            else if (isServer)
            {
                passes = isDoor || m_world.GetObjectWeight(type) <= kGhostWeightLimit;
            }
            else
            {
                passes = isDoor;
            }
            if (passes)
            {
                flags &= ~kWalkSolid;
            }
        }
        const uint32_t type = object->GetType();
        if (isServer &&
            ((type >= kPassableServerFirst && type <= kPassableServerLast) || type == kPassableServerType))
        {
            flags &= ~kWalkSolid;
        }
        if (mode == kWalkModeFlying && (tile & kTileHoverOver) != 0)
        {
            flags |= kWalkHover;
        }
        if (flags != 0)
        {
            records.push_back(WalkRecord{flags, bottom, top, height, 1});
        }
    }
    // Keep the capacity, not the objects: a check kept for the session must not hold them alive.
    m_contents.clear();
}

void WalkCheck::GetStartZ(int32_t x, int32_t y, int32_t z, WalkMode mode, int32_t& floor, int32_t& reach)
{
    CollectWalkRecords(x, y, mode, m_startRecords);
    floor = kNoHeight;
    reach = z;
    for (const WalkRecord& record : m_startRecords)
    {
        if (record.isItem == 0)
        {
            if (record.top <= z)
            {
                floor = std::max(floor, record.height);
                reach = std::max(reach, record.height);
            }
            continue;
        }
        if ((record.flags & kWalkSolid) != 0 && record.top <= z)
        {
            floor = std::max(floor, record.top);
        }
        if ((record.flags & kWalkBridge) != 0 && record.top == z)
        {
            reach = std::max(reach, record.bottom + record.height);
            floor = std::min(floor, record.bottom);
        }
    }
    reach += kStepReach;
}

bool WalkCheck::GetNewZ(int32_t x, int32_t y, int32_t z, int32_t tx, int32_t ty, int32_t& newZ,
                        bool& doorNear)
{
    doorNear = false;
    const int32_t facet = m_world.GetFacet();
    if (facet == -1 || tx < 0 || ty < 0 || !m_world.IsChunkLoaded(MakeChunkKey(tx, ty, facet)))
    {
        return false;
    }
    const HouseCustomizationState house = m_world.GetHouseCustomization();
    if (house.active)
    {
        newZ = house.baseZ + house.floor * 20 + 7;
        return true;
    }

    const WalkMode mode = GetWalkMode();
    int32_t floor = kNoHeight;
    int32_t reach = z;
    GetStartZ(x, y, z, mode, floor, reach);
    std::vector<WalkRecord>& records = m_targetRecords;
    CollectWalkRecords(tx, ty, mode, records);
    // The ceiling makes sure the highest surface of the cell is tried too.
    records.push_back(WalkRecord{kWalkSolid, kCeiling, kCeiling, kCeiling, 0});
    SortByBottom(records);

    int32_t found = kNoHeight;
    int32_t best = kFarAway;
    int32_t level = std::min(z, floor);
    int32_t highest = kNoHeight;
    bool hoverFound = false;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const WalkRecord& record = records[i];
        if ((record.flags & kWalkDoor) != 0 && record.bottom >= z - kDoorReach &&
            record.bottom <= z + kDoorReach)
        {
            doorNear = true;
        }
        if ((record.flags & kWalkSolid) != 0)
        {
            if (record.bottom - level >= kHeadroom)
            {
                // Every surface below with room up to this solid, reachable from the start.
                for (size_t j = i; j-- > 0;)
                {
                    const WalkRecord& below = records[j];
                    const bool surface = (below.flags & kWalkSurface) != 0;
                    const bool bridge = (below.flags & kWalkBridge) != 0;
                    if (!(surface || bridge) || below.top < highest || record.bottom - below.top < kHeadroom)
                    {
                        continue;
                    }
                    if (!((below.top <= reach && surface) || (bridge && below.bottom <= reach)))
                    {
                        continue;
                    }
                    const int32_t distance = std::abs(z - below.top);
                    if (distance < best)
                    {
                        found = below.top;
                        best = distance;
                    }
                }
            }
            level = std::max(level, record.top);
            highest = std::max(highest, record.top);
        }
        if (mode == kWalkModeFlying && (record.flags & kWalkHover) != 0 &&
            std::abs(record.top - z) <= kHoverReach)
        {
            found = record.top;
            hoverFound = true;
            break;
        }
    }

    if (mode == kWalkModeUnrestricted || (mode == kWalkModeFlying && hoverFound))
    {
        newZ = found != kNoHeight ? found : m_world.GetTerrainAverageZ(tx, ty);
        return true;
    }
    if (found == kNoHeight)
    {
        return false;
    }
    newZ = found;
    return true;
}

bool WalkCheck::TryStep(int32_t direction, int32_t x, int32_t y, int32_t z, WalkStep& step)
{
    const int32_t tx = x + kDirectionSteps[direction].dx;
    const int32_t ty = y + kDirectionSteps[direction].dy;
    if (tx < 0 || ty < 0)
    {
        return false;
    }
    int32_t newZ = kNoHeight;
    bool doorNear = false;
    if (!GetNewZ(x, y, z, tx, ty, newZ, doorNear))
    {
        return false;
    }
    step = WalkStep{direction, static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(newZ)};
    return true;
}

bool WalkCheck::CheckDiagonal(int32_t direction, float fx, float fy, float fz, WalkStep& step)
{
    step = WalkStep{direction, fx, fy, fz};
    if (direction < 0 || direction > 7 || (direction & 1) == 0)
    {
        return false;
    }
    const int32_t x = static_cast<int32_t>(fx);
    const int32_t y = static_cast<int32_t>(fy);
    const int32_t z = static_cast<int32_t>(fz);

    WalkStep diagonal;
    bool diagonalBlocked = !TryStep(direction, x, y, z, diagonal);
    WalkStep candidate;
    bool haveCandidate = TryStep(direction - 1, x, y, z, candidate);
    const bool firstBlocked = !haveCandidate;
    WalkStep second;
    if (TryStep((direction + 1) % 8, x, y, z, second))
    {
        if (!diagonalBlocked && !firstBlocked)
        {
            step = diagonal;
            return true;
        }
        candidate = second;
        haveCandidate = true;
    }
    if (!haveCandidate)
    {
        return false;
    }
    step = candidate;
    return true;
}
