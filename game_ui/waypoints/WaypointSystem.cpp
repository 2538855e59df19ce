// The one waypoint manager of play: its creation with the object manager's start, its messages,
// script functions and init data, its end, and the services through which the object manager
// and the mini-models reach it.
#include "game_ui/waypoints/WaypointSystem.h"

#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/assets/IAsset.h"
#include "game_ui/minimodels/GameSystemSources.h"
#include "game_ui/waypoints/QMWaypointManager.h"
#include "game_ui/waypoints/WaypointMessages.h"
#include "game_ui/waypoints/WaypointScriptFunctions.h"
#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"
#include "script/LuaScriptHost.h"
#include "ui/core/CorvelInterface.h"
#include "world/definitions/IQMWaypointInitData.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectTypes.h"

#include <mutex>

namespace qm_waypoints
{
namespace
{
std::mutex s_managerLock;
std::shared_ptr<QMWaypointManager> s_manager;

// Hands the whole message, as the readers take it, to the manager while one exists.
template <typename Handle> void ForwardMessage(const QMNetMessageReceivePtr& message, Handle handle)
{
    const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
    const NetBufferPtr buffer = message != nullptr ? message->GetBuffer() : nullptr;
    if (manager != nullptr && buffer != nullptr)
        handle(*manager, buffer->GetData(), static_cast<size_t>(buffer->GetSize()));
}

class WaypointMessageForwarder
{
public:
    void AddWaypoint(QMNetMessageReceivePtr message)
    {
        ForwardMessage(message, [](QMWaypointManager& manager, const uint8_t* data, size_t size)
                       { manager.OnAddWaypoint(ReadWaypointAddRecord(data, size)); });
    }
    void RemoveWaypoint(QMNetMessageReceivePtr message)
    {
        ForwardMessage(message, [](QMWaypointManager& manager, const uint8_t* data, size_t size)
                       { manager.OnRemoveWaypoint(ReadWaypointRemoveSerial(data, size)); });
    }
};
WaypointMessageForwarder s_messageForwarder;

void InitializeManager(QMWaypointManager& manager)
{
    RegisterMessageHandler(kAddWaypointMessage,
                           MakeClassCallback(&s_messageForwarder, &WaypointMessageForwarder::AddWaypoint));
    RegisterMessageHandler(kRemoveWaypointMessage,
                           MakeClassCallback(&s_messageForwarder, &WaypointMessageForwarder::RemoveWaypoint));
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    if (LuaScriptHost* host = ui != nullptr ? ui->GetLuaHost() : nullptr)
        RegisterWaypointScriptFunctions(*host);
    std::shared_ptr<IAsset> asset;
    if (AssetManager* assets = GetAssetManager())
        asset = assets->AcquireAsset(AssetKey::Make(0, kResourceWaypointInitData), false);
    manager.Initialize(dynamic_cast<const IQMWaypointInitData*>(asset.get()));
}

class ObjectManagerWaypoints final : public IObjectManagerWaypoints
{
public:
    void StartWaypointManager() override { StartWaypointSystem(); }
    void StopWaypointManager() override { StopWaypointSystem(); }
    void OnObjectPlaced(const std::shared_ptr<IQMObject>& object) override
    {
        const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
        if (manager != nullptr && object != nullptr && ObjectIdHigh(object->GetId()) == 0)
            manager->OnObjectPlaced(ObjectIdLow(object->GetId()));
    }
};

// The mini-models read the manager through this; without a manager they see no waypoints.
class WaypointModelSource final : public qm_minimodels::IMiniModelWaypoints
{
public:
    size_t GetListedWaypointCount() override
    {
        const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
        return manager != nullptr ? manager->GetListedWaypointCount() : 0;
    }
    bool GetListedWaypoint(uint32_t position, qm_minimodels::MiniModelWaypoint& waypoint) override
    {
        const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
        const QMWaypointPtr listed = manager != nullptr ? manager->GetListedWaypoint(position) : nullptr;
        if (listed == nullptr)
            return false;
        const WaypointCell cell = listed->GetPosition();
        waypoint.x = cell.x;
        waypoint.y = cell.y;
        waypoint.z = cell.z;
        waypoint.facet = listed->GetFacet();
        waypoint.type = listed->GetType();
        waypoint.flags = listed->GetFlags();
        waypoint.name = listed->GetName();
        return true;
    }
    int32_t GetMapFacet() override
    {
        const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
        return manager != nullptr ? manager->GetFacetOverride() : QMWaypointManager::kNoFacetOverride;
    }
    uint32_t GetDisplayMode() override
    {
        const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
        return manager != nullptr ? manager->GetDisplayMode() : kRadarMode;
    }
    std::map<uint16_t, qm_minimodels::WaypointTypeDisplay> GetDisplayTable(uint32_t mode) override
    {
        std::map<uint16_t, qm_minimodels::WaypointTypeDisplay> table;
        const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
        if (manager == nullptr)
            return table;
        std::map<uint32_t, WaypointDisplayEntry> entries;
        manager->GetModeDisplayInfo(mode, entries);
        for (const auto& [type, entry] : entries)
            table[static_cast<uint16_t>(type)] = {entry.index, entry.shown};
        return table;
    }
    std::vector<uint32_t> GetIconIds() override { return Read(&QMWaypointManager::GetIconIds); }
    std::vector<uint32_t> GetIconNameIds() override { return Read(&QMWaypointManager::GetIconNameIds); }
    std::vector<uint32_t> GetEffectNameIds() override { return Read(&QMWaypointManager::GetEffectNameIds); }
    std::vector<uint32_t> GetTypeNameIds() override
    {
        // Type 0 has no name the scripts show.
        std::vector<uint32_t> ids = Read(&QMWaypointManager::GetTypeNameIds);
        if (!ids.empty())
            ids.erase(ids.begin());
        return ids;
    }

private:
    static std::vector<uint32_t> Read(std::vector<uint32_t> (QMWaypointManager::*list)())
    {
        const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
        return manager != nullptr ? ((*manager).*list)() : std::vector<uint32_t>();
    }
};

ObjectManagerWaypoints s_objectManagerWaypoints;
WaypointModelSource s_modelSource;
} // namespace

std::shared_ptr<QMWaypointManager> GetWaypointManager()
{
    const std::lock_guard lock(s_managerLock);
    return s_manager;
}

void StartWaypointSystem()
{
    std::shared_ptr<QMWaypointManager> manager;
    bool existed = false;
    {
        const std::lock_guard lock(s_managerLock);
        existed = s_manager != nullptr;
        if (!existed)
            s_manager = std::make_shared<QMWaypointManager>();
        manager = s_manager;
    }
    // A start without an end before it (the login entered again) must not take the init data
    // and the user's file a second time.
    if (existed)
        manager->Clear();
    InitializeManager(*manager);
}

void StopWaypointSystem()
{
    std::shared_ptr<QMWaypointManager> manager;
    {
        const std::lock_guard lock(s_managerLock);
        manager.swap(s_manager);
    }
    if (manager == nullptr)
        return;
    // The forwarders find no manager from here on; the bindings go with the connection.
    RegisterMessageHandler(kAddWaypointMessage, nullptr);
    RegisterMessageHandler(kRemoveWaypointMessage, nullptr);
    manager->Clear();
}

void ResetWaypointSystem()
{
    const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager();
    if (manager == nullptr)
        return;
    manager->Clear();
    InitializeManager(*manager);
}

void InstallWaypointSystem()
{
    ServiceSlot<IObjectManagerWaypoints>::Install(&s_objectManagerWaypoints);
    qm_minimodels::GameSystemSources sources = qm_minimodels::GetGameSystemSources();
    sources.waypoints = &s_modelSource;
    qm_minimodels::SetGameSystemSources(sources);
}

void RemoveWaypointSystem()
{
    qm_minimodels::GameSystemSources sources = qm_minimodels::GetGameSystemSources();
    if (sources.waypoints == &s_modelSource)
    {
        sources.waypoints = nullptr;
        qm_minimodels::SetGameSystemSources(sources);
    }
    ServiceSlot<IObjectManagerWaypoints>::Remove(&s_objectManagerWaypoints);
}
} // namespace qm_waypoints
