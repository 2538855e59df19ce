// The object creation messages (items, mobiles, object records and lists) and the one procedure
// they share with the mobile and player updates: an existing object is brought up to date, a
// missing one is built and placed.
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/movement/ObjectMessages.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/MovementComponentOps.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/QMObjectComponentMovement.h"
#include "world/objects/QMObjectComponentMulti.h"
#include "world/objects/QMObjectManager.h"
#include "world/objects/StatusAccessors.h"

namespace
{
constexpr uint32_t kCorpseGraphic = 0x2006;
constexpr uint32_t kMultiGraphicBase = 0x4000;
constexpr uint8_t kKindCollectionMulti = 2;
constexpr uint8_t kKindCountsAsMobile = 3;
constexpr uint8_t kStatusWarMode = 0x40;
constexpr uint32_t kDeadHue = 0x4001;
constexpr uint64_t kAnimatedItemFlag = 1ull << 24;
constexpr int32_t kMovementKindMobile = 0;
constexpr int32_t kMovementKindPlayer = 1;

// Replaces a mobile's body graphics with a new animation for the type; true when the
// definition exists (the graphics then count as rebuilt).
bool RebuildMobileGraphics(QMObjectManager& objects, const QMObjectPtr& object, uint32_t mobileType,
                           uint32_t corpseType, uint8_t direction, uint32_t hue)
{
    const std::shared_ptr<const IQMObjectDefinition> definition = objects.GetObjectDefinition(mobileType);
    if (definition == nullptr)
    {
        return false;
    }
    object->RemoveComponent(kComponentGraphics);
    std::shared_ptr<IQMObjectGraphics> graphics;
    if (IQMRenderingServices* rendering = ServiceSlot<IQMRenderingServices>::GetInstalled())
    {
        if (corpseType != 0)
        {
            object->SetCorpse(true);
            graphics = rendering->CreateAnimationCorpse((direction & 0x80) != 0 ? 1 : 0);
        }
        else
        {
            graphics = rendering->CreateAnimationMob();
        }
    }
    else if (corpseType != 0)
    {
        object->SetCorpse(true);
    }
    object->SetType(mobileType);
    object->SetHue(hue);
    object->SetSequenceId(definition->GetSequenceId());
    if (graphics != nullptr && graphics->Attach(object, definition))
    {
        object->AddComponent(kComponentGraphics, graphics);
        objects.AttachGraphicsNode(object);
    }
    return true;
}

// Builds and places the object; null when the object manager refuses it.
QMObjectPtr CreateObject(QMObjectManager& objects, const ObjectUpdateArgs& args, uint32_t type,
                         uint32_t corpseType, uint8_t moveDirection, bool multi, uint32_t collectionId,
                         bool createFlag, bool countsAsMobile)
{
    QMObjectCreateInfo info(ObjectIdLow(args.id), ObjectIdHigh(args.id), corpseType != 0 ? corpseType : type,
                            true, args.hue, args.position.x, args.position.y, args.position.z, moveDirection,
                            createFlag, countsAsMobile);
    info.corpseBody = corpseType;
    info.corpseAnimFlag = corpseType != 0 ? ((args.direction & 0x80) != 0 ? 1u : 0u) : 0u;
    info.amount = static_cast<uint16_t>(args.amount);
    info.isMulti = multi;
    info.multiArg = multi ? collectionId : 0;
    info.statusFlags = args.statusFlags;
    return objects.CreateAndPlace(info);
}

void FinishObject(const QMObjectPtr& object, uint8_t statusFlags)
{
    SetMobileWarMode((statusFlags & kStatusWarMode) != 0 ? 1 : 0, object);
    SetGargoyleFlying(object->IsFlying(false), object);
}
} // namespace

