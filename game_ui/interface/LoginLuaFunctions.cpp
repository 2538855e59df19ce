// The login road's Lua functions.
#include "game_ui/interface/LoginLuaFunctions.h"

#include "core/text/SafePathComponent.h"
#include "game_ui/interface/InterfaceShell.h"
#include "net/login/LoginConfig.h"
#include "net/login/LoginHost.h"
#include "net/login/LoginManager.h"
#include "net/login/LoginMessages.h"
#include "net/login/LoginSettings.h"
#include "net/login/PingManager.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"

#include <lua.hpp>
#include <tinyxml.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qm_interface
{
namespace
{
constexpr int kUserFolderIndex = 6;
constexpr int32_t kFallbackVersion[4] = {0, 0, 1, 1};

void LoginInfoLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LoginInfoLine(const char* format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    GetService<ILoginHost>().WriteLog(line);
}

// Exactly one argument of the preset kind; false after the host reported the error.
bool ReadOneArgument(lua_State* state, LuaNativeFunction function, LuaData& value)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return false;
    const int given = lua_gettop(state);
    if (given != 1)
    {
        host->ReportInvalidParameters(state, function, given, &value, 1);
        return false;
    }
    return host->GetParameters(state, function, 1, &value);
}

bool ReadSlotArgument(lua_State* state, LuaNativeFunction function, int32_t& slot)
{
    LuaData value(LuaData::kNumber);
    if (!ReadOneArgument(state, function, value))
        return false;
    slot = TruncateScriptNumber(value.GetNumber());
    return true;
}

// The stored entry of a slot of the character list; null outside the list.
const CharacterEntry* FindCharacterSlot(const LoginManager& login, int32_t slot)
{
    const std::vector<CharacterEntry>& characters = login.GetCharacters();
    if (slot < 0 || static_cast<size_t>(slot) >= characters.size())
        return nullptr;
    return &characters[static_cast<size_t>(slot)];
}

int TryLoginFunction(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return 0;
    LuaData account(LuaData::kString);
    LuaData password(LuaData::kString);
    if (!host->GetParameters2(state, account, password, &TryLoginFunction))
        return 0;
    if (GetService<IInterfaceApplication>().IsInPlayState())
        return 0;
    const std::string name(account.GetString());
    LoginInfoLine("LuaTryLogin: logging in account \"%s\"\n", name.c_str());
    if (LoginManager* login = GetLoginManager())
        login->LoginAccount(name, std::string(password.GetString()));
    return 0;
}

int SelectShardFunction(lua_State* state)
{
    LuaData value(LuaData::kNumber);
    if (!ReadOneArgument(state, &SelectShardFunction, value))
        return 0;
    const int32_t shard = TruncateScriptNumber(value.GetNumber());
    LoginInfoLine("LuaSelectShard: requesting shard %d\n", shard);
    if (LoginManager* login = GetLoginManager())
        login->SendSelectedShard(static_cast<uint16_t>(shard));
    return 0;
}

int SelectCharacterFunction(lua_State* state)
{
    int32_t slot = 0;
    if (!ReadSlotArgument(state, &SelectCharacterFunction, slot))
        return 0;
    LoginInfoLine("LuaSelectCharacter: requesting character slot %d\n", slot);
    LoginManager* login = GetLoginManager();
    // A slot the character list does not hold has no stored entry to play.
    const CharacterEntry* entry = login != nullptr ? FindCharacterSlot(*login, slot) : nullptr;
    if (entry == nullptr)
        return 0;
    const CharacterEntry chosen = *entry;
    login->SelectCharacter(chosen.name, chosen.password, slot);
    GetService<ILoginSettings>().SetLastCharacter(slot);
    return 0;
}

int DeleteCharacterFunction(lua_State* state)
{
    int32_t slot = 0;
    if (!ReadSlotArgument(state, &DeleteCharacterFunction, slot))
        return 0;
    if (GetService<IInterfaceApplication>().IsInPlayState())
        return 0;
    LoginInfoLine("LuaDeleteCharacter: Deleteing character slot %d\n", slot);
    LoginManager* login = GetLoginManager();
    const CharacterEntry* entry = login != nullptr ? FindCharacterSlot(*login, slot) : nullptr;
    if (entry == nullptr)
        return 0;
    const std::string password = entry->password;
    login->DeleteCharacter(password, slot);
    return 0;
}

int ExitGameFunction(lua_State* /*state*/)
{
    GetService<IInterfaceApplication>().ClearRunFlag();
    return 0;
}

int UndoLoginFunction(lua_State* /*state*/)
{
    IInterfaceApplication& application = GetService<IInterfaceApplication>();
    if (application.IsInPlayState())
        return 0;
    if (LoginManager* login = GetLoginManager())
        login->ResetConnections(true);
    if (PingManager* pings = GetPingManager())
        pings->SetSingleTarget(false);
    application.SetDefaultWindowTitle();
    return 0;
}

int IsLoginBeforeFunction(lua_State* state)
{
    const LoginManager* login = GetLoginManager();
    lua_pushboolean(state, login != nullptr && login->IsLoginConfirmed() ? 1 : 0);
    return 1;
}

int SetAgreementAcceptedFunction(lua_State* /*state*/)
{
    WriteLoginAgreement();
    return 0;
}

int GetShardPingInfoFunction(lua_State* state)
{
    LuaData value(LuaData::kNumber);
    if (!ReadOneArgument(state, &GetShardPingInfoFunction, value))
        return 0;
    PingManager* pings = GetPingManager();
    if (pings == nullptr)
        return 0;
    PingManager::TrackerPtr tracker;
    // Connected to a shard, only that shard is pinged: its tracker answers for any id.
    if (pings->IsSingleTarget())
    {
        tracker = pings->GetFirstTracker();
    }
    else if (const LoginManager* login = GetLoginManager())
    {
        const auto shard = static_cast<uint16_t>(TruncateScriptNumber(value.GetNumber()));
        const uint32_t address = login->GetShardAddress(shard);
        if (address != 0)
            tracker = pings->GetTracker(address);
    }
    if (!tracker || tracker->sent == 0)
        return 0;
    lua_pushnumber(state, static_cast<lua_Number>(tracker->average));
    lua_pushnumber(state, static_cast<lua_Number>(tracker->LossPercent()));
    return 2;
}

int GetBuildVersionFunction(lua_State* state)
{
    int32_t version[4] = {0, 0, 0, 0};
    if (!GetService<IInterfaceApplication>().GetBuildVersion(version))
    {
        for (int i = 0; i < 4; ++i)
            version[i] = kFallbackVersion[i];
    }
    for (const int32_t part : version)
        lua_pushnumber(state, static_cast<lua_Number>(part));
    return 4;
}
} // namespace

