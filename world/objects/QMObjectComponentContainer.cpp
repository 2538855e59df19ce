// Container contents: the add, remove and delete rules and the visibility of contained items.
#include "world/objects/QMObjectComponentContainer.h"

#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <algorithm>

namespace
{

constexpr int32_t kLayerBankBox = 29;

bool HasFreeformTexture(IGameInterfaceAccess* gameInterface, uint64_t containerId)
{
    return gameInterface != nullptr && gameInterface->HasFreeformContainerTexture(containerId);
}

} // namespace

bool QMObjectComponentContainer::Attach(const std::shared_ptr<IQMObject>& owner,
                                        const std::shared_ptr<const IQMObjectDefinition>&)
{
    m_owner = owner;
    m_ownerId = owner != nullptr ? owner->GetId() : 0;
    return true;
}

bool QMObjectComponentContainer::Detach()
{
    if (IContainerQueries* containers = ServiceSlot<IContainerQueries>::GetInstalled())
    {
        containers->CloseContainerWindow(m_ownerId);
    }
    RemoveAllItems();
    return true;
}

int32_t QMObjectComponentContainer::GetType() const
{
    return kComponentContainer;
}

void QMObjectComponentContainer::AddItem(uint64_t itemId)
{
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    // A container listed inside itself would delete itself while it dies and loop every walk up
    // the container chain.
    if (owner == nullptr || itemId == m_ownerId)
    {
        return;
    }
    IGameInterfaceAccess* const gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled();
    IUserActionsAccess* const userActions = ServiceSlot<IUserActionsAccess>::GetInstalled();
    const bool already = Contains(itemId);
    if (const std::shared_ptr<IQMObject> item = FindWorldObject(itemId))
    {
        item->SetContainerId(m_ownerId);
    }
    if (IsVisibleContent(itemId) && HasFreeformTexture(gameInterface, m_ownerId))
    {
        gameInterface->AddToFreeformContainer(m_ownerId, itemId);
    }
    if (already)
    {
        return;
    }
    m_contents.push_back(itemId);
    if (userActions != nullptr)
    {
        userActions->AddToTypeIndex(m_ownerId, itemId);
    }
    owner->NotifyChanged(kChangeContents);
    if (gameInterface != nullptr)
    {
        gameInterface->QueueMiniModelUpdate(kMiniModelObjectInfo, itemId);
    }
}

void QMObjectComponentContainer::RemoveItem(uint64_t itemId)
{
    if (m_contents.empty())
    {
        return;
    }
    const std::shared_ptr<IQMObject> owner = m_owner.lock();
    if (owner == nullptr)
    {
        return;
    }
    IGameInterfaceAccess* const gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled();
    IUserActionsAccess* const userActions = ServiceSlot<IUserActionsAccess>::GetInstalled();
    auto listed = std::find(m_contents.begin(), m_contents.end(), itemId);
    if (listed != m_contents.end())
    {
        if (const std::shared_ptr<IQMObject> item = FindWorldObject(itemId))
        {
            if (userActions != nullptr)
            {
                userActions->RemoveFromTypeIndex(item->GetContainerId(), itemId);
            }
            item->SetContainerId(0);
        }
        // The change above may have reached this list; find the id again before erasing it.
        listed = std::find(m_contents.begin(), m_contents.end(), itemId);
        if (listed != m_contents.end())
        {
            m_contents.erase(listed);
        }
        if (IsVisibleContent(itemId) && HasFreeformTexture(gameInterface, m_ownerId))
        {
            gameInterface->RemoveFromFreeformContainer(m_ownerId, itemId);
        }
    }
    owner->NotifyChanged(kChangeContents);
}

void QMObjectComponentContainer::RemoveAllItems()
{
    IUserActionsAccess* const userActions = ServiceSlot<IUserActionsAccess>::GetInstalled();
    IObjectDirectory* const objects = ServiceSlot<IObjectDirectory>::GetInstalled();
    while (!m_contents.empty())
    {
        const uint64_t itemId = m_contents.back();
        m_contents.pop_back();
        const std::shared_ptr<IQMObject> item = FindWorldObject(itemId);
        if (item == nullptr)
        {
            continue;
        }
        if (userActions != nullptr)
        {
            userActions->RemoveFromTypeIndex(item->GetContainerId(), itemId);
        }
        if (objects != nullptr)
        {
            objects->DeleteObject(itemId);
        }
    }
}

bool QMObjectComponentContainer::Contains(uint64_t itemId) const
{
    return std::find(m_contents.begin(), m_contents.end(), itemId) != m_contents.end();
}

bool QMObjectComponentContainer::IsVisibleContent(uint64_t itemId) const
{
    const std::shared_ptr<IQMObject> item = FindWorldObject(itemId);
    if (item == nullptr)
    {
        return false;
    }
    const std::shared_ptr<const IQMObjectDefinition> definition = FindObjectDefinition(item->GetType());
    if (definition == nullptr)
    {
        return true;
    }
    if (definition->HasTileFlags(kTileFlagWearable) && definition->HasProperty(kPropertySlot))
    {
        const uint32_t slot = definition->GetProperty(kPropertySlot);
        if (slot == 11 || slot == 15 || slot == 16)
        {
            return false;
        }
    }
    return (definition->GetTileFlags() & kTileFlagNoDraw) == 0;
}

void QMObjectComponentContainer::CollectVisibleContents(std::vector<uint64_t>& out) const
{
    for (const uint64_t itemId : m_contents)
    {
        if (IsVisibleContent(itemId))
        {
            out.push_back(itemId);
        }
    }
}

uint64_t QMObjectComponentContainer::FindBandage() const
{
    std::vector<uint64_t> visible;
    CollectVisibleContents(visible);
    for (const uint64_t itemId : visible)
    {
        const std::shared_ptr<IQMObject> item = FindWorldObject(itemId);
        if (item != nullptr && item->IsBandage())
        {
            return itemId;
        }
    }
    return 0;
}

bool QMObjectComponentContainer::IsPlayerLayer(int32_t layer) const
{
    IEquipmentQueries* equipment = ServiceSlot<IEquipmentQueries>::GetInstalled();
    if (equipment == nullptr || GetWorldPlayer() == nullptr)
    {
        return false;
    }
    const uint64_t item = equipment->GetPlayerLayerItem(layer);
    return item != 0 && item == m_ownerId;
}

bool QMObjectComponentContainer::IsPlayerBackpack() const
{
    return IsPlayerLayer(QMObjectComponentEquipment::kBackpackLayer);
}

bool QMObjectComponentContainer::IsPlayerBankBox() const
{
    return IsPlayerLayer(kLayerBankBox);
}
