// The waypoint manager reaches the world, the object manager, the language texts, the user folder
// and settings, the interface and the game's effects through this.
#include "app/shell/AppWaypointServices.h"

#include "app/settings/ScriptVar.h"
#include "app/settings/UserSettings.h"
#include "app/shell/QMApplication.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "game_ui/waypoints/WaypointGameView.h"
#include "game_ui/waypoints/WaypointServices.h"
#include "game_ui/waypoints/WaypointSystem.h"
#include "script/ScriptVarSetters.h"
#include "world/data/QMWorldManager.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"

namespace
{
// The folder of "UserSettings.xml".
constexpr int kUserSettingsFolder = 6;

class AppWaypointServices final : public qm_waypoints::IWaypointServices
{
public:
    bool GetWorldFacet(int32_t& facet) override
    {
        QMWorldManager* world = GetWorldManager();
        if (world == nullptr)
            return false;
        facet = world->GetFacet();
        return true;
    }
    bool IsChunkLoaded(uint32_t key) override
    {
        QMWorldManager* world = GetWorldManager();
        return world != nullptr && world->IsChunkReady(key);
    }
    bool GetObjectPosition(uint64_t objectId, int32_t& x, int32_t& y, int8_t& z) override
    {
        const std::shared_ptr<IQMObject> object = FindWorldObject(objectId);
        if (object == nullptr)
            return false;
        const QMCellPosition cell = object->GetPosition();
        x = cell.x;
        y = cell.y;
        z = static_cast<int8_t>(cell.z);
        return true;
    }
    std::u16string GetLocalizedName(uint32_t textId, const std::vector<std::u16string>& arguments) override
    {
        LanguageSettings* language = GetLanguageSettings();
        if (language == nullptr)
            return {};
        std::u16string name = language->GetCurrentLanguageString(textId);
        language->ReplaceTokens(name, arguments);
        return name;
    }
    bool IsInPlayState() override
    {
        const QMApplication* application = QMApplication::GetInstance();
        return application != nullptr && application->IsInPlayState();
    }
    std::string GetUserFolder() override
    {
        QMApplication* application = QMApplication::GetInstance();
        return application != nullptr ? application->GetDirectory(kUserSettingsFolder) : std::string();
    }
    qm_waypoints::WaypointDisplaySettings GetDisplaySettings() override
    {
        const auto& stored = GetUserSettings().waypointDisplay;
        qm_waypoints::WaypointDisplaySettings settings(stored.size());
        for (size_t type = 0; type < stored.size(); ++type)
            for (const WaypointModeSetting& mode : stored[type])
                settings[type].push_back({static_cast<int32_t>(mode.icon), mode.toggle});
        return settings;
    }
    void SetDisplaySettings(const qm_waypoints::WaypointDisplaySettings& settings) override
    {
        auto& stored = GetUserSettings().waypointDisplay;
        stored.assign(settings.size(), {});
        for (size_t type = 0; type < settings.size(); ++type)
            for (const qm_waypoints::WaypointDisplayEntry& entry : settings[type])
                stored[type].push_back({static_cast<uint32_t>(entry.index), entry.shown});
    }
    void SetTypeIsCustomizable(const std::vector<bool>& customizable) override
    {
        LuaVariablePath path;
        if (!ScriptVarPathFromName(path, "SystemData.Waypoint.TypeIsCustomizable"))
            return;
        std::vector<double> values;
        values.reserve(customizable.size());
        for (const bool user : customizable)
            values.push_back(user ? 1.0 : 0.0);
        ScriptVarSetNumberTable(path, values);
    }
    bool HasMiniModels() override { return qm_minimodels::FindMiniModelTable() != nullptr; }
    // Queued: each publish wakes the scripts' handlers, and a server's burst of waypoint messages
    // must wake them once a frame, not once a message.
    void RefreshMiniModel(uint32_t type, uint32_t id) override
    {
        qm_minimodels::QueueMiniModelUpdate(qm_minimodels::FindMiniModelTable(), type, id);
    }
    std::shared_ptr<IQMEffect> StartGameViewEffect(const qm_waypoints::QMWaypoint& waypoint,
                                                   uint32_t effectId) override
    {
        return qm_waypoints::StartWaypointGameViewEffect(waypoint, effectId);
    }
    void StopGameViewEffect(const std::shared_ptr<IQMEffect>& effect) override
    {
        qm_waypoints::StopWaypointGameViewEffect(effect);
    }
};

AppWaypointServices s_waypointServices;
} // namespace

void InstallAppWaypointServices()
{
    ServiceSlot<qm_waypoints::IWaypointServices>::Install(&s_waypointServices);
    qm_waypoints::InstallWaypointSystem();
}

void RemoveAppWaypointServices()
{
    qm_waypoints::StopWaypointSystem();
    qm_waypoints::RemoveWaypointSystem();
    ServiceSlot<qm_waypoints::IWaypointServices>::Remove(&s_waypointServices);
}