bool WriteLoginAgreement()
{
    const LoginManager* login = GetLoginManager();
    if (login == nullptr || login->GetAccount().empty())
        return false;
    const std::string userFolder = GetService<IInterfaceApplication>().GetDirectory(kUserFolderIndex);
    if (userFolder.empty())
        return false;
    // The account name is the user's own text: it becomes one plain folder name.
    const std::filesystem::path folder =
        std::filesystem::path(userFolder) / MakeSafePathComponent(login->GetAccount());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;

    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement root("Login");
    TiXmlElement agreement("LoginAgreement");
    agreement.SetAttribute("lastAgreementStamp", kAgreementStampText);
    root.InsertEndChild(agreement);
    document.InsertEndChild(root);
    const std::string path = (folder / kAgreementFileName).string();
    return document.SaveFile(path.c_str());
}

void RegisterLoginLuaFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("TryLogin", &TryLoginFunction);
    host.RegisterFunction("SelectShard", &SelectShardFunction);
    host.RegisterFunction("SelectCharacter", &SelectCharacterFunction);
    host.RegisterFunction("DeleteCharacter", &DeleteCharacterFunction);
    host.RegisterFunction("ExitGame", &ExitGameFunction);
    host.RegisterFunction("UndoLogin", &UndoLoginFunction);
    host.RegisterFunction("IsLoginBefore", &IsLoginBeforeFunction);
    host.RegisterFunction("SetAgreementAccepted", &SetAgreementAcceptedFunction);
    host.RegisterFunction("GetShardPingInfo", &GetShardPingInfoFunction);
    host.RegisterFunction("GetBuildVersion", &GetBuildVersionFunction);
    RegisterLoginConfigFunctions(host);
}
} // namespace qm_interface
