// The script functions of the list box, the combo box, the page window and the action button group.
#include "ui/widgets/ListLuaFunctions.h"

#include "script/LuaScriptHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/LuaArguments.h"
#include "ui/widgets/ActionButtonGroup.h"
#include "ui/widgets/ComboBox.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/PageWindow.h"
#include "ui/widgets/WidgetLuaSupport.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace CorvUi
{
namespace ListLua
{
void OutOfRange(lua_State* state, const char* function, int argument)
{
    PostError(state, "Error in function call '%s': Argument %d is out of range", function, argument);
}

// The order is a table read here, not a typed argument: its array part, each entry a data index.
int ListBoxSetDisplayOrder(lua_State* state)
{
    LuaData a[1];
    if (!ReadArguments(state, &ListBoxSetDisplayOrder, {LuaData::kString}, a))
        return 0;
    if (!lua_istable(state, 2))
    {
        const LuaData expected[2] = {LuaData(LuaData::kString), LuaData(LuaData::kNumberTable)};
        if (LuaScriptHost* host = LuaScriptHost::FromState(state))
            host->ReportInvalidParameters(state, &ListBoxSetDisplayOrder, lua_gettop(state), expected, 2);
        return 0;
    }
    ListBox* const list =
        FindScriptWidget<ListBox>(state, "ListBoxSetDisplayOrder", a[0], &AsListBox, "ListBox", true);
    if (list == nullptr)
        return 0;
    std::vector<int32_t> order;
    const size_t count = lua_objlen(state, 2);
    order.reserve(std::min<size_t>(count, 1u << 20));
    for (size_t i = 1; i <= count; ++i)
    {
        lua_rawgeti(state, 2, static_cast<int>(std::min<size_t>(i, INT32_MAX)));
        if (lua_type(state, -1) == LUA_TNUMBER)
            order.push_back(ScriptWhole(lua_tonumber(state, -1)));
        lua_pop(state, 1);
    }
    list->SetDisplayOrder(std::move(order));
    return 0;
}
QM_WIDGET_FUNCTION(ListBox, "ListBox", ListBoxGetDataIndex, false, LuaData::kNumber)
{
    lua_pushnumber(state, widget.GetDataIndex(ScriptWhole(a[1].GetNumber())));
    return 1;
}
QM_WIDGET_FUNCTION(ListBox, "ListBox", ListBoxSetVisibleRowCount, true, LuaData::kNumber)
{
    widget.SetVisibleRowCount(ScriptWhole(a[1].GetNumber()));
    return 0;
}
QM_WIDGET_FUNCTION(ComboBox, "ComboBox", ComboBoxAddMenuItem, true, LuaData::kWString)
{
    widget.AddItem(std::u16string(a[1].GetWString()));
    return 0;
}
QM_WIDGET_FUNCTION(ComboBox, "ComboBox", ComboBoxClearMenuItems, true)
{
    widget.ClearItems();
    return 0;
}
QM_WIDGET_FUNCTION(ComboBox, "ComboBox", ComboBoxGetNumMenuItems, false)
{
    lua_pushnumber(state, widget.GetItemCount());
    return 1;
}
QM_WIDGET_FUNCTION(ComboBox, "ComboBox", ComboBoxSetSelectedMenuItem, true, LuaData::kNumber)
{
    if (!widget.SetSelected(ScriptWhole(a[1].GetNumber())))
        OutOfRange(state, "ComboBoxSetSelectedMenuItem", 2);
    return 0;
}
QM_WIDGET_FUNCTION(ComboBox, "ComboBox", ComboBoxGetSelectedMenuItem, false)
{
    lua_pushnumber(state, widget.GetSelected());
    return 1;
}
QM_WIDGET_FUNCTION(PageWindow, "PageWindow", PageWindowSetCurrentPage, true, LuaData::kNumber)
{
    widget.SetCurrentPage(ScriptWhole(a[1].GetNumber()));
    return 0;
}
QM_WIDGET_FUNCTION(PageWindow, "PageWindow", PageWindowGetCurrentPage, false)
{
    lua_pushnumber(state, widget.GetCurrentPage());
    return 1;
}
QM_WIDGET_FUNCTION(PageWindow, "PageWindow", PageWindowGetNumPages, false)
{
    lua_pushnumber(state, widget.GetNumPages());
    return 1;
}
QM_WIDGET_FUNCTION(ActionButtonGroup, "ActionButtonGroup", ActionButtonGroupSetIcon, true, LuaData::kNumber,
                   LuaData::kNumber)
{
    if (!widget.SetIcon(ScriptWhole(a[1].GetNumber()), ScriptWhole(a[2].GetNumber())))
        OutOfRange(state, "ActionButtonGroupSetIcon", 2);
    return 0;
}
QM_WIDGET_FUNCTION(ActionButtonGroup, "ActionButtonGroup", ActionButtonGroupSetText, true, LuaData::kNumber,
                   LuaData::kWString)
{
    if (!widget.SetText(ScriptWhole(a[1].GetNumber()), a[2].GetWString()))
        OutOfRange(state, "ActionButtonGroupSetText", 2);
    return 0;
}
QM_WIDGET_FUNCTION(ActionButtonGroup, "ActionButtonGroup", ActionButtonGroupSetTimer, true, LuaData::kNumber,
                   LuaData::kNumber)
{
    if (!widget.SetTimer(ScriptWhole(a[1].GetNumber()), static_cast<float>(a[2].GetNumber())))
        OutOfRange(state, "ActionButtonGroupSetTimer", 2);
    return 0;
}

const WidgetLuaFunction kListFunctions[] = {
    {"ComboBoxAddMenuItem", &ComboBoxAddMenuItem},
    {"ComboBoxClearMenuItems", &ComboBoxClearMenuItems},
    {"ComboBoxGetNumMenuItems", &ComboBoxGetNumMenuItems},
    {"ComboBoxSetSelectedMenuItem", &ComboBoxSetSelectedMenuItem},
    {"ComboBoxGetSelectedMenuItem", &ComboBoxGetSelectedMenuItem},
    {"ListBoxSetDisplayOrder", &ListBoxSetDisplayOrder},
    {"ListBoxGetDataIndex", &ListBoxGetDataIndex},
    {"ListBoxSetVisibleRowCount", &ListBoxSetVisibleRowCount},
    {"PageWindowSetCurrentPage", &PageWindowSetCurrentPage},
    {"PageWindowGetCurrentPage", &PageWindowGetCurrentPage},
    {"PageWindowGetNumPages", &PageWindowGetNumPages},
    {"ActionButtonGroupSetIcon", &ActionButtonGroupSetIcon},
    {"ActionButtonGroupSetText", &ActionButtonGroupSetText},
    {"ActionButtonGroupSetTimer", &ActionButtonGroupSetTimer},
};
} // namespace ListLua

void RegisterListLuaFunctions(LuaScriptHost& host)
{
    RegisterWidgetLuaFunctions(host, ListLua::kListFunctions);
}
} // namespace CorvUi
