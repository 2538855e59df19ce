// The equipment manager's messages, mount vocabulary and equipment queries.
#include "world/objects/QMEquipmentManager.h"

#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/QMCallback.h"
#include "world/movement/ObjectMessages.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/MovementComponentOps.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectCreateInfo.h"
#include "world/objects/QMObjectManager.h"

#include <array>

namespace
{
std::unique_ptr<QMEquipmentManager> g_equipmentManager;

constexpr uint32_t kFirstMountGraphic = 16016;
constexpr uint16_t kMobileActionCommand = 0x2B;
constexpr int32_t kMiniModelPaperdoll = 12;
constexpr int32_t kMiniModelEquipmentSlot = 17;

// Bodies of the mount graphics 16016-16098, in graphic order.
constexpr std::array<uint16_t, 83> kMountBodies = {
    276,  277,  284,  200,  243,  169,  200,  195,  194,  200,  193,  192,  191,  192,  190,  200,  226,
    228,  204,  210,  218,  219,  220,  116,  117,  114,  115,  170,  171,  132,  200,  120,  121,  119,
    118,  144,  122,  177,  178,  179,  188,  200,  187,  793,  791,  794,  799,  200,  200,  200,  200,
    200,  200,  213,  432,  1254, 1255, 1069, 1401, 1407, 1410, 1408, 1434, 1440, 1441, 1510, 1526, 1527,
    1546, 1547, 1548, 1549, 1551, 1552, 1424, 1553, 1638, 1409, 1651, 1652, 1653, 1656, 1657};

void QueueModel(int32_t type, uint64_t id)
{
    if (IGameInterfaceAccess* gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled())
    {
        gameInterface->QueueMiniModelUpdate(type, id);
    }
}
} // namespace

uint32_t MountBody(uint32_t graphic)
{
    if (graphic < kFirstMountGraphic || graphic >= kFirstMountGraphic + kMountBodies.size())
    {
        return 200;
    }
    return kMountBodies[graphic - kFirstMountGraphic];
}

bool IsSpecialMountGraphic(uint32_t graphic)
{
    return graphic == kSpecialMountGraphic;
}

bool IsMountBody(uint32_t type)
{
    const uint32_t body = type > kMobileTypeBase ? type - kMobileTypeBase : type;
    return body == 115 || body == 170 || body == 171 || (body >= 191 && body <= 195) || body == 213 ||
           body == 284;
}

void QMEquipmentManager::RegisterHandlers()
{
    RegisterMessageHandler(0x2E, MakeClassCallback(this, &QMEquipmentManager::OnWornItem));
    RegisterMessageHandler(0x89, MakeClassCallback(this, &QMEquipmentManager::OnCorpseEquipment));
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(kMobileActionCommand,
                                    MakeClassCallback(this, &QMEquipmentManager::OnMobileAction));
    }
}

std::shared_ptr<QMObjectComponentEquipment> QMEquipmentManager::GetOrCreateEquipment(uint64_t id, bool create)
{
    const QMObjectPtr object = FindWorldObject(id);
    if (object == nullptr)
    {
        return nullptr;
    }
    auto equipment =
        std::dynamic_pointer_cast<QMObjectComponentEquipment>(object->GetComponent(kComponentEquipment));
    if (equipment != nullptr || !create)
    {
        return equipment;
    }
    equipment = std::make_shared<QMObjectComponentEquipment>();
    if (!equipment->Attach(object, nullptr))
    {
        return nullptr;
    }
    object->AddComponent(kComponentEquipment, equipment);
    return equipment;
}

bool QMEquipmentManager::IsMounted(uint64_t id)
{
    const auto equipment = GetOrCreateEquipment(id, false);
    if (equipment == nullptr)
    {
        return false;
    }
    const uint64_t mount = equipment->GetLayerItem(QMObjectComponentEquipment::kMountLayer);
    return mount != 0 && FindWorldObject(mount) != nullptr;
}

bool QMEquipmentManager::IsOnSpecialMount(uint64_t id)
{
    const auto equipment = GetOrCreateEquipment(id, false);
    if (equipment == nullptr)
    {
        return false;
    }
    const QMObjectPtr mount =
        FindWorldObject(equipment->GetLayerItem(QMObjectComponentEquipment::kMountLayer));
    return mount != nullptr && mount->GetType() == kSpecialMountGraphic;
}

bool QMEquipmentManager::IsMounted(const IQMObject& mobile)
{
    return IsMounted(mobile.GetId());
}

uint64_t QMEquipmentManager::GetPlayerLayerItem(int32_t layer)
{
    const auto equipment = GetOrCreateEquipment(GetWorldPlayerId(), false);
    return equipment != nullptr ? equipment->GetLayerItem(layer) : 0;
}

