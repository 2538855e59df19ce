// The hotbar and binding tables, their script variables, their saved form in the character
// settings and the running of a slot by key or by click.
#include "game_ui/hotbar/HotbarSystem.h"

#include "files/assets/XmlValues.h"
#include "files/gamedata/GameData.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/SavedActionBytes.h"
#include "game_ui/actions/UserActionTypes.h"
#include "game_ui/hotbar/HotbarLuaFunctions.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/QMCallback.h"
#include "net/core/QMNetMessage.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"

#include <tinyxml.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm_hotbar
{
namespace
{
// F1 to F10, F11, F12.
constexpr uint16_t kDefaultKeys[HotbarSystem::kBoundSlots] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                                              0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
constexpr uint32_t kEventHighlightSpellIcon = 0x10037;
constexpr uint32_t kEventUnhighlightSpellIcon = 0x10038;
constexpr uint32_t kEventObjectDelayTime = 0x30015;
// The two bandage graphics.
constexpr uint32_t kBandageTypes[] = {0x0E21, 0x0EE9};
// Saved key texts keep at most this many characters.
constexpr size_t kSavedKeyTextMax = 255;
// The scripts' binding texts are read up to this many characters.
constexpr size_t kBindingTextMax = 256;

std::unique_ptr<HotbarSystem>& HotbarSystemInstance()
{
    static std::unique_ptr<HotbarSystem> instance;
    return instance;
}

std::string HotbarVariable(uint32_t hotbarId)
{
    return "SystemData.Hotbar[" + std::to_string(hotbarId) + "]";
}

// False without a script host or for a path the host refuses.
bool MakePath(const std::string& dottedName, LuaVariablePath& path)
{
    LuaScriptHost* host = GetScriptVarHost();
    return host != nullptr && host->MakeVariablePath(0, path, dottedName.c_str());
}

void SetBindingTexts(uint32_t hotbarId, uint32_t slot, const std::u16string& text,
                     const std::u16string& shortText)
{
    LuaVariablePath path;
    if (!MakePath(HotbarVariable(hotbarId), path))
        return;
    const std::string index = "[" + std::to_string(slot) + "]";
    SetLuaMemberWString(path, ("Bindings" + index).c_str(), text.c_str());
    SetLuaMemberWString(path, ("BindingDisplayStrings" + index).c_str(), shortText.c_str());
}

void ClearBindingTexts(uint32_t hotbarId)
{
    // One path for the hotbar's twelve slots: a script registering hotbars pays for each once.
    LuaVariablePath path;
    if (!MakePath(HotbarVariable(hotbarId), path))
        return;
    for (uint32_t slot = 1; slot <= HotbarSystem::kBoundSlots; ++slot)
    {
        const std::string index = "[" + std::to_string(slot) + "]";
        SetLuaMemberWString(path, ("Bindings" + index).c_str(), u"");
        SetLuaMemberWString(path, ("BindingDisplayStrings" + index).c_str(), u"");
    }
}

void PublishBinding(const HotbarKeyBinding& binding, uint32_t hotbarId, uint32_t slot)
{
    IHotbarNeighbours& neighbours = GetHotbarNeighbours();
    SetBindingTexts(hotbarId, slot, neighbours.GetBindingText(binding),
                    neighbours.GetBindingShortText(binding));
}

void SetLocked(uint32_t hotbarId, bool locked)
{
    LuaVariablePath path;
    if (MakePath(HotbarVariable(hotbarId) + ".Locked", path))
        ScriptVarSetBoolean(path, locked);
}

bool ReadLocked(uint32_t hotbarId)
{
    LuaVariablePath path;
    bool locked = false;
    if (!MakePath(HotbarVariable(hotbarId) + ".Locked", path) ||
        !GetScriptVarHost()->ReadBoolean(path, locked))
        return false;
    return locked;
}

// Only a whole decimal number names a hotbar or an item.
bool ReadWholeNumber(const TiXmlElement& element, const char* name, uint32_t& value)
{
    const char* text = element.Attribute(name);
    return text != nullptr && ParseUInt32Text(text, value);
}

// The digits at the start; 0 when there are none.
uint32_t ReadLeadingNumber(const char* text)
{
    uint64_t value = 0;
    for (; text != nullptr && *text >= '0' && *text <= '9'; ++text)
        value = (value * 10 + static_cast<uint64_t>(*text - '0')) & 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

std::string NarrowKeyText(const std::u16string& text)
{
    std::string narrow;
    for (size_t i = 0; i < text.size() && i < kSavedKeyTextMax; ++i)
        narrow.push_back(static_cast<char>(text[i] & 0xFF));
    return narrow;
}

// The payload after the sub-command, zeros past what the message holds: a short message reads
// its missing fields as 0.
std::vector<uint8_t> ReadPayload(QMNetMessageReceive& message, uint32_t size)
{
    std::vector<uint8_t> payload;
    message.ReadBlock(size, payload);
    return payload;
}

bool IsBandageType(uint32_t type)
{
    return std::find(std::begin(kBandageTypes), std::end(kBandageTypes), type) != std::end(kBandageTypes);
}

uint32_t BigEndian(const std::vector<uint8_t>& payload, size_t offset, size_t width)
{
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i)
        value = (value << 8) | payload[offset + i];
    return value;
}
} // namespace

int32_t IHotbarNeighbours::TargetTypeForAction(uint32_t actionType, uint32_t actionId)
{
    constexpr int32_t kCursor = 2;
    if (actionType != static_cast<uint32_t>(qm_actions::kTypeSpell))
        return kCursor;
    // A spell without a row has no known target kind: the cursor asks the player.
    const AbilityRecord* row = FindAbilityRecord(actionId);
    if (row == nullptr)
        return kCursor;
    const std::string_view mode = row->targetMode;
    return mode == "Current" ? 1 : mode == "Self" ? 3 : kCursor;
}

bool IHotbarNeighbours::IsWindowShowing(const std::string& name)
{
    const CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    return ui != nullptr && ui->IsShowing(name);
}

bool IHotbarNeighbours::IsInClickHandler()
{
    const CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    return ui != nullptr && ui->IsInClickHandler();
}

void IHotbarNeighbours::QueueEvent(uint32_t eventId)
{
    if (CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost())
        ui->QueueEvent(eventId);
}

bool operator==(const HotbarKeyBinding& a, const HotbarKeyBinding& b)
{
    if (a.device != b.device || a.keyCount != b.keyCount)
        return false;
    const int count = std::min<int>(a.keyCount, HotbarKeyBinding::kMaxKeys);
    return std::equal(a.keys, a.keys + count, b.keys);
}

IHotbarNeighbours& GetHotbarNeighbours()
{
    return GetService<IHotbarNeighbours>();
}

void HotbarSystem::RegisterHandlers()
{
    static constexpr std::pair<const char*, uint32_t> kTargetTypes[] = {{"TARGETTYPE_SELF", 3},
                                                                        {"TARGETTYPE_CURSOR", 2},
                                                                        {"TARGETTYPE_OBJECT_ID", 4},
                                                                        {"TARGETTYPE_CURRENT", 1},
                                                                        {"TARGETTYPE_NONE", 0}};
    LuaVariablePath path;
    if (MakePath("SystemData.Hotbar", path))
    {
        for (const auto& [name, value] : kTargetTypes)
            SetLuaMemberUInt(path, (std::string("TargetType.") + name).c_str(), value);
        for (const char* name : {"ActiveHotbar", "ActiveSlot", "SetPage"})
            SetLuaMemberZero(path, name);
    }
    CreateHotbar(1);
    PublishHotbarIds();
    if (LuaScriptHost* host = GetScriptVarHost())
        RegisterHotbarLuaFunctions(*host);
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(kHighlightSpellIconCommand,
                                    MakeClassCallback(this, &HotbarSystem::OnHighlightSpellIcon));
        dispatcher->RegisterHandler(kBandageDelayCommand,
                                    MakeClassCallback(this, &HotbarSystem::OnBandageDelay));
        m_commandsBound = true;
    }
}

