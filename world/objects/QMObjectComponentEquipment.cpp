// The equipment component's layers, draw order, light and the models it keeps informed.
#include "world/objects/QMObjectComponentEquipment.h"

#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/MovementComponentOps.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentContainer.h"

namespace
{
constexpr int32_t kComponentMiniModelPaperdoll = 12;
constexpr int32_t kComponentMiniModelEquipmentSlot = 17;
constexpr int32_t kMiniModelContainerContents = 8;
constexpr int32_t kMiniModelTypeQuantity = 30;
// The order every facing starts with until the wearables table computes the mobile's own.
constexpr int32_t kInitialDrawOrder[QMObjectComponentEquipment::kScannedLayers] = {
    25, 16, 8, 18, 11, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 15, 17, 19, 22, 23, 24, 20, 21, 1, 2, 0};

void QueueComponentModel(int32_t type, uint64_t id)
{
    if (IGameInterfaceAccess* gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled())
    {
        gameInterface->QueueMiniModelUpdate(type, id);
    }
}

void PublishModel(uint64_t id, int32_t type)
{
    if (IGameInterfaceAccess* gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled())
    {
        gameInterface->UpdateMiniModel(id, type);
    }
}

bool IsLightSource(const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    return definition != nullptr && definition->GetLightShaderName() != nullptr;
}

bool IsPlayer(const std::shared_ptr<IQMObject>& owner)
{
    return owner != nullptr && owner->GetId() == GetWorldPlayerId();
}
} // namespace

bool QMObjectComponentEquipment::Attach(const std::shared_ptr<IQMObject>& owner,
                                        const std::shared_ptr<const IQMObjectDefinition>& /*definition*/)
{
    m_owner = owner;
    m_layers.fill(0);
    m_drawOrder.fill(kNoLayer);
    m_drawOrderCopy.fill(kNoLayer);
    for (int32_t i = 0; i < kScannedLayers; ++i)
    {
        m_drawOrder[static_cast<size_t>(i)] = kInitialDrawOrder[i];
        m_drawOrderCopy[static_cast<size_t>(i)] = kInitialDrawOrder[i];
    }
    m_ownerIsCorpse = owner != nullptr && owner->IsCorpse();
    m_lightLayer = kNoLayer;
    return true;
}

bool QMObjectComponentEquipment::Detach()
{
    ClearAllLayers();
    return true;
}

int32_t QMObjectComponentEquipment::GetType() const
{
    return kComponentEquipment;
}

void QMObjectComponentEquipment::OnObjectChanged(int32_t change)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return;
    }
    if (change == kChangeDirection || change == kChangeAnimation)
    {
        GetService<ObjectMessageServices>().ResortWearables(owner);
    }
    else if (change == kChangeContents)
    {
        GetService<ObjectMessageServices>().ResortWearables(owner);
        RebuildOwnerGraphics(owner);
    }
}

void QMObjectComponentEquipment::RebuildOwnerGraphics(const std::shared_ptr<IQMObject>& owner) const
{
    auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(owner->GetComponent(kComponentGraphics));
    if (graphics != nullptr &&
        (graphics->GetKind() == kGraphicsMobileAnimation || graphics->GetKind() == kGraphicsCorpseAnimation))
    {
        GetService<ObjectMessageServices>().RebuildBodyGraphics(owner);
    }
}

uint64_t QMObjectComponentEquipment::GetLayerItem(int32_t layer) const
{
    return layer >= 0 && layer < kLayerCount ? m_layers[static_cast<size_t>(layer)] : 0;
}

bool QMObjectComponentEquipment::HasItem(uint64_t itemId) const
{
    return FindLayerOfItem(itemId) != kScannedLayers;
}

int32_t QMObjectComponentEquipment::FindLayerOfItem(uint64_t itemId) const
{
    for (int32_t layer = 0; layer < kScannedLayers; ++layer)
    {
        if (m_layers[static_cast<size_t>(layer)] == itemId)
        {
            return layer;
        }
    }
    return kScannedLayers;
}

bool QMObjectComponentEquipment::HasItemOfType(uint32_t type, uint32_t hue) const
{
    return FindLayerOfItemType(type, hue) != kScannedLayers;
}

