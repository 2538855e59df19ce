// Container contents from the server, container windows, distance closing, the reopen list and
// the container queries.
#include "world/objects/QMContainerManager.h"

#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"
#include "script/ScriptNumber.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectCreateInfo.h"
#include "world/objects/QMObjectManager.h"
#include "world/objects/WorldStateMessages.h"
#include "world/objects/WorldStateServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace
{
std::unique_ptr<QMContainerManager> g_containerManager;

constexpr int32_t kLayer20 = 20;
constexpr int32_t kLayer12 = 12;
constexpr int32_t kCorpseLayers = 26;
constexpr int32_t kNoDirection = 8;
constexpr uint32_t kLastSoundGump = 10851;
constexpr uint8_t kUseObjectMessage = 0x06;
const char* const kContainerWindow = "ContainerWindow";
const char* const kNumSlotsVariable = "SystemData.ActiveContainer.NumSlots";
// A chain of containers deeper than this is taken as a loop.
constexpr int32_t kMaxContainerDepth = 1024;

// The handlers reach the manager through the process-wide getter, so a binding never outlives it.
class ContainerMessageForwarder
{
public:
    void OnAddItemToContainer(QMNetMessageReceivePtr message)
    {
        if (QMContainerManager* manager = GetContainerManager())
        {
            manager->OnAddItemToContainer(std::move(message));
        }
    }
    void OnContainerContents(QMNetMessageReceivePtr message)
    {
        if (QMContainerManager* manager = GetContainerManager())
        {
            manager->OnContainerContents(std::move(message));
        }
    }
};
ContainerMessageForwarder g_containerForwarder;

bool InRange(uint32_t value, uint32_t first, uint32_t last)
{
    return value >= first && value <= last;
}

IGameInterfaceAccess* GameInterface()
{
    return ServiceSlot<IGameInterfaceAccess>::GetInstalled();
}

void DeleteWorldObject(uint64_t id)
{
    if (IObjectDirectory* objects = ServiceSlot<IObjectDirectory>::GetInstalled())
    {
        objects->DeleteObject(id);
    }
}

void SendUseObjectRequest(uint64_t id)
{
    const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection();
    QMNetMessageSendPtr message = CreateGameMessage(kUseObjectMessage, false);
    if (connection == nullptr || message == nullptr)
    {
        return;
    }
    message->WriteUInt32(ObjectIdLow(id));
    connection->Send(message);
}
} // namespace

uint32_t ContainerSound(bool open, uint32_t gumpId)
{
    if (gumpId > kLastSoundGump)
    {
        return 0;
    }
    const uint32_t g = gumpId;
    if (g == 60 || g == 61 || g == 259)
    {
        return open ? 72 : 88;
    }
    if (g == 62 || g == 72 || g == 77 || g == 81 || InRange(g, 260, 263) || InRange(g, 268, 270))
    {
        return open ? 47 : 46;
    }
    if (g == 63 || g == 65 || g == 258 || g == 264)
    {
        return open ? 79 : 88;
    }
    if (InRange(g, 66, 68) || InRange(g, 73, 76) || g == 78 || g == 79 || InRange(g, 265, 267))
    {
        return open ? 45 : 44;
    }
    if (g == kLastSoundGump)
    {
        return open ? 391 : 457;
    }
    return 0;
}

void QMContainerManager::RegisterHandlers()
{
    RegisterMessageHandler(
        0x25, MakeClassCallback(&g_containerForwarder, &ContainerMessageForwarder::OnAddItemToContainer));
    RegisterMessageHandler(
        0x3C, MakeClassCallback(&g_containerForwarder, &ContainerMessageForwarder::OnContainerContents));
    m_reopenTimer = kReopenPeriod;
}

std::shared_ptr<QMObjectComponentContainer> QMContainerManager::GetContainerComponent(uint64_t id)
{
    const QMObjectPtr object = FindWorldObject(id);
    if (object == nullptr)
    {
        return nullptr;
    }
    return std::dynamic_pointer_cast<QMObjectComponentContainer>(object->GetComponent(kComponentContainer));
}

uint64_t QMContainerManager::GetTopmostContainer(uint64_t id, bool useWearer)
{
    QMObjectPtr current = FindWorldObject(id);
    if (current == nullptr)
    {
        return id;
    }
    for (int32_t depth = 0; current->GetContainerId() != 0 && depth < kMaxContainerDepth; ++depth)
    {
        const uint64_t containerId = current->GetContainerId();
        QMObjectPtr next = FindWorldObject(containerId);
        if (next == nullptr)
        {
            return containerId;
        }
        current = std::move(next);
    }
    if (useWearer && current->GetWearerId() != 0)
    {
        return current->GetWearerId();
    }
    return current->GetId();
}