HotbarSystem::~HotbarSystem()
{
    GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher();
    if (!m_commandsBound || dispatcher == nullptr)
        return;
    dispatcher->RegisterHandler(kHighlightSpellIconCommand, nullptr);
    dispatcher->RegisterHandler(kBandageDelayCommand, nullptr);
}

void HotbarSystem::OnHighlightSpellIcon(std::shared_ptr<QMNetMessageReceive> message)
{
    if (message == nullptr)
        return;
    const std::vector<uint8_t> payload = ReadPayload(*message, 3);
    const uint32_t spellId = BigEndian(payload, 0, 2);
    const uint8_t flag = payload[2];
    LuaVariablePath path;
    if (MakePath(flag != 0 ? "SystemData.HotbarSystem.HighlightSpellIconInput"
                           : "SystemData.HotbarSystem.UnhighlightSpellIconInput",
                 path))
    {
        SetLuaMemberUInt(path, "highlightSpellID", spellId);
        SetLuaMemberUInt(path, "highlightSpellEnabled", flag);
    }
    GetHotbarNeighbours().QueueEvent(flag != 0 ? kEventHighlightSpellIcon : kEventUnhighlightSpellIcon);
}

void HotbarSystem::OnBandageDelay(std::shared_ptr<QMNetMessageReceive> message)
{
    if (message == nullptr)
        return;
    const std::vector<uint8_t> payload = ReadPayload(*message, 10);
    const uint32_t kind = BigEndian(payload, 0, 2);
    const uint32_t type = BigEndian(payload, 2, 4);
    const uint32_t time = BigEndian(payload, 6, 4);
    if (kind != 1 || !IsBandageType(type))
        return;
    LuaVariablePath path;
    if (MakePath("SystemData.Hotbar.BandageDelay", path))
        SetLuaMemberUInt(path, "time", time);
    GetHotbarNeighbours().QueueEvent(kEventObjectDelayTime);
}

