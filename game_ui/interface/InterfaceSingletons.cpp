// The UI host's slot and the binding types' script constants.
#include "game_ui/interface/InterfaceSingletons.h"

#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/UiRenderHost.h"
#include "ui/core/CorvelInterface.h"

#include <memory>

namespace qm_interface
{
namespace
{
std::unique_ptr<CorvUi::CorvelInterface> g_interfaceHost;

struct BindTypeConstant
{
    const char* name;
    int32_t value;
};
constexpr BindTypeConstant kBindTypes[] = {
    {"BINDTYPE_NONE", 0}, {"BINDTYPE_SETTINGS", 1}, {"BINDTYPE_HOTBAR", 2}, {"BINDTYPE_MACRO", 3}};
} // namespace

bool CreateInterfaceHost(const std::filesystem::path& logFolder)
{
    if (!g_interfaceHost)
    {
        g_interfaceHost = std::make_unique<CorvUi::CorvelInterface>(logFolder);
        // The render step draws the interface through the host from now on (unless another
        // render host, such as a test's, is installed already).
        if (ServiceSlot<IUiRenderHost>::GetInstalled() == nullptr)
            ServiceSlot<IUiRenderHost>::Install(g_interfaceHost.get());
    }
    return g_interfaceHost != nullptr;
}

CorvUi::CorvelInterface* GetInterfaceHost()
{
    return g_interfaceHost.get();
}

void DestroyInterfaceHost()
{
    ServiceSlot<IUiRenderHost>::Remove(g_interfaceHost.get());
    g_interfaceHost.reset();
}

void WriteBindTypeConstants()
{
    LuaScriptHost* host = GetScriptVarHost();
    if (host == nullptr)
        return;
    LuaVariablePath path;
    if (!host->MakeVariablePath(0, path, "SystemData.BindType"))
        return;
    for (const BindTypeConstant& constant : kBindTypes)
        SetLuaMemberInt(path, constant.name, constant.value);
}

} // namespace qm_interface
