// The housing system's life in the play state: the catalogue, the script functions, the
// housing commands and their rate limit, beginning and ending a customisation and the server's
// template edits. The grid itself lives in HouseDesignGrid.cpp and HouseDesignValidation.cpp.
#include "game/systems/HousingSystem.h"

#include "core/threads/Timer.h"
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "script/ScriptNumber.h"

#include <algorithm>

#include <lua.h>

namespace
{
HousingSystem* g_housingSystem = nullptr;

// A rapid series of housing commands: calls closer than this count towards the burst.
constexpr int64_t kCommandBurstWindowMs = 3000;
constexpr int32_t kCommandBurstLimit = 4;
constexpr int32_t kStopCustomizingCommand = 6;
constexpr int32_t kTargetCursor = 4;
constexpr int32_t kPointerCursor = 0;

uint32_t EntitlementTextFor(uint32_t requiredBits)
{
    switch (requiredBits)
    {
    case 0x40000:
        return 1150774;
    case 0x80000:
        return 1150773;
    case 0x400000:
        return 1156114;
    default:
        return 1062930;
    }
}

// Reads exactly `count` arguments of the preset kinds; reports the mismatch otherwise.
bool ReadArguments(lua_State* state, LuaNativeFunction function, int count, LuaData* values)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
    {
        return false;
    }
    const int given = lua_gettop(state);
    if (given != count)
    {
        host->ReportInvalidParameters(state, function, given, values, count);
        return false;
    }
    return host->GetParameters(state, function, count, values);
}

bool ReadNumber(lua_State* state, LuaNativeFunction function, double& value)
{
    LuaData argument(LuaData::kNumber);
    if (!ReadArguments(state, function, 1, &argument))
    {
        return false;
    }
    value = argument.GetNumber();
    return true;
}

void RaiseScriptError(lua_State* state, const char* text)
{
    if (LuaScriptHost* host = LuaScriptHost::FromState(state))
    {
        host->RaiseError("%s", text);
    }
}

int SetHousingModeFunction(lua_State* state)
{
    double mode = 0.0;
    if (ReadNumber(state, &SetHousingModeFunction, mode) && g_housingSystem != nullptr)
    {
        std::lock_guard<std::recursive_mutex> guard(g_housingSystem->GetLock());
        g_housingSystem->SetHousingMode(ScriptNumberClamped<int32_t>(mode));
    }
    return 0;
}