void HotbarSystem::CreateHotbar(uint32_t hotbarId)
{
    m_hotbars[hotbarId].clear();
    m_idsPending = true;
    SetLocked(hotbarId, false);
    ClearBindingTexts(hotbarId);
}

void HotbarSystem::DeleteHotbar(uint32_t hotbarId)
{
    m_hotbars.erase(hotbarId);
    LuaVariablePath path;
    if (MakePath(HotbarVariable(hotbarId), path))
        ScriptVarRemove(path);
}

const qm_actions::UserActionPtr& HotbarSystem::GetItem(uint32_t hotbarId, uint32_t slot) const
{
    const auto hotbar = m_hotbars.find(hotbarId);
    if (hotbar == m_hotbars.end())
        return qm_actions::NoUserAction();
    const auto item = hotbar->second.find(slot);
    return item != hotbar->second.end() ? item->second : qm_actions::NoUserAction();
}

void HotbarSystem::SetItem(uint32_t hotbarId, uint32_t slot, qm_actions::UserActionPtr action)
{
    m_hotbars[hotbarId][slot] = std::move(action);
}

void HotbarSystem::ClearItem(uint32_t hotbarId, uint32_t slot)
{
    const auto hotbar = m_hotbars.find(hotbarId);
    if (hotbar != m_hotbars.end())
        hotbar->second.erase(slot);
}

bool HotbarSystem::ExecuteItem(uint32_t hotbarId, uint32_t slot)
{
    // Held here: the registry may run scripts that clear the slot.
    qm_actions::UserActionPtr action = GetItem(hotbarId, slot);
    if (action == nullptr)
        return false;
    const std::string disabled =
        "Hotbar" + std::to_string(hotbarId) + "Button" + std::to_string(slot) + "Disabled";
    qm_actions::QMUserActionRegistry* registry = qm_actions::GetUserActionRegistry();
    if (registry == nullptr || GetHotbarNeighbours().IsWindowShowing(disabled))
        return false;
    registry->SetActiveAction(std::move(action));
    return true;
}

bool HotbarSystem::IsBandageItem(uint32_t hotbarId, uint32_t slot) const
{
    const qm_actions::UserActionPtr& action = GetItem(hotbarId, slot);
    if (action == nullptr)
        return false;
    switch (action->GetType())
    {
    case qm_actions::kTypeBandageSelf:
    case qm_actions::kTypeBandageSelectedTarget:
        return true;
    case qm_actions::kTypeUseObjectType:
        // The kind's id packs the graphic above the hue.
        return IsBandageType(action->GetId() >> 16);
    case qm_actions::kTypeUseItem:
    {
        const std::shared_ptr<IQMObject> item = FindWorldObject(action->GetId());
        return item != nullptr && IsBandageType(item->GetType());
    }
    default:
        return false;
    }
}

