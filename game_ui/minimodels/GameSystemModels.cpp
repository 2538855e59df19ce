// The game systems' models and their sources.
#include "game_ui/minimodels/GameSystemModels.h"

#include "files/strings/LanguageSettings.h"
#include "game/systems/BuffDebuffSystem.h"
#include "game/systems/Entitlements.h"
#include "game/systems/PartyList.h"
#include "game_ui/minimodels/GameSystemSources.h"
#include "game_ui/minimodels/MiniModelFields.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "world/data/QMWorldManager.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/StatusAccessors.h"

#include <string>
#include <vector>

namespace qm_minimodels
{
namespace
{
GameSystemSources g_gameSystemSources;

constexpr int32_t kPartyEntriesShown = 10;

std::vector<std::u16string> LocalizedStrings(const std::vector<uint32_t>& ids)
{
    std::vector<std::u16string> strings;
    strings.reserve(ids.size());
    LanguageSettings* language = GetLanguageSettings();
    for (const uint32_t id : ids)
        strings.push_back(language != nullptr ? language->GetCurrentLanguageString(id) : std::u16string());
    return strings;
}

int32_t CurrentWorldFacet()
{
    QMWorldManager* world = GetWorldManager();
    return world != nullptr ? world->GetFacet() : 0;
}
} // namespace

void SetGameSystemSources(const GameSystemSources& sources)
{
    g_gameSystemSources = sources;
}

const GameSystemSources& GetGameSystemSources()
{
    return g_gameSystemSources;
}

// ---- BuffDebuff --------------------------------------------------------------------------------

bool CMM_BuffDebuff::WriteData(uint32_t /*id*/)
{
    BuffDebuffSystem* buffs = GetBuffDebuffSystem();
    BuffDebuffRecord record;
    // FindBuff answers true when the buff is not stored.
    const bool removed = buffs == nullptr || buffs->FindBuff(buffs->GetCurrentBuffId(), record);
    LuaVariablePath& path = m_path;
    if (!removed)
    {
        WriteSignedField(path, "TimerSeconds", record.timerSeconds);
        WriteBooleanField(path, "HasTimer", record.hasTimer);
        WriteUnsignedField(path, "NameVectorSize", static_cast<uint32_t>(record.names.size()));
        WriteUnsignedField(path, "ToolTipVectorSize", static_cast<uint32_t>(record.tooltips.size()));
        WriteWStringTableField(path, "NameWStringVector", record.names);
        WriteWStringTableField(path, "ToolTipWStringVector", record.tooltips);
        WriteBooleanField(path, "IsBeingRemoved", false);
        return true;
    }
    // The last texts stay under the *Vector keys; the scripts see the removal by the sizes.
    WriteSignedField(path, "TimerSeconds", 0);
    WriteBooleanField(path, "HasTimer", false);
    WriteUnsignedField(path, "NameVectorSize", 0);
    WriteUnsignedField(path, "ToolTipVectorSize", 0);
    WriteWStringTableField(path, "NameWString", {});
    WriteWStringTableField(path, "ToolTipWString", {});
    WriteBooleanField(path, "IsBeingRemoved", true);
    return true;
}

// ---- HouseInfoChange ---------------------------------------------------------------------------

bool CMM_HouseInfoChange::WriteData(uint32_t /*id*/)
{
    uint32_t userId = 0;
    uint32_t houseId = 0;
    uint16_t command = 0;
    uint32_t value = 0;
    if (IMiniModelHousing* housing = g_gameSystemSources.housing)
        housing->GetHouseInfoChange(userId, houseId, command, value);
    LuaVariablePath& path = m_path;
    WriteUnsignedField(path, "UserId", userId);
    WriteUnsignedField(path, "HouseId", houseId);
    WriteUShortField(path, "Command", command);
    WriteUnsignedField(path, "Value", value);
    return true;
}

// ---- PartyMember -------------------------------------------------------------------------------

bool CMM_PartyMember::WriteData(uint32_t /*id*/)
{
    const PartyList* party = GetPartyList();
    const size_t count = party != nullptr ? party->GetMemberCount() : 0;
    LuaVariablePath& path = m_path;
    for (int32_t n = 1; n <= kPartyEntriesShown; ++n)
    {
        if (!path.AppendIndex(n))
            break;
        const size_t index = static_cast<size_t>(n - 1);
        WriteObjectIdField(path, "memberId", index < count ? party->GetMember(index) : 0);
        path.RemoveLast();
    }
    WriteUnsignedField(path, "NUM_PARTY_MEMBERS", static_cast<uint32_t>(count));
    WriteObjectIdField(path, "partyLeaderId", count != 0 ? party->GetFirstMember() : 0);
    WriteBooleanField(path, "amLootable", party != nullptr && party->GetAmLootable() != 0);
    return true;
}

// ---- Pets --------------------------------------------------------------------------------------

bool CMM_Pets::WriteData(uint32_t /*id*/)
{
    std::vector<double> ids;
    if (const PetList* pets = GetPetList())
    {
        ids.reserve(pets->GetCount());
        for (size_t i = 0; i < pets->GetCount(); ++i)
            ids.push_back(
                static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(pets->GetEntry(i)))));
    }
    LuaVariablePath& path = m_path;
    WriteNumberTableField(path, "PetId", ids);
    WriteSignedField(path, "RenameId", 0);
    WriteStringField(path, "Name", "");
    return true;
}

