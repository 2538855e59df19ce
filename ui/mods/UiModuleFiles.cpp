// A UI mod's per-user files (ModSettings.xml and SavedVariables.lua) and the layouts of its
// windows. SavedVariables.lua is data the mod wrote: it runs in a table of its own, and only the
// variables the descriptor lists, holding only plain values, reach the interface's globals.
#include "ui/mods/UiModule.h"

#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/LuaWideString.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnchor.h"
#include "ui/mods/ModDefs.h"

#include <lua.hpp>

#include <cmath>

namespace CorvUi
{
namespace
{
constexpr int kMaxSavedValueDepth = 64;
constexpr int kSavedVariablesHookStep = 10'000;

bool HasSavedVariables(const UiModDef& def)
{
    return def.savedVariables && !def.savedVariables->variables.empty();
}

// Stops a SavedVariables.lua that runs too long (it holds assignments, not loops).
void SavedVariablesCountHook(lua_State* state, lua_Debug*)
{
    lua_getfield(state, LUA_REGISTRYINDEX, "qm.savedVariablesBudget");
    const lua_Integer left = lua_tointeger(state, -1) - kSavedVariablesHookStep;
    lua_pop(state, 1);
    lua_pushinteger(state, left);
    lua_setfield(state, LUA_REGISTRYINDEX, "qm.savedVariablesBudget");
    if (left <= 0)
        luaL_error(state, "SavedVariables.lua ran too long");
}

// Pushes a copy of the value at index made of nil, booleans, numbers, strings, wide strings and
// tables of those; anything else (functions, foreign userdata, too deep) becomes nil. The memo
// table at memoIndex maps copied tables to their copies, so shared and cyclic tables stay so.
void PushSavedValueCopy(lua_State* state, int index, int memoIndex, int depth)
{
    index = index > 0 ? index : lua_gettop(state) + index + 1;
    switch (lua_type(state, index))
    {
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
        lua_pushvalue(state, index);
        return;
    case LUA_TUSERDATA:
        if (LuaWideString::Get(state, index, nullptr))
            lua_pushvalue(state, index);
        else
            lua_pushnil(state);
        return;
    case LUA_TTABLE:
        break;
    default:
        lua_pushnil(state);
        return;
    }
    lua_pushvalue(state, index);
    lua_rawget(state, memoIndex);
    if (!lua_isnil(state, -1) || depth >= kMaxSavedValueDepth)
        return;
    lua_pop(state, 1);
    lua_newtable(state);
    const int copy = lua_gettop(state);
    lua_pushvalue(state, index);
    lua_pushvalue(state, copy);
    lua_rawset(state, memoIndex);
    lua_pushnil(state);
    while (lua_next(state, index) != 0)
    {
        const int keyType = lua_type(state, -2);
        const bool plainKey = keyType == LUA_TSTRING || keyType == LUA_TNUMBER || keyType == LUA_TBOOLEAN;
        if (plainKey)
        {
            lua_pushvalue(state, -2);
            PushSavedValueCopy(state, -2, memoIndex, depth + 1);
            if (lua_isnil(state, -1))
                lua_pop(state, 2);
            else
                lua_rawset(state, copy);
        }
        lua_pop(state, 1);
    }
}

// Pushes the key of one part of a variable path.
void PushPathKey(lua_State* state, LuaScriptHost& host, const LuaVariablePath& path, uint16_t part)
{
    if (path.IsIndex(part))
    {
        lua_pushinteger(state, static_cast<lua_Integer>(path.GetIndex(part)));
    }
    else
    {
        const std::string_view name = host.GetNamePool().GetName(path.components[part]);
        lua_pushlstring(state, name.data(), name.size());
    }
}

// Moves the listed variable from the file's table (at envIndex) into the globals.
void TakeSavedVariable(lua_State* state, LuaScriptHost& host, int envIndex, const std::string& name)
{
    LuaVariablePath path;
    if (!host.MakeVariablePath(0, path, name.c_str()) || path.count == 0)
        return;
    const int top = lua_gettop(state);
    lua_pushvalue(state, envIndex);
    for (uint16_t i = 0; i < path.count; ++i)
    {
        if (!lua_istable(state, -1))
        {
            lua_settop(state, top);
            return;
        }
        PushPathKey(state, host, path, i);
        lua_rawget(state, -2);
    }
    const int value = lua_gettop(state);
    lua_newtable(state);
    const int memo = lua_gettop(state);
    PushSavedValueCopy(state, value, memo, 0);
    const int copy = lua_gettop(state);
    // The globals along the path, tables made where missing.
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    for (uint16_t i = 0; i + 1 < path.count; ++i)
    {
        PushPathKey(state, host, path, i);
        lua_rawget(state, -2);
        if (lua_isnil(state, -1))
        {
            lua_pop(state, 1);
            lua_newtable(state);
            PushPathKey(state, host, path, i);
            lua_pushvalue(state, -2);
            lua_rawset(state, -4);
        }
        if (!lua_istable(state, -1))
        {
            lua_settop(state, top);
            return;
        }
        lua_remove(state, -2);
    }
    PushPathKey(state, host, path, static_cast<uint16_t>(path.count - 1));
    lua_pushvalue(state, copy);
    lua_rawset(state, -3);
    lua_settop(state, top);
}
} // namespace

// ---- ModSettings.xml ---------------------------------------------------------------------------

void UiModule::LoadSettings(const std::string& settingsRoot)
{
    if (m_restricted || settingsRoot.empty())
        return;
    ReadSettingsFile(m_settings, GetSettingsPath(settingsRoot).c_str());
    m_versionChanged = m_settings.lastLoadedVersion != m_definition->version;
    if (m_versionChanged)
        m_settings.windows.clear();
}

void UiModule::SaveSettings(const std::string& settingsRoot) const
{
    if (m_restricted || settingsRoot.empty())
        return;
    WriteSettingsFile(m_settings, GetSettingsPath(settingsRoot).c_str());
}

// ---- SavedVariables.lua ------------------------------------------------------------------------

void UiModule::LoadSavedVariables(const std::string& settingsRoot)
{
    if (m_restricted || settingsRoot.empty() || m_versionChanged || !HasSavedVariables(*m_definition))
        return;
    const std::string path = GetSavedVariablesPath(settingsRoot);
    if (!FileSystem::FileExists(path.c_str(), FileSystem::kLookupLoose))
        return;
    CorvelInterface* ui = CorvelInterface::Get();
    LuaScriptHost* host = ui ? ui->GetLuaHost() : nullptr;
    lua_State* state = host ? host->GetState() : nullptr;
    if (state == nullptr)
        return;
    std::string text;
    if (std::unique_ptr<CorvInputFile> file =
            FileSystem::OpenInputFile(path.c_str(), FileSystem::kLookupLoose))
    {
        text.resize(static_cast<size_t>(file->GetSize64()));
        if (!text.empty())
            file->Read(text.data(), 1, text.size());
    }
    const int top = lua_gettop(state);
    std::string error;
    if (!host->LoadChunk(text, ("@" + path).c_str(), &error))
    {
        host->PostMessage(LuaScriptHost::kMessageError, "Error Reading Lua file %s: %s", path.c_str(),
                          error.c_str());
        lua_settop(state, top);
        return;
    }
    // The file's own globals: what the saving side writes needs towstring and math.huge, and
    // names that are no identifiers are written through _G.
    lua_newtable(state);
    const int env = lua_gettop(state);
    lua_getglobal(state, "towstring");
    lua_setfield(state, env, "towstring");
    lua_newtable(state);
    lua_pushnumber(state, HUGE_VAL);
    lua_setfield(state, -2, "huge");
    lua_setfield(state, env, "math");
    lua_pushvalue(state, env);
    lua_setfield(state, env, "_G");
    lua_pushvalue(state, env);
    lua_setfenv(state, top + 1);
    lua_pushvalue(state, top + 1);
    lua_pushinteger(state, kSavedVariablesInstructionLimit);
    lua_setfield(state, LUA_REGISTRYINDEX, "qm.savedVariablesBudget");
    lua_sethook(state, SavedVariablesCountHook, LUA_MASKCOUNT, kSavedVariablesHookStep);
    const int status = lua_pcall(state, 0, 0, 0);
    lua_sethook(state, nullptr, 0, 0);
    if (status != 0)
    {
        const char* message = lua_tostring(state, -1);
        host->PostMessage(LuaScriptHost::kMessageError, "Error executing Lua file %s: %s", path.c_str(),
                          message ? message : "error object is not a string");
        lua_settop(state, top);
        return;
    }
    for (const auto& variable : m_definition->savedVariables->variables)
    {
        if (!variable->name.empty())
            TakeSavedVariable(state, *host, env, variable->name);
    }
    lua_settop(state, top);
}

void UiModule::SaveSavedVariables(const std::string& settingsRoot) const
{
    if (m_restricted || settingsRoot.empty())
        return;
    FileSystem::CreateDirectoryPath(GetUserFolder(settingsRoot).c_str());
    if (!HasSavedVariables(*m_definition))
        return;
    CorvelInterface* ui = CorvelInterface::Get();
    LuaScriptHost* host = ui ? ui->GetLuaHost() : nullptr;
    if (host == nullptr)
        return;
    const std::string path = GetSavedVariablesPath(settingsRoot);
    bool append = false;
    for (const auto& variable : m_definition->savedVariables->variables)
    {
        if (variable->name.empty())
            continue;
        host->SaveVariable(variable->name.c_str(), path.c_str(), append);
        append = true;
    }
}

// ---- Window layouts ----------------------------------------------------------------------------

void UiModule::RegisterWindow(Window& window)
{
    m_ownedWindows.insert(&window);
    m_windows.try_emplace(window.GetNameHash(), &window);
}

void UiModule::UnregisterWindow(Window& window)
{
    m_ownedWindows.erase(&window);
    const auto found = m_windows.find(window.GetNameHash());
    if (found == m_windows.end() || found->second != &window)
        return;
    if (m_state == UiModuleState::Initialized)
        CaptureWindowSettings(window);
    m_windows.erase(found);
}

bool UiModule::ApplyWindowSettings(Window& window)
{
    if (!window.SavesSettings() || m_versionChanged)
        return false;
    const auto found = m_settings.windows.find(window.GetName());
    if (found == m_settings.windows.end())
        return false;
    const WindowSettings layout = found->second;
    CorvelInterface* ui = CorvelInterface::Get();
    const float globalScale = ui ? ui->GetUiScale() : 1.0f;
    // A layout without a scale leaves the window's scale as it is. The window's scale is its
    // creation scale times its own, so its own scale is set to give the saved scale in total.
    const float creationScale = window.GetCreationScale();
    if (std::isfinite(layout.scale) && layout.scale > 0.0f && creationScale > 0.0f)
        window.SetScale(layout.scale * globalScale / creationScale, true);
    window.SetAlpha(layout.alpha);
    window.SetFontAlpha(layout.fontAlpha);
    window.SetShowingState(layout.showing);
    window.ClearAnchors();
    for (const WindowAnchorSettings& anchor : layout.anchors)
        window.AddAnchor(WindowAnchor(anchor.point, anchor.relativeTo, anchor.relativePoint, anchor.xOffset,
                                      anchor.yOffset));
    window.ForceProcessAnchors();
    window.SetDimensions(layout.sizeX, layout.sizeY);
    m_settings.windows.erase(window.GetName());
    return true;
}

void UiModule::CaptureWindowSettings(const Window& window)
{
    if (!window.SavesSettings())
        return;
    CorvelInterface* ui = CorvelInterface::Get();
    const float globalScale = ui ? ui->GetUiScale() : 1.0f;
    WindowSettings& layout = m_settings.windows[window.GetName()];
    layout.name = window.GetName();
    layout.scale = globalScale > 0.0f ? window.GetScale() / globalScale : window.GetScale();
    layout.alpha = window.GetAlpha();
    layout.fontAlpha = window.GetFontAlpha();
    layout.showing = window.IsShowing();
    layout.sizeX = window.GetWidth();
    layout.sizeY = window.GetHeight();
    layout.anchors.clear();
    for (const WindowAnchor& anchor : window.GetAnchors())
    {
        WindowAnchorSettings saved;
        saved.point = std::string(anchor.GetPointName());
        saved.relativePoint = std::string(anchor.GetRelativePointName());
        saved.relativeTo = anchor.GetRelativeTo();
        saved.xOffset = anchor.GetX();
        saved.yOffset = anchor.GetY();
        layout.anchors.push_back(std::move(saved));
    }
}
} // namespace CorvUi
