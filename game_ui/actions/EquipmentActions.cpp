// Delay, equip and unequip sets, arm/disarm, target by resource and equip last weapon: their
// runs, their saved forms and their readers.
#include "game_ui/actions/EquipmentActions.h"

#include "game/handlers/PlayerRequests.h"
#include "game/handlers/TargetPacketHandler.h"
#include "game_ui/actions/ActingWorld.h"
#include "game_ui/actions/ObjectTypeIndex.h"
#include "game_ui/interface/InterfaceMessages.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>

namespace qm_actions
{
namespace
{
constexpr uint16_t kEquipLastWeaponCommand = 0x1E;
constexpr int32_t kFirstEquipSetLayer = 1;
constexpr int32_t kLastEquipSetLayer = 25;
// Layers a set of worn items leaves alone: the backpack, the mount, hair, beard and three more.
constexpr int32_t kLayersNotCollected[] = {11, 15, 16, 21, 24, 25};

// The attribute's leading decimal number (text without digits reads as 0); false when absent.
bool ReadActingLeadingUnsigned(const TiXmlElement& element, const char* name, uint32_t& value)
{
    const char* text = element.Attribute(name);
    if (text == nullptr)
        return false;
    value = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
    return true;
}

uint32_t ActingLeadingUnsignedOrZero(const TiXmlElement& element, const char* name)
{
    uint32_t value = 0;
    ReadActingLeadingUnsigned(element, name, value);
    return value;
}

// The child elements of that name in order, each giving its attribute's number; a child without
// the attribute repeats the number of the child before it (0 for the first).
template <typename Add>
void ReadActingChildNumbers(const TiXmlElement& element, const char* child, const char* name, Add add)
{
    uint32_t value = 0;
    for (const TiXmlElement* item = element.FirstChildElement(child); item != nullptr;
         item = item->NextSiblingElement(child))
    {
        ReadActingLeadingUnsigned(*item, name, value);
        if (!add(value))
            return;
    }
}

template <typename Action>
Action* CreateActingWithCommonFields(const QMUserActionFactory& factory, const TiXmlElement& element,
                                     UserActionPtr& holder)
{
    holder = factory.QMUserActionFactory::CreateFromSettings(element);
    return dynamic_cast<Action*>(holder.get());
}
} // namespace

// ---- Delay -------------------------------------------------------------------------------------

int32_t QMUserActionDelay::Execute(float elapsedSeconds, bool interrupt)
{
    m_elapsed += elapsedSeconds;
    if (!interrupt && m_elapsed < m_delay)
        return kExecuteRunning;
    m_elapsed = 0.0f;
    return kExecuteFinished;
}

bool QMUserActionDelay::Save(TiXmlElement& element) const
{
    QMUserAction::Save(element);
    char text[64];
    std::snprintf(text, sizeof(text), "%0.2f", static_cast<double>(m_delay));
    element.SetAttribute("delay", text);
    return true;
}

UserActionPtr QMUserActionDelayFactory::CreateFromSettings(const TiXmlElement& element) const
{
    UserActionPtr holder;
    auto* delay = CreateActingWithCommonFields<QMUserActionDelay>(*this, element, holder);
    const char* text = element.Attribute("delay");
    if (delay == nullptr || text == nullptr)
        return nullptr;
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0')
        return nullptr;
    delay->SetDelay(static_cast<float>(seconds));
    return holder;
}

// ---- Equip items -------------------------------------------------------------------------------

int32_t QMUserActionEquipItems::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    SendEquipItemsRequest(m_items);
    return kExecuteFinished;
}

bool QMUserActionEquipItems::Save(TiXmlElement& element) const
{
    QMUserAction::Save(element);
    for (uint32_t id : m_items)
    {
        TiXmlElement item("EquipItem");
        item.SetAttribute("targetId", static_cast<int>(id));
        element.InsertEndChild(item);
    }
    return true;
}

bool QMUserActionEquipItems::AddItem(uint32_t objectId)
{
    if (m_items.size() >= kMaxEquipListItems ||
        std::find(m_items.begin(), m_items.end(), objectId) != m_items.end())
        return false;
    m_items.push_back(objectId);
    return true;
}

void QMUserActionEquipItems::RemoveItem(uint32_t objectId)
{
    std::erase(m_items, objectId);
}

void QMUserActionEquipItems::AddEquippedItems()
{
    const std::shared_ptr<QMObjectComponentEquipment> equipment = GetPlayerEquipment();
    if (equipment == nullptr)
        return;
    for (int32_t layer = kFirstEquipSetLayer; layer <= kLastEquipSetLayer; ++layer)
    {
        if (std::find(std::begin(kLayersNotCollected), std::end(kLayersNotCollected), layer) !=
            std::end(kLayersNotCollected))
            continue;
        if (const uint64_t item = equipment->GetLayerItem(layer); item != 0)
            AddItem(static_cast<uint32_t>(item));
    }
}

UserActionPtr QMUserActionEquipItemsFactory::CreateFromSettings(const TiXmlElement& element) const
{
    UserActionPtr holder;
    auto* equip = CreateActingWithCommonFields<QMUserActionEquipItems>(*this, element, holder);
    if (equip == nullptr)
        return nullptr;
    // A full list stops the reading: what is kept is what the request can carry.
    ReadActingChildNumbers(element, "EquipItem", "targetId",
                           [&](uint32_t id)
                           { return equip->AddItem(id) || equip->GetItems().size() < kMaxEquipListItems; });
    return holder;
}

// ---- Unequip layers ----------------------------------------------------------------------------