void QMEquipmentManager::EquipItem(uint64_t itemId, uint32_t graphic, uint32_t hue, int32_t layer,
                                   uint64_t mobileId)
{
    QMObjectManager* const objects = GetObjectManager();
    if (objects == nullptr)
    {
        return;
    }
    // An item made for a wearer the client does not hold would never be deleted.
    if (objects->FindObject(mobileId) == nullptr)
    {
        return;
    }
    const std::shared_ptr<QMObjectComponentEquipment> equipment = GetOrCreateEquipment(mobileId, true);
    const bool isPlayer = mobileId == objects->GetPlayerId();
    uint32_t type = graphic;
    if (layer == QMObjectComponentEquipment::kMountLayer && graphic != kSpecialMountGraphic)
    {
        type = MountBody(graphic) + kMobileTypeBase;
        const uint64_t mounted = objects->GetMountedObjectId();
        if (isPlayer && mounted != 0)
        {
            GetService<IObjectManagerInterface>().SetMountedObjIdVariable(mounted);
            const bool existed = objects->DeleteObject(mounted);
            objects->SetMountedObjectId(0);
            if (!existed)
            {
                GetService<ObjectMessageServices>().PopLastPet();
                GetService<IObjectManagerInterface>().UpdateMiniModel(0, kMiniModelPets);
            }
        }
    }
    QMObjectPtr item = objects->FindObject(itemId);
    if (item != nullptr)
    {
        if (item->GetType() != type)
        {
            item->SetType(type);
        }
        item->SetHue(hue);
    }
    else
    {
        QMObjectCreateInfo info(ObjectIdLow(itemId), ObjectIdHigh(itemId), type, false, hue, 0, 0, 0,
                                kDirectionNone, true, false);
        info.graphicsSteps[1] = 1; // the wearer draws it
        item = objects->CreateOrReplace(info);
    }
    if (equipment == nullptr || item == nullptr)
    {
        return;
    }
    equipment->EquipItemOnLayer(itemId, layer);
    QueueModel(kMiniModelPaperdoll, mobileId);
    if (isPlayer)
    {
        QueueModel(kMiniModelEquipmentSlot, static_cast<uint64_t>(layer));
        if (layer == QMObjectComponentEquipment::kMountLayer)
        {
            const bool special = graphic == kSpecialMountGraphic;
            if (const QMObjectPtr player = objects->GetPlayer())
            {
                if (auto* ops =
                        dynamic_cast<IPlayerMovementOps*>(player->GetComponent(kComponentMovement).get()))
                {
                    ops->SetSpecialMount(special);
                }
            }
            GetService<ObjectMessageServices>().SetPlayerSpecialMount(special);
        }
    }
}

void QMEquipmentManager::UnequipFromWearer(uint64_t itemId)
{
    const QMObjectPtr item = FindWorldObject(itemId);
    if (item == nullptr || item->GetWearerId() == 0)
    {
        return;
    }
    if (const auto equipment = GetOrCreateEquipment(item->GetWearerId(), false))
    {
        equipment->UnequipItem(itemId);
    }
}

void QMEquipmentManager::OnWornItem(QMNetMessageReceivePtr message)
{
    const WornItemMessage m = ReadWornItemMessage(*message);
    EquipItem(MakeObjectId(m.serial, 0), m.graphic, m.hue, m.layer, MakeObjectId(m.wearer, 0));
}

void QMEquipmentManager::OnCorpseEquipment(QMNetMessageReceivePtr message)
{
    const CorpseEquipmentMessage m = ReadCorpseEquipmentMessage(*message);
    const uint64_t corpseId = MakeObjectId(m.corpse, 0);
    const QMObjectPtr corpse = FindWorldObject(corpseId);
    if (corpse == nullptr || !corpse->IsCorpse())
    {
        return;
    }
    const std::shared_ptr<QMObjectComponentEquipment> equipment = GetOrCreateEquipment(corpseId, true);
    if (equipment == nullptr)
    {
        return;
    }
    IContainerQueries* const containers = ServiceSlot<IContainerQueries>::GetInstalled();
    bool taken = false;
    for (const CorpseEquipmentMessage::Entry& entry : m.entries)
    {
        const uint64_t itemId = MakeObjectId(entry.serial, 0);
        const QMObjectPtr item = FindWorldObject(itemId);
        bool take = item == nullptr;
        if (item != nullptr && item->GetWearerId() == 0)
        {
            take = item->GetContainerId() == 0 ||
                   (containers != nullptr && containers->GetTopmostContainer(itemId, true) == corpseId);
        }
        if (take)
        {
            equipment->SetLayerItem(itemId, entry.layer);
            taken = true;
        }
    }
    if (taken)
    {
        GetService<ObjectMessageServices>().ResortWearables(corpse);
        auto graphics =
            std::dynamic_pointer_cast<IQMObjectGraphics>(corpse->GetComponent(kComponentGraphics));
        if (graphics != nullptr && graphics->GetKind() == kGraphicsCorpseAnimation)
        {
            GetService<ObjectMessageServices>().RebuildBodyGraphics(corpse);
        }
    }
}

void QMEquipmentManager::OnMobileAction(QMNetMessageReceivePtr message)
{
    const MobileActionMessage m = ReadMobileActionMessage(*message);
    const QMObjectPtr mobile = FindWorldObject(MakeObjectId(m.serial, 0));
    if (mobile == nullptr || !mobile->IsMobile())
    {
        return;
    }
    auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(mobile->GetComponent(kComponentGraphics));
    if (graphics != nullptr && graphics->GetKind() == kGraphicsMobileAnimation)
    {
        GetService<ObjectMessageServices>().PlayMobileAction(mobile, m.action, m.step);
    }
}

QMEquipmentManager* CreateEquipmentManager()
{
    if (g_equipmentManager == nullptr)
    {
        g_equipmentManager = std::make_unique<QMEquipmentManager>();
        ServiceSlot<IEquipmentQueries>::Install(g_equipmentManager.get());
    }
    return g_equipmentManager.get();
}

QMEquipmentManager* GetEquipmentManager()
{
    return g_equipmentManager.get();
}

void DestroyEquipmentManager()
{
    ServiceSlot<IEquipmentQueries>::Remove(g_equipmentManager.get());
    g_equipmentManager.reset();
}
