// Field tables of the list box and action button group definitions, with their sub-definitions.
#include "ui/definitions/ListDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<ListColumnDef> ListColumnDef::Fields()
{
    static constexpr FieldRow<ListColumnDef> kFields[] = {
        TextField<&ListColumnDef::windowname>("windowname"),
        TextField<&ListColumnDef::variable>("variable"),
        TextField<&ListColumnDef::format>("format"),
        TextField<&ListColumnDef::style>("style"),
    };
    return kFields;
}

FieldTable<ListColumnsDef> ListColumnsDef::Fields()
{
    static constexpr FieldRow<ListColumnsDef> kFields[] = {
        ListField<&ListColumnsDef::columns>("ListColumn"),
    };
    return kFields;
}

FieldTable<ListDataDef> ListDataDef::Fields()
{
    static constexpr FieldRow<ListDataDef> kFields[] = {
        TextField<&ListDataDef::table>("table"),
        TextField<&ListDataDef::populationfunction>("populationfunction"),
        ChildField<&ListDataDef::listColumns>("ListColumns"),
    };
    return kFields;
}

FieldTable<ListBoxDef> ListBoxDef::Fields()
{
    static constexpr FieldRow<ListBoxDef> kFields[] = {
        TextField<&ListBoxDef::rowdef>("rowdef"),
        TextField<&ListBoxDef::scrollbar>("scrollbar"),
        IntField<&ListBoxDef::rowspacing>("rowspacing", 0),
        IntField<&ListBoxDef::visiblerows>("visiblerows", 0),
        ChildField<&ListBoxDef::listData>("ListData"),
    };
    return kFields;
}

FieldTable<WindowDefNameDef> WindowDefNameDef::Fields()
{
    static constexpr FieldRow<WindowDefNameDef> kFields[] = {
        TextField<&WindowDefNameDef::templateName>("templateName"),
    };
    return kFields;
}

FieldTable<ActionButtonDefsDef> ActionButtonDefsDef::Fields()
{
    static constexpr FieldRow<ActionButtonDefsDef> kFields[] = {
        ChildField<&ActionButtonDefsDef::buttonDef>("ButtonDef"),
        ChildField<&ActionButtonDefsDef::iconDef>("IconDef"),
        ChildField<&ActionButtonDefsDef::textDef>("TextDef"),
        ChildField<&ActionButtonDefsDef::timerDef>("TimerDef"),
        ChildField<&ActionButtonDefsDef::cooldownDef>("CooldownDef"),
    };
    return kFields;
}

FieldTable<ActionButtonGroupDef> ActionButtonGroupDef::Fields()
{
    static constexpr FieldRow<ActionButtonGroupDef> kFields[] = {
        IntField<&ActionButtonGroupDef::numRows>("numRows", 0),
        IntField<&ActionButtonGroupDef::numCols>("numCols", 0),
        ChildField<&ActionButtonGroupDef::actionButtonDefs>("ActionButtonDefs"),
        ChildField<&ActionButtonGroupDef::buttonSpacing>("ButtonSpacing"),
    };
    return kFields;
}
} // namespace CorvUi
