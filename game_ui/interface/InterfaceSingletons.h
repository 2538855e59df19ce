// The interface's singleton slot of the UI host (create-if-absent, get, destroy) and the script
// constants of the binding types. The other slots belong to their owners and are
// reached through the interface's neighbours. Main thread only.
#pragma once

#include <filesystem>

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
} // namespace qm_interface
