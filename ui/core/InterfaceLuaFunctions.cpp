// The interface's Lua families: window creation and events (Interface), the Window functions and
// the TextLog functions. Arguments follow the host's typed readers; errors of names, locks and
// ranges are posted to the UI log and the function returns nothing.
#include "ui/core/CorvelInterface.h"

#include "script/LuaScriptHost.h"
#include "script/LuaTextConvert.h"
#include "script/ScriptNumber.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnchor.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>

namespace CorvUi
{
namespace
{
using Kind = LuaData::Type;
constexpr Kind kNum = LuaData::kNumber;
constexpr Kind kStr = LuaData::kString;
constexpr Kind kWStr = LuaData::kWString;
constexpr Kind kBool = LuaData::kBoolean;

// Numbers used as ids, counts and indices: cut toward zero to 32 bits.
int32_t ToInt(const LuaData& value)
{
    return ScriptNumberClamped<int32_t>(value.GetNumber());
}

float ToFloat(const LuaData& value)
{
    return static_cast<float>(value.GetNumber());
}

// Reads the arguments 1..n as the given kinds; false after raising the parameter error.
bool ReadArgs(lua_State* state, LuaNativeFunction function, std::initializer_list<Kind> kinds, LuaData* out)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    int i = 0;
    bool good = lua_gettop(state) >= static_cast<int>(kinds.size());
    for (Kind kind : kinds)
    {
        out[i].Preset(kind);
        ++i;
    }
    for (int k = 0; good && k < static_cast<int>(kinds.size()); ++k)
        good = LuaData::Read(state, k + 1, out[k].GetType(), out[k]);
    if (good)
        return true;
    std::vector<LuaData> expected;
    for (Kind kind : kinds)
        expected.emplace_back(kind);
    if (host)
        host->ReportInvalidParameters(state, function, lua_gettop(state), expected.data(),
                                      static_cast<int>(expected.size()));
    return false;
}

void Post(lua_State* state, const char* format, const char* a, const char* b = "")
{
    if (LuaScriptHost* host = LuaScriptHost::FromState(state))
        host->PostMessage(LuaScriptHost::kMessageError, format, a, b);
}

void OutOfRange(lua_State* state, const char* function, int argument)
{
    if (LuaScriptHost* host = LuaScriptHost::FromState(state))
        host->PostMessage(LuaScriptHost::kMessageError,
                          "Error in function call '%s': Argument %d is out of range", function, argument);
}

// The named window for a window function, or null after posting why not.
Window* LookUp(lua_State* state, const char* function, const LuaData& name, bool changes)
{
    CorvelInterface* ui = CorvelInterface::Get();
    const std::string text(name.GetString());
    Window* window = ui ? ui->FindWindow(text) : nullptr;
    if (!window)
    {
        Post(state, "Error in function call '%s': Window %s does not exist", function, text.c_str());
        return nullptr;
    }
    if (changes && window->IsLocked())
    {
        Post(state, "Error in function call '%s': Window %s is locked", function, text.c_str());
        return nullptr;
    }
    return window;
}

int Push(lua_State* state, double value)
{
    lua_pushnumber(state, value);
    return 1;
}

int PushBool(lua_State* state, bool value)
{
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

// Declares a window function reading the window name and `kinds` (after the name) into `a`.
#define QM_WINDOW_FUNCTION(NAME, CHANGES, ...)                                                               \
    int NAME(lua_State* state);                                                                              \
    int NAME##Body(lua_State* state, Window& window, const LuaData* a);                                      \
    int NAME(lua_State* state)                                                                               \
    {                                                                                                        \
        LuaData a[8];                                                                                        \
        if (!ReadArgs(state, &NAME, {kStr __VA_OPT__(, ) __VA_ARGS__}, a))                                   \
            return 0;                                                                                        \
        Window* window = LookUp(state, #NAME, a[0], CHANGES);                                                \
        return window ? NAME##Body(state, *window, a) : 0;                                                   \
    }                                                                                                        \
    int NAME##Body([[maybe_unused]] lua_State* state, [[maybe_unused]] Window& window,                       \
                   [[maybe_unused]] const LuaData* a)

// ---- Window family -----------------------------------------------------------------------------

QM_WINDOW_FUNCTION(WindowSetShowing, true, kBool)
{
    window.SetShowing(a[1].GetBoolean());
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetShowing, false)
{
    return PushBool(state, window.IsShowing());
}
QM_WINDOW_FUNCTION(WindowIsVisible, false)
{
    return PushBool(state, window.IsVisible());
}
QM_WINDOW_FUNCTION(WindowSetId, true, kNum)
{
    window.SetId(ToInt(a[1]));
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetId, false)
{
    return Push(state, window.GetId());
}
QM_WINDOW_FUNCTION(WindowSetLayer, true, kNum)
{
    const int32_t layer = ToInt(a[1]);
    if (layer < 0 || layer >= Window::kLayerCount)
        OutOfRange(state, "WindowSetLayer", 2);
    else
        window.SetLayer(layer);
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetLayer, false)
{
    return Push(state, window.GetLayer());
}
QM_WINDOW_FUNCTION(WindowSetParent, true, kStr)
{
    Window* parent = LookUp(state, "WindowSetParent", a[1], false);
    if (parent && !window.SetParent(*parent))
        Post(state, "Error in function call 'WindowSetParent': Window %s is a child of %s",
             std::string(a[1].GetString()).c_str(), window.GetName().c_str());
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetParent, false)
{
    const std::string parent = window.GetParent() ? window.GetParent()->GetName() : std::string();
    lua_pushlstring(state, parent.data(), parent.size());
    return 1;
}
QM_WINDOW_FUNCTION(WindowClearAnchors, true)
{
    window.ClearAnchors();
    return 0;
}
QM_WINDOW_FUNCTION(WindowAddAnchor, true, kStr, kStr, kStr, kNum, kNum)
{
    window.AddAnchor(WindowAnchor(std::string(a[1].GetString()), std::string(a[2].GetString()),
                                  std::string(a[3].GetString()), ToFloat(a[4]), ToFloat(a[5])));
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetAnchorCount, false)
{
    return Push(state, static_cast<double>(window.GetAnchors().size()));
}
QM_WINDOW_FUNCTION(WindowGetAnchor, false, kNum)
{
    const int32_t index = ToInt(a[1]);
    if (index < 1 || static_cast<size_t>(index) > window.GetAnchors().size())
    {
        OutOfRange(state, "WindowGetAnchor", 2);
        return 0;
    }
    const WindowAnchor& anchor = window.GetAnchors()[static_cast<size_t>(index - 1)];
    const std::string_view point = anchor.GetPointName();
    const std::string_view relativePoint = anchor.GetRelativePointName();
    lua_pushlstring(state, point.data(), point.size());
    lua_pushlstring(state, anchor.GetRelativeTo().data(), anchor.GetRelativeTo().size());
    lua_pushlstring(state, relativePoint.data(), relativePoint.size());
    lua_pushnumber(state, anchor.GetX());
    lua_pushnumber(state, anchor.GetY());
    return 5;
}
QM_WINDOW_FUNCTION(WindowForceProcessAnchors, false)
{
    window.ForceProcessAnchors();
    return 0;
}
QM_WINDOW_FUNCTION(WindowSetDimensions, true, kNum, kNum)
{
    window.SetDimensions(ToFloat(a[1]), ToFloat(a[2]));
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetDimensions, false)
{
    lua_pushnumber(state, window.GetWidth());
    lua_pushnumber(state, window.GetHeight());
    return 2;
}
QM_WINDOW_FUNCTION(WindowSetOffsetFromParent, true, kNum, kNum)
{
    window.SetOffsetFromParent(ToFloat(a[1]), ToFloat(a[2]));
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetOffsetFromParent, false)
{
    lua_pushnumber(state, window.GetOffsetX());
    lua_pushnumber(state, window.GetOffsetY());
    return 2;
}
QM_WINDOW_FUNCTION(WindowGetScreenPosition, false)
{
    lua_pushnumber(state, window.GetScreenX());
    lua_pushnumber(state, window.GetScreenY());
    return 2;
}
QM_WINDOW_FUNCTION(WindowSetScale, true, kNum)
{
    const float scale = ToFloat(a[1]);
    if (!(scale > 0.0f))
        OutOfRange(state, "WindowSetScale", 2);
    else
        window.SetScale(scale, true);
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetScale, false)
{
    return Push(state, window.GetScale());
}
QM_WINDOW_FUNCTION(WindowSetAlpha, true, kNum)
{
    window.SetAlpha(ToFloat(a[1]));
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetAlpha, false)
{
    return Push(state, window.GetAlpha());
}
QM_WINDOW_FUNCTION(WindowSetFontAlpha, true, kNum)
{
    window.SetFontAlpha(ToFloat(a[1]));
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetFontAlpha, false)
{
    return Push(state, window.GetFontAlpha());
}
QM_WINDOW_FUNCTION(WindowSetTintColor, true, kNum, kNum, kNum)
{
    const auto channel = [](const LuaData& value) { return std::clamp(ToInt(value), 0, 255); };
    window.SetTintColor(channel(a[1]), channel(a[2]), channel(a[3]),
                        static_cast<int32_t>(std::lround(window.GetTintColor().a * 255.0f)));
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetTintColor, false)
{
    const UiColor& tint = window.GetTintColor();
    lua_pushnumber(state, std::round(tint.r * 255.0f));
    lua_pushnumber(state, std::round(tint.g * 255.0f));
    lua_pushnumber(state, std::round(tint.b * 255.0f));
    return 3;
}
QM_WINDOW_FUNCTION(WindowSetMovable, true, kBool)
{
    window.SetMovable(a[1].GetBoolean());
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetMovable, false)
{
    return PushBool(state, window.IsMovable());
}
QM_WINDOW_FUNCTION(WindowGetMoving, false)
{
    return PushBool(state, window.IsMoving());
}
QM_WINDOW_FUNCTION(WindowSetHandleInput, true, kBool)
{
    window.SetHandleInput(a[1].GetBoolean());
    return 0;
}
QM_WINDOW_FUNCTION(WindowGetHandleInput, false)
{
    return PushBool(state, window.GetHandleInput());
}
QM_WINDOW_FUNCTION(WindowSetPopable, true, kBool)
{
    window.SetPopable(a[1].GetBoolean());
    return 0;
}
QM_WINDOW_FUNCTION(WindowAssignFocus, false, kBool)
{
    CorvelInterface::Get()->AssignFocus(window, a[1].GetBoolean());
    return 0;
}
QM_WINDOW_FUNCTION(WindowHasFocus, false)
{
    return PushBool(state, window.HasFocus());
}
QM_WINDOW_FUNCTION(WindowRegisterEventHandler, false, kNum, kStr)
{
    const uint32_t id = ScriptNumberBits(a[1].GetNumber()).value_or(0);
    if (!CorvelInterface::Get()->RegisterEventHandler(window, id, a[2].GetString()))
    {
        if (LuaScriptHost* host = LuaScriptHost::FromState(state))
            host->PostMessage(LuaScriptHost::kMessageError,
                              "Error in function call 'WindowRegisterEventHandler': Event ID %u is not valid",
                              id);
    }
    return 0;
}
QM_WINDOW_FUNCTION(WindowUnregisterEventHandler, false, kNum)
{
    const uint32_t id = ScriptNumberBits(a[1].GetNumber()).value_or(0);
    if (!CorvelInterface::Get()->UnregisterEventHandler(window, id))
    {
        if (LuaScriptHost* host = LuaScriptHost::FromState(state))
            host->PostMessage(
                LuaScriptHost::kMessageError,
                "Error in function call 'WindowUnregisterEventHandler': Event ID %u is not valid", id);
    }
    return 0;
}
QM_WINDOW_FUNCTION(WindowRegisterCoreEventHandler, false, kStr, kStr)
{
    const std::string event(a[1].GetString());
    if (!Window::IsWindowEvent(event))
    {
        OutOfRange(state, "WindowRegisterCoreEventHandler", 2);
        return 0;
    }
    window.RegisterEventScript(
        CorvelInterface::Get()->CreateEventScript(event, std::string(a[2].GetString()), window));
    return 0;
}
QM_WINDOW_FUNCTION(WindowUnregisterCoreEventHandler, false, kStr)
{
    window.UnregisterEventScript(a[1].GetString());
    return 0;
}
QM_WINDOW_FUNCTION(WindowStartAlphaAnimation, true, kNum, kNum, kNum, kNum, kNum, kNum)
{
    const int32_t type = ToInt(a[1]);
    if (type < 0 || type > 2)
    {
        OutOfRange(state, "WindowStartAlphaAnimation", 2);
        return 0;
    }
    AlphaAnimation animation;
    animation.type = type;
    animation.startAlpha = std::clamp(ToFloat(a[2]), 0.0f, 1.0f);
    animation.endAlpha = std::clamp(ToFloat(a[3]), 0.0f, 1.0f);
    animation.duration = std::max(0.0f, ToFloat(a[4]));
    animation.delay = std::max(0.0f, ToFloat(a[5]));
    animation.loops = std::max(0, ToInt(a[6]));
    CorvelInterface::Get()->StartAlphaAnimation(window, animation);
    return 0;
}
QM_WINDOW_FUNCTION(WindowStopAlphaAnimation, true)
{
    CorvelInterface::Get()->StopAlphaAnimation(window);
    return 0;
}
QM_WINDOW_FUNCTION(DestroyWindow, false)
{
    CorvelInterface::Get()->DestroyWindow(&window, false);
    return 0;
}

// ---- Interface family --------------------------------------------------------------------------

int CreateWindow(lua_State* state)
{
    LuaData a[2];
    if (!ReadArgs(state, &CreateWindow, {kStr, kBool}, a))
        return 0;
    CorvelInterface* ui = CorvelInterface::Get();
    return PushBool(state, ui && ui->CreateWindow(a[0].GetString(), a[1].GetBoolean()) != nullptr);
}

int CreateWindowFromTemplate(lua_State* state)
{
    LuaData a[4];
    if (!ReadArgs(state, &CreateWindowFromTemplate, {kStr, kStr, kStr, kBool}, a))
        return 0;
    CorvelInterface* ui = CorvelInterface::Get();
    return PushBool(state,
                    ui && ui->CreateWindowFromTemplate(a[0].GetString(), a[1].GetString(), a[2].GetString(),
                                                       a[3].GetBoolean()) != nullptr);
}

int BroadcastEvent(lua_State* state)
{
    LuaData a[1];
    if (!ReadArgs(state, &BroadcastEvent, {kNum}, a))
        return 0;
    CorvelInterface* ui = CorvelInterface::Get();
    const uint32_t id = ScriptNumberBits(a[0].GetNumber()).value_or(0);
    if (!ui || !ui->IsKnownEvent(id))
    {
        if (LuaScriptHost* host = LuaScriptHost::FromState(state))
            host->PostMessage(LuaScriptHost::kMessageError,
                              "Error in function call 'LuaBroadcastEvent': Event ID %u is not valid", id);
        return 0;
    }
    ui->BroadcastEvent(id);
    return 0;
}

int LoadResources(lua_State* state)
{
    // A nil first argument counts as an empty folder.
    if (lua_gettop(state) >= 1 && lua_isnil(state, 1))
    {
        lua_pushstring(state, "");
        lua_replace(state, 1);
    }
    LuaData a[3];
    if (!ReadArgs(state, &LoadResources, {kStr, kStr, kStr}, a))
        return 0;
    if (CorvelInterface* ui = CorvelInterface::Get())
        ui->LoadResources(a[0].GetString(), a[1].GetString(), a[2].GetString());
    return 0;
}

int LoadStringTable(lua_State* state)
{
    LuaData a[4];
    if (!ReadArgs(state, &LoadStringTable, {kStr, kStr, kStr, kStr}, a))
        return 0;
    std::string tablePath;
    if (lua_gettop(state) >= 5 && lua_type(state, 5) == LUA_TSTRING)
        tablePath = lua_tostring(state, 5);
    if (CorvelInterface* ui = CorvelInterface::Get())
        ui->LoadStringTable(a[0].GetString(), a[1].GetString(), a[2].GetString(), a[3].GetString(),
                            tablePath);
    return 0;
}

int SetCheckForCircularDependencies(lua_State* state)
{
    LuaData a[1];
    if (!ReadArgs(state, &SetCheckForCircularDependencies, {kBool}, a))
        return 0;
    if (CorvelInterface* ui = CorvelInterface::Get())
        ui->SetCheckForCircularDependencies(a[0].GetBoolean());
    return 0;
}

int GetCheckForCircularDependencies(lua_State* state)
{
    CorvelInterface* ui = CorvelInterface::Get();
    return PushBool(state, ui && ui->GetCheckForCircularDependencies());
}

// ---- TextLog family ----------------------------------------------------------------------------

TextLog* LookUpLog(lua_State* state, const char* function, const LuaData& name)
{
    CorvelInterface* ui = CorvelInterface::Get();
    const std::string text(name.GetString());
    TextLog* log = ui ? ui->FindTextLog(text) : nullptr;
    if (!log)
        Post(state, "Error in function call '%s': TextLog %s does not exist", function, text.c_str());
    return log;
}

int TextLogCreate(lua_State* state)
{
    LuaData a[2];
    if (!ReadArgs(state, &TextLogCreate, {kStr, kNum}, a))
        return 0;
    if (CorvelInterface* ui = CorvelInterface::Get())
        ui->CreateTextLog(a[0].GetString(), ToInt(a[1]));
    return 0;
}

int TextLogAddEntry(lua_State* state)
{
    LuaData a[3];
    if (!ReadArgs(state, &TextLogAddEntry, {kStr, kNum, kWStr}, a))
        return 0;
    if (TextLog* log = LookUpLog(state, "TextLogAddEntry", a[0]))
        log->AddEntry(ToInt(a[1]), a[2].GetWString());
    return 0;
}

int TextLogClear(lua_State* state)
{
    LuaData a[1];
    if (!ReadArgs(state, &TextLogClear, {kStr}, a))
        return 0;
    if (TextLog* log = LookUpLog(state, "TextLogClear", a[0]))
        log->Clear();
    return 0;
}

int TextLogGetNumEntries(lua_State* state)
{
    LuaData a[1];
    if (!ReadArgs(state, &TextLogGetNumEntries, {kStr}, a))
        return 0;
    TextLog* log = LookUpLog(state, "TextLogGetNumEntries", a[0]);
    return log ? Push(state, static_cast<double>(log->GetEntryCount())) : 0;
}

int TextLogGetEntry(lua_State* state)
{
    LuaData a[2];
    if (!ReadArgs(state, &TextLogGetEntry, {kStr, kNum}, a))
        return 0;
    TextLog* log = LookUpLog(state, "TextLogGetEntry", a[0]);
    if (!log)
        return 0;
    const int32_t index = ToInt(a[1]);
    if (index < 1 || static_cast<size_t>(index) > log->GetEntryCount())
    {
        OutOfRange(state, "TextLogGetEntry", 2);
        return 0;
    }
    const TextLogEntry& entry = log->GetEntry(static_cast<size_t>(index - 1));
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "[%02d:%02d:%02d]", entry.time.hour, entry.time.minute,
                  entry.time.second);
    LuaData value;
    value.SetWString(LuaUtf8ToWide(stamp));
    value.Push(state);
    lua_pushnumber(state, entry.filter);
    value.SetWString(entry.text);
    value.Push(state);
    return 3;
}

#undef QM_WINDOW_FUNCTION

struct Registration
{
    const char* name;
    LuaNativeFunction function;
};

const Registration kFunctions[] = {
    {"CreateWindow", &CreateWindow},
    {"CreateWindowFromTemplate", &CreateWindowFromTemplate},
    {"DestroyWindow", &DestroyWindow},
    {"BroadcastEvent", &BroadcastEvent},
    {"LoadResources", &LoadResources},
    {"LoadStringTable", &LoadStringTable},
    {"SetCheckForCircularDependencies", &SetCheckForCircularDependencies},
    {"GetCheckForCircularDependencies", &GetCheckForCircularDependencies},
    {"WindowSetShowing", &WindowSetShowing},
    {"WindowGetShowing", &WindowGetShowing},
    {"WindowIsVisible", &WindowIsVisible},
    {"WindowSetId", &WindowSetId},
    {"WindowGetId", &WindowGetId},
    {"WindowSetLayer", &WindowSetLayer},
    {"WindowGetLayer", &WindowGetLayer},
    {"WindowSetParent", &WindowSetParent},
    {"WindowGetParent", &WindowGetParent},
    {"WindowClearAnchors", &WindowClearAnchors},
    {"WindowAddAnchor", &WindowAddAnchor},
    {"WindowGetAnchorCount", &WindowGetAnchorCount},
    {"WindowGetAnchor", &WindowGetAnchor},
    {"WindowForceProcessAnchors", &WindowForceProcessAnchors},
    {"WindowSetDimensions", &WindowSetDimensions},
    {"WindowGetDimensions", &WindowGetDimensions},
    {"WindowSetOffsetFromParent", &WindowSetOffsetFromParent},
    {"WindowGetOffsetFromParent", &WindowGetOffsetFromParent},
    {"WindowGetScreenPosition", &WindowGetScreenPosition},
    {"WindowSetScale", &WindowSetScale},
    {"WindowGetScale", &WindowGetScale},
    {"WindowSetAlpha", &WindowSetAlpha},
    {"WindowGetAlpha", &WindowGetAlpha},
    {"WindowSetFontAlpha", &WindowSetFontAlpha},
    {"WindowGetFontAlpha", &WindowGetFontAlpha},
    {"WindowSetTintColor", &WindowSetTintColor},
    {"WindowGetTintColor", &WindowGetTintColor},
    {"WindowSetMovable", &WindowSetMovable},
    {"WindowGetMovable", &WindowGetMovable},
    {"WindowGetMoving", &WindowGetMoving},
    {"WindowSetHandleInput", &WindowSetHandleInput},
    {"WindowGetHandleInput", &WindowGetHandleInput},
    {"WindowSetPopable", &WindowSetPopable},
    {"WindowAssignFocus", &WindowAssignFocus},
    {"WindowHasFocus", &WindowHasFocus},
    {"WindowRegisterEventHandler", &WindowRegisterEventHandler},
    {"WindowUnregisterEventHandler", &WindowUnregisterEventHandler},
    {"WindowRegisterCoreEventHandler", &WindowRegisterCoreEventHandler},
    {"WindowUnregisterCoreEventHandler", &WindowUnregisterCoreEventHandler},
    {"WindowStartAlphaAnimation", &WindowStartAlphaAnimation},
    {"WindowStopAlphaAnimation", &WindowStopAlphaAnimation},
    {"TextLogCreate", &TextLogCreate},
    {"TextLogAddEntry", &TextLogAddEntry},
    {"TextLogClear", &TextLogClear},
    {"TextLogGetNumEntries", &TextLogGetNumEntries},
    {"TextLogGetEntry", &TextLogGetEntry},
};
} // namespace

void RegisterInterfaceLuaFunctions(LuaScriptHost& host)
{
    for (const Registration& entry : kFunctions)
        host.RegisterFunction(entry.name, entry.function);
}
} // namespace CorvUi
