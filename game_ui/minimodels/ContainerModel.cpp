// The container model's fields and its freeform view's life.
#include "game_ui/minimodels/ContainerModel.h"

#include "game_ui/minimodels/MiniModelFields.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentContainer.h"

#include <memory>
#include <string>
#include <vector>

namespace qm_minimodels
{
namespace
{
std::shared_ptr<QMObjectComponentContainer> ContainerComponentOf(const std::shared_ptr<IQMObject>& object)
{
    return object != nullptr ? std::dynamic_pointer_cast<QMObjectComponentContainer>(
                                   object->GetComponent(kComponentContainer))
                             : nullptr;
}

// The cached property list's name first, then "Backpack" for the player's own, else nothing.
std::u16string ContainerDisplayName(uint64_t containerId, const QMObjectComponentContainer& container)
{
    std::u16string name;
    if (GetMiniModelItemProperties().FindName(containerId, name))
        return name;
    if (container.IsPlayerBackpack())
        return u"Backpack";
    return std::u16string();
}

// A bag inside a corpse counts as the corpse's; a parent that is gone leaves the container's
// own flag.
bool ContainerIsCorpse(const IQMObject& container)
{
    if (container.GetContainerId() != 0)
    {
        if (const std::shared_ptr<IQMObject> parent = FindWorldObject(container.GetContainerId()))
            return parent->IsCorpse();
    }
    return container.IsCorpse();
}
} // namespace

bool CMM_Container::WriteData(uint32_t id)
{
    const uint64_t containerId = static_cast<uint64_t>(id);
    const std::shared_ptr<IQMObject> object = FindWorldObject(containerId);
    const std::shared_ptr<QMObjectComponentContainer> container = ContainerComponentOf(object);
    if (container == nullptr)
        return false;

    // Rewritten whole, so that a container that shrank keeps no stale entries.
    if (AppendFieldName(m_path, "ContainedItems"))
    {
        RemoveScriptTable(m_path);
        m_path.RemoveLast();
    }
    std::vector<uint64_t> listed;
    container->CollectVisibleContents(listed);
    int32_t n = 1;
    for (const uint64_t itemId : listed)
    {
        const std::shared_ptr<IQMObject> item = FindWorldObject(itemId);
        if (item == nullptr)
            continue;
        if (!AppendFieldName(m_path, "ContainedItems"))
            break;
        if (m_path.AppendIndex(n))
        {
            WriteObjectIdField(m_path, "objectId", itemId);
            WriteUnsignedField(m_path, "gridIndex", item->GetGridIndex() + 1);
            m_path.RemoveLast();
        }
        m_path.RemoveLast();
        ++n;
    }
    WriteWStringField(m_path, "containerName", ContainerDisplayName(containerId, *container));
    WriteSignedField(m_path, "numItems", n - 1);
    WriteUnsignedField(m_path, "gumpNum", container->GetGumpId());
    WriteBooleanField(m_path, "isCorpse", ContainerIsCorpse(*object));
    WriteBooleanField(m_path, "isSnooped", false);
    return true;
}

void CMM_Container::Unregister(uint32_t id)
{
    // Every window of the container goes with the first unregistration.
    EndRegistration(id);
}

void CMM_Container::OnRegister(uint32_t id)
{
    const uint64_t containerId = static_cast<uint64_t>(id);
    const std::shared_ptr<QMObjectComponentContainer> container =
        ContainerComponentOf(FindWorldObject(containerId));
    // The opened flag marks a container whose window the server opened, the one that may show
    // its freeform picture.
    if (container != nullptr && container->IsOpened())
        GetMiniModelFreeformViews().CreateView(containerId);
}

void CMM_Container::OnUnregister(uint32_t id)
{
    GetMiniModelFreeformViews().ReleaseView(static_cast<uint64_t>(id));
}
} // namespace qm_minimodels