int SetHousingTileSelectedFunction(lua_State* state)
{
    double value = 0.0;
    if (!ReadNumber(state, &SetHousingTileSelectedFunction, value) || g_housingSystem == nullptr)
    {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(g_housingSystem->GetLock());
    const int32_t id = ScriptNumberClamped<int32_t>(value);
    HouseTileTableEntry entry;
    if (g_housingSystem->FindTileTableEntry(id, entry))
    {
        g_housingSystem->SelectTile(entry.kind, id, entry.subtype);
    }
    else if (g_housingSystem->FindMultiTableEntry(id) != nullptr)
    {
        g_housingSystem->SelectMulti(id);
    }
    else
    {
        RaiseScriptError(state, "error");
    }
    return 0;
}

int SetHousingMultiSelectedFunction(lua_State* state)
{
    double value = 0.0;
    if (!ReadNumber(state, &SetHousingMultiSelectedFunction, value) || g_housingSystem == nullptr)
    {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(g_housingSystem->GetLock());
    const int32_t id = ScriptNumberClamped<int32_t>(value);
    if (g_housingSystem->FindMultiTableEntry(id) != nullptr)
    {
        g_housingSystem->SelectMulti(id);
    }
    else
    {
        RaiseScriptError(state, "error");
    }
    return 0;
}

int SetCurrentHouseFloorViewFunction(lua_State* state)
{
    double floor = 0.0;
    if (!ReadNumber(state, &SetCurrentHouseFloorViewFunction, floor) || g_housingSystem == nullptr)
    {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(g_housingSystem->GetLock());
    const int32_t value = ScriptNumberClamped<int32_t>(floor);
    if (value >= 1 && value <= 4)
    {
        GetService<IHousingServer>().SendFloorView(value - 1);
    }
    return 0;
}

int SetFloorVisibilityFunction(lua_State* state)
{
    LuaData arguments[3] = {LuaData(LuaData::kNumber), LuaData(LuaData::kNumber), LuaData(LuaData::kNumber)};
    if (!ReadArguments(state, &SetFloorVisibilityFunction, 3, arguments) || g_housingSystem == nullptr)
    {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(g_housingSystem->GetLock());
    if (!g_housingSystem->SetFloorVisibilityLevel(ScriptNumberClamped<int32_t>(arguments[0].GetNumber()),
                                                  ScriptNumberClamped<int32_t>(arguments[1].GetNumber()),
                                                  ScriptNumberClamped<int32_t>(arguments[2].GetNumber())))
    {
        RaiseScriptError(state, "error");
    }
    return 0;
}

int SetIsCustomizingHouseFunction(lua_State* state)
{
    LuaData flag(LuaData::kBoolean);
    if (!ReadArguments(state, &SetIsCustomizingHouseFunction, 1, &flag))
    {
        return 0;
    }
    if (flag.GetBoolean())
    {
        RaiseScriptError(state,
                         "Calling SetIsCustomizing(true) is no longer needed, it no longer does anything.");
    }
    else
    {
        GetService<IHousingServer>().SendDesignCommand(0x0C);
    }
    return 0;
}

int SendHousingSystemMsgFunction(lua_State* state)
{
    double command = 0.0;
    if (!ReadNumber(state, &SendHousingSystemMsgFunction, command) || g_housingSystem == nullptr)
    {
        return 0;
    }
    bool sent = false;
    {
        std::lock_guard<std::recursive_mutex> guard(g_housingSystem->GetLock());
        sent = g_housingSystem->SendHousingSystemMsg(ScriptNumberClamped<int32_t>(command));
    }
    if (!sent)
    {
        RaiseScriptError(state, "error");
        return 0;
    }
    lua_pushboolean(state, 1);
    return 1;
}

int NoEffectFunction(lua_State*)
{
    return 0;
}

int HousingSetRoofZOffsetFunction(lua_State* state)
{
    double offset = 0.0;
    if (ReadNumber(state, &HousingSetRoofZOffsetFunction, offset) && g_housingSystem != nullptr)
    {
        std::lock_guard<std::recursive_mutex> guard(g_housingSystem->GetLock());
        g_housingSystem->SetRoofZOffset(ScriptNumberClamped<int32_t>(offset));
    }
    return 0;
}

int HousingClearCurrentTargetFunction(lua_State*)
{
    IHousingTargeting& targeting = GetService<IHousingTargeting>();
    if (targeting.GetCursorKind() == kTargetCursor)
    {
        targeting.CancelTargetCursor();
    }
    targeting.ClearCurrentTarget();
    return 0;
}

constexpr const char* kHouseInfoVariables[4] = {
    "ReturnWindowData.HousingSystem.UserId", "ReturnWindowData.HousingSystem.HouseId",
    "ReturnWindowData.HousingSystem.Command", "ReturnWindowData.HousingSystem.Value"};
constexpr const char* kTileVariables[3] = {"ReturnWindowData.CustomizedHousing.TileID",
                                           "ReturnWindowData.CustomizedHousing.TileType",
                                           "ReturnWindowData.CustomizedHousing.TileSubtype"};

// Leaves the table t[name] on the stack, made when missing (t at the index given).
void PushChildTable(lua_State* state, int parent, const char* name)
{
    lua_getfield(state, parent, name);
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        // A relative index moved down by the two values just pushed; pseudo-indices stay.
        const bool relative = parent < 0 && parent > LUA_REGISTRYINDEX;
        lua_setfield(state, relative ? parent - 2 : parent, name);
    }
}

// Leaves WindowData.CustomizedHousing on the stack.
void PushCustomizedHousingTable(lua_State* state)
{
    PushChildTable(state, LUA_GLOBALSINDEX, "WindowData");
    PushChildTable(state, -1, "CustomizedHousing");
    lua_remove(state, -2);
}

void SetNumberField(lua_State* state, const char* name, double value)
{
    lua_pushnumber(state, value);
    lua_setfield(state, -2, name);
}

// t[i] = { id = id } for every pair of a list, with the multi's appearance for multis.
void PushPieceList(lua_State* state, const std::vector<std::pair<int32_t, int32_t>>& list,
                   const HousingSystem* multis)
{
    lua_newtable(state);
    for (const auto& [index, id] : list)
    {
        lua_newtable(state);
        SetNumberField(state, "id", id);
        if (multis != nullptr)
        {
            const HouseMultiParts* parts = multis->FindMultiTableEntry(id);
            SetNumberField(state, "appearance",
                           parts != nullptr && !parts->empty() ? (*parts)[0].graphic : 0);
        }
        lua_rawseti(state, -2, index);
    }
}

struct HousingFunction
{
    const char* name;
    LuaNativeFunction function;
};
constexpr HousingFunction kHousingFunctions[] = {
    {"SetHousingMode", &SetHousingModeFunction},
    {"SetHousingTileSelected", &SetHousingTileSelectedFunction},
    {"SetHousingMultiSelected", &SetHousingMultiSelectedFunction},
    {"SetCurrentHouseFloorView", &SetCurrentHouseFloorViewFunction},
    {"SetFloorVisibility", &SetFloorVisibilityFunction},
    {"SetIsCustomizingHouse", &SetIsCustomizingHouseFunction},
    {"SendHousingSystemMsg", &SendHousingSystemMsgFunction},
    {"HS_ShowTargetingCursor", &NoEffectFunction},
    {"HS_HideTargetingCursor", &NoEffectFunction},
    {"HousingTileIDTableBuilt", &NoEffectFunction},
    {"HousingSetRoofZOffset", &HousingSetRoofZOffsetFunction},
    {"HousingClearCurrentTarget", &HousingClearCurrentTargetFunction},
};
} // namespace

HousingSystem* GetHousingSystem()
{
    return g_housingSystem;
}

void SetHousingSystem(HousingSystem* system)
{
    g_housingSystem = system;
}

void HousingSystem::Initialize(LuaScriptHost* host)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_houseInfo = HouseInfo{};
    m_componentCount = 0;
    m_fixtureCount = 0;
    BuildCatalogue();
    m_numberOfStories = 4;
    m_host = host;
    if (host != nullptr)
    {
        for (const HousingFunction& entry : kHousingFunctions)
        {
            host->RegisterFunction(entry.name, entry.function);
        }
    }
    BindVariables();
}

void HousingSystem::BindVariables()
{
    if (m_host == nullptr)
    {
        return;
    }
    UnbindVariables();
    std::vector<double> tables[3];
    for (const auto& [id, entry] : m_tileTable)
    {
        tables[0].push_back(id);
        tables[1].push_back(entry.kind);
        tables[2].push_back(entry.subtype);
    }
    LuaVariablePath path;
    for (int index = 0; index < 3; ++index)
    {
        if (m_host->MakeVariablePath(0, path, kTileVariables[index]))
        {
            m_host->RegisterNumberTable(path, 0, tables[index]);
        }
    }
    const double info[4] = {static_cast<double>(m_houseInfo.userId), static_cast<double>(m_houseInfo.houseId),
                            static_cast<double>(m_houseInfo.command), static_cast<double>(m_houseInfo.value)};
    for (int index = 0; index < 4; ++index)
    {
        if (m_host->MakeVariablePath(0, path, kHouseInfoVariables[index]))
        {
            m_host->RegisterNumber(path, 0, info[index]);
        }
    }
    m_variablesBound = true;
    PublishCatalogueTree();
}

void HousingSystem::UnbindVariables()
{
    if (m_host == nullptr || !m_variablesBound)
    {
        return;
    }
    LuaVariablePath path;
    for (const char* name : kTileVariables)
    {
        if (m_host->MakeVariablePath(0, path, name))
        {
            m_host->UnregisterVariable(path);
        }
    }
    for (const char* name : kHouseInfoVariables)
    {
        if (m_host->MakeVariablePath(0, path, name))
        {
            m_host->UnregisterVariable(path);
        }
    }
    m_variablesBound = false;
}

void HousingSystem::PublishCatalogueTree()
{
    lua_State* state = m_host != nullptr ? m_host->GetState() : nullptr;
    if (state == nullptr)
    {
        return;
    }
    PushCustomizedHousingTable(state);
    lua_newtable(state); // a new "Type" replaces any earlier one
    for (const auto& [kind, categories] : m_catalogue)
    {
        lua_newtable(state);
        lua_newtable(state); // "Category"
        for (const auto& [number, category] : categories)
        {
            lua_newtable(state);
            int32_t previewTile = 0;
            lua_newtable(state); // "Group"
            for (const auto& [groupNumber, group] : category.groups)
            {
                if (previewTile == 0 && !group.solid.empty())
                {
                    previewTile = group.solid.front().second;
                }
                lua_newtable(state);
                PushPieceList(state, group.solid, nullptr);
                lua_setfield(state, -2, "Solid");
                PushPieceList(state, group.window, nullptr);
                lua_setfield(state, -2, "Window");
                PushPieceList(state, group.multi, this);
                lua_setfield(state, -2, "Multi");
                lua_rawseti(state, -2, groupNumber + 1);
            }
            lua_setfield(state, -2, "Group");
            SetNumberField(state, "previewTile", previewTile);
            SetNumberField(state, "tooltip", category.tooltip);
            lua_pushboolean(state, category.entitlement ? 1 : 0);
            lua_setfield(state, -2, "entitlement");
            SetNumberField(state, "entitlementTID", category.entitlementTid);
            lua_rawseti(state, -2, number + 1);
        }
        lua_setfield(state, -2, "Category");
        lua_rawseti(state, -2, kind);
    }
    lua_setfield(state, -2, "Type");
    lua_pop(state, 1);
}

void HousingSystem::PublishNumberOfStories()
{
    lua_State* state = m_host != nullptr ? m_host->GetState() : nullptr;
    if (state == nullptr)
    {
        return;
    }
    PushCustomizedHousingTable(state);
    SetNumberField(state, "NumberOfStories", m_numberOfStories);
    lua_pop(state, 1);
}

void HousingSystem::SetHouseInfo(const HouseInfo& info)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_houseInfo = info;
    if (m_host == nullptr || !m_variablesBound)
    {
        return;
    }
    const double values[4] = {static_cast<double>(info.userId), static_cast<double>(info.houseId),
                              static_cast<double>(info.command), static_cast<double>(info.value)};
    LuaVariablePath path;
    for (int index = 0; index < 4; ++index)
    {
        if (m_host->MakeVariablePath(0, path, kHouseInfoVariables[index]))
        {
            m_host->SetNumber(path, values[index]);
        }
    }
}

