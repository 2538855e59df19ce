// The `Label` script functions.
#include "ui/text/LabelLuaFunctions.h"

#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/LuaArguments.h"
#include "ui/text/Label.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace CorvUi
{
namespace LabelLua
{
using Kind = LuaData::Type;

// The named label, or null after posting why not.
Label* FindLabel(lua_State* state, const char* function, const LuaData& name, bool changes)
{
    CorvelInterface* ui = CorvelInterface::Get();
    const std::string text(name.GetString());
    Window* window = ui ? ui->FindWindow(text) : nullptr;
    if (!window)
    {
        PostError(state, "Error in function call '%s': Window %s does not exist", function, text.c_str());
        return nullptr;
    }
    if (window->GetTypeId() != WindowType::kLabel && window->GetTypeId() != WindowType::kFixedFontLabel)
    {
        PostError(state, "Error in function call '%s': Window %s is not a %s", function, text.c_str(),
                  "Label");
        return nullptr;
    }
    if (changes && window->IsLocked())
    {
        PostError(state, "Error in function call '%s': Window %s is locked", function, text.c_str());
        return nullptr;
    }
    return static_cast<Label*>(window);
}

float Channel(const LuaData& value)
{
    return static_cast<float>(ScriptNumberClamped<uint8_t>(value.GetNumber())) / 255.0f;
}

#define QM_LABEL_FUNCTION(NAME, CHANGES, ...)                                                                \
    int NAME(lua_State* state);                                                                              \
    int NAME##Body(lua_State* state, Label& label, const LuaData* a);                                        \
    int NAME(lua_State* state)                                                                               \
    {                                                                                                        \
        LuaData a[5];                                                                                        \
        if (!ReadArguments(state, &NAME, {LuaData::kString __VA_OPT__(, ) __VA_ARGS__}, a))                  \
            return 0;                                                                                        \
        Label* label = FindLabel(state, #NAME, a[0], CHANGES);                                               \
        return label ? NAME##Body(state, *label, a) : 0;                                                     \
    }                                                                                                        \
    int NAME##Body([[maybe_unused]] lua_State* state, [[maybe_unused]] Label& label,                         \
                   [[maybe_unused]] const LuaData* a)

QM_LABEL_FUNCTION(LabelSetText, true, LuaData::kWString)
{
    label.SetText(a[1].GetWString());
    return 0;
}
QM_LABEL_FUNCTION(LabelGetText, false)
{
    LuaData text;
    text.SetWString(label.GetText());
    text.Push(state);
    return 1;
}
QM_LABEL_FUNCTION(LabelSetTextColor, true, LuaData::kNumber, LuaData::kNumber, LuaData::kNumber)
{
    label.SetTextColor(Channel(a[1]), Channel(a[2]), Channel(a[3]), label.GetTextColor().a);
    return 0;
}
QM_LABEL_FUNCTION(LabelGetTextColor, false)
{
    const UiColor& color = label.GetTextColor();
    lua_pushnumber(state, std::round(color.r * 255.0f));
    lua_pushnumber(state, std::round(color.g * 255.0f));
    lua_pushnumber(state, std::round(color.b * 255.0f));
    return 3;
}
QM_LABEL_FUNCTION(LabelSetFont, true, LuaData::kString)
{
    const std::string font(a[1].GetString());
    if (!label.SetFont(font, true))
        PostError(state, "Error in function call '%s': Font %s does not exist", "LabelSetFont", font.c_str());
    return 0;
}
QM_LABEL_FUNCTION(LabelSetTextAlign, true, LuaData::kString)
{
    if (!label.SetTextAlign(a[1].GetString(), true))
        PostError(state, "Error in function call '%s': Argument %d is out of range", "LabelSetTextAlign", 2);
    return 0;
}
QM_LABEL_FUNCTION(LabelGetTextDimensions, false)
{
    lua_pushnumber(state, label.GetTextWidth());
    lua_pushnumber(state, label.GetTextHeight());
    return 2;
}
#undef QM_LABEL_FUNCTION

struct Registration
{
    const char* name;
    LuaNativeFunction function;
};

const Registration kLabelFunctions[] = {
    {"LabelSetText", &LabelSetText},
    {"LabelGetText", &LabelGetText},
    {"LabelSetTextColor", &LabelSetTextColor},
    {"LabelGetTextColor", &LabelGetTextColor},
    {"LabelSetFont", &LabelSetFont},
    {"LabelSetTextAlign", &LabelSetTextAlign},
    {"LabelGetTextDimensions", &LabelGetTextDimensions},
};
} // namespace LabelLua

void RegisterLabelLuaFunctions(LuaScriptHost& host)
{
    for (const LabelLua::Registration& entry : LabelLua::kLabelFunctions)
        host.RegisterFunction(entry.name, entry.function);
}
} // namespace CorvUi