int32_t QMObjectComponentEquipment::FindLayerOfItemType(uint32_t type, uint32_t hue) const
{
    for (int32_t layer = 0; layer < kScannedLayers; ++layer)
    {
        const uint64_t id = m_layers[static_cast<size_t>(layer)];
        if (id == 0)
        {
            continue;
        }
        const std::shared_ptr<IQMObject> item = FindWorldObject(id);
        if (item != nullptr && static_cast<uint16_t>(item->GetType()) == static_cast<uint16_t>(type) &&
            static_cast<uint16_t>(item->GetHue()) == static_cast<uint16_t>(hue))
        {
            return layer;
        }
    }
    return kScannedLayers;
}

int32_t QMObjectComponentEquipment::GetDrawLayer(int32_t position) const
{
    return position >= 0 && position < kLayerCount ? m_drawOrder[static_cast<size_t>(position)] : kNoLayer;
}

int32_t QMObjectComponentEquipment::GetDrawLayerCopy(int32_t position) const
{
    return position >= 0 && position < kLayerCount ? m_drawOrderCopy[static_cast<size_t>(position)]
                                                   : kNoLayer;
}

uint64_t QMObjectComponentEquipment::GetDrawItem(int32_t position, bool& isMount) const
{
    const int32_t layer = GetDrawLayer(position);
    isMount = layer == kMountLayer;
    if (layer >= kNoLayer)
    {
        return 0;
    }
    const uint64_t id = m_layers[static_cast<size_t>(layer)];
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (id != 0 && owner != nullptr && owner->IsCorpse())
    {
        if (auto container = std::dynamic_pointer_cast<QMObjectComponentContainer>(
                owner->GetComponent(kComponentContainer)))
        {
            if (!container->Contains(id))
            {
                return 0;
            }
        }
    }
    return id;
}

void QMObjectComponentEquipment::CollectDrawItems(std::vector<uint64_t>& out) const
{
    for (int32_t position = 0; position < kScannedLayers; ++position)
    {
        bool isMount = false;
        if (const uint64_t id = GetDrawItem(position, isMount))
        {
            out.push_back(id);
        }
    }
}

uint64_t QMObjectComponentEquipment::GetDrawItemFromCopy(int32_t position) const
{
    if (m_owner.expired())
    {
        return 0;
    }
    const int32_t layer = GetDrawLayerCopy(position);
    return layer < kNoLayer ? m_layers[static_cast<size_t>(layer)] : 0;
}

void QMObjectComponentEquipment::SetDrawLayer(int32_t position, int32_t layer)
{
    if (position >= 0 && position < kScannedLayers)
    {
        m_drawOrder[static_cast<size_t>(position)] = layer >= 0 && layer < kLayerCount ? layer : kNoLayer;
    }
}

void QMObjectComponentEquipment::SetDrawLayerCopy(int32_t position, int32_t layer)
{
    if (position >= 0 && position < kScannedLayers)
    {
        m_drawOrderCopy[static_cast<size_t>(position)] = layer >= 0 && layer < kLayerCount ? layer : kNoLayer;
    }
}

void QMObjectComponentEquipment::EquipItemOnLayer(uint64_t itemId, int32_t layer)
{
    if (layer < 0 || layer >= kLayerCount)
    {
        return;
    }
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    const std::shared_ptr<IQMObject> item = FindWorldObject(itemId);
    if (owner == nullptr || item == nullptr)
    {
        return;
    }
    const uint64_t ownerId = owner->GetId();
    const uint64_t wearer = item->GetWearerId();
    if (wearer != 0 && wearer != ownerId)
    {
        if (const std::shared_ptr<IQMObject> other = FindWorldObject(wearer))
        {
            if (auto equipment = std::dynamic_pointer_cast<QMObjectComponentEquipment>(
                    other->GetComponent(kComponentEquipment)))
            {
                equipment->UnequipItem(itemId);
            }
        }
    }
    const uint64_t containerId = item->GetContainerId();
    if (containerId != 0 && containerId != ownerId)
    {
        if (const std::shared_ptr<IQMObject> container = FindWorldObject(containerId))
        {
            if (auto contents = std::dynamic_pointer_cast<QMObjectComponentContainer>(
                    container->GetComponent(kComponentContainer)))
            {
                contents->RemoveItem(itemId);
            }
        }
        QueueComponentModel(kMiniModelContainerContents, containerId);
    }
    QueueComponentModel(kMiniModelObjectInfo, itemId);
    item->SetWearerId(ownerId);
    m_layers[static_cast<size_t>(layer)] = itemId;
    GetService<ObjectMessageServices>().ResortWearables(owner);
    QueueComponentModel(kComponentMiniModelPaperdoll, ownerId);
    if (IsPlayer(owner))
    {
        QueueComponentModel(kMiniModelPlayerStatus, ownerId);
        QueueComponentModel(kMiniModelTypeQuantity,
                            static_cast<uint64_t>(item->GetType()) * 65536u + item->GetHue());
    }
    RebuildOwnerGraphics(owner);
    if (layer == m_lightLayer)
    {
        owner->RemoveComponent(kComponentLighting);
        m_lightLayer = kNoLayer;
    }
    if (item->GetType() != 0)
    {
        const std::shared_ptr<const IQMObjectDefinition> definition = FindObjectDefinition(item->GetType());
        IQMRenderingServices* const rendering = ServiceSlot<IQMRenderingServices>::GetInstalled();
        if (IsLightSource(definition) && rendering != nullptr)
        {
            const std::shared_ptr<IQMObjectLighting> lighting = rendering->CreateLighting();
            if (lighting != nullptr && lighting->Attach(owner, definition))
            {
                owner->RemoveComponent(kComponentLighting);
                owner->AddComponent(kComponentLighting, lighting);
                m_lightLayer = layer;
                lighting->CreateLightNode();
            }
        }
    }
}

