#include "ui/widgets/TextEntryLuaFunctions.h"

#include "ui/core/CorvelInterface.h"
#include "ui/core/LuaArguments.h"
#include "ui/script/LuaScriptHost.h"
#include "ui/widgets/TextEditBox.h"
#include "ui/widgets/TextLogDisplay.h"
#include "ui/widgets/WidgetLuaSupport.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace CorvUi
{
namespace TextEntryLua
{
TextEditBox* AsTextEditBox(Window* window)
{
    return window && window->GetTypeId() == WindowType::kTextEditBox ? static_cast<TextEditBox*>(window)
                                                                     : nullptr;
}

TextLogDisplay* AsTextLogDisplay(Window* window)
{
    return window && window->GetTypeId() == WindowType::kTextLogDisplay ? static_cast<TextLogDisplay*>(window)
                                                                        : nullptr;
}

float TextChannel(const LuaData& value)
{
    const double number = std::trunc(value.GetNumber());
    return static_cast<float>(std::clamp(number == number ? number : 0.0, 0.0, 255.0) / 255.0);
}

int32_t TextInteger(const LuaData& value)
{
    const double number = std::trunc(value.GetNumber());
    if (!(number == number))
        return 0;
    return static_cast<int32_t>(std::clamp(number, -2147483648.0, 2147483647.0));
}

#define QM_TEXT_FUNCTION(W, KIND, NAME, CHANGES, ...)                                                        \
    int NAME(lua_State* state);                                                                              \
    int NAME##Body(lua_State* state, W& widget, const LuaData* a);                                           \
    int NAME(lua_State* state)                                                                               \
    {                                                                                                        \
        LuaData a[6];                                                                                        \
        if (!ReadArguments(state, &NAME, {LuaData::kString __VA_OPT__(, ) __VA_ARGS__}, a))                  \
            return 0;                                                                                        \
        W* widget = FindScriptWidget<W>(state, #NAME, a[0], &As##W, KIND, CHANGES);                          \
        return widget ? NAME##Body(state, *widget, a) : 0;                                                   \
    }                                                                                                        \
    int NAME##Body([[maybe_unused]] lua_State* state, [[maybe_unused]] W& widget,                            \
                   [[maybe_unused]] const LuaData* a)

QM_TEXT_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxSetText, true, LuaData::kWString)
{
    widget.SetText(a[1].GetWString());
    return 0;
}
QM_TEXT_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxGetText, false)
{
    LuaData text;
    text.SetWString(widget.GetText());
    text.Push(state);
    return 1;
}
QM_TEXT_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxInsertText, true, LuaData::kWString)
{
    widget.InsertText(a[1].GetWString());
    return 0;
}
QM_TEXT_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxSelectAll, false)
{
    widget.SelectAll();
    return 0;
}
QM_TEXT_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxSetTextColor, true, LuaData::kNumber,
                 LuaData::kNumber, LuaData::kNumber)
{
    widget.SetTextColor(UiColor{TextChannel(a[1]), TextChannel(a[2]), TextChannel(a[3]), 1.0f});
    return 0;
}
QM_TEXT_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxSetMaxChars, true, LuaData::kNumber)
{
    widget.SetMaxChars(TextInteger(a[1]));
    return 0;
}
QM_TEXT_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxGetHistory, false)
{
    LuaData history;
    history.SetWStringTable(
        std::vector<std::u16string>(widget.GetHistory().begin(), widget.GetHistory().end()));
    history.Push(state);
    return 1;
}
QM_TEXT_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplayAddLog, true, LuaData::kString, LuaData::kBoolean)
{
    const std::string log(a[1].GetString());
    if (!widget.AddLog(log, a[2].GetBoolean()))
        PostError(state, "Error in function call 'LogDisplayAddLog': TextLog %s does not exist", log.c_str());
    return 0;
}
QM_TEXT_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplayRemoveLog, true, LuaData::kString)
{
    widget.RemoveLog(a[1].GetString());
    return 0;
}
QM_TEXT_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplaySetFilterState, true, LuaData::kString,
                 LuaData::kNumber, LuaData::kBoolean)
{
    widget.SetFilterState(a[1].GetString(), TextInteger(a[2]), a[3].GetBoolean());
    return 0;
}
QM_TEXT_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplaySetFilterColor, true, LuaData::kString,
                 LuaData::kNumber, LuaData::kNumber, LuaData::kNumber, LuaData::kNumber)
{
    widget.SetFilterColor(a[1].GetString(), TextInteger(a[2]),
                          UiColor{TextChannel(a[3]), TextChannel(a[4]), TextChannel(a[5]), 1.0f});
    return 0;
}
QM_TEXT_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplayScrollToBottom, true)
{
    widget.ScrollToBottom();
    return 0;
}
QM_TEXT_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplayIsScrolledToBottom, false)
{
    lua_pushboolean(state, widget.IsScrolledToBottom() ? 1 : 0);
    return 1;
}
#undef QM_TEXT_FUNCTION

struct Registration
{
    const char* name;
    LuaNativeFunction function;
};

const Registration kTextEntryFunctions[] = {
    {"TextEditBoxSetText", &TextEditBoxSetText},
    {"TextEditBoxGetText", &TextEditBoxGetText},
    {"TextEditBoxInsertText", &TextEditBoxInsertText},
    {"TextEditBoxSelectAll", &TextEditBoxSelectAll},
    {"TextEditBoxSetTextColor", &TextEditBoxSetTextColor},
    {"TextEditBoxSetMaxChars", &TextEditBoxSetMaxChars},
    {"TextEditBoxGetHistory", &TextEditBoxGetHistory},
    {"LogDisplayAddLog", &LogDisplayAddLog},
    {"LogDisplayRemoveLog", &LogDisplayRemoveLog},
    {"LogDisplaySetFilterState", &LogDisplaySetFilterState},
    {"LogDisplaySetFilterColor", &LogDisplaySetFilterColor},
    {"LogDisplayScrollToBottom", &LogDisplayScrollToBottom},
    {"LogDisplayIsScrolledToBottom", &LogDisplayIsScrolledToBottom},
};
} // namespace TextEntryLua

void RegisterTextEntryLuaFunctions(LuaScriptHost& host)
{
    for (const TextEntryLua::Registration& entry : TextEntryLua::kTextEntryFunctions)
        host.RegisterFunction(entry.name, entry.function);
}
} // namespace CorvUi
