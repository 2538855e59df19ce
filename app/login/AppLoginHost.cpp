// The application's network and login host.
#include "app/login/AppLoginHost.h"

#include "app/input/KeyBindings.h"
#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/ScriptVar.h"
#include "app/settings/SettingsMirror.h"
#include "app/settings/UserSettings.h"
#include "app/settings/UserSettingsFile.h"
#include "app/shell/AppState.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/MainWindow.h"
#include "app/shell/QMApplication.h"
#include "app/shell/StateManager.h"
#include "audio/events/AudioEventHandler.h"
#include "core/events/Event.h"
#include "files/assets/AssetManager.h"
#include "files/strings/LanguageSettings.h"
#include "net/core/GameServerConnection.h"
#include "net/core/LoginServerConnection.h"
#include "net/login/LoginManager.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/QMObjectCreateInfo.h"
#include "world/objects/QMObjectManager.h"

#include <lua.h>

namespace
{
std::unique_ptr<AppLoginHost> g_appLoginHost;

template <size_t Index> int BooleanTrampoline(lua_State* state)
{
    const AppLoginHost* host = GetAppLoginHost();
    lua_pushboolean(state, host != nullptr && host->QueryFunction(Index) ? 1 : 0);
    return 1;
}

constexpr LuaNativeFunction kTrampolines[AppLoginHost::kMaxBooleanFunctions] = {
    &BooleanTrampoline<0>, &BooleanTrampoline<1>, &BooleanTrampoline<2>, &BooleanTrampoline<3>,
    &BooleanTrampoline<4>, &BooleanTrampoline<5>, &BooleanTrampoline<6>, &BooleanTrampoline<7>};

// The login screens' variables are bound by the interface's start-up; without an interface there
// is nothing to write.
LuaScriptHost* MakePath(const std::string& name, LuaVariablePath& path)
{
    LuaScriptHost* host = AppLoginHost::GetScriptHost();
    return host != nullptr && host->MakeVariablePath(0, path, name.c_str()) ? host : nullptr;
}
} // namespace

AppLoginHost::AppLoginHost() = default;

AppLoginHost::~AppLoginHost() = default;

void AppLoginHost::DispatchEvent(uint32_t eventId)
{
    DispatchApplicationEvent(eventId);
}

void AppLoginHost::SetScriptBoolean(const char* name, bool value)
{
    SetBooleanIfBound(name != nullptr ? name : "", value);
}

void AppLoginHost::ResetConnections(bool clearLogin)
{
    if (LoginManager* login = GetLoginManager())
    {
        login->ResetConnections(clearLogin);
        return;
    }
    if (auto game = GetGameServerConnection())
    {
        game->Reset();
    }
    if (auto login = GetLoginServerConnection())
    {
        login->Reset();
    }
}

void AppLoginHost::WriteLog(const char* line)
{
    DebugPrintf("%s", line);
}

void AppLoginHost::ChangeToPlayState()
{
    QMApplication* app = QMApplication::GetInstance();
    if (app != nullptr && app->GetStateManager() != nullptr)
    {
        app->GetStateManager()->Change(kPlayStateId);
    }
}

void AppLoginHost::SetWindowTitle(const std::string& title)
{
    if (QMApplication* app = QMApplication::GetInstance())
    {
        app->SetWindowTitle(title.c_str());
    }
}

std::string AppLoginHost::BuildWindowTitle()
{
    return ::BuildWindowTitle();
}

void AppLoginHost::ClearRunFlag()
{
    if (QMApplication* app = QMApplication::GetInstance())
    {
        app->SetRunning(false);
    }
}

bool AppLoginHost::IsGoInternal()
{
    const QMApplication* app = QMApplication::GetInstance();
    return app != nullptr && app->IsGoInternal();
}

std::string AppLoginHost::GetLanguageCode()
{
    const LanguageSettings* language = GetLanguageSettings();
    return language != nullptr ? language->GetLanguageCode() : std::string("ENU");
}

bool AppLoginHost::HasAssetManager()
{
    return AssetManagerExists();
}

void AppLoginHost::SelectFacetVariants(bool alternative)
{
    if (AssetManager* const assets = GetAssetManager())
    {
        assets->SelectFacetVariants(alternative);
    }
}

void AppLoginHost::PushSettingsToScript(bool raiseEvent)
{
    ::PushSettingsToScript(raiseEvent);
}

void AppLoginHost::LoadCharacterSettings(const std::string& account, const std::string& shard,
                                         const std::string& character)
{
    ::LoadCharacterSettings(account, shard, character);
}

void AppLoginHost::StopMusic()
{
    AudioEventHandler::StopMusic();
}

void AppLoginHost::SaveUserSettings()
{
    ::SaveUserSettings();
}

bool AppLoginHost::IsLoginAgreementAccepted()
{
    return IsAgreementAccepted();
}

