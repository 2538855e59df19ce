// The custom UI list, numbered windows, paperdoll windows and the remembered windows.
#include "game_ui/interface/NamedWindows.h"

#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectManager.h"

#include <lua.hpp>

#include <cctype>
#include <cstdio>
#include <map>
#include <system_error>

namespace qm_interface
{
namespace
{
constexpr const char* kRootWindowName = "Root";
constexpr size_t kMaxNumberedNameBytes = 1024;
constexpr size_t kMaxPaperdollNameBytes = 128;
constexpr size_t kMaxPaperdollTitleUnits = 127;
constexpr uint32_t kEventToggleSkillsTracker = 0x10012;

struct OpenPaperdoll
{
    uint8_t flags = 0;
};

std::map<uint64_t, OpenPaperdoll>& OpenPaperdolls()
{
    static std::map<uint64_t, OpenPaperdoll> paperdolls;
    return paperdolls;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool WindowVariablePath(const char* dottedName, LuaVariablePath& path)
{
    LuaScriptHost* host = GetScriptVarHost();
    return host != nullptr && host->MakeVariablePath(0, path, dottedName);
}

void SetDynamicWindowId(int32_t id)
{
    LuaVariablePath path;
    if (WindowVariablePath("SystemData.DynamicWindowId", path))
        ScriptVarSetInt(path, id);
}

std::vector<std::string> ReadCustomUiList()
{
    std::vector<std::string> list;
    LuaScriptHost* host = GetScriptVarHost();
    LuaVariablePath path;
    if (host != nullptr && host->MakeVariablePath(0, path, "SystemData.CustomUIList"))
        host->ReadStringTable(path, list);
    return list;
}

// UpdateCustomUI(name): only a name of the list the interface offered; a reload asked from here
// waits for the next interface update, since this call runs inside the Lua state it replaces.
int UpdateCustomUIFunction(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return 0;
    LuaData name(LuaData::kString);
    const int given = lua_gettop(state);
    if (given != 1)
    {
        host->ReportInvalidParameters(state, &UpdateCustomUIFunction, given, &name, 1);
        return 0;
    }
    if (!host->GetParameters(state, &UpdateCustomUIFunction, 1, &name))
        return 0;
    const std::string wanted(name.GetString());
    const std::vector<std::string> offered = ReadCustomUiList();
    const std::string* chosen = nullptr;
    for (const std::string& entry : offered)
    {
        if (SameIgnoringCase(entry, wanted))
        {
            chosen = &entry;
            break;
        }
    }
    if (chosen == nullptr)
    {
        host->RaiseError("Error in function call 'UpdateCustomUI': not an installed custom interface");
        return 0;
    }
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    IInterfaceSettings& settings = GetService<IInterfaceSettings>();
    settings.SetCustomUiName(*chosen);
    if (application.IsInPlayState())
        ReloadGameInterface();
    return 0;
}
} // namespace

void BuildCustomUIList(const std::filesystem::path& folder)
{
    std::vector<std::string> list = {std::string()};
    IInterfaceSettings& settings = GetService<IInterfaceSettings>();
    const std::string current = settings.GetCustomUiName();
    bool valid = current.empty();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        std::error_code kindError;
        if (name.empty() || name[0] == '.' || !entry->is_directory(kindError))
            continue;
        list.push_back(name);
        if (SameIgnoringCase(name, current))
            valid = true;
    }
    if (!valid)
        settings.SetCustomUiName(std::string());
    LuaVariablePath path;
    if (WindowVariablePath("SystemData.CustomUIList", path))
        ScriptVarSetStringTable(path, list);
}

void RegisterWindowLuaFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("UpdateCustomUI", &UpdateCustomUIFunction);
}

std::string NumberedWindowName(int32_t id, const std::string& templateName)
{
    char name[kMaxNumberedNameBytes];
    std::snprintf(name, sizeof(name), "%s_%d", templateName.c_str(), id);
    return name;
}