void HousingSystem::SendHouseInfoFromScript()
{
    if (m_host == nullptr)
    {
        return;
    }
    double values[4] = {};
    LuaVariablePath path;
    for (int index = 0; index < 4; ++index)
    {
        if (m_host->MakeVariablePath(0, path, kHouseInfoVariables[index]))
        {
            m_host->ReadNumber(path, values[index]);
        }
    }
    GetService<IHousingServer>().SendHousingCommand(
        ScriptNumberBits(values[0]).value_or(0), ScriptNumberBits(values[1]).value_or(0),
        ScriptNumberBits(values[2]).value_or(0), ScriptNumberBits(values[3]).value_or(0));
}

void qm_housing_system::HousingSystemEventProcessor::HandleEvent(Event& /*event*/)
{
    if (HousingSystem* housing = GetHousingSystem())
    {
        housing->SendHouseInfoFromScript();
    }
}

void HousingSystem::Shutdown()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_customizing)
    {
        SetCustomizing(false);
    }
    UnbindVariables();
    m_catalogue.clear();
    m_tileTable.clear();
    m_multiTable.clear();
}

void HousingSystem::BuildCatalogue()
{
    m_catalogue.clear();
    m_tileTable.clear();
    m_multiTable.clear();
    IHousingWorld& world = GetService<IHousingWorld>();
    std::vector<HouseCatalogueCategory> categories;
    if (!world.ReadCatalogue(categories))
    {
        return;
    }
    const uint32_t mask = GetService<IHousingServer>().GetEntitlementMask();
    for (const HouseCatalogueCategory& category : categories)
    {
        if (category.kind < 1 || category.kind > 7)
        {
            continue;
        }
        HouseCatalogueEntry& entry = m_catalogue[category.kind][category.category];
        entry.tooltip = category.tooltip;
        entry.entitlement = (category.requiredBits & mask) != 0;
        entry.entitlementTid = EntitlementTextFor(category.requiredBits);
        for (const HouseCatalogueGroup& group : category.groups)
        {
            entry.groups[group.group] = group;
            for (const auto* list : {&group.solid, &group.window})
            {
                for (const auto& [index, id] : *list)
                {
                    SetTileTableEntry(id, category.kind, index);
                }
            }
            for (const auto& [index, multiId] : group.multi)
            {
                std::vector<HouseMultiPart> parts;
                if (world.ReadMultiParts(multiId, parts))
                {
                    SetMultiTableEntry(multiId, parts);
                }
                else
                {
                    SetMultiTableEntry(multiId, {});
                }
            }
        }
    }
}

