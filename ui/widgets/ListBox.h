// The list box: `visiblerows` rows built from the row template (`rowdef`, a window or a button
// template) and named "<list>Row<n>", `rowspacing` apart, with a vertical scrollbar
// ("<list>ScrollBar", from `scrollbar`) along its right edge. The rows show the entries of the
// Lua table named by the list data's `table`, in the display order (1..n unless a script gives
// one), from the first shown entry on. Each column fills the row's child "<row><windowname>" from
// the field `variable` of the entry: "wstring" as text, "number" as an integer ("comma": one
// separator before the last three digits from 1000 on), "icon" as the icon of that id. After each
// refresh the population function (a dotted name) is called with the list's name.
#pragma once

#include "ui/core/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace CorvUi
{
class Button;
class DynamicImage;
class Label;
class ListBoxDef;
class Scrollbar;

// The text of a "number" column: the value cut toward zero, with one comma before the last three
// digits from 1000 on when `comma`.
std::u16string FormatListNumber(double value, bool comma);
// The same text written over `out`.
void WriteListNumber(std::u16string& out, double value, bool comma);

class ListBox : public Window
{
public:
    enum class ColumnFormat : uint8_t
    {
        kNone, // a format the list does not know: the column is left alone
        kWString,
        kNumber,
        kIcon,
    };

    ListBox(const ListBoxDef& def, const WindowCreationInfo& info);
    ~ListBox() override;

    WindowType GetTypeId() const override { return WindowType::kListBox; }

    int32_t GetBuiltRowCount() const { return static_cast<int32_t>(m_rows.size()); }
    int32_t GetVisibleRowCount() const { return m_visibleRows; }
    // Rows shown, at most the rows built (never below 0); refreshes.
    void SetVisibleRowCount(int32_t count);
    // The row window of a 1-based row; null outside the rows built or when a script took it.
    Window* GetRow(int32_t row) const;
    Scrollbar* GetScrollbar() const;

    // Data indices in the order shown; empty shows 1..n of the table. Refreshes.
    void SetDisplayOrder(std::vector<int32_t> order);
    const std::vector<int32_t>& GetDisplayOrder() const { return m_order; }
    // Entries in the display order (the table's length without an order of its own).
    int32_t GetEntryCount() const { return m_entryCount; }
    // The data index shown in a 1-based visible row; 0 when the row shows none.
    int32_t GetDataIndex(int32_t row) const;

    // Index into the display order of the entry in the first row (0-based).
    int32_t GetFirstShown() const { return m_firstShown; }
    // Clamped to the entries that can come first; a change refreshes.
    void SetFirstShown(int32_t first);

    // Reads the data table again into the rows and calls the population function.
    void Refresh();
    int32_t GetRefreshCount() const { return m_refreshCount; }

    bool ScrollByWheel(int32_t notches) override;
    void Update(float elapsedSeconds) override;

protected:
    void OnLayoutResolved() override;

private:
    // The window a column fills in a row, found once by name and kept with the windows from the
    // row down to it, so that each refresh can check it is still there without a lookup.
    struct Cell
    {
        std::vector<Window*> chain;
        Window* window = nullptr;
        Label* label = nullptr;
        Button* button = nullptr;
        DynamicImage* image = nullptr;
    };

    struct Column
    {
        std::string suffix;
        std::string variable;
        ColumnFormat format = ColumnFormat::kNone;
        bool comma = false;
    };

    static void BarMoved(Scrollbar& bar);
    void LayoutRows();
    void SyncBar();
    // Pushes the data table (or nil) onto the stack.
    void PushTable(lua_State* state) const;
    void FillRow(lua_State* state, size_t row, int32_t dataIndex);
    void FillColumn(lua_State* state, size_t row, size_t column, bool present);
    void ShowInCell(Cell& cell, ColumnFormat format, std::u16string_view text, int32_t icon);
    Window* FindRowChild(size_t row, size_t column) const;
    // The cell's window, looked up again when something took it away; null when there is none.
    Cell* LiveCell(size_t row, size_t column);
    void ReportBadField(int32_t dataIndex, const Column& column);

    std::string m_table;
    std::string m_population;
    std::vector<Column> m_columns;
    float m_rowSpacing = 0.0f;

    std::vector<Window*> m_rows;
    // "<row><windowname>" of each row and column, made once.
    std::vector<std::vector<std::string>> m_childNames;
    std::vector<std::vector<Cell>> m_cells;
    std::u16string m_text;
    bool m_rowAlive = false;
    Scrollbar* m_bar = nullptr;

    int32_t m_visibleRows = 0;
    std::vector<int32_t> m_order;
    int32_t m_entryCount = 0;
    int32_t m_firstShown = 0;
    std::vector<int32_t> m_shown;
    int32_t m_refreshCount = 0;
    bool m_refreshedOnce = false;
    bool m_reportedBadField = false;
    bool m_syncingBar = false;
};

// The list box a window is, or null.
ListBox* AsListBox(Window* window);
} // namespace CorvUi
