// The container script functions and the character settings' world-object services over the
// object and container managers.
#include "app/shell/AppContainerServices.h"

#include "app/settings/SettingsServices.h"
#include "script/LuaScriptHost.h"
#include "world/objects/QMContainerManager.h"
#include "world/objects/QMObjectManager.h"

#include <lua.h>

namespace
{
// The single number argument of a container function; false (with the error raised) otherwise.
bool ReadObjectId(lua_State* state, LuaNativeFunction function, uint64_t& id)
{
    LuaScriptHost* const host = LuaScriptHost::FromState(state);
    if (host == nullptr)
    {
        return false;
    }
    LuaData argument(LuaData::kNumber);
    if (lua_gettop(state) != 1)
    {
        host->ReportInvalidParameters(state, function, lua_gettop(state), &argument, 1);
        return false;
    }
    if (!host->GetParameters(state, function, 1, &argument))
    {
        return false;
    }
    id = QMContainerManager::ScriptObjectId(argument.GetNumber());
    return true;
}

int IsInPlayerBackPack(lua_State* state)
{
    uint64_t id = 0;
    if (!ReadObjectId(state, &IsInPlayerBackPack, id))
    {
        return 0;
    }
    QMContainerManager* const containers = GetContainerManager();
    LuaData result(LuaData::kBoolean);
    result.SetBoolean(containers != nullptr && containers->IsInPlayerBackpack(id));
    result.Push(state);
    return 1;
}

int GetParentContainer(lua_State* state)
{
    uint64_t id = 0;
    if (!ReadObjectId(state, &GetParentContainer, id))
    {
        return 0;
    }
    QMContainerManager* const containers = GetContainerManager();
    LuaData result(LuaData::kNumber);
    result.SetNumber(containers != nullptr ? containers->GetParentContainerOf(id) : 0);
    result.Push(state);
    return 1;
}

class AppSettingsWorldObjects final : public ISettingsWorldObjects
{
public:
    uint32_t GetPlayerObjectId() override { return ObjectIdLow(GetPlayerObjectId64()); }
    uint64_t GetPlayerObjectId64() override
    {
        QMObjectManager* const objects = GetObjectManager();
        return objects != nullptr ? objects->GetPlayerId() : 0;
    }
    bool IsInPlayerBackpack(uint64_t objectId) override
    {
        QMContainerManager* const containers = GetContainerManager();
        return containers != nullptr && containers->IsInPlayerBackpack(objectId);
    }
    std::vector<uint64_t> GetOpenContainers() override
    {
        std::vector<uint64_t> open;
        if (QMContainerManager* const containers = GetContainerManager())
        {
            containers->CollectOpenBackpackContainers(open);
        }
        return open;
    }
    void ReopenContainers(const std::vector<uint64_t>& ids) override
    {
        if (QMContainerManager* const containers = GetContainerManager())
        {
            containers->AddToReopenList(ids);
        }
    }
};

AppSettingsWorldObjects s_settingsWorldObjects;
} // namespace

void RegisterContainerScriptFunctions(LuaScriptHost* host)
{
    if (host == nullptr)
    {
        return;
    }
    host->RegisterFunction("IsInPlayerBackPack", &IsInPlayerBackPack);
    host->RegisterFunction("GetParentContainer", &GetParentContainer);
}

void InstallAppContainerServices()
{
    ServiceSlot<ISettingsWorldObjects>::Install(&s_settingsWorldObjects);
}

void RemoveAppContainerServices()
{
    ServiceSlot<ISettingsWorldObjects>::Remove(&s_settingsWorldObjects);
}
