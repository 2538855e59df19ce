// The gump manager's script-variable and event helpers.
#include "game_ui/gumps/GumpVariables.h"

#include "core/events/Event.h"
#include "game_ui/interface/InterfaceShell.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/InterfaceServices.h"

#include <cmath>

namespace qm_gumps
{
bool GumpVariablePath(const char* dottedName, LuaVariablePath& path)
{
    LuaScriptHost* const host = GetScriptVarHost();
    return host != nullptr && host->MakeVariablePath(0, path, dottedName);
}

void SetGumpInt(const char* dottedName, int32_t value)
{
    LuaVariablePath path;
    if (GumpVariablePath(dottedName, path))
        ScriptVarSetInt(path, value);
}

void SetGumpNumberTable(const char* dottedName, const std::vector<double>& values)
{
    LuaVariablePath path;
    if (GumpVariablePath(dottedName, path))
        ScriptVarSetNumberTable(path, values);
}

void RemoveGumpVariable(const char* dottedName)
{
    LuaVariablePath path;
    if (GumpVariablePath(dottedName, path))
        ScriptVarRemove(path);
}

void SetGumpMemberBoolean(LuaVariablePath& path, const char* member, bool value)
{
    WriteLuaMember(path, member,
                   [value](const LuaVariablePath& at) { return ScriptVarSetBoolean(at, value); });
}

bool ReadGumpNumber(const char* dottedName, double& value)
{
    LuaVariablePath path;
    return GumpVariablePath(dottedName, path) && GetScriptVarHost()->ReadNumber(path, value);
}

bool ReadGumpBoolean(const char* dottedName, bool& value)
{
    LuaVariablePath path;
    return GumpVariablePath(dottedName, path) && GetScriptVarHost()->ReadBoolean(path, value);
}

bool ReadGumpNumberTable(const char* dottedName, std::vector<double>& values)
{
    LuaVariablePath path;
    return GumpVariablePath(dottedName, path) && GetScriptVarHost()->ReadNumberTable(path, values);
}

int32_t ReadGumpInt(const char* dottedName)
{
    double value = 0.0;
    if (!ReadGumpNumber(dottedName, value))
        return 0;
    return static_cast<int32_t>(GumpNumberBits(value));
}

uint32_t GumpNumberBits(double value)
{
    return ScriptNumberLowBits<uint32_t>(value).value_or(0);
}

void DispatchGumpEvent(uint32_t eventId)
{
    if (CorvUi::IUiEventBus* const bus = GetService<qm_interface::IInterfaceApplication>().GetEventBus())
    {
        Event event(eventId);
        bus->Dispatch(event);
    }
}

void QueueGumpEvent(uint32_t eventId)
{
    if (CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get())
        ui->QueueEvent(eventId);
}
} // namespace qm_gumps