// ---- Waypoints ---------------------------------------------------------------------------------

const char* GetWaypointDisplayModeName(uint32_t mode)
{
    switch (mode)
    {
    case 0:
        return "ATLAS";
    case 1:
        return "RADAR";
    case 2:
        return "GAMEVIEW";
    default:
        return "illegalDisplayMode";
    }
}

bool CMM_WaypointList::WriteData(uint32_t /*id*/)
{
    IMiniModelWaypoints* waypoints = g_gameSystemSources.waypoints;
    const size_t count = waypoints != nullptr ? waypoints->GetListedWaypointCount() : 0;
    WriteUnsignedField(m_path, "waypointCount", static_cast<uint32_t>(count));
    return true;
}

bool CMM_Waypoint::WriteData(uint32_t id)
{
    IMiniModelWaypoints* waypoints = g_gameSystemSources.waypoints;
    MiniModelWaypoint waypoint;
    if (waypoints == nullptr || !waypoints->GetListedWaypoint(id, waypoint))
        return false;
    const int32_t mapFacet = waypoints->GetMapFacet();
    const int32_t shownFacet = mapFacet >= 0 ? mapFacet : CurrentWorldFacet();
    LuaVariablePath& path = m_path;
    WriteUnsignedField(path, "facet", waypoint.facet);
    WriteBooleanField(path, "onFacet", waypoint.facet == static_cast<uint8_t>(shownFacet));
    WriteUShortField(path, "type", waypoint.type);
    WriteWStringField(path, "name", waypoint.name);
    WriteUShortField(path, "flags", waypoint.flags);
    WriteSignedField(path, "mapx", waypoint.x);
    WriteSignedField(path, "mapy", waypoint.y);
    WriteSignedField(path, "mapz", waypoint.z);
    return true;
}