void CreateOrUpdateObject(const ObjectUpdateArgs& args)
{
    QMObjectManager* const objects = GetObjectManager();
    if (objects == nullptr)
    {
        return;
    }
    ObjectMessageServices& services = GetService<ObjectMessageServices>();
    // Whatever the object becomes, the radar may show it.
    services.RedrawRadar();
    uint32_t graphic = args.graphic;
    uint32_t amount = args.amount;
    uint32_t corpseType = 0;
    if (graphic == kCorpseGraphic)
    {
        corpseType = args.corpseBody + kMobileTypeBase;
        amount = 1;
    }
    const uint32_t collectionId = args.graphic;
    if (args.kind == kKindCollectionMulti)
    {
        services.StopMultiMover(args.id);
        if (IWorldAssets* assets = ServiceSlot<IWorldAssets>::GetInstalled())
        {
            if (const std::shared_ptr<QMMultiCollection> collection = assets->RequestMultiCollection(graphic))
            {
                QMMultiComponentInfo first;
                if (collection->GetComponentWithoutTags(0, first))
                {
                    graphic = first.itemId;
                }
            }
        }
    }
    const uint32_t itemType = graphic + args.graphicIncrement;
    const uint32_t mobileType = graphic >= kMobileTypeBase ? graphic : graphic + kMobileTypeBase;
    const uint8_t moveDirection = args.direction & 0x7F;
    const bool multi = args.kind == kKindCollectionMulti;
    uint32_t hue = args.hue;

    QMObjectPtr object = objects->FindObject(args.id);
    if (object == nullptr)
    {
        ObjectUpdateArgs created = args;
        created.amount = amount;
        object = CreateObject(*objects, created, itemType, corpseType, moveDirection, multi, collectionId,
                              args.createMarker == 1, args.kind == kKindCountsAsMobile);
        if (object != nullptr)
        {
            FinishObject(object, args.statusFlags);
        }
        return;
    }

    object->SetStatusFlags(args.statusFlags);
    object->SetCountsAsMobile(args.kind == kKindCountsAsMobile);

    if (object->IsMobile())
    {
        bool rebuilt = false;
        if (object->GetType() != mobileType)
        {
            if (object->HasComponent(kComponentGraphics) || object->GetType() == kMobileTypeBase)
            {
                rebuilt =
                    RebuildMobileGraphics(*objects, object, mobileType, corpseType, args.direction, hue);
            }
            if (object->GetId() == objects->GetPlayerId() && !IsDeadBodyType(mobileType))
            {
                services.EndDeathPresentation();
            }
            if (QMObjectComponentMobileStatus* status = FindMobileStatus(object))
            {
                status->UpdateRaceFromBody();
            }
        }
        if (const QMMobileStatusBlock* status = GetMobileStatus(object);
            status != nullptr && status->Dead != 0)
        {
            hue = kDeadHue;
        }
        if (object->GetHue() != hue)
        {
            object->SetHue(hue);
            services.RefreshPaperdoll(args.id);
        }
        else if (rebuilt)
        {
            services.RefreshPaperdoll(args.id);
        }
    }

    const QMObjectComponentPtr movementComponent = object->GetComponent(kComponentMovement);
    auto* const movement = dynamic_cast<QMObjectComponentMovement*>(movementComponent.get());
    if (movement != nullptr && movement->GetMovementKind() == kMovementKindMobile)
    {
        if (auto* ops = dynamic_cast<IMobileMovementOps*>(movement))
        {
            const int32_t speed = (args.direction & 0x80) != 0 ? 2 : 1;
            if (movement->GetCarrierId() == 0)
            {
                ops->EnqueueMobileMove(args.position, moveDirection, speed);
            }
            else if (!(movement->GetCarrierOffset() == args.position))
            {
                services.RemovePassenger(movement->GetCarrierId(), args.id);
                ops->EnqueueMobileMove(args.position, moveDirection, speed);
            }
            else if (object->GetDirection() != moveDirection)
            {
                object->SetDirection(moveDirection);
            }
            FinishObject(object, args.statusFlags);
            return;
        }
    }
    else if ((movement != nullptr && movement->GetMovementKind() == kMovementKindPlayer) ||
             (movement == nullptr && object == objects->GetPlayer()))
    {
        // The player is never rebuilt by an update, even before it has its movement component.
        if (const QMObjectPtr player = objects->GetPlayer())
        {
            player->SetPosition(args.position);
            player->SetDirection(moveDirection);
            objects->MoveInGrid(player);
        }
        FinishObject(object, args.statusFlags);
        return;
    }

    const auto multiComponent =
        std::dynamic_pointer_cast<QMObjectComponentMulti>(object->GetComponent(kComponentMulti));
    if (multiComponent != nullptr && multi)
    {
        std::shared_ptr<QMObjectComponentMulti> current = multiComponent;
        if (current->GetCollectionId() != collectionId)
        {
            objects->DeleteObject(args.id);
            object = CreateObject(*objects, args, graphic, 0, moveDirection, true, collectionId, true, false);
            services.RedrawRadar();
            // A multi that cannot be built again is gone; nothing is left to update.
            if (object == nullptr)
            {
                return;
            }
            current =
                std::dynamic_pointer_cast<QMObjectComponentMulti>(object->GetComponent(kComponentMulti));
            if (current != nullptr)
            {
                current->SetFrozen(false);
            }
        }
        if (!(object->GetPosition() == args.position))
        {
            object->SetPosition(args.position);
            services.RedrawRadar();
        }
        if (object->GetHue() != hue)
        {
            object->SetHue(hue);
            services.RedrawRadar();
        }
        if (current != nullptr && current->IsFrozen())
        {
            objects->AttachGraphicsNode(object);
            current->SetFrozen(false);
            objects->ResendGridCenter();
        }
        FinishObject(object, args.statusFlags);
        return;
    }

    const bool sameRest = object->GetStackAmount() == static_cast<uint16_t>(amount) &&
                          object->GetPosition() == args.position &&
                          object->GetDirection() == static_cast<int32_t>(args.direction);
    if (sameRest && object->GetType() == itemType)
    {
        if (object->GetHue() == hue)
        {
            return;
        }
        object->SetHue(hue);
        FinishObject(object, args.statusFlags);
        return;
    }
    if (sameRest && object->GetType() == itemType + 1 && (object->GetFlags() & kAnimatedItemFlag) != 0)
    {
        if (object->HasComponent(kComponentGraphics) && objects->GetObjectDefinition(itemType) != nullptr)
        {
            object->SetType(itemType);
            object->SetDisplayGraphic(itemType);
            if (object->GetHue() != hue)
            {
                object->SetHue(hue);
            }
        }
        FinishObject(object, args.statusFlags);
        return;
    }
    objects->DeleteObject(args.id);
    ObjectUpdateArgs again = args;
    again.amount = amount;
    object = CreateObject(*objects, again, itemType, corpseType, moveDirection, multi, collectionId,
                          args.createMarker == 1, args.kind == kKindCountsAsMobile);
    if (object != nullptr)
    {
        FinishObject(object, args.statusFlags);
    }
}