int32_t QMUserActionUnequipItems::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    SendTakeOffLayersRequest(std::vector<uint16_t>(m_layers.begin(), m_layers.end()));
    return kExecuteFinished;
}

bool QMUserActionUnequipItems::Save(TiXmlElement& element) const
{
    QMUserAction::Save(element);
    for (uint8_t layer : m_layers)
    {
        TiXmlElement slot("UnEquipSlot");
        slot.SetAttribute("slot", layer);
        element.InsertEndChild(slot);
    }
    return true;
}

void QMUserActionUnequipItems::RemoveSlot(uint8_t layer)
{
    if (const auto found = std::find(m_layers.begin(), m_layers.end(), layer); found != m_layers.end())
        m_layers.erase(found);
}

bool QMUserActionUnequipItems::FindSlot(uint8_t layer) const
{
    return std::find(m_layers.begin(), m_layers.end(), layer) != m_layers.end();
}

UserActionPtr QMUserActionUnequipItemsFactory::CreateFromSettings(const TiXmlElement& element) const
{
    UserActionPtr holder;
    auto* unequip = CreateActingWithCommonFields<QMUserActionUnequipItems>(*this, element, holder);
    if (unequip == nullptr)
        return nullptr;
    ReadActingChildNumbers(element, "UnEquipSlot", "slot",
                           [&](uint32_t layer)
                           {
                               unequip->AddSlot(static_cast<uint8_t>(layer));
                               return true;
                           });
    return holder;
}

// ---- Arm and disarm ----------------------------------------------------------------------------

int32_t QMUserActionArmDisarm::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    if (GetWorldPlayer() == nullptr)
        return kExecuteFinished;
    const std::shared_ptr<QMObjectComponentEquipment> equipment = GetPlayerEquipment();
    const uint64_t worn = equipment != nullptr ? GetEquipmentLayerItem(*equipment, m_slot) : 0;
    if (worn != 0)
    {
        m_objectId = static_cast<uint32_t>(worn);
        if (m_slot >= kFirstEquipSetLayer && m_slot <= kLastEquipSetLayer)
            SendTakeOffLayersRequest({m_slot});
    }
    else if (m_objectId != 0)
    {
        SendEquipItemsRequest({m_objectId});
    }
    return kExecuteFinished;
}

bool QMUserActionArmDisarm::Save(TiXmlElement& element) const
{
    QMUserAction::Save(element);
    element.SetAttribute("armDisarmSlot", m_slot);
    element.SetAttribute("armDisarmObjectId", static_cast<int>(m_objectId));
    return true;
}

UserActionPtr QMUserActionArmDisarmFactory::CreateFromSettings(const TiXmlElement& element) const
{
    UserActionPtr holder;
    auto* arm = CreateActingWithCommonFields<QMUserActionArmDisarm>(*this, element, holder);
    if (arm == nullptr)
        return nullptr;
    arm->SetObjectId(ActingLeadingUnsignedOrZero(element, "armDisarmObjectId"));
    const char* slot = element.Attribute("armDisarmSlot");
    arm->SetSlot(static_cast<uint8_t>(slot != nullptr ? std::strtol(slot, nullptr, 10) : 0));
    return holder;
}

// ---- Target by resource ------------------------------------------------------------------------

int32_t QMUserActionTargetByResource::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    if (GetWorldPlayer() != nullptr && useObjectId != 0)
    {
        const uint64_t id = GetObjectTypeIndex().GetNextObjectId(useObjectId);
        TargetPacketHandler::SendTargetByResource(static_cast<uint32_t>(id), resourceType);
    }
    return kExecuteFinished;
}

bool QMUserActionTargetByResource::Save(TiXmlElement& element) const
{
    QMUserAction::Save(element);
    element.SetAttribute("targetByResourceObjectId", static_cast<int>(useObjectId));
    element.SetAttribute("targetByResourceObjectType", resourceType);
    element.SetAttribute("targetByResourceCategory", static_cast<int>(resourceCategory));
    return true;
}

void QMUserActionTargetByResource::SetUseObjectInstance(uint64_t objectId)
{
    uint16_t type = 0;
    uint16_t hue = 0;
    if (const std::shared_ptr<IQMObject> object = FindWorldObject(objectId))
        useObjectId = MakeSpecialId(object->GetType(), object->GetHue());
    else if (GetActingWorld().GetDragItem(type, hue))
        useObjectId = MakeSpecialId(type, hue);
    else
        useObjectId = 0;
}

UserActionPtr QMUserActionTargetByResourceFactory::CreateFromSettings(const TiXmlElement& element) const
{
    UserActionPtr holder;
    auto* resource = CreateActingWithCommonFields<QMUserActionTargetByResource>(*this, element, holder);
    if (resource == nullptr)
        return nullptr;
    resource->useObjectId = ActingLeadingUnsignedOrZero(element, "targetByResourceObjectId");
    resource->resourceType =
        static_cast<uint16_t>(ActingLeadingUnsignedOrZero(element, "targetByResourceObjectType"));
    resource->resourceCategory =
        static_cast<uint16_t>(ActingLeadingUnsignedOrZero(element, "targetByResourceCategory"));
    return holder;
}

// ---- Equip last weapon -------------------------------------------------------------------------

int32_t QMUserActionEquipLastWeapon::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    const uint64_t player = GetWorldPlayerId();
    if (player == 0)
        return kExecuteNoEffect;
    SendGameMessage(
        qm_interface::BuildEncodedCommand(static_cast<uint32_t>(player), kEquipLastWeaponCommand));
    return kExecuteFinished;
}
} // namespace qm_actions