void HotbarSystem::SetBinding(const HotbarKeyBinding& binding, uint32_t hotbarId, uint32_t slot)
{
    m_bindings[hotbarId][slot] = binding;
}

void HotbarSystem::RemoveBinding(uint32_t hotbarId, uint32_t slot)
{
    const auto hotbar = m_bindings.find(hotbarId);
    if (hotbar == m_bindings.end())
        return;
    hotbar->second.erase(slot);
    if (hotbar->second.empty())
        m_bindings.erase(hotbar);
}

bool HotbarSystem::FindBinding(const HotbarKeyBinding& binding, uint32_t& hotbarId, uint32_t& slot) const
{
    for (const auto& [id, slots] : m_bindings)
    {
        for (const auto& [index, bound] : slots)
        {
            if (bound == binding)
            {
                hotbarId = id;
                slot = index;
                return true;
            }
        }
    }
    return false;
}

void HotbarSystem::ExecuteBinding(const HotbarKeyBinding& binding)
{
    uint32_t hotbarId = 0;
    uint32_t slot = 0;
    if (!FindBinding(binding, hotbarId, slot))
        return;
    if (hotbarId == 1)
        slot += (static_cast<uint32_t>(m_staticPage) - 1u) * kBoundSlots;
    ExecuteItem(hotbarId, slot);
}

void HotbarSystem::SetDefaultBindings()
{
    for (uint32_t slot = 1; slot <= kBoundSlots; ++slot)
    {
        HotbarKeyBinding binding;
        binding.device = HotbarKeyBinding::kKeyboard;
        binding.keyCount = 1;
        binding.keys[0] = kDefaultKeys[slot - 1];
        SetBinding(binding, 1, slot);
        PublishBinding(binding, 1, slot);
    }
}

void HotbarSystem::PublishPendingHotbarIds()
{
    if (m_idsPending)
        PublishHotbarIds();
}

void HotbarSystem::PublishHotbarIds()
{
    m_idsPending = false;
    std::vector<double> ids;
    ids.reserve(m_hotbars.size());
    for (const auto& entry : m_hotbars)
        ids.push_back(entry.first);
    LuaVariablePath path;
    if (MakePath("SystemData.Hotbar", path))
        SetLuaMemberNumberTable(path, "HotbarIds", ids);
}

void HotbarSystem::LoadBindings(const TiXmlElement& keybindings, uint32_t hotbarId)
{
    ClearBindingTexts(hotbarId);
    for (const TiXmlElement* child = keybindings.FirstChildElement("Keybinding"); child != nullptr;
         child = child->NextSiblingElement("Keybinding"))
    {
        const uint32_t slot = ReadLeadingNumber(child->Attribute("slot"));
        const char* key = child->Attribute("key");
        const HotbarKeyBinding binding = GetHotbarNeighbours().ParseBindingText(key != nullptr ? key : "");
        SetBinding(binding, hotbarId, slot);
        PublishBinding(binding, hotbarId, slot);
    }
}

void HotbarSystem::Load(const TiXmlElement& hotbars)
{
    const qm_actions::QMUserActionRegistry* registry = qm_actions::GetUserActionRegistry();
    for (const TiXmlElement* hotbar = hotbars.FirstChildElement("Hotbar"); hotbar != nullptr;
         hotbar = hotbar->NextSiblingElement("Hotbar"))
    {
        uint32_t id = 0;
        if (!ReadWholeNumber(*hotbar, "id", id))
            continue;
        bool locked = false;
        const char* lockedText = hotbar->Attribute("locked");
        if (lockedText == nullptr || !ParseBoolText(lockedText, locked))
            locked = false;
        SetLocked(id, locked);
        m_hotbars[id].clear();
        if (const TiXmlElement* keybindings = hotbar->FirstChildElement("Keybindings"))
            LoadBindings(*keybindings, id);
        const TiXmlElement* items = hotbar->FirstChildElement("HotbarItems");
        for (const TiXmlElement* item = items != nullptr ? items->FirstChildElement("HotbarItem") : nullptr;
             item != nullptr; item = item->NextSiblingElement("HotbarItem"))
        {
            const TiXmlElement* saved = item->FirstChildElement("UserAction");
            if (saved == nullptr || registry == nullptr)
                continue;
            qm_actions::UserActionPtr action = registry->CreateFromSettings(*saved);
            uint32_t slot = 0;
            if (action != nullptr && ReadWholeNumber(*item, "itemIndex", slot))
                SetItem(id, slot, std::move(action));
        }
    }
    PublishHotbarIds();
}

