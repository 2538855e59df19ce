// What every widget family's script functions share: finding the named widget of the family's
// kind, with the errors the UI posts when it cannot be used.
#pragma once

#include "ui/core/CorvelInterface.h"
#include "ui/core/LuaArguments.h"
#include "ui/core/Window.h"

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
} // namespace CorvUi
