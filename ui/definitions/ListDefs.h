// List box and action button group definitions, with their sub-definitions.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/SmallDefs.h"
#include "ui/definitions/WindowDef.h"

#include <string>

namespace CorvUi
{
class ListColumnDef : public DefClass<ListColumnDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 33;
    ListColumnDef() { InitOwnFields(*this); }
    static FieldTable<ListColumnDef> Fields();

    std::string windowname;
    std::string variable;
    std::string format;
    std::string style;
};

class ListColumnsDef : public DefClass<ListColumnsDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 34;
    ListColumnsDef() { InitOwnFields(*this); }
    static FieldTable<ListColumnsDef> Fields();

    // In document order, never sorted or filtered.
    DefList<ListColumnDef> columns;
};

class ListDataDef : public DefClass<ListDataDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 35;
    ListDataDef() { InitOwnFields(*this); }
    static FieldTable<ListDataDef> Fields();

    std::string table;
    std::string populationfunction;
    DefPtr<ListColumnsDef> listColumns;
};

class ListBoxDef : public DefClass<ListBoxDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 36;
    static constexpr const char* kElementName = "ListBox";
    ListBoxDef() { InitOwnFields(*this); }
    static FieldTable<ListBoxDef> Fields();

    std::string rowdef;
    std::string scrollbar;
    OptionalInt rowspacing;
    OptionalInt visiblerows;
    // Shared whole by inheritance: a list box with its own keeps it, even when it lacks a part.
    DefPtr<ListDataDef> listData;
};

class WindowDefNameDef : public DefClass<WindowDefNameDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 37;
    WindowDefNameDef() { InitOwnFields(*this); }
    static FieldTable<WindowDefNameDef> Fields();

    std::string templateName;
};

class ActionButtonDefsDef : public DefClass<ActionButtonDefsDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 38;
    ActionButtonDefsDef() { InitOwnFields(*this); }
    static FieldTable<ActionButtonDefsDef> Fields();

    DefPtr<WindowDefNameDef> buttonDef;
    DefPtr<WindowDefNameDef> iconDef;
    DefPtr<WindowDefNameDef> textDef;
    DefPtr<WindowDefNameDef> timerDef;
    DefPtr<WindowDefNameDef> cooldownDef;
};

class ActionButtonGroupDef : public DefClass<ActionButtonGroupDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 39;
    static constexpr const char* kElementName = "ActionButtonGroup";
    ActionButtonGroupDef() { InitOwnFields(*this); }
    static FieldTable<ActionButtonGroupDef> Fields();

    OptionalInt numRows;
    OptionalInt numCols;
    DefPtr<ActionButtonDefsDef> actionButtonDefs;
    DefPtr<AbsPointDef> buttonSpacing;
};
} // namespace CorvUi