CorvUi::Window* CreateNumberedWindow(int32_t id, const std::string& templateName)
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (ui == nullptr)
        return nullptr;
    SetDynamicWindowId(id);
    CorvUi::Window* window = ui->CreateWindowFromTemplate(NumberedWindowName(id, templateName), templateName,
                                                          kRootWindowName, true);
    if (window != nullptr)
        window->SetShowing(false);
    SetDynamicWindowId(0);
    return window;
}

CorvUi::Window* FindNumberedWindow(int32_t id, const std::string& templateName)
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    return ui != nullptr ? ui->FindWindow(NumberedWindowName(id, templateName)) : nullptr;
}

std::string PaperdollWindowName(uint64_t objectId)
{
    char name[kMaxPaperdollNameBytes];
    std::snprintf(name, sizeof(name), "PaperdollWindow%u", static_cast<uint32_t>(objectId));
    return name;
}

void OpenPaperdollWindow(uint64_t objectId, const std::string& name, uint8_t flags)
{
    QMObjectManager* objects = GetObjectManager();
    if (objects == nullptr || objects->FindObject(objectId) == nullptr)
        return;
    if (QMEquipmentManager* equipment = GetEquipmentManager())
        equipment->GetOrCreateEquipment(objectId, true);
    const std::string windowName = PaperdollWindowName(objectId);
    if (CorvUi::CorvelInterface* ui = GetInterfaceHost())
    {
        if (ui->FindWindow(windowName) != nullptr)
        {
            ui->ToggleShowing(windowName);
        }
        else
        {
            LuaVariablePath path;
            if (WindowVariablePath("SystemData.Paperdoll.Id", path))
                ScriptVarSetUInt(path, static_cast<uint32_t>(objectId));
            // The server's title is 8-bit text: each byte one unit.
            std::u16string title;
            for (size_t i = 0; i < name.size() && title.size() < kMaxPaperdollTitleUnits; ++i)
                title.push_back(static_cast<char16_t>(static_cast<unsigned char>(name[i])));
            if (WindowVariablePath("SystemData.Paperdoll.Name", path))
                ScriptVarSetWString(path, title.c_str());
            ui->CreateWindowFromTemplate(windowName, kPaperdollTemplate, kRootWindowName, true);
        }
    }
    OpenPaperdolls()[objectId].flags = flags;
}

void ClosePaperdollWindow(uint64_t objectId)
{
    if (CorvUi::CorvelInterface* ui = GetInterfaceHost())
    {
        if (CorvUi::Window* window = ui->FindWindow(PaperdollWindowName(objectId)))
            ui->DestroyWindow(window, false);
    }
    OpenPaperdolls().erase(objectId);
}

void ForgetPaperdoll(uint64_t objectId)
{
    OpenPaperdolls().erase(objectId);
}

bool IsPaperdollOpen(uint64_t objectId)
{
    return OpenPaperdolls().count(objectId) != 0;
}

bool IsPaperdollFlagged(uint64_t objectId)
{
    const auto found = OpenPaperdolls().find(objectId);
    return found != OpenPaperdolls().end() && (found->second.flags & kPaperdollFlagged) != 0;
}

void ClearOpenPaperdolls()
{
    OpenPaperdolls().clear();
}

std::vector<uint64_t> GetOpenPlayerPaperdoll(uint64_t playerId)
{
    if (playerId != 0 && IsPaperdollOpen(playerId))
        return {playerId};
    return {};
}

std::vector<std::string> GetOpenSkillsTracker()
{
    std::vector<std::string> names;
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    const CorvUi::Window* root = ui != nullptr ? ui->GetRootWindow() : nullptr;
    if (root == nullptr)
        return names;
    for (const auto& child : root->GetChildren())
    {
        if (child && child->GetName() == kSkillsTrackerWindow)
            names.push_back(child->GetName());
    }
    return names;
}

void RestoreSkillsTracker(const std::vector<std::string>& names)
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (ui == nullptr)
        return;
    for (const std::string& name : names)
    {
        if (name == kSkillsTrackerWindow)
            ui->QueueEvent(kEventToggleSkillsTracker);
    }
}
} // namespace qm_interface