void HotbarSystem::SaveBindings(TiXmlElement& keybindings, uint32_t hotbarId) const
{
    LuaScriptHost* host = GetScriptVarHost();
    for (uint32_t slot = 1; slot <= kBoundSlots; ++slot)
    {
        LuaVariablePath path;
        std::u16string text;
        if (!MakePath(HotbarVariable(hotbarId) + ".Bindings[" + std::to_string(slot) + "]", path) ||
            !host->ReadWString(path, text) || text.empty())
            continue;
        text.resize(std::min(text.size(), kBindingTextMax));
        TiXmlElement binding("Keybinding");
        binding.SetAttribute("slot", std::to_string(slot).c_str());
        binding.SetAttribute("key", NarrowKeyText(text).c_str());
        keybindings.InsertEndChild(binding);
    }
}

void HotbarSystem::Save(TiXmlElement& hotbars) const
{
    // The hotbars' element sits at depth 2 of the character file (CharacterSettings, Interface);
    // whole hotbars and items are kept while they fit in its share of the file.
    size_t bytes = 0;
    for (const auto& [id, slots] : m_hotbars)
    {
        TiXmlElement hotbar("Hotbar");
        hotbar.SetAttribute("id", std::to_string(id).c_str());
        hotbar.SetAttribute("locked", ReadLocked(id) ? "true" : "false");
        TiXmlElement keybindings("Keybindings");
        SaveBindings(keybindings, id);
        TiXmlElement items("HotbarItems");
        // The hotbar with its bindings and no items first.
        bytes += qm_actions::SavedElementBytes(hotbar, 3) + qm_actions::SavedElementBytes(items, 4) +
                 qm_actions::SavedElementBytes(keybindings, 4);
        if (bytes > qm_actions::kSavedHotbarsBytes)
            return;
        for (const auto& [slot, action] : slots)
        {
            TiXmlElement item("HotbarItem");
            item.SetAttribute("itemIndex", std::to_string(slot).c_str());
            TiXmlElement saved("UserAction");
            if (action != nullptr)
                action->Save(saved);
            item.InsertEndChild(saved);
            bytes += qm_actions::SavedElementBytes(item, 5);
            if (bytes > qm_actions::kSavedHotbarsBytes)
                break;
            items.InsertEndChild(item);
        }
        hotbar.InsertEndChild(items);
        hotbar.InsertEndChild(keybindings);
        hotbars.InsertEndChild(hotbar);
        if (bytes > qm_actions::kSavedHotbarsBytes)
            return;
    }
}

void HotbarSystem::Reset()
{
    m_bindings.clear();
    for (const auto& entry : m_hotbars)
    {
        LuaVariablePath path;
        if (MakePath(HotbarVariable(entry.first), path))
            ScriptVarRemove(path);
    }
    m_hotbars.clear();
    CreateHotbar(1);
    PublishHotbarIds();
}

void HotbarSystem::Clear()
{
    m_bindings.clear();
    m_hotbars.clear();
}

HotbarSystem* GetHotbarSystem()
{
    return HotbarSystemInstance().get();
}

HotbarSystem& CreateHotbarSystem()
{
    std::unique_ptr<HotbarSystem>& instance = HotbarSystemInstance();
    if (instance == nullptr)
        instance = std::make_unique<HotbarSystem>();
    return *instance;
}

void DestroyHotbarSystem()
{
    std::unique_ptr<HotbarSystem>& instance = HotbarSystemInstance();
    if (instance != nullptr)
        instance->Clear();
    instance.reset();
}
} // namespace qm_hotbar