bool CMM_WaypointDisplay::WriteData(uint32_t /*id*/)
{
    LuaVariablePath& path = m_path;
    if (AppendFieldName(path, "displayTypes"))
    {
        RemoveScriptTable(path);
        path.RemoveLast();
    }
    IMiniModelWaypoints* waypoints = g_gameSystemSources.waypoints;
    const std::vector<uint32_t> iconIds =
        waypoints != nullptr ? waypoints->GetIconIds() : std::vector<uint32_t>();
    if (waypoints != nullptr && AppendFieldName(path, "displayTypes"))
    {
        for (uint32_t mode = 0; mode < kWaypointDisplayModeCount; ++mode)
        {
            const std::map<uint16_t, WaypointTypeDisplay> table = waypoints->GetDisplayTable(mode);
            if (!AppendFieldName(path, GetWaypointDisplayModeName(mode)))
                continue;
            for (const auto& [type, entry] : table)
            {
                if (type == 0 || !path.AppendIndex(type))
                    continue;
                WriteSignedField(path, "displayIndex", entry.displayIndex + 1);
                if (mode < 2)
                {
                    // An index outside the icon list has no icon.
                    const uint32_t icon =
                        entry.displayIndex >= 0 && static_cast<size_t>(entry.displayIndex) < iconIds.size()
                            ? iconIds[static_cast<size_t>(entry.displayIndex)]
                            : 0;
                    WriteUnsignedField(path, "iconId", icon);
                }
                WriteBooleanField(path, "isDisplayed", entry.isDisplayed);
                path.RemoveLast();
            }
            path.RemoveLast();
        }
        path.RemoveLast();
    }
    std::vector<double> icons(iconIds.begin(), iconIds.end());
    WriteNumberTableField(path, "iconIds", icons);
    WriteWStringTableField(
        path, "effectNames",
        LocalizedStrings(waypoints != nullptr ? waypoints->GetEffectNameIds() : std::vector<uint32_t>()));
    WriteWStringTableField(
        path, "iconNames",
        LocalizedStrings(waypoints != nullptr ? waypoints->GetIconNameIds() : std::vector<uint32_t>()));
    WriteWStringTableField(
        path, "typeNames",
        LocalizedStrings(waypoints != nullptr ? waypoints->GetTypeNameIds() : std::vector<uint32_t>()));
    WriteStringField(path, "currentDisplayMode",
                     GetWaypointDisplayModeName(waypoints != nullptr ? waypoints->GetDisplayMode() : 0));
    return true;
}

// ---- HighlightEffect ---------------------------------------------------------------------------

bool CMM_HighlightEffect::WriteData(uint32_t /*id*/)
{
    std::string windowName;
    float seconds = 0.0f;
    IMiniModelHighlight* highlight = g_gameSystemSources.highlight;
    if (highlight == nullptr || !highlight->TakePendingHighlight(windowName, seconds))
        return true;
    LuaVariablePath& path = m_path;
    WriteBooleanField(path, "startHighlight", true);
    WriteFloatField(path, "highlightTime", seconds);
    WriteStringField(path, "windowToHighlight", windowName);
    return true;
}

// ---- HealthBarColor ----------------------------------------------------------------------------

bool CMM_HealthBarColor::WriteData(uint32_t id)
{
    const QMMobileStatusBlock* status = GetMobileStatus(FindWorldObject(static_cast<uint64_t>(id)));
    WriteSignedField(m_path, "VisualStateId", status != nullptr ? GetHealthBarVisualState(*status) : 0);
    return true;
}

// ---- CustomHouseInfo and CustomHouseEyedropper -------------------------------------------------

bool CMM_CustomHouseInfo::WriteData(uint32_t /*id*/)
{
    uint32_t components = 0;
    uint32_t fixtures = 0;
    uint32_t maxComponents = 0;
    uint32_t maxFixtures = 0;
    int32_t stories = 0;
    if (IMiniModelHousing* housing = g_gameSystemSources.housing)
    {
        components = housing->GetComponentCount();
        fixtures = housing->GetFixtureCount();
        housing->GetMaxComponentsAndFixtures(maxComponents, maxFixtures);
        stories = housing->GetNumberOfStories();
    }
    LuaVariablePath& path = m_path;
    WriteUnsignedField(path, "NumOfComponents", components);
    WriteUnsignedField(path, "NumOfFixtures", fixtures);
    WriteUnsignedField(path, "MaxComponents", maxComponents);
    WriteUnsignedField(path, "MaxFixtures", maxFixtures);
    WriteUnsignedField(path, "Cost", components * kCustomHouseComponentCost);
    WriteSignedField(path, "NumberOfStories", stories);
    WriteUnsignedField(path, "Entitlement", Entitlements::GetMask());
    return true;
}

