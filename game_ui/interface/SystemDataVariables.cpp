// The interface's SystemData variables.
#include "game_ui/interface/SystemDataVariables.h"

#include "game_ui/interface/InterfaceEventIds.h"
#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "game_ui/items/FreeformContainerTexture.h"
#include "render/world/QMEventIds.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"

#include <string>
#include <vector>

namespace qm_interface
{
namespace
{
enum class Kind
{
    Number,
    Boolean,
    WString,
    NumberTable,
    WStringTable,
    BindTypes,
    DebugFilters,
};

struct BoundVariable
{
    const char* path;
    Kind kind;
    uint32_t changeEvent;
};

// In binding order; the resolution tables come first, from the display modes.
constexpr BoundVariable kBoundVariables[] = {
    {"SystemData.IsInternalBuild", Kind::Boolean, 0},
    {"SystemData.RecordedKey", Kind::WString, 0},
    {"SystemData.RecordedKeySmallDisplay", Kind::WString, 0},
    {"SystemData.IsRecordingSettings", Kind::Boolean, 0},
    {"SystemData.BindingActionString", Kind::WString, 0},
    {"SystemData.BindingConflictHotbarId", Kind::Number, 0},
    {"SystemData.BindingConflictItemIndex", Kind::Number, 0},
    {"SystemData.BindingConflictType", Kind::Number, 0},
    {"SystemData.BindType", Kind::BindTypes, 0},
    {"DebugData.DebugString", Kind::WString, 0},
    {"SystemData.TextEntryUnicodeId", Kind::Number, kEventTextEntryUnicodeArrived},
    {"SystemData.TextEntryUnicodeSender", Kind::Number, 0},
    {"SystemData.TextEntryUnicodeCode", Kind::Number, 0},
    {"SystemData.TextSourceID", Kind::Number, 0},
    {"SystemData.TextChannelID", Kind::Number, 0},
    {"SystemData.TextColor", Kind::Number, 0},
    {"SystemData.SourceName", Kind::WString, 0},
    {"SystemData.Text", Kind::WString, kEventTextArrived},
    {"SystemData.TextAlwaysShow", Kind::Boolean, 0},
    {"SystemData.TextID", Kind::Number, 0},
    {"SystemData.TextIDToks", Kind::NumberTable, 0},
    {"GameData.ChatData.history", Kind::WStringTable, 0},
    {"SystemData.DynamicWindowId", Kind::Number, 0},
    {"SystemData.ActiveContainer.SlotsWide", Kind::Number, 0},
    {"SystemData.ActiveContainer.SlotsHigh", Kind::Number, 0},
    {"SystemData.ActiveContainer.NumSlots", Kind::Number, 0},
    {"SystemData.Paperdoll.Id", Kind::Number, 0},
    {"SystemData.Paperdoll.Name", Kind::WString, 0},
    {"SystemData.ActiveObject.ForceOpenPaperdoll", Kind::Boolean, 0},
    {"SystemData.ActiveObject.Id", Kind::Number, 0},
    {"SystemData.ActiveObject.TargetType", Kind::Number, 0},
    {"SystemData.ActiveObject.SourceId", Kind::Number, 0},
    {"SystemData.ActiveObject.PickUpSourceType", Kind::Number, 0},
    {"SystemData.ActiveObject.DropSourceType", Kind::Number, 0},
    {"SystemData.ActiveObject.SourcePos.x", Kind::Number, 0},
    {"SystemData.ActiveObject.SourcePos.y", Kind::Number, 0},
    {"SystemData.ActiveObject.Quantity", Kind::Number, 0},
    {"SystemData.ActiveObject.ObjectType", Kind::Number, 0},
    {"SystemData.ActiveObject.GridIndex", Kind::Number, 0},
    {"SystemData.ActiveMobile.Id", Kind::Number, 0},
    {"SystemData.RequestInfo.ObjectId", Kind::Number, 0},
    {"SystemData.Login.loginDelay", Kind::Number, 0},
    {"SystemData.Login.statusCode", Kind::Number, 0},
    {"SystemData.Login.state", Kind::Number, 0},
    {"SystemData.Login.numShards", Kind::Number, 0},
    {"SystemData.Login.numChars", Kind::Number, 0},
    {"SystemData.Login.currentShard", Kind::Number, 0},
    {"SystemData.Login.accepted", Kind::Boolean, 0},
    {"SystemData.Login.isEU", Kind::Boolean, 0},
    {"SystemData.PlayState.isConnected", Kind::Boolean, 0},
    {"DevData.DebugWindow.isShowing", Kind::Boolean, 0},
    {"DevData.DebugWindow.screenPos.x", Kind::Number, 0},
    {"DevData.DebugWindow.screenPos.y", Kind::Number, 0},
    {"DevData.DebugWindow.size.x", Kind::Number, 0},
    {"DevData.DebugWindow.size.y", Kind::Number, 0},
    {"DevData.DebugWindow.luaFilters", Kind::DebugFilters, 0},
    {"DevData.useDevErrorHandling", Kind::Boolean, 0},
    {"DevData.loadLuaDebugLibrary", Kind::Boolean, 0},
};

void Bind(LuaScriptHost& host, const BoundVariable& variable)
{
    LuaVariablePath path;
    if (!host.MakeVariablePath(0, path, variable.path))
        return;
    switch (variable.kind)
    {
    case Kind::Number:
        host.RegisterNumber(path, variable.changeEvent, 0.0);
        break;
    case Kind::Boolean:
        host.RegisterBoolean(path, variable.changeEvent, false);
        break;
    case Kind::WString:
        host.RegisterWString(path, variable.changeEvent, u"");
        break;
    case Kind::NumberTable:
        host.RegisterNumberTable(path, variable.changeEvent, {});
        break;
    case Kind::WStringTable:
        host.RegisterWStringTable(path, variable.changeEvent, {});
        break;
    case Kind::BindTypes:
        WriteBindTypeConstants();
        break;
    case Kind::DebugFilters:
        host.RegisterBooleanTable(path, {true, true, true, true, false, false, false});
        break;
    }
}

void PublishOne(LuaScriptHost& host, CorvUi::CorvelInterface* ui, const char* name, uint32_t id)
{
    if (name == nullptr)
        return;
    const std::string dotted = std::string("SystemData.Events.") + name;
    LuaVariablePath path;
    if (host.MakeVariablePath(0, path, dotted.c_str()))
        host.RegisterNumber(path, 0, static_cast<double>(id));
    if (ui != nullptr)
        ui->AddKnownEvent(id);
}
} // namespace

void PublishEventIds(LuaScriptHost& host)
{
    CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
    // The program's whole table, then the names the shell adds of its own.
    QMEventIds::PublishEventIds(host,
                                [ui](uint32_t id)
                                {
                                    if (ui != nullptr)
                                        ui->AddKnownEvent(id);
                                });
    for (const auto& [name, id] : GetService<IInterfaceApplication>().GetNamedEventIds())
        PublishOne(host, ui, name.c_str(), id);
}

void CreateSystemDataVariables(LuaScriptHost& host)
{
    std::vector<double> widths;
    std::vector<double> heights;
    for (const DisplayModeEntry& mode : GetService<IInterfaceSettings>().GetDisplayModes())
    {
        if ((mode.flags & 1u) == 0)
            continue;
        widths.push_back(static_cast<double>(mode.width));
        heights.push_back(static_cast<double>(mode.height));
    }
    LuaVariablePath resolutions;
    if (host.MakeVariablePath(0, resolutions, "SystemData.AvailableResolutions"))
    {
        SetLuaMemberNumberTable(resolutions, "widths", widths);
        SetLuaMemberNumberTable(resolutions, "heights", heights);
    }

    for (const BoundVariable& variable : kBoundVariables)
        Bind(host, variable);

    PublishEventIds(host);
    GetService<IInterfaceSettings>().PublishSettings();
    GetService<IInterfaceGameSystems>().BindDamageNumberData();
    qm_items::RegisterFreeformInventoryScale();
}
} // namespace qm_interface
