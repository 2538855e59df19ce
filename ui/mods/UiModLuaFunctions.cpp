// The mod manager's nine Lua functions, through which the interface scripts load, initialize,
// list and enable UI mods.
#include "ui/mods/UiModuleManager.h"

#include "files/fs/FileSystem.h"
#include "script/LuaData.h"
#include "script/LuaObject.h"
#include "script/LuaScriptHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/mods/UiModule.h"

#include <lua.hpp>

#include <initializer_list>
#include <string>

namespace CorvUi
{
namespace
{
// The arguments of the running function as the given kinds; false after the host reported them.
bool ReadModArgs(lua_State* state, LuaNativeFunction function, std::initializer_list<LuaData::Type> kinds,
                 LuaData* out)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return false;
    int i = 0;
    for (const LuaData::Type kind : kinds)
        out[i++].Preset(kind);
    return host->GetParameters(state, function, static_cast<int>(kinds.size()), out);
}

std::string ModArgString(const LuaData& value)
{
    return std::string(value.GetString());
}

std::u16string ModArgWString(const LuaData& value)
{
    return std::u16string(value.GetWString());
}

int ModulesLoadFromDirectory(lua_State* state)
{
    LuaData a[2];
    if (!ReadModArgs(state, &ModulesLoadFromDirectory, {LuaData::kString, LuaData::kWString}, a))
        return 0;
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    const std::string directory = ModArgString(a[0]);
    if (directory.empty())
        host->RaiseError("Error in function call 'ModulesLoadFromDirectory': No directory specified");
    else if (!FileSystem::DiskFileExists(directory.c_str()))
        host->RaiseError(
            "Error in function call 'ModulesLoadFromDirectory': Directory path %s does not exist",
            directory.c_str());
    else if (UiModuleManager* mods = UiModuleManager::Get())
        mods->LoadFromDirectory(directory, ModArgWString(a[1]));
    return 0;
}

int LookupModeFor(bool allowLooseFiles)
{
    return allowLooseFiles ? FileSystem::kLookupLooseThenArchives : FileSystem::kLookupArchives;
}

int ModulesLoadFromListFile(lua_State* state)
{
    LuaData a[3];
    if (!ReadModArgs(state, &ModulesLoadFromListFile,
                     {LuaData::kString, LuaData::kWString, LuaData::kBoolean}, a))
        return 0;
    const std::string path = ModArgString(a[0]);
    const bool loose = a[2].GetBoolean();
    if (!FileSystem::FileExists(path.c_str(), LookupModeFor(loose)))
        LuaScriptHost::FromState(state)->RaiseError(
            "Error in function call 'ModulesLoadFromListFile': file %s not not exist.", path.c_str());
    else if (UiModuleManager* mods = UiModuleManager::Get())
        mods->LoadFromListFile(path, ModArgWString(a[1]), loose);
    return 0;
}

int ModuleLoad(lua_State* state)
{
    LuaData a[3];
    if (!ReadModArgs(state, &ModuleLoad, {LuaData::kString, LuaData::kWString, LuaData::kBoolean}, a))
        return 0;
    const std::string path = ModArgString(a[0]);
    const bool loose = a[2].GetBoolean();
    if (!FileSystem::FileExists(path.c_str(), LookupModeFor(loose)))
        LuaScriptHost::FromState(state)->RaiseError(
            "Error in function call 'ModuleLoad': file %s not not exist.", path.c_str());
    else if (UiModuleManager* mods = UiModuleManager::Get())
        mods->LoadModule(path, ModArgWString(a[1]), loose);
    return 0;
}

int ModuleRestrictedLoad(lua_State* state)
{
    LuaData a[2];
    if (!ReadModArgs(state, &ModuleRestrictedLoad, {LuaData::kString, LuaData::kBoolean}, a))
        return 0;
    const std::string path = ModArgString(a[0]);
    const bool loose = a[1].GetBoolean();
    if (!FileSystem::FileExists(path.c_str(), LookupModeFor(loose)))
        LuaScriptHost::FromState(state)->RaiseError(
            "Error in function call 'ModuleRestrictedLoad': file %s not not exist.", path.c_str());
    else if (UiModuleManager* mods = UiModuleManager::Get())
        mods->LoadRestrictedModule(path, loose);
    return 0;
}

int ModulesInitializeAllEnabled(lua_State*)
{
    if (UiModuleManager* mods = UiModuleManager::Get())
        mods->InitializeAll();
    if (CorvelInterface* ui = CorvelInterface::Get())
        ui->BroadcastEvent(UiModuleManager::kEventAllModulesInitialized);
    return 0;
}

int ModulesInitializeRestricted(lua_State*)
{
    if (UiModuleManager* mods = UiModuleManager::Get())
        mods->InitializeAllRestricted();
    return 0;
}

int ModuleInitialize(lua_State* state)
{
    LuaData a[1];
    if (!ReadModArgs(state, &ModuleInitialize, {LuaData::kString}, a))
        return 0;
    const std::string name = ModArgString(a[0]);
    UiModuleManager* mods = UiModuleManager::Get();
    if (mods == nullptr || mods->FindModule(name) == nullptr)
        LuaScriptHost::FromState(state)->RaiseError(
            "Error in function call 'ModuleInitialize': %s is not a valid UiMod name.", name.c_str());
    else
        mods->InitializeModule(name);
    return 0;
}

int ModulesGetData(lua_State* state)
{
    const LuaObject table = LuaObject::CreateTable(state);
    if (UiModuleManager* mods = UiModuleManager::Get())
    {
        int32_t index = 1;
        for (const UiModule* mod : mods->GetModules())
            mod->FillLuaTable(table.CreateSubTable(index++));
    }
    return LuaScriptHost::ReturnLuaObject(state, table);
}

int ModuleSetEnabled(lua_State* state)
{
    LuaData a[2];
    if (!ReadModArgs(state, &ModuleSetEnabled, {LuaData::kString, LuaData::kBoolean}, a))
        return 0;
    const std::string name = ModArgString(a[0]);
    UiModuleManager* mods = UiModuleManager::Get();
    UiModule* mod = mods ? mods->FindModule(name) : nullptr;
    if (mod == nullptr)
        LuaScriptHost::FromState(state)->RaiseError(
            "Error in function call 'ModuleSetEnabled': %s is not a valid UiMod name.", name.c_str());
    else
        mod->GetSettings().enabled = a[1].GetBoolean();
    return 0;
}

struct ModLuaFunction
{
    const char* name;
    LuaNativeFunction function;
};

constexpr ModLuaFunction kModLuaFunctions[] = {
    {"ModulesLoadFromDirectory", &ModulesLoadFromDirectory},
    {"ModulesLoadFromListFile", &ModulesLoadFromListFile},
    {"ModuleLoad", &ModuleLoad},
    {"ModuleRestrictedLoad", &ModuleRestrictedLoad},
    {"ModulesInitializeAllEnabled", &ModulesInitializeAllEnabled},
    {"ModulesInitializeRestricted", &ModulesInitializeRestricted},
    {"ModuleInitialize", &ModuleInitialize},
    {"ModulesGetData", &ModulesGetData},
    {"ModuleSetEnabled", &ModuleSetEnabled},
};
} // namespace

void UiModuleManager::RegisterLuaFunctions()
{
    CorvelInterface* ui = CorvelInterface::Get();
    LuaScriptHost* host = ui ? ui->GetLuaHost() : nullptr;
    if (host == nullptr)
        return;
    for (const ModLuaFunction& entry : kModLuaFunctions)
        host->RegisterFunction(entry.name, entry.function);
}
} // namespace CorvUi