void HousingSystem::SetHousingMode(int32_t mode)
{
    m_mode = mode;
    IHousingTargeting& targetCursor = GetService<IHousingTargeting>();
    const bool targeting = mode >= 1 && mode <= 4;
    const int32_t cursor = targeting ? kTargetCursor : kPointerCursor;
    if (targetCursor.GetCursorKind() != cursor)
    {
        targetCursor.SetCursorKind(cursor);
    }
    m_targeting = targeting;
}

bool HousingSystem::SetFloorVisibilityLevel(int32_t floor, int32_t level, int32_t kind)
{
    if (floor < 1 || floor > 4 || level < 1 || level > 3 || kind < 1 || kind > 8)
    {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    SetFloorVisibility(floor - 1, HouseClassOfKind(kind), level - 1);
    RefreshVisibility(m_currentFloor);
    return true;
}

bool HousingSystem::SendHousingSystemMsg(int32_t command)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int64_t now = m_clock ? m_clock() : GetTimeMs();
    if (m_commandSent && now - m_lastCommandTime < kCommandBurstWindowMs)
    {
        if (++m_commandBurst > kCommandBurstLimit)
        {
            command = kStopCustomizingCommand;
        }
    }
    else
    {
        m_commandBurst = 0;
    }
    m_commandSent = true;
    m_lastCommandTime = now;

    static constexpr int32_t kSubCommands[] = {0x02, 0x03, 0x0E, 0x10, 0x04, 0x1A, 0x0C};
    if (command < 0 || command > 6)
    {
        return false;
    }
    // The design is committed only while everything in it is supported.
    if (command == 4 && HasUnsupportedComponent())
    {
        return false;
    }
    GetService<IHousingServer>().SendDesignCommand(kSubCommands[command]);
    return true;
}

