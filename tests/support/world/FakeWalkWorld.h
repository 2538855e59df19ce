// A world laid out cell by cell for the walk check: terrain corners and tile flags, objects with
// their tile flags and heights, the player, definition weights, the speed-up flag and the
// housing state. Cells not laid out are flat terrain at 0 without flags; every chunk is loaded
// unless listed. It installs the fake object services while it lives, so that objects keep the
// positions they are given.
#pragma once

#include "tests/support/world/FakeObjectWorld.h"
#include "world/data/WorldCoordinates.h"
#include "world/movement/WalkCheck.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class FakeWalkWorld final : public IWalkWorld
{
public:
    struct Cell
    {
        std::array<int32_t, 4> corners{};
        uint64_t tileFlags = 0;
        std::vector<QMObjectPtr> objects;
    };

    static constexpr uint64_t kPlayerId = 0x1000;
    static constexpr uint32_t kHumanType = kMobileTypeBase + 400;

    FakeWalkWorld() { player = MakePlayer(kHumanType); }

    // A player of that type at (0, 0, 0), without a status component.
    static std::shared_ptr<QMObject> MakePlayer(uint32_t type)
    {
        auto made = std::make_shared<QMObject>();
        made->SetId(kPlayerId);
        made->SetType(type);
        return made;
    }
    void SetPlayerStamina(uint32_t current, uint32_t maximum)
    {
        auto status = std::make_shared<QMObjectComponentPlayerStatus>();
        status->GetStatusBlock().CurrentStamina = current;
        status->GetStatusBlock().MaxStamina = maximum;
        player->RemoveComponent(kComponentStatus);
        player->AddComponent(kComponentStatus, status);
    }

    Cell& At(int32_t x, int32_t y) { return cells[{x, y}]; }
    void SetTerrain(int32_t x, int32_t y, int32_t z0, int32_t z1, int32_t z2, int32_t z3,
                    uint64_t tileFlags = 0)
    {
        Cell& cell = At(x, y);
        cell.corners = {z0, z1, z2, z3};
        cell.tileFlags = tileFlags;
    }
    void SetFlat(int32_t x, int32_t y, int32_t z, uint64_t tileFlags = 0)
    {
        SetTerrain(x, y, z, z, z, z, tileFlags);
    }

    // An object in the cell; a server object has a zero high id word, a client-made one not.
    std::shared_ptr<QMObject> AddObject(int32_t x, int32_t y, int32_t z, uint64_t tileFlags, int32_t height,
                                        uint32_t type = 1, bool server = true)
    {
        auto object = std::make_shared<QMObject>();
        object->SetId(server ? MakeObjectId(m_nextSerial++, 0) : MakeObjectId(m_nextSerial++, 0x80000000u));
        object->SetType(type);
        object->SetFlags(tileFlags);
        object->SetHeight(height);
        object->SetPosition(QMCellPosition{x, y, z});
        At(x, y).objects.push_back(object);
        return object;
    }
    std::shared_ptr<QMObject> AddMobile(int32_t x, int32_t y, int32_t z, uint32_t body = 400)
    {
        return AddObject(x, y, z, 0, 0, kMobileTypeBase + body);
    }

    int32_t GetFacet() override { return facet; }
    bool IsChunkLoaded(uint32_t chunkKey) override { return unloadedChunks.count(chunkKey) == 0; }
    uint64_t GetCellTileFlags(int32_t x, int32_t y) override { return Find(x, y).tileFlags; }
    void GetTerrainHeights(int32_t x, int32_t y, int32_t& minZ, int32_t& averageZ, int32_t& maxZ) override
    {
        const std::array<int32_t, 4>& c = Find(x, y).corners;
        minZ = std::min({c[0], c[1], c[2], c[3]});
        maxZ = std::max({c[0], c[1], c[2], c[3]});
        averageZ = Average(c);
    }
    int32_t GetTerrainAverageZ(int32_t x, int32_t y) override { return Average(Find(x, y).corners); }
    void GetTileContents(int32_t x, int32_t y, std::vector<QMObjectPtr>& list) override
    {
        const Cell& cell = Find(x, y);
        list.assign(cell.objects.begin(), cell.objects.end());
        // The player stands in its own cell, as in the live world.
        if (player != nullptr && player->GetPosition().x == x && player->GetPosition().y == y)
        {
            list.push_back(player);
        }
    }
    QMObjectPtr GetPlayer() override { return player; }
    uint32_t GetObjectWeight(uint32_t type) override
    {
        auto found = weights.find(type);
        return found != weights.end() ? found->second : 0;
    }
    bool IsSpeedUpOn() override { return speedUp; }
    HouseCustomizationState GetHouseCustomization() override { return house; }

    // First, so that it is installed before any object is made and removed after all are gone.
    ScopedFakeObjectWorld services;
    int32_t facet = 0;
    std::set<uint32_t> unloadedChunks;
    std::map<std::pair<int32_t, int32_t>, Cell> cells;
    std::shared_ptr<QMObject> player;
    std::map<uint32_t, uint32_t> weights;
    bool speedUp = false;
    HouseCustomizationState house;

private:
    // The world manager's rule: the diagonal whose ends differ less.
    static int32_t Average(const std::array<int32_t, 4>& c)
    {
        return std::abs(c[3] - c[1]) < std::abs(c[0] - c[2]) ? (c[1] + c[3]) >> 1 : (c[0] + c[2]) >> 1;
    }
    const Cell& Find(int32_t x, int32_t y) const
    {
        static const Cell kFlat;
        auto found = cells.find({x, y});
        return found != cells.end() ? found->second : kFlat;
    }

    uint32_t m_nextSerial = 0x40000001;
};