void QMMovementManager::Receive_ITEM(QMNetMessageReceivePtr message)
{
    const ItemMessage m = ReadItemMessage(*message);
    ObjectUpdateArgs args;
    args.id = MakeObjectId(m.serial, 0);
    args.graphic = m.graphic;
    args.kind = 0;
    if (args.graphic >= kMultiGraphicBase)
    {
        args.graphic -= kMultiGraphicBase;
        args.kind = 1;
    }
    args.graphicIncrement = m.graphicIncrement;
    args.amount = m.amount;
    args.position = QMCellPosition{m.x, m.y, m.z};
    args.direction = m.direction;
    args.hue = m.hue;
    args.statusFlags = m.statusFlags;
    args.createMarker = 1;
    args.corpseBody = m.amount;
    CreateOrUpdateObject(args);
}

namespace
{
ObjectUpdateArgs ArgsFromRecord(const WorldObjectRecord& r)
{
    ObjectUpdateArgs args;
    args.id = MakeObjectId(r.serial, 0);
    args.graphic = r.graphic;
    args.graphicIncrement = r.graphicIncrement;
    args.amount = r.amount;
    args.position = QMCellPosition{r.x, r.y, r.z};
    args.direction = r.direction;
    args.hue = r.hue;
    args.statusFlags = r.statusFlags;
    args.kind = r.kind;
    args.createMarker = r.createMarker;
    args.corpseBody = r.corpseBody;
    return args;
}
} // namespace

