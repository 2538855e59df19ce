// The generic gumps' script functions: the right click that closes a gump, and the four item
// functions the item windows' handlers call with the gump's instance and the item's window name.
#pragma once

class LuaScriptHost;

namespace qm_gumps
{
// "GenericGumpOnRClicked".
void RegisterGenericGumpOnRClicked(LuaScriptHost& host);
// "GenericGumpOnClicked", "GenericGumpOnDoubleClicked", "GenericGumpGetToolTipText" and
// "GenericGumpGetItemPropertiesId".
void RegisterGenericGumpItemFunctions(LuaScriptHost& host);
} // namespace qm_gumps
