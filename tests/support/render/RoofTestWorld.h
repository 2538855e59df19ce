// A world for the roof cut-off and draw-list tests: cells with their contents and terrain
// heights, a player, whether the object manager exists, and the order in which cells were asked
// for. ScopedRoofTestWorld installs it and lets world objects take positions.
#pragma once

#include "core/static/ServiceSlot.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/WorldViewerServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObject.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class RoofTestWorld final : public IWorldViewerWorld
{
public:
    std::shared_ptr<IQMObject> GetPlayer() override { return player; }
    bool HasObjectManager() override { return objectManager; }
    int32_t GetTerrainZ(int32_t x, int32_t y) override
    {
        const auto found = terrain.find({x, y});
        return found != terrain.end() ? found->second : -128;
    }
    bool GetTileContents(int32_t x, int32_t y, std::vector<std::shared_ptr<IQMObject>>& list) override
    {
        probes.emplace_back(x, y);
        const auto found = cells.find({x, y});
        if (found != cells.end())
        {
            list.insert(list.end(), found->second.begin(), found->second.end());
        }
        return true;
    }

    // A static at the cell with the flags (a mobile with mobile set).
    std::shared_ptr<QMObject> Put(int32_t x, int32_t y, int32_t z, uint64_t flags, bool mobile = false)
    {
        auto object = MakeObject(x, y, z, flags, mobile);
        cells[{x, y}].push_back(object);
        return object;
    }
    static std::shared_ptr<QMObject> MakeObject(int32_t x, int32_t y, int32_t z, uint64_t flags, bool mobile)
    {
        auto object = std::make_shared<QMObject>();
        object->SetType(mobile ? 10000001u : 100u);
        object->SetFlags(flags);
        object->SetPosition({x, y, z});
        return object;
    }
    void PlacePlayer(int32_t x, int32_t y, int32_t z) { player = MakeObject(x, y, z, 0, true); }

    std::shared_ptr<IQMObject> player;
    bool objectManager = true;
    std::map<std::pair<int32_t, int32_t>, int32_t> terrain;
    std::map<std::pair<int32_t, int32_t>, std::vector<std::shared_ptr<IQMObject>>> cells;
    std::vector<std::pair<int32_t, int32_t>> probes;
};

class ScopedRoofTestWorld
{
public:
    ScopedRoofTestWorld() : m_slot(&world) { QMSceneGraph::ResetRoofCutoff(); }
    ~ScopedRoofTestWorld() { QMSceneGraph::ResetRoofCutoff(); }
    ScopedRoofTestWorld(const ScopedRoofTestWorld&) = delete;
    ScopedRoofTestWorld& operator=(const ScopedRoofTestWorld&) = delete;

    RoofTestWorld world;

private:
    class Viewer final : public IWorldViewerAccess
    {
    public:
        NiPoint3 GetHeightAxis() const override { return NiPoint3(0.0f, 1.0f, 0.0f); }
    };
    ScopedService<IWorldViewerWorld> m_slot;
    Viewer m_viewer;
    ScopedService<IWorldViewerAccess> m_installedViewer{&m_viewer};
};
