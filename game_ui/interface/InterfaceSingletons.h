// The interface's singleton slot of the UI host (create-if-absent, get, destroy) and the small
// setters that write groups of script variables. The other slots belong to their owners and are
// reached through the interface's neighbours. Main thread only.
#pragma once

#include "script/LuaVariablePath.h"

#include <filesystem>
#include <string>
#include <vector>

namespace CorvUi
{
class CorvelInterface;
}

namespace qm_interface
{
// The host is made with its UI log in the log folder. True when the slot holds a host.
bool CreateInterfaceHost(const std::filesystem::path& logFolder);
CorvUi::CorvelInterface* GetInterfaceHost();
void DestroyInterfaceHost();

// SystemData.BindType: BINDTYPE_NONE 0, BINDTYPE_SETTINGS 1, BINDTYPE_HOTBAR 2, BINDTYPE_MACRO 3.
void WriteBindTypeConstants();
// A number table at path.field (indices from 1); the path is given back as it was.
bool SetNumberTableField(LuaVariablePath& path, const char* field, const std::vector<double>& values);
// A wide string at path.Name; the path is given back as it was.
bool SetNameField(LuaVariablePath& path, const std::u16string& name);
} // namespace qm_interface