void QMObjectComponentEquipment::SetLayerItem(uint64_t itemId, int32_t layer)
{
    if (layer < 0 || layer >= kLayerCount)
    {
        return;
    }
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (const std::shared_ptr<IQMObject> item = FindWorldObject(itemId); item != nullptr && owner != nullptr)
    {
        item->SetWearerId(owner->GetId());
    }
    m_layers[static_cast<size_t>(layer)] = itemId;
}

void QMObjectComponentEquipment::UnequipItem(uint64_t itemId)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return;
    }
    const uint64_t ownerId = owner->GetId();
    const bool player = IsPlayer(owner);
    int32_t found = -1;
    for (int32_t layer = kLayerCount - 1; layer >= 0; --layer)
    {
        if (m_layers[static_cast<size_t>(layer)] == itemId)
        {
            found = layer;
            m_layers[static_cast<size_t>(layer)] = 0;
            GetService<ObjectMessageServices>().ResortWearables(owner);
            RebuildOwnerGraphics(owner);
            QueueComponentModel(kComponentMiniModelPaperdoll, ownerId);
            QueueComponentModel(kComponentMiniModelEquipmentSlot, static_cast<uint64_t>(layer));
            if (player)
            {
                PublishModel(ownerId, kMiniModelPlayerStatus);
            }
            break;
        }
    }
    const std::shared_ptr<IQMObject> item = FindWorldObject(itemId);
    if (item == nullptr)
    {
        return;
    }
    item->SetWearerId(0);
    if (item->GetType() != 0 && IsLightSource(FindObjectDefinition(item->GetType())))
    {
        owner->RemoveComponent(kComponentLighting);
    }
    if (player)
    {
        if (found == kMountLayer && item->GetType() == 16022u)
        {
            if (auto* ops = dynamic_cast<IPlayerMovementOps*>(owner->GetComponent(kComponentMovement).get()))
            {
                ops->SetSpecialMount(false);
            }
            GetService<ObjectMessageServices>().SetPlayerSpecialMount(false);
        }
        QueueComponentModel(kMiniModelTypeQuantity,
                            static_cast<uint64_t>(item->GetType()) * 65536u + item->GetHue());
    }
    QueueComponentModel(kMiniModelObjectInfo, itemId);
}

void QMObjectComponentEquipment::ClearAllLayers()
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    const uint64_t ownerId = owner != nullptr ? owner->GetId() : 0;
    for (uint64_t& slot : m_layers)
    {
        const uint64_t id = slot;
        slot = 0;
        if (id == 0 || (owner != nullptr ? owner->IsCorpse() : m_ownerIsCorpse))
        {
            continue;
        }
        const std::shared_ptr<IQMObject> item = FindWorldObject(id);
        // An item that another mobile wears by now stays.
        if (item != nullptr && (item->GetWearerId() == 0 || item->GetWearerId() == ownerId))
        {
            if (IObjectDirectory* objects = ServiceSlot<IObjectDirectory>::GetInstalled())
            {
                objects->DeleteObject(id);
            }
        }
    }
}