uint64_t QMContainerManager::GetPlayerLayerId(int32_t layer)
{
    const QMObjectPtr player = GetWorldPlayer();
    if (player == nullptr)
    {
        return 0;
    }
    const auto equipment =
        std::dynamic_pointer_cast<QMObjectComponentEquipment>(player->GetComponent(kComponentEquipment));
    return equipment != nullptr ? equipment->GetLayerItem(layer) : 0;
}

uint64_t QMContainerManager::GetPlayerBackpackId()
{
    return GetPlayerLayerId(QMObjectComponentEquipment::kBackpackLayer);
}

uint64_t QMContainerManager::GetPlayerLayer20Id()
{
    return GetPlayerLayerId(kLayer20);
}

uint64_t QMContainerManager::GetPlayerLayer12Id()
{
    return GetPlayerLayerId(kLayer12);
}

bool QMContainerManager::IsInPlayerLayerContainer(uint64_t id, int32_t layer)
{
    const uint64_t top = GetTopmostContainer(id, false);
    const QMObjectPtr topObject = FindWorldObject(top);
    const QMObjectPtr player = GetWorldPlayer();
    if (topObject == nullptr || player == nullptr || topObject->GetWearerId() != player->GetId())
    {
        return false;
    }
    return top == GetPlayerLayerId(layer);
}

bool QMContainerManager::IsInPlayerBackpack(uint64_t id)
{
    return IsInPlayerLayerContainer(id, QMObjectComponentEquipment::kBackpackLayer);
}

bool QMContainerManager::IsInPlayerLayer20Container(uint64_t id)
{
    return IsInPlayerLayerContainer(id, kLayer20);
}

bool QMContainerManager::IsInPlayerLayer12Container(uint64_t id)
{
    return IsInPlayerLayerContainer(id, kLayer12);
}

void QMContainerManager::AddItemToContainer(uint64_t itemId, uint64_t containerId, uint32_t type,
                                            uint32_t hue, int32_t x, int32_t y, int32_t z, uint32_t gridIndex,
                                            uint16_t amount)
{
    const std::shared_ptr<QMObjectComponentContainer> container = GetContainerComponent(containerId);
    if (container == nullptr)
    {
        return;
    }
    QMObjectPtr item = FindWorldObject(itemId);
    if (item == nullptr)
    {
        QMObjectManager* const manager = GetObjectManager();
        if (manager == nullptr)
        {
            return;
        }
        QMObjectCreateInfo info(ObjectIdLow(itemId), ObjectIdHigh(itemId), type, false, hue, x, y, z,
                                kNoDirection, true, false);
        info.amount = amount;
        info.graphicsSteps[2] = 1;
        item = manager->CreateOrReplace(info);
        if (item == nullptr)
        {
            return;
        }
    }
    const uint64_t top = GetTopmostContainer(containerId, true);
    if (top != 0)
    {
        const QMObjectPtr topObject = FindWorldObject(top);
        if (topObject != nullptr && topObject->IsCorpse())
        {
            const auto equipment = std::dynamic_pointer_cast<QMObjectComponentEquipment>(
                topObject->GetComponent(kComponentEquipment));
            for (int32_t layer = 0; equipment != nullptr && layer < kCorpseLayers; ++layer)
            {
                if (equipment->GetLayerItem(layer) == itemId)
                {
                    item->SetWearerId(top);
                    break;
                }
            }
        }
    }
    item->SetAmount(amount);
    item->SetGridIndex(gridIndex);
    container->AddItem(itemId);
}

void QMContainerManager::PublishContainer(uint64_t containerId)
{
    if (IGameInterfaceAccess* gameInterface = GameInterface())
    {
        gameInterface->UpdateMiniModel(containerId, kMiniModelContainer);
    }
}

