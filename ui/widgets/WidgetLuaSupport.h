// What every widget family's script functions share: finding the named widget of the family's
// kind, with the errors the UI posts when it cannot be used, and reading numbers the way they all do.
#pragma once

#include "script/LuaFunctionRegistry.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/LuaArguments.h"
#include "ui/core/Window.h"
#include "ui/core/WindowTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

struct lua_State;

namespace CorvUi
{
// The named widget of one family's kind, or null after posting why not (ui/README.md rules
// 11.4-11.6). Functions that change the widget refuse a locked one; the others read it anyway.
template <class W>
W* FindScriptWidget(lua_State* state, const char* function, const LuaData& name, W* (*as)(Window*),
                    const char* kind, bool changes)
{
    CorvelInterface* ui = CorvelInterface::Get();
    const std::string text(name.GetString());
    Window* window = ui ? ui->FindWindow(text) : nullptr;
    if (!window)
    {
        PostError(state, "Error in function call '%s': Window %s does not exist", function, text.c_str());
        return nullptr;
    }
    W* const widget = as(window);
    if (!widget)
    {
        PostError(state, "Error in function call '%s': Window %s is not a %s", function, text.c_str(), kind);
        return nullptr;
    }
    if (changes && window->IsLocked())
    {
        PostError(state, "Error in function call '%s': Window %s is locked", function, text.c_str());
        return nullptr;
    }
    return widget;
}

// The window as a widget of one kind, or null.
template <class W, WindowType T> W* AsWidget(Window* window)
{
    return window && window->GetTypeId() == T ? static_cast<W*>(window) : nullptr;
}

// One script function of a widget family, registered under its name.
struct WidgetLuaFunction
{
    const char* name;
    LuaNativeFunction function;
};

template <size_t N>
void RegisterWidgetLuaFunctions(LuaScriptHost& host, const WidgetLuaFunction (&functions)[N])
{
    for (const WidgetLuaFunction& entry : functions)
        host.RegisterFunction(entry.name, entry.function);
}

// A script number cut toward zero into 32 bits (not-a-number gives 0).
inline int32_t ScriptWhole(double value)
{
    return ScriptNumberClamped<int32_t>(value);
}
inline int32_t ScriptWhole(const LuaData& value)
{
    return ScriptWhole(value.GetNumber());
}
} // namespace CorvUi

// A family's script function NAME over the named widget of type W (its kind KIND in the errors):
// the arguments after the name have the given types and reach the body as a[1]...; CHANGES says
// whether a locked widget is refused. The body follows the macro.
#define QM_WIDGET_FUNCTION(W, KIND, NAME, CHANGES, ...)                                                      \
    int NAME(lua_State* state);                                                                              \
    int NAME##Body(lua_State* state, W& widget, const LuaData* a);                                           \
    int NAME(lua_State* state)                                                                               \
    {                                                                                                        \
        LuaData a[6];                                                                                        \
        if (!ReadArguments(state, &NAME, {LuaData::kString __VA_OPT__(, ) __VA_ARGS__}, a))                  \
            return 0;                                                                                        \
        W* widget = FindScriptWidget<W>(state, #NAME, a[0], &AsWidget<W, WindowType::k##W>, KIND, CHANGES);  \
        return widget ? NAME##Body(state, *widget, a) : 0;                                                   \
    }                                                                                                        \
    int NAME##Body([[maybe_unused]] lua_State* state, [[maybe_unused]] W& widget,                            \
                   [[maybe_unused]] const LuaData* a)
