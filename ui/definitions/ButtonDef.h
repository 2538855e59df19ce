// The button definition.
// Each class reads the fields of its base classes; its own attributes and children are listed in
// its field table.
#pragma once

#include "ui/definitions/WindowDef.h"

namespace CorvUi
{
class ButtonDef : public DefClass<ButtonDef, WindowDef>
{
public:
    static constexpr int32_t kTag = 49;
    static constexpr const char* kElementName = "Button";
    ButtonDef() { InitOwnFields(*this); }
    static FieldTable<ButtonDef> Fields();
};
} // namespace CorvUi