void QMContainerManager::OnAddItemToContainer(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    const ContainerItemRecord r = ReadContainerItemRecord(*message);
    const uint64_t itemId = MakeObjectId(r.serial, 0);
    if (FindWorldObject(itemId) != nullptr)
    {
        DeleteWorldObject(itemId); // built afresh below
    }
    AddItemToContainer(itemId, MakeObjectId(r.container, 0), r.graphic, r.hue, r.x, r.y, 0, r.gridIndex,
                       r.amount);
    if (r.container != 0)
    {
        PublishContainer(MakeObjectId(r.container, 0));
    }
    if (IGameInterfaceAccess* gameInterface = GameInterface())
    {
        gameInterface->QueueItemPropertiesRefresh(itemId);
    }
}

void QMContainerManager::OnContainerContents(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    const std::vector<ContainerItemRecord> records = ReadContainerContents(*message);
    if (records.empty())
    {
        return;
    }
    if (const auto first = GetContainerComponent(MakeObjectId(records.front().container, 0));
        first != nullptr && first->GetGumpId() == kReplacingGump)
    {
        first->RemoveAllItems(); // the list replaces the old contents
    }
    std::vector<uint64_t> touched;
    for (const ContainerItemRecord& r : records)
    {
        const uint64_t itemId = MakeObjectId(r.serial, 0);
        const uint64_t containerId = MakeObjectId(r.container, 0);
        if (const QMObjectPtr existing = FindWorldObject(itemId))
        {
            const auto container = GetContainerComponent(containerId);
            const bool listedInBackpack =
                container != nullptr && container->Contains(itemId) && IsInPlayerBackpack(containerId);
            if (listedInBackpack && existing->GetType() == r.graphic)
            {
                if (existing->GetHue() != r.hue)
                {
                    existing->SetHue(r.hue);
                }
            }
            else
            {
                DeleteWorldObject(itemId);
            }
        }
        AddItemToContainer(itemId, containerId, r.graphic, r.hue, r.x, r.y, 0, r.gridIndex, r.amount);
        touched.push_back(containerId);
    }
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const uint64_t containerId : touched)
    {
        PublishContainer(containerId);
    }
}

void QMContainerManager::OpenContainer(uint64_t containerId, uint32_t gumpId, uint16_t slotCount)
{
    const QMObjectPtr object = FindWorldObject(containerId);
    if (object == nullptr)
    {
        return;
    }
    if (QMObjectManager* const manager = GetObjectManager())
    {
        manager->RaiseCorpse(GetTopmostContainer(containerId, true));
    }
    IGameInterfaceAccess* const gameInterface = GameInterface();
    if (gameInterface != nullptr)
    {
        gameInterface->SetLuaVariableUShort(kNumSlotsVariable,
                                            slotCount == kAllSlots ? kAllSlotsShown : slotCount);
    }
    if (const auto container =
            std::dynamic_pointer_cast<QMObjectComponentContainer>(object->GetComponent(kComponentContainer)))
    {
        container->SetOpened(true);
        container->SetGumpId(gumpId);
    }
    if (gameInterface != nullptr && gameInterface->OpenNumberedWindow(containerId, kContainerWindow))
    {
        m_openContainers[ObjectIdLow(containerId)] = true;
        if (const uint32_t sound = ContainerSound(true, gumpId); sound != 0)
        {
            GetService<IWorldStateAudio>().PlaySoundEffect(sound);
        }
    }
    const auto listed = std::find(m_reopenList.begin(), m_reopenList.end(), containerId);
    if (listed != m_reopenList.end())
    {
        m_reopenList.erase(listed);
    }
}

void QMContainerManager::CloseContainer(uint64_t containerId)
{
    const uint32_t serial = ObjectIdLow(containerId);
    if (m_openContainers.count(serial) == 0)
    {
        return;
    }
    const auto container = GetContainerComponent(containerId);
    if (container == nullptr)
    {
        return;
    }
    if (const uint32_t sound = ContainerSound(false, container->GetGumpId()); sound != 0)
    {
        GetService<IWorldStateAudio>().PlaySoundEffect(sound);
    }
    m_openContainers.erase(serial);
    for (const uint64_t itemId : container->GetContents())
    {
        const uint32_t itemSerial = ObjectIdLow(itemId);
        if (itemSerial != serial && m_openContainers.count(itemSerial) != 0)
        {
            m_closeQueue[itemSerial] = true;
        }
    }
}

void QMContainerManager::CloseContainerWindow(uint64_t containerId)
{
    char name[64];
    std::snprintf(name, sizeof(name), "ContainerWindow_%u", ObjectIdLow(containerId));
    if (IGameInterfaceAccess* gameInterface = GameInterface())
    {
        gameInterface->DestroyWindowIfExists(name);
    }
}

