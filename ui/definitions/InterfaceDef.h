// The root of a template file: its includes, its scripts, its assets and its windows.
#pragma once

#include "ui/definitions/AssetDefs.h"

namespace CorvUi
{
class WindowsDef;

class InterfaceDef : public DefClass<InterfaceDef, BaseDef>
{
public:
    static constexpr int32_t kTag = 60;
    InterfaceDef() { InitOwnFields(*this); }
    static FieldTable<InterfaceDef> Fields();

    // Every `Include`, in document order; a later `Scripts`, `Assets` or `Windows` replaces an
    // earlier one.
    DefList<IncludeDef> includes;
    DefPtr<ScriptsDef> scripts;
    DefPtr<AssetsDef> assets;
    DefPtr<WindowsDef> windows;
};
} // namespace CorvUi
