// Field tables of the scroll, page, combo box, dockable and mask window definitions.
#include "ui/definitions/ScrollWindowDefs.h"

#include "ui/definitions/DefinitionReading.h"

namespace CorvUi
{

FieldTable<ScrollWindowDef> ScrollWindowDef::Fields()
{
    static constexpr FieldRow<ScrollWindowDef> kFields[] = {
        TextField<&ScrollWindowDef::childscrollwindow>("childscrollwindow"),
        TextField<&ScrollWindowDef::scrollbar>("scrollbar"),
        IntField<&ScrollWindowDef::lineheight>("lineheight", 0),
        BoolField<&ScrollWindowDef::autoHideScrollBar>("autoHideScrollBar", true),
    };
    return kFields;
}

FieldTable<HorizontalScrollWindowDef> HorizontalScrollWindowDef::Fields()
{
    static constexpr FieldRow<HorizontalScrollWindowDef> kFields[] = {
        TextField<&HorizontalScrollWindowDef::childscrollwindow>("childscrollwindow"),
        TextField<&HorizontalScrollWindowDef::scrollbar>("scrollbar"),
        IntField<&HorizontalScrollWindowDef::linewidth>("linewidth", 0),
        BoolField<&HorizontalScrollWindowDef::autoHideScrollBar>("autoHideScrollBar", true),
    };
    return kFields;
}

FieldTable<PageWindowDef> PageWindowDef::Fields()
{
    static constexpr FieldRow<PageWindowDef> kFields[] = {
        IntField<&PageWindowDef::pagesdisplayed>("pagesdisplayed", 2),
        IntField<&PageWindowDef::guttersize>("guttersize", 0),
        TextField<&PageWindowDef::childcontentswindow>("childcontentswindow"),
        TextField<&PageWindowDef::pagenumbertemplate>("pagenumbertemplate"),
    };
    return kFields;
}

FieldTable<ComboBoxDef> ComboBoxDef::Fields()
{
    static constexpr FieldRow<ComboBoxDef> kFields[] = {
        TextField<&ComboBoxDef::selectedbutton>("selectedbutton"),
        TextField<&ComboBoxDef::menuitembutton>("menuitembutton"),
        TextField<&ComboBoxDef::menubackground>("menubackground"),
        TextField<&ComboBoxDef::scrollbar>("scrollbar"),
        IntField<&ComboBoxDef::maxvisibleitems>("maxvisibleitems", 0),
        ChildField<&ComboBoxDef::menuButtonOffset>("MenuButtonOffset"),
    };
    return kFields;
}

FieldTable<DockableWindowDef> DockableWindowDef::Fields()
{
    static constexpr FieldRow<DockableWindowDef> kFields[] = {
        TextField<&DockableWindowDef::szTabDef>("szTabDef"),
    };
    return kFields;
}

FieldTable<MaskWindowDef> MaskWindowDef::Fields()
{
    return {};
}
} // namespace CorvUi
