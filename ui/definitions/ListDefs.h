// List box and action button group definitions, with their sub-definitions.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/WindowDef.h"

namespace CorvUi
{
class ListColumnDef : public DefClass<ListColumnDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 33;
    ListColumnDef() { InitOwnFields(*this); }
    static FieldTable<ListColumnDef> Fields();
};

class ListColumnsDef : public DefClass<ListColumnsDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 34;
    ListColumnsDef() { InitOwnFields(*this); }
    static FieldTable<ListColumnsDef> Fields();
};

class ListDataDef : public DefClass<ListDataDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 35;
    ListDataDef() { InitOwnFields(*this); }
    static FieldTable<ListDataDef> Fields();
};

class ListBoxDef : public DefClass<ListBoxDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 36;
    static constexpr const char* kElementName = "ListBox";
    ListBoxDef() { InitOwnFields(*this); }
    static FieldTable<ListBoxDef> Fields();
};

class WindowDefNameDef : public DefClass<WindowDefNameDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 37;
    WindowDefNameDef() { InitOwnFields(*this); }
    static FieldTable<WindowDefNameDef> Fields();
};

class ActionButtonDefsDef : public DefClass<ActionButtonDefsDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 38;
    ActionButtonDefsDef() { InitOwnFields(*this); }
    static FieldTable<ActionButtonDefsDef> Fields();
};

class ActionButtonGroupDef : public DefClass<ActionButtonGroupDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 39;
    static constexpr const char* kElementName = "ActionButtonGroup";
    ActionButtonGroupDef() { InitOwnFields(*this); }
    static FieldTable<ActionButtonGroupDef> Fields();
};
} // namespace CorvUi