bool CMM_CustomHouseEyedropper::WriteData(uint32_t /*id*/)
{
    uint32_t tileId = 0;
    int32_t tileType = 0;
    int32_t group = 0;
    int32_t category = 0;
    bool isMulti = false;
    bool valid = false;
    if (IMiniModelHousing* housing = g_gameSystemSources.housing)
        valid = housing->GetEyedropperPick(tileId, tileType, group, category, isMulti);
    LuaVariablePath& path = m_path;
    WriteBooleanField(path, "IsValid", valid);
    WriteUnsignedField(path, "TileId", tileId);
    WriteSignedField(path, "TileType", tileType);
    WriteSignedField(path, "TileGroup", group + 1);
    WriteSignedField(path, "TileCategory", category + 1);
    WriteBooleanField(path, "IsMulti", isMulti);
    return true;
}

// ---- ObjectTypeQuantity ------------------------------------------------------------------------

CMM_ObjectTypeQuantity::~CMM_ObjectTypeQuantity()
{
    for (const auto& [key, icon] : m_icons)
        GetMiniModelIcons().ReleaseTileArtIcon(icon);
}

uint16_t CMM_ObjectTypeQuantity::GetHeldIcon(uint32_t key) const
{
    const auto found = m_icons.find(key);
    return found != m_icons.end() ? found->second : 0;
}

bool CMM_ObjectTypeQuantity::WriteData(uint32_t key)
{
    const uint32_t objectType = key >> 16;
    IMiniModelObjectTypes* tracker = g_gameSystemSources.objectTypes;
    const uint32_t quantity = key >= 0x10000 && tracker != nullptr ? tracker->GetQuantity(key) : 0;
    LuaVariablePath& path = m_path;
    WriteUnsignedField(path, "quantity", quantity);
    WriteUShortField(path, "objectType", static_cast<uint16_t>(objectType));
    WriteUShortField(path, "hueId", static_cast<uint16_t>(key & 0xFFFF));
    WriteHueField(path, key & 0xFFFF);

    uint16_t iconId = static_cast<uint16_t>(objectType);
    if (const std::shared_ptr<const IQMObjectDefinition> definition = FindObjectDefinition(objectType))
        iconId = static_cast<uint16_t>(definition->GetArtForAmount(quantity));
    WriteUShortField(path, "iconId", iconId);

    const auto held = m_icons.find(key);
    if (held == m_icons.end() || held->second != iconId)
    {
        if (held != m_icons.end())
        {
            GetMiniModelIcons().ReleaseTileArtIcon(held->second);
            m_icons.erase(held);
        }
        if (WriteIconFields(path, iconId, kObjectTypeIconBox, kObjectTypeIconBox))
        {
            m_icons[key] = iconId;
        }
        else
        {
            WriteStringField(path, "iconName", "");
            WriteSignedField(path, "iconScale", 0);
            WriteSignedField(path, "newWidth", 0);
            WriteSignedField(path, "newHeight", 0);
        }
    }

    std::u16string name;
    const uint64_t representative =
        tracker != nullptr && key >= 0x10000 ? tracker->GetRepresentativeObject(key) : 0;
    if (representative == 0 || !GetMiniModelItemProperties().FindName(representative, name))
        name.clear();
    WriteWStringField(path, "name", name);
    return true;
}

void CMM_ObjectTypeQuantity::OnUnregister(uint32_t key)
{
    const auto held = m_icons.find(key);
    if (held == m_icons.end())
        return;
    GetMiniModelIcons().ReleaseTileArtIcon(held->second);
    m_icons.erase(held);
}
} // namespace qm_minimodels
