// The list box: its rows from the template, the script table they show, the display order, the columns and
// the scrollbar.
#include "ui/widgets/ListBox.h"

#include "core/text/StringCompare.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/LuaWideString.h"
#include "script/ScriptNumber.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/WindowRegistry.h"
#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/ListDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/definitions/ScrollbarDefs.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/text/Label.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/DynamicImage.h"
#include "ui/widgets/Scrollbar.h"
#include "ui/widgets/WidgetParts.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

namespace CorvUi
{
namespace
{
// Rows a list box builds at most, whatever its template says.
constexpr int32_t kMaxListRows = 256;

ListBox::ColumnFormat ListFormatOf(const std::string& text)
{
    if (StrIEquals(text.c_str(), "wstring"))
        return ListBox::ColumnFormat::kWString;
    if (StrIEquals(text.c_str(), "number"))
        return ListBox::ColumnFormat::kNumber;
    if (StrIEquals(text.c_str(), "icon"))
        return ListBox::ColumnFormat::kIcon;
    return ListBox::ColumnFormat::kNone;
}

const char* ListFormatName(ListBox::ColumnFormat format)
{
    switch (format)
    {
    case ListBox::ColumnFormat::kWString:
        return "wstring";
    case ListBox::ColumnFormat::kNumber:
        return "number";
    case ListBox::ColumnFormat::kIcon:
        return "icon";
    default:
        return "value";
    }
}

LuaScriptHost* ListLuaHost()
{
    CorvelInterface* const ui = CorvelInterface::Get();
    return ui != nullptr ? ui->GetLuaHost() : nullptr;
}

void SetShownIcon(DynamicImage& image, int32_t id)
{
    std::string texture;
    std::string disabled;
    int32_t x = 0;
    int32_t y = 0;
    ResourceFactory* const factory = image.GetCreationInfo().factory;
    if (factory == nullptr || !factory->GetIconData(id, texture, disabled, x, y))
    {
        texture.clear();
        x = 0;
        y = 0;
    }
    image.SetTexture(texture, static_cast<float>(x), static_cast<float>(y));
}
} // namespace

void WriteListNumber(std::u16string& out, double value, bool comma)
{
    double whole = std::trunc(value);
    if (!(whole == whole))
        whole = 0.0;
    whole = std::clamp(whole, -9.0e18, 9.0e18);
    const long long number = static_cast<long long>(whole);
    // Digits backwards, then turned round.
    char16_t digits[32];
    size_t count = 0;
    unsigned long long rest =
        number < 0 ? 0ull - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
    do
    {
        if (comma && count == 3 && number >= 1000)
            digits[count++] = u',';
        digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (number < 0)
        digits[count++] = u'-';
    out.clear();
    while (count > 0)
        out.push_back(digits[--count]);
}

std::u16string FormatListNumber(double value, bool comma)
{
    std::u16string text;
    WriteListNumber(text, value, comma);
    return text;
}

ListBox::ListBox(const ListBoxDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    if (IsRefused())
        return;
    m_rowSpacing = static_cast<float>(def.rowspacing.value);
    if (def.listData)
    {
        m_table = def.listData->table;
        m_population = def.listData->populationfunction;
        if (def.listData->listColumns)
        {
            for (const auto& column : def.listData->listColumns->columns)
            {
                if (!column)
                    continue;
                m_columns.push_back({column->windowname, column->variable, ListFormatOf(column->format),
                                     StrIEquals(column->style.c_str(), "comma")});
            }
        }
    }
    const int32_t rows = std::clamp(def.visiblerows.value, 0, kMaxListRows);
    for (int32_t n = 1; n <= rows; ++n)
    {
        const std::string rowName = GetName() + "Row" + std::to_string(n);
        Window* const row =
            BuildTemplatePart(*this, def.rowdef, rowName, {WindowDef::kTag, ButtonDef::kTag}, true);
        if (row == nullptr)
            break;
        m_rows.push_back(row);
        std::vector<std::string> names;
        for (const Column& column : m_columns)
            names.push_back(rowName + column.suffix);
        m_childNames.push_back(std::move(names));
        m_cells.emplace_back(m_columns.size());
    }
    m_visibleRows = static_cast<int32_t>(m_rows.size());
    m_shown.assign(m_rows.size(), 0);
    Window* const bar =
        BuildTemplatePart(*this, def.scrollbar, GetName() + "ScrollBar", {VerticalScrollbarDef::kTag}, true);
    m_bar = AsScrollbar(bar);
    if (m_bar != nullptr)
    {
        m_bar->SetPositionHandler(&ListBox::BarMoved);
        m_bar->SetLineStep(1.0f);
    }
    LayoutRows();
    SyncBar();
}

ListBox::~ListBox() = default;

ListBox* AsListBox(Window* window)
{
    return window != nullptr && window->GetTypeId() == WindowType::kListBox ? static_cast<ListBox*>(window)
                                                                            : nullptr;
}

Window* ListBox::GetRow(int32_t row) const
{
    if (row < 1 || row > static_cast<int32_t>(m_rows.size()))
        return nullptr;
    Window* const window = m_rows[static_cast<size_t>(row - 1)];
    return IsChildOf(*this, window) ? window : nullptr;
}

Scrollbar* ListBox::GetScrollbar() const
{
    return IsChildOf(*this, m_bar) ? m_bar : nullptr;
}

void ListBox::SetVisibleRowCount(int32_t count)
{
    m_visibleRows = std::clamp(count, 0, static_cast<int32_t>(m_rows.size()));
    Refresh();
}

void ListBox::SetDisplayOrder(std::vector<int32_t> order)
{
    m_order = std::move(order);
    Refresh();
}

int32_t ListBox::GetDataIndex(int32_t row) const
{
    if (row < 1 || row > static_cast<int32_t>(m_shown.size()))
        return 0;
    return m_shown[static_cast<size_t>(row - 1)];
}

void ListBox::SetFirstShown(int32_t first)
{
    const int32_t last = std::max(m_entryCount - m_visibleRows, 0);
    const int32_t clamped = std::clamp(first, 0, last);
    if (clamped == m_firstShown)
    {
        SyncBar();
        return;
    }
    m_firstShown = clamped;
    Refresh();
}

bool ListBox::ScrollByWheel(int32_t notches)
{
    // A notch away from the user shows earlier entries.
    SetFirstShown(m_firstShown - notches);
    return true;
}

void ListBox::Update(float elapsedSeconds)
{
    // A list whose script never asked for a refresh shows its table from the first update on.
    if (!m_refreshedOnce)
        Refresh();
    Window::Update(elapsedSeconds);
}

void ListBox::OnLayoutResolved()
{
    LayoutRows();
}

void ListBox::LayoutRows()
{
    float y = 0.0f;
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        Window* const row = m_rows[i];
        if (!IsChildOf(*this, row))
            continue;
        PlacePart(*this, *row, 0.0f, y, row->GetWidth(), row->GetHeight());
        y += row->GetHeight() + m_rowSpacing;
    }
    if (Scrollbar* const bar = GetScrollbar())
        PlacePart(*this, *bar, GetWidth() - bar->GetWidth(), 0.0f, bar->GetWidth(), GetHeight());
}

void ListBox::BarMoved(Scrollbar& bar)
{
    ListBox* const list = AsListBox(bar.GetParent());
    if (list == nullptr || list->m_syncingBar)
        return;
    list->SetFirstShown(static_cast<int32_t>(std::lround(bar.GetPosition())));
}

void ListBox::SyncBar()
{
    Scrollbar* const bar = GetScrollbar();
    if (bar == nullptr)
        return;
    m_syncingBar = true;
    bar->SetRange(static_cast<float>(m_visibleRows), static_cast<float>(m_entryCount));
    bar->SyncPosition(static_cast<float>(m_firstShown));
    m_syncingBar = false;
}

void ListBox::PushTable(lua_State* state) const
{
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    size_t at = 0;
    while (at <= m_table.size())
    {
        size_t dot = m_table.find('.', at);
        if (dot == std::string::npos)
            dot = m_table.size();
        if (!lua_istable(state, -1) || dot == at)
        {
            lua_pop(state, 1);
            lua_pushnil(state);
            return;
        }
        lua_pushlstring(state, m_table.data() + at, dot - at);
        lua_rawget(state, -2);
        lua_remove(state, -2);
        at = dot + 1;
    }
}

void ListBox::Refresh()
{
    ++m_refreshCount;
    m_refreshedOnce = true;
    LuaScriptHost* const host = ListLuaHost();
    lua_State* const state = host != nullptr ? host->GetState() : nullptr;
    const int top = state != nullptr ? lua_gettop(state) : 0;
    bool haveTable = false;
    if (state != nullptr && !m_table.empty() && lua_checkstack(state, 8))
    {
        PushTable(state);
        haveTable = lua_istable(state, -1);
    }
    if (!m_order.empty())
        m_entryCount = static_cast<int32_t>(m_order.size());
    else
        m_entryCount =
            haveTable ? static_cast<int32_t>(std::min<size_t>(lua_objlen(state, -1), INT32_MAX)) : 0;
    m_firstShown = std::clamp(m_firstShown, 0, std::max(m_entryCount - m_visibleRows, 0));

    for (size_t row = 0; row < m_rows.size(); ++row)
    {
        const int32_t position = m_firstShown + static_cast<int32_t>(row);
        int32_t dataIndex = 0;
        if (static_cast<int32_t>(row) < m_visibleRows && position < m_entryCount)
            dataIndex = m_order.empty() ? position + 1 : m_order[static_cast<size_t>(position)];
        m_shown[row] = dataIndex;
        const bool inRange = static_cast<int32_t>(row) < m_visibleRows && position < m_entryCount;
        m_rowAlive = IsChildOf(*this, m_rows[row]);
        if (m_rowAlive)
            m_rows[row]->SetShowing(inRange);
        if (inRange)
        {
            if (haveTable)
                FillRow(state, row, dataIndex);
            else
            {
                for (size_t column = 0; column < m_columns.size(); ++column)
                    FillColumn(nullptr, row, column, false);
            }
        }
    }
    if (state != nullptr)
        lua_settop(state, top);
    SyncBar();

    if (host != nullptr && !m_population.empty())
    {
        LuaData name;
        name.SetString(GetName());
        std::string error;
        if (!host->CallFunction(m_population.c_str(), std::span<const LuaData>(&name, 1), &error))
            host->PostMessage(LuaScriptHost::kMessageError, "Error in function call '%s': %s",
                              m_population.c_str(), error.c_str());
    }
}

void ListBox::FillRow(lua_State* state, size_t row, int32_t dataIndex)
{
    // The data table is on top of the stack.
    lua_rawgeti(state, -1, dataIndex);
    const bool entry = lua_istable(state, -1);
    for (size_t column = 0; column < m_columns.size(); ++column)
    {
        if (entry)
            lua_getfield(state, -1, m_columns[column].variable.c_str());
        else
            lua_pushnil(state);
        const bool present = !lua_isnil(state, -1);
        FillColumn(state, row, column, present);
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    if (!entry && !m_columns.empty())
        ReportBadField(dataIndex, m_columns.front());
}

void ListBox::FillColumn(lua_State* state, size_t row, size_t column, bool present)
{
    const Column& columnInfo = m_columns[column];
    if (columnInfo.format == ColumnFormat::kNone)
        return;
    bool good = !present;
    m_text.clear();
    int32_t icon = 0;
    if (present && state != nullptr)
    {
        const int type = lua_type(state, -1);
        switch (columnInfo.format)
        {
        case ColumnFormat::kWString:
        {
            std::u16string_view wide;
            if (type == LUA_TUSERDATA && LuaWideString::Get(state, -1, &wide))
            {
                m_text.assign(wide);
                good = true;
            }
            else if (type == LUA_TSTRING || type == LUA_TNUMBER)
                good = LuaWideString::Coerce(state, -1, &m_text);
            break;
        }
        case ColumnFormat::kNumber:
            if (type == LUA_TNUMBER)
            {
                WriteListNumber(m_text, lua_tonumber(state, -1), columnInfo.comma);
                good = true;
            }
            break;
        case ColumnFormat::kIcon:
            if (type == LUA_TNUMBER)
            {
                icon = ScriptNumberClamped<int32_t>(lua_tonumber(state, -1));
                good = true;
            }
            break;
        default:
            break;
        }
    }
    if (!good)
    {
        m_text.clear();
        icon = 0;
        ReportBadField(m_shown[row], columnInfo);
    }
    if (Cell* const cell = LiveCell(row, column))
        ShowInCell(*cell, columnInfo.format, m_text, icon);
}

void ListBox::ShowInCell(Cell& cell, ColumnFormat format, std::u16string_view text, int32_t icon)
{
    if (format == ColumnFormat::kIcon)
    {
        if (cell.image != nullptr)
            SetShownIcon(*cell.image, icon);
        return;
    }
    if (cell.label != nullptr)
        cell.label->SetText(text);
    else if (cell.button != nullptr)
        cell.button->SetText(text);
}

ListBox::Cell* ListBox::LiveCell(size_t row, size_t column)
{
    Cell& cell = m_cells[row][column];
    Window* const rowWindow = m_rows[row];
    // Refresh checked the row once for all its columns.
    if (!m_rowAlive)
        return nullptr;
    if (cell.window != nullptr)
    {
        // Each link is checked against its parent's children before it is followed.
        const Window* parent = rowWindow;
        bool alive = true;
        for (Window* link : cell.chain)
        {
            if (!IsChildOf(*parent, link))
            {
                alive = false;
                break;
            }
            parent = link;
        }
        if (alive)
            return &cell;
    }
    cell = Cell{};
    Window* const found = FindRowChild(row, column);
    if (found == nullptr)
        return nullptr;
    for (Window* at = found; at != nullptr && at != rowWindow; at = at->GetParent())
        cell.chain.insert(cell.chain.begin(), at);
    cell.window = found;
    cell.label = dynamic_cast<Label*>(found);
    cell.button = found->GetTypeId() == WindowType::kButton ? static_cast<Button*>(found) : nullptr;
    cell.image =
        found->GetTypeId() == WindowType::kDynamicImage ? static_cast<DynamicImage*>(found) : nullptr;
    return &cell;
}

Window* ListBox::FindRowChild(size_t row, size_t column) const
{
    Window* const rowWindow = m_rows[row];
    if (!IsChildOf(*this, rowWindow))
        return nullptr;
    const std::string& name = m_childNames[row][column];
    if (IWindowHost* host = GetCreationInfo().interfaceHost)
    {
        Window* const found = host->GetWindowRegistry().FindWindow(name);
        if (found != nullptr && rowWindow->IsAncestorOf(*found))
            return found;
    }
    Window* const near = FindWindowNear(*rowWindow, name);
    return near != nullptr && rowWindow->IsAncestorOf(*near) ? near : nullptr;
}

void ListBox::ReportBadField(int32_t dataIndex, const Column& column)
{
    if (m_reportedBadField)
        return;
    m_reportedBadField = true;
    WriteUiLog(LogSink(), kUiLogFilterError, "ListBox %s: entry %d of %s has no %s in its field %s",
               GetName().c_str(), dataIndex, m_table.c_str(), ListFormatName(column.format),
               column.variable.c_str());
}
} // namespace CorvUi
