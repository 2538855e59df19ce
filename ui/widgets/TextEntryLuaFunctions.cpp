// The script functions of the edit box and the log display.
#include "ui/widgets/TextEntryLuaFunctions.h"

#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/LuaArguments.h"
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
float TextChannel(const LuaData& value)
{
    return static_cast<float>(ScriptNumberClamped<uint8_t>(value.GetNumber()) / 255.0);
}

QM_WIDGET_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxSetText, true, LuaData::kWString)
{
    widget.SetText(a[1].GetWString());
    return 0;
}
QM_WIDGET_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxGetText, false)
{
    LuaData text;
    text.SetWString(widget.GetText());
    text.Push(state);
    return 1;
}
QM_WIDGET_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxInsertText, true, LuaData::kWString)
{
    widget.InsertText(a[1].GetWString());
    return 0;
}
QM_WIDGET_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxSelectAll, false)
{
    widget.SelectAll();
    return 0;
}
QM_WIDGET_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxSetTextColor, true, LuaData::kNumber,
                   LuaData::kNumber, LuaData::kNumber)
{
    widget.SetTextColor(UiColor{TextChannel(a[1]), TextChannel(a[2]), TextChannel(a[3]), 1.0f});
    return 0;
}
QM_WIDGET_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxSetMaxChars, true, LuaData::kNumber)
{
    widget.SetMaxChars(ScriptWhole(a[1]));
    return 0;
}
QM_WIDGET_FUNCTION(TextEditBox, "TextEditBox", TextEditBoxGetHistory, false)
{
    LuaData history;
    history.SetWStringTable(
        std::vector<std::u16string>(widget.GetHistory().begin(), widget.GetHistory().end()));
    history.Push(state);
    return 1;
}
QM_WIDGET_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplayAddLog, true, LuaData::kString, LuaData::kBoolean)
{
    const std::string log(a[1].GetString());
    if (!widget.AddLog(log, a[2].GetBoolean()))
        PostError(state, "Error in function call 'LogDisplayAddLog': TextLog %s does not exist", log.c_str());
    return 0;
}
QM_WIDGET_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplayRemoveLog, true, LuaData::kString)
{
    widget.RemoveLog(a[1].GetString());
    return 0;
}
QM_WIDGET_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplaySetFilterState, true, LuaData::kString,
                   LuaData::kNumber, LuaData::kBoolean)
{
    widget.SetFilterState(a[1].GetString(), ScriptWhole(a[2]), a[3].GetBoolean());
    return 0;
}
QM_WIDGET_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplaySetFilterColor, true, LuaData::kString,
                   LuaData::kNumber, LuaData::kNumber, LuaData::kNumber, LuaData::kNumber)
{
    widget.SetFilterColor(a[1].GetString(), ScriptWhole(a[2]),
                          UiColor{TextChannel(a[3]), TextChannel(a[4]), TextChannel(a[5]), 1.0f});
    return 0;
}
QM_WIDGET_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplayScrollToBottom, true)
{
    widget.ScrollToBottom();
    return 0;
}
QM_WIDGET_FUNCTION(TextLogDisplay, "LogDisplay", LogDisplayIsScrolledToBottom, false)
{
    lua_pushboolean(state, widget.IsScrolledToBottom() ? 1 : 0);
    return 1;
}

const WidgetLuaFunction kTextEntryFunctions[] = {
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
    RegisterWidgetLuaFunctions(host, TextEntryLua::kTextEntryFunctions);
}
} // namespace CorvUi