LoginEndpoints AppLoginHost::GetLoginEndpoints()
{
    const LoginEndpointSettings& settings = GetUserSettings().loginEndpoints;
    LoginEndpoints endpoints;
    endpoints.builtIn[0] = settings.builtIn[0];
    endpoints.builtIn[1] = settings.builtIn[1];
    endpoints.internal = settings.internal;
    endpoints.internalPort = settings.internalPort;
    return endpoints;
}

void AppLoginHost::SetLastUserName(const std::string& account)
{
    GetGraphicsSettings().lastUserName = account;
}

void AppLoginHost::SetLastShard(int32_t shard)
{
    GetGraphicsSettings().lastShardSelected = shard;
}

void AppLoginHost::SetLastCharacter(int32_t slot)
{
    GetGraphicsSettings().lastCharacterSelected = slot;
}

LuaScriptHost* AppLoginHost::GetScriptHost()
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    return ui != nullptr ? ui->GetLuaHost() : nullptr;
}

bool AppLoginHost::CreatePlayer(const PlayerCreateInfo& info)
{
    m_player = info;
    QMObjectManager* const objects = GetObjectManager();
    if (objects == nullptr)
    {
        m_hasPlayer = false;
        return false;
    }
    // The login record's fields in order: serial, high word, type, in world, hue, position,
    // direction, create flag, counts as mobile.
    QMObjectCreateInfo createInfo(static_cast<uint32_t>(info.serial), info.amountLike, info.typeId,
                                  info.amount != 0, info.hue, info.x, info.y, info.z, info.direction,
                                  info.flagA != 0, info.flagB != 0);
    const QMObjectPtr player = objects->CreatePlayer(createInfo);
    m_hasPlayer = player != nullptr;
    if (player != nullptr)
    {
        player->SetDirection(info.direction);
    }
    return m_hasPlayer;
}

bool AppLoginHost::IsInPlayState()
{
    const QMApplication* app = QMApplication::GetInstance();
    return app != nullptr && app->IsInPlayState();
}

void AppLoginHost::SetCrashReportNames(const std::string& account, const std::string& character)
{
    m_crashAccount = account;
    m_crashCharacter = character;
}

void AppLoginHost::RegisterNumber(const std::string& name, double value)
{
    LuaVariablePath path;
    if (LuaScriptHost* host = MakePath(name, path))
    {
        host->RegisterNumber(path, 0, value);
    }
}

void AppLoginHost::RegisterString(const std::string& name, const std::string& value)
{
    LuaVariablePath path;
    if (LuaScriptHost* host = MakePath(name, path))
    {
        host->RegisterString(path, 0, value);
    }
}

void AppLoginHost::SetNumber(const std::string& name, double value)
{
    LuaVariablePath path;
    if (LuaScriptHost* host = MakePath(name, path))
    {
        host->SetNumber(path, value);
    }
}

void AppLoginHost::SetString(const std::string& name, const std::string& value)
{
    LuaVariablePath path;
    if (LuaScriptHost* host = MakePath(name, path))
    {
        host->SetString(path, value);
    }
}

void AppLoginHost::SetBooleanIfBound(const std::string& name, bool value)
{
    LuaVariablePath path;
    if (LuaScriptHost* host = MakePath(name, path))
    {
        host->SetBoolean(path, value);
    }
}

void AppLoginHost::RegisterBooleanFunction(const char* name, std::function<bool()> query)
{
    if (m_functionCount >= kMaxBooleanFunctions)
    {
        DebugPrintf("AppLoginHost: no slot left for the script function %s\n", name);
        return;
    }
    LuaScriptHost* host = GetScriptHost();
    if (host == nullptr)
    {
        DebugPrintf("AppLoginHost: no interface to register the script function %s on\n", name);
        return;
    }
    m_functions[m_functionCount] = std::move(query);
    host->RegisterFunction(name, kTrampolines[m_functionCount]);
    ++m_functionCount;
}

bool AppLoginHost::QueryFunction(size_t index) const
{
    return index < m_functionCount && m_functions[index] && m_functions[index]();
}

AppLoginHost* CreateAppLoginHost()
{
    if (!g_appLoginHost)
    {
        g_appLoginHost = std::make_unique<AppLoginHost>();
        ServiceSlot<INetworkHost>::Install(g_appLoginHost.get());
        ServiceSlot<ILoginHost>::Install(g_appLoginHost.get());
        ServiceSlot<ILoginSettings>::Install(g_appLoginHost.get());
    }
    return g_appLoginHost.get();
}

AppLoginHost* GetAppLoginHost()
{
    return g_appLoginHost.get();
}

void DestroyAppLoginHost()
{
    if (g_appLoginHost)
    {
        // A test may have put its own host in a slot since; that one stays.
        ServiceSlot<INetworkHost>::Remove(g_appLoginHost.get());
        ServiceSlot<ILoginHost>::Remove(g_appLoginHost.get());
        ServiceSlot<ILoginSettings>::Remove(g_appLoginHost.get());
        g_appLoginHost.reset();
    }
}