void HousingSystem::BeginCustomizing(uint64_t houseSerial)
{
    IHousingLighting& lighting = GetService<IHousingLighting>();
    m_customizing = true;
    lighting.GetLighting(m_savedLightLevel, m_savedNightSight);
    lighting.SetLighting(1.0f, 1.0f);
    GetService<IHousingPreview>().PreviewSetHidden(false);
    const bool placed = SetHouse(houseSerial);
    PublishNumberOfStories();
    if (placed)
    {
        LoadHouseFromMultiData();
    }
    GetService<IHousingInterface>().OpenCustomizeWindow();
}

void HousingSystem::EndCustomizing()
{
    IHousingPreview& preview = GetService<IHousingPreview>();
    IHousingTargeting& targeting = GetService<IHousingTargeting>();
    m_customizing = false;
    preview.PreviewClear();
    preview.PreviewSetHidden(false);
    GetService<IHousingLighting>().SetLighting(std::clamp(m_savedLightLevel, 0.0f, 1.0f),
                                               std::clamp(m_savedNightSight, 0.0f, 1.0f));
    GetService<IHousingServer>().SendDesignCommand(0x0C);
    ClearDesign();
    GetService<IHousingWorld>().RebuildHouse(m_houseSerial);
    if (targeting.GetCursorKind() == kTargetCursor)
    {
        targeting.CancelTargetCursor();
    }
}

bool HousingSystem::SetCustomizing(bool customizing, uint64_t houseSerial)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (customizing)
    {
        if (m_customizing)
        {
            return false;
        }
        BeginCustomizing(houseSerial);
        return true;
    }
    EndCustomizing();
    return true;
}

bool HousingSystem::HandleTemplateEdit(uint64_t houseSerial, int32_t action, int32_t componentId, int32_t x,
                                       int32_t y, int32_t z)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    bool ok = false;
    switch (action)
    {
    case 1:
    case 2:
    case 3:
        ok = m_customizing && houseSerial == m_houseSerial && ApplyTemplateEdit(action, componentId, x, y, z);
        break;
    case 4:
        if (!m_customizing)
        {
            HouseGeometry geometry;
            // A house whose footprint the grid cannot hold is not customised at all.
            const bool editable = GetService<IHousingWorld>().GetHouseGeometry(houseSerial, geometry) &&
                                  geometry.maxX - geometry.minX + 1 >= 1 &&
                                  geometry.maxX - geometry.minX + 1 <= kHouseGridSize &&
                                  geometry.maxY - geometry.minY + 1 >= 1 &&
                                  geometry.maxY - geometry.minY + 1 <= kHouseGridSize;
            if (editable)
            {
                BeginCustomizing(houseSerial);
                ok = true;
            }
        }
        break;
    case 5:
        if (m_customizing)
        {
            GetService<IHousingInterface>().CloseCustomizeWindow();
            EndCustomizing();
            ok = true;
        }
        break;
    default:
        break;
    }
    if (!ok)
    {
        GetService<IHousingWorld>().RebuildHouse(houseSerial);
    }
    return ok;
}

void HousingSystem::UpdateVisibleFloor()
{
    if (!m_customizing)
    {
        return;
    }
    int32_t z = 0;
    if (GetService<IHousingWorld>().GetPlayerZ(z))
    {
        const int32_t floor = FloorOfZ(z);
        if (floor != m_currentFloor && floor >= 0 && floor <= 3)
        {
            RefreshVisibility(floor);
        }
    }
    if (TakeDesignChanged())
    {
        GetService<IHousingInterface>().PublishMiniModel(28);
    }
}
