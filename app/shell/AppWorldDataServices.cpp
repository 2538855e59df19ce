// The world manager's events go through the application's event processor, its messages to the game
// connection, and its chunk jobs build their terrain through the world viewer's terrain builder.
#include "app/shell/AppWorldDataServices.h"

#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "app/shell/QMApplication.h"
#include "effects/game/SeasonalArt.h"
#include "game/handlers/PlayerRequests.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "game_ui/waypoints/QMWaypointManager.h"
#include "game_ui/waypoints/WaypointSystem.h"
#include "net/core/QMNetMessage.h"
#include "net/login/CrashReport.h"
#include "render/terrain/TerrainChunkBuilder.h"
#include "render/world/QMDrawLists.h"
#include "script/LuaScriptHost.h"
#include "ui/core/CorvelInterface.h"
#include "world/data/FacetChangeEvent.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldDataServices.h"

#include <cstdint>
#include <vector>

namespace
{
// LuaGetTerrainType(x, y): the terrain type of the cell, for the interface's scripts.
int LuaGetTerrainTypeFunction(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    LuaData x;
    LuaData y;
    x.SetNumber(0.0);
    y.SetNumber(0.0);
    if (host == nullptr || !host->GetParameters2(state, x, y, &LuaGetTerrainTypeFunction))
        return 0;
    uint32_t type = 0;
    LuaGetTerrainType(x.GetNumber(), y.GetNumber(), type);
    LuaData result;
    result.SetNumber(static_cast<double>(type));
    result.Push(state);
    return 1;
}

class AppWorldDataServices final : public WorldDataServices
{
public:
    void SendGameMessage(const QMNetMessageSendPtr& message) override { ::SendGameMessage(message); }
    bool GetDisplayAllHouseContents() override { return GetUserSettings().graphics.bDisplayAllHouseContents; }
    void DispatchEvent(uint32_t eventId) override { DispatchApplicationEvent(eventId); }
    void RegisterTerrainTypeFunction() override
    {
        CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
        if (ui != nullptr && ui->GetLuaHost() != nullptr)
            ui->GetLuaHost()->RegisterFunction("LuaGetTerrainType", &LuaGetTerrainTypeFunction);
    }
    void BuildTerrainGeometry(int32_t cellX, int32_t cellY, const WorldChunk& chunk, NiNode* pickParent,
                              NiNode* terrainParent) override
    {
        BuildChunkTerrainGeometry(cellX, cellY, chunk, pickParent, terrainParent);
    }
    void UpdatePlayerLocationMiniModel() override
    {
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(),
                                       qm_minimodels::kModelPlayerLocation, 0);
    }
    void DispatchFacetChange(int32_t facet) override
    {
        FacetChangeEvent event(facet);
        DispatchApplicationEvent(event);
    }
    void LastLocationStored(int32_t x, int32_t y, int32_t z, int32_t facet) override
    {
        // The report's fields are as narrow as its message: heights wrap to their byte.
        SetCrashReportPosition(static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint8_t>(z),
                               static_cast<uint8_t>(facet));
    }
    // The world's chunk keys are the draw lists' chunk ids.
    void ClearDrawListRemovalMark(uint32_t key) override { QMSceneGraph::ClearDrawListReleaseMark(key); }
    void RevalidateDrawList(uint32_t key) override
    {
        QMSceneGraph::RebuildDrawListChunk(*QMSceneGraph::GetDrawListChunk(key));
    }
    void DiscardStaticDrawList(uint32_t key) override { QMSceneGraph::DiscardStaticDrawLists(key); }
    // A chunk-load job's completion, on its own thread.
    void QueueLoadedChunk(uint32_t key) override
    {
        if (const std::shared_ptr<qm_waypoints::QMWaypointManager> waypoints =
                qm_waypoints::GetWaypointManager())
            waypoints->QueueLoadedChunk(key);
    }
    void UpdateWaypointVisibility() override
    {
        if (const std::shared_ptr<qm_waypoints::QMWaypointManager> waypoints =
                qm_waypoints::GetWaypointManager())
            waypoints->UpdateVisibility();
    }
    uint32_t SeasonalTerrainType(uint32_t type, int32_t x, int32_t y, int32_t) override
    {
        return ::SeasonalTerrainType(type, x, y);
    }
    uint32_t SeasonalTerrainVariant(uint32_t type, uint32_t variant, int32_t x, int32_t y, int32_t) override
    {
        return ::SeasonalTerrainValue(type, variant, x, y);
    }
    uint32_t SeasonalStaticGraphic(uint32_t graphic, int32_t x, int32_t y, int32_t) override
    {
        return ::SeasonalArt(graphic, x, y);
    }
};

// A changed house-contents setting is told to the game server by the world manager's next update.
class AppSettingsWorldData final : public ISettingsWorldData
{
public:
    void RaiseHouseContentsNotice() override
    {
        if (QMWorldManager* const world = GetWorldManager())
            world->SetHouseContentsPending();
    }
};

AppWorldDataServices s_worldDataServices;
AppSettingsWorldData s_settingsWorldData;
} // namespace

void InstallAppWorldDataServices()
{
    ServiceSlot<WorldDataServices>::Install(&s_worldDataServices);
    ServiceSlot<ISettingsWorldData>::Install(&s_settingsWorldData);
}

void RemoveAppWorldDataServices()
{
    ServiceSlot<ISettingsWorldData>::Remove(&s_settingsWorldData);
    ServiceSlot<WorldDataServices>::Install(nullptr);
}