void QMContainerManager::CloseDistantContainers()
{
    const QMObjectPtr player = GetWorldPlayer();
    std::set<uint32_t> handled;
    bool restart = true;
    while (restart)
    {
        restart = false;
        for (const auto& [serial, open] : m_openContainers)
        {
            if (handled.count(serial) != 0)
            {
                continue;
            }
            const uint64_t id = MakeObjectId(serial, 0);
            const QMObjectPtr object = FindWorldObject(id);
            const auto container = object != nullptr ? std::dynamic_pointer_cast<QMObjectComponentContainer>(
                                                           object->GetComponent(kComponentContainer))
                                                     : nullptr;
            const bool bankBox = container != nullptr && container->IsPlayerBankBox();
            if (object == nullptr || bankBox || !object->IsInRange(kCloseRange, player))
            {
                handled.insert(serial);
                // The window's closing may reach CloseContainer and change the map.
                CloseContainerWindow(id);
                restart = true;
                break;
            }
        }
    }
}

void QMContainerManager::Update(float elapsed)
{
    if (!m_closeQueue.empty())
    {
        const uint32_t serial = m_closeQueue.begin()->first;
        m_closeQueue.erase(m_closeQueue.begin());
        CloseContainerWindow(MakeObjectId(serial, 0));
    }
    if (m_reopenList.empty())
    {
        return;
    }
    m_reopenTimer += elapsed;
    if (!(m_reopenTimer > kReopenPeriod))
    {
        return;
    }
    m_reopenTimer = 0.0f;
    QMObjectManager* const manager = GetObjectManager();
    if (manager == nullptr)
    {
        return;
    }
    if (manager->IsPlayerDead())
    {
        m_reopenList.clear();
        return;
    }
    const uint64_t id = m_reopenList.front();
    if (FindWorldObject(id) != nullptr)
    {
        SendUseObjectRequest(id); // the server opens it again and OpenContainer takes it off the list
    }
    else
    {
        m_reopenList.erase(m_reopenList.begin());
    }
}

void QMContainerManager::AddToReopenList(const std::vector<uint64_t>& ids)
{
    m_reopenList.insert(m_reopenList.end(), ids.begin(), ids.end());
}

void QMContainerManager::CollectOpenBackpackContainers(std::vector<uint64_t>& out)
{
    std::vector<std::pair<uint64_t, int32_t>> found;
    for (const auto& [serial, open] : m_openContainers)
    {
        const uint64_t id = MakeObjectId(serial, 0);
        if (!open || !IsInPlayerBackpack(id))
        {
            continue;
        }
        int32_t depth = 0;
        QMObjectPtr current = FindWorldObject(id);
        while (current != nullptr && current->GetContainerId() != 0 && depth < kMaxContainerDepth)
        {
            ++depth;
            current = FindWorldObject(current->GetContainerId());
        }
        // Insertion: equal depths keep their order.
        auto place = found.end();
        while (place != found.begin() && std::prev(place)->second > depth)
        {
            --place;
        }
        found.insert(place, {id, depth});
    }
    for (const auto& [id, depth] : found)
    {
        out.push_back(id);
    }
}

uint64_t QMContainerManager::ScriptObjectId(double number)
{
    // Numbers beyond 32 bits wrap as the script host's integer conversion does.
    const auto value = static_cast<int32_t>(ScriptNumberLowBits<uint32_t>(number).value_or(0));
    return MakeObjectId(static_cast<uint32_t>(value), value < 0 ? 0xFFFFFFFFu : 0u);
}

int32_t QMContainerManager::GetParentContainerOf(uint64_t id)
{
    const QMObjectPtr object = FindWorldObject(id);
    return object != nullptr ? static_cast<int32_t>(ObjectIdLow(object->GetContainerId())) : 0;
}

bool QMContainerManager::IsOpen(uint64_t containerId) const
{
    return m_openContainers.count(ObjectIdLow(containerId)) != 0;
}

QMContainerManager* CreateContainerManager()
{
    if (g_containerManager == nullptr)
    {
        g_containerManager = std::make_unique<QMContainerManager>();
        ServiceSlot<IContainerQueries>::Install(g_containerManager.get());
    }
    return g_containerManager.get();
}

QMContainerManager* GetContainerManager()
{
    return g_containerManager.get();
}

void DestroyContainerManager()
{
    ServiceSlot<IContainerQueries>::Remove(g_containerManager.get());
    g_containerManager.reset();
}