void QMMovementManager::Receive_WORLD_OBJ(QMNetMessageReceivePtr message)
{
    CreateOrUpdateObject(ArgsFromRecord(ReadWorldObjectRecord(*message)));
}

void QMMovementManager::Receive_WORLD_OBJ_LIST(QMNetMessageReceivePtr message)
{
    const std::vector<WorldObjectRecord> records = ReadWorldObjectList(*message);
    QMObjectManager* const objects = GetObjectManager();
    if (objects == nullptr)
    {
        return;
    }
    bool skipExisting = false;
    for (const WorldObjectRecord& r : records)
    {
        const QMObjectPtr object = objects->FindObject(MakeObjectId(r.serial, 0));
        const auto multi =
            object != nullptr
                ? std::dynamic_pointer_cast<QMObjectComponentMulti>(object->GetComponent(kComponentMulti))
                : nullptr;
        if (multi == nullptr)
        {
            continue;
        }
        if (r.graphic == multi->GetCollectionId() && r.hue == object->GetHue() && !multi->IsFrozen())
        {
            if (!multi->IsSeenAgain())
            {
                multi->SetSeenAgain(true);
            }
            else
            {
                skipExisting = true;
            }
        }
        break;
    }
    for (const WorldObjectRecord& r : records)
    {
        if (skipExisting && objects->FindObject(MakeObjectId(r.serial, 0)) != nullptr)
        {
            continue;
        }
        ObjectUpdateArgs args = ArgsFromRecord(r);
        if (r.kind == 1)
        {
            args.graphic += kMobileTypeBase;
        }
        CreateOrUpdateObject(args);
    }
}

void QMMovementManager::Receive_MOBILE(QMNetMessageReceivePtr message)
{
    const MobileMessage m = ReadMobileMessage(*message);
    QMObjectManager* const objects = GetObjectManager();
    if (objects == nullptr)
    {
        return;
    }
    const uint64_t id = MakeObjectId(m.serial, 0);
    const uint32_t type = m.body + kMobileTypeBase;
    const QMObjectPtr player = objects->GetPlayer();
    const bool isPlayer = player != nullptr && player->GetId() == id;
    if (!isPlayer || player->GetType() != type)
    {
        ObjectUpdateArgs args;
        args.id = id;
        args.graphic = type;
        args.position = QMCellPosition{m.x, m.y, m.z};
        args.direction = m.direction;
        args.hue = m.hue;
        args.statusFlags = m.statusFlags;
        args.createMarker = 1;
        CreateOrUpdateObject(args);
    }
    else
    {
        player->SetStatusFlags(m.statusFlags);
        if (player->GetHue() != m.hue)
        {
            player->SetHue(m.hue);
            GetService<ObjectMessageServices>().RefreshPaperdoll(id);
        }
    }
    const QMObjectPtr object = objects->FindObject(id);
    if (object != nullptr && object->IsMobile())
    {
        SetObjectNotoriety(id, static_cast<uint8_t>(m.notoriety));
        if (GetService<ObjectMessageServices>().IsInTargetList(id) &&
            GetService<IObjectManagerInterface>().IsMobileStatusRegistered(id))
        {
            GetService<IObjectManagerGameSystems>().SendStatusRequest(id);
        }
    }
    QMEquipmentManager* const equipment = GetEquipmentManager();
    for (const MobileEquipmentEntry& entry : m.equipment)
    {
        if (entry.serial != 0 && equipment != nullptr)
        {
            equipment->EquipItem(MakeObjectId(entry.serial, 0), entry.graphic, entry.hue, entry.layer, id);
        }
    }
}
