// The multi manager: lifecycle and shard changes, the component registry, built-multi lookups
// and the range pass. The disk cache lives in QMMultiManagerDiskCache.cpp.
#include "world/multis/QMMultiManager.h"

#include "files/fs/CircularPoolMemoryMappedFile.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/QMCallback.h"
#include "net/login/LoginManager.h"
#include "world/movement/MultiMover.h"
#include "world/multis/MultiManagerHost.h"
#include "world/multis/MultiRequest.h"
#include "world/multis/MultiTemplates.h"
#include "world/multis/QMMultiStatics.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentMulti.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace
{
std::mutex g_multiManagerLock;
std::shared_ptr<QMMultiManager> g_multiManager;

// The 0xBF 0x20 binding reaches the manager through the process-wide getter, so that it never
// outlives it.
class CustomHouseForwarder
{
public:
    void Forward(QMNetMessageReceivePtr message)
    {
        if (const std::shared_ptr<QMMultiManager> manager = GetMultiManagerShared())
        {
            manager->OnCustomHouseMessage(std::move(message));
        }
    }
};
CustomHouseForwarder g_customHouseForwarder;

std::shared_ptr<QMObjectComponentMulti> ManagedMultiComponentOf(const QMObjectPtr& object)
{
    return object != nullptr
               ? std::dynamic_pointer_cast<QMObjectComponentMulti>(object->GetComponent(kComponentMulti))
               : nullptr;
}
} // namespace

std::string IMultiManagerHost::GetCurrentShardName()
{
    const LoginManager* const login = GetLoginManager();
    return login != nullptr ? login->GetShardName() : std::string();
}

void QMMultiManager::ShardChangeEventHandler::HandleEvent(Event&)
{
    m_owner.OnShardChange();
}

QMMultiManager::QMMultiManager() : m_shardChangeHandler(*this) {}

QMMultiManager::~QMMultiManager()
{
    Reset();
}

void QMMultiManager::Initialize()
{
    if (!m_subscribed)
    {
        GetService<IMultiManagerHost>().AddShardChangeHandler(this, &m_shardChangeHandler);
        m_subscribed = true;
    }
    // The shard was chosen before the world (and this manager) existed: take its name now, or no
    // cache could open until the next shard change.
    OnShardChange();
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(
            kCustomHouseSubCommand,
            MakeClassCallback(&g_customHouseForwarder, &CustomHouseForwarder::Forward));
    }
}

void QMMultiManager::Reset()
{
    std::map<uint32_t, std::shared_ptr<QMMultiStatics>> released;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        released.swap(m_visibleMultis);
        CloseDiskCacheLocked();
    }
    if (m_subscribed)
    {
        GetService<IMultiManagerHost>().RemoveShardChangeHandler(this);
        m_subscribed = false;
    }
}

void QMMultiManager::OnShardChange()
{
    const std::string current = GetService<IMultiManagerHost>().GetCurrentShardName();
    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (current != m_shardName)
    {
        CloseDiskCacheLocked();
        m_shardName = current;
    }
}

void QMMultiManager::OnCustomHouseMessage(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    uint32_t serial = 0;
    uint8_t mode = 0;
    uint16_t value = 0;
    uint16_t second = 0;
    uint16_t third = 0;
    uint8_t fourth = 0;
    message->ReadUInt32(serial);
    if (message->GetRemaining() >= 1)
    {
        message->ReadUInt8(mode);
    }
    message->ReadUInt16(value);
    message->ReadUInt16(second);
    message->ReadUInt16(third);
    if (message->GetRemaining() >= 1)
    {
        message->ReadUInt8(fourth);
    }
    if (IHousingAccess* housing = ServiceSlot<IHousingAccess>::GetInstalled())
    {
        housing->OnCustomizeMessage(serial, mode, value, static_cast<int16_t>(second),
                                    static_cast<int16_t>(third), static_cast<int8_t>(fourth));
    }
}

void QMMultiManager::RegisterMultiComponent(uint32_t serial,
                                            const std::shared_ptr<QMObjectComponentMulti>& component)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_componentRegistry[serial] = component;
}

void QMMultiManager::RemoveMulti(uint32_t serialLow, uint32_t serialHigh)
{
    std::shared_ptr<QMMultiStatics> released;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        const auto found = m_visibleMultis.find(serialLow);
        if (found != m_visibleMultis.end())
        {
            released = std::move(found->second);
            m_visibleMultis.erase(found);
        }
        m_componentRegistry.erase(serialLow);
        const uint64_t id = MakeObjectId(serialLow, serialHigh);
        GetService<ObjectMessageServices>().StopMultiMover(id);
        // A removed multi never moves again: its mover goes too, or the registry would grow for
        // the whole session.
        if (MultiMoverRegistry* const movers = GetMultiMoverRegistry())
        {
            movers->Remove(id);
        }
    }
}

std::shared_ptr<QMMultiStatics>
QMMultiManager::GetOrBuildMulti(const std::shared_ptr<QMObjectComponentMulti>& component, bool& ok)
{
    if (component == nullptr)
    {
        return nullptr;
    }
    const uint32_t serial = ObjectIdLow(component->GetOwnerId());
    if (std::shared_ptr<QMMultiStatics> found = FindVisibleMulti(serial))
    {
        return found;
    }
    if (!IsDiskCacheOpen() && !OpenDiskCache())
    {
        ok = false;
    }
    bool cached = false;
    std::vector<uint8_t> payload;
    if (IsDiskCacheOpen() && !ReadCachedDesign(serial, cached, payload))
    {
        ok = false;
    }
    std::shared_ptr<QMMultiStatics> multi;
    if (cached)
    {
        uint32_t version = 0;
        std::vector<MultiComponent> components;
        if (DecodeCachedMultiDesign(payload.data(), payload.size(), version, components))
        {
            multi = std::make_shared<QMMultiStatics>(version, component);
            multi->AddComponents(components.data(), components.size());
        }
        else
        {
            ok = false;
        }
    }
    const bool fromCache = multi != nullptr;
    if (!fromCache)
    {
        multi = std::make_shared<QMMultiStatics>(0, component);
    }
    {
        // Checked and inserted in one hold: a multi built at the same time on the other thread
        // wins, and this one is dropped unused.
        std::unique_lock<std::shared_mutex> lock(m_lock);
        const auto [entry, inserted] = m_visibleMultis.emplace(serial, multi);
        if (!inserted)
        {
            return entry->second;
        }
    }
    SubmitMultiRequest(new MultiConstructRequest(serial, multi, component, false));
    if (fromCache)
    {
        WorldDebugPrintf("MULTI:    Loading %u from the on disk cache (size %u), now in visible map\n",
                         serial, static_cast<uint32_t>(payload.size()));
    }
    else
    {
        WorldDebugPrintf("MULTI:    Creating %u from scratch, now in visible map\n", serial);
        QMMultiStatics::RequestTemplate(serial, *multi);
    }
    return multi;
}

std::shared_ptr<QMMultiStatics> QMMultiManager::FindMultiForObject(uint64_t objectId)
{
    const std::shared_ptr<QMObjectComponentMulti> component =
        ManagedMultiComponentOf(FindWorldObject(objectId));
    if (component == nullptr)
    {
        return nullptr;
    }
    bool ok = true;
    return GetOrBuildMulti(component, ok);
}

uint32_t QMMultiManager::FindMultiAt(int32_t x, int32_t y)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const auto& [serial, multi] : m_visibleMultis)
    {
        if (multi == nullptr)
        {
            continue;
        }
        const auto registered = m_componentRegistry.find(serial);
        if (registered == m_componentRegistry.end())
        {
            continue;
        }
        const std::shared_ptr<QMObjectComponentMulti> component = registered->second.lock();
        if (component != nullptr && component->GetMinX() <= x && x <= component->GetMaxX() &&
            component->GetMinY() <= y && y <= component->GetMaxY())
        {
            return serial;
        }
    }
    return 0;
}

uint32_t QMMultiManager::FindMultiAtObject(const IQMObject* object)
{
    if (object == nullptr)
    {
        return 0;
    }
    const QMCellPosition position = object->GetPosition();
    return FindMultiAt(position.x, position.y);
}

uint32_t QMMultiManager::CollectMultiObjectsAt(int32_t x, int32_t y, std::vector<QMObjectPtr>& list)
{
    uint32_t last = 0;
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const auto& [serial, multi] : m_visibleMultis)
    {
        const auto registered = m_componentRegistry.find(serial);
        if (multi == nullptr || registered == m_componentRegistry.end())
        {
            continue;
        }
        const std::shared_ptr<QMObjectComponentMulti> component = registered->second.lock();
        if (component != nullptr && component->DistanceOutside(x, y) < 2)
        {
            multi->GetObjectsAt(x, y, list);
            last = serial;
        }
    }
    return last;
}

void QMMultiManager::CollectVisibleMultiIds(std::vector<std::pair<uint32_t, bool>>& ids)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    // Both run ascending, so each search starts where the last one ended.
    auto at = ids.begin();
    for (const auto& entry : m_visibleMultis)
    {
        at = std::lower_bound(at, ids.end(), entry.first,
                              [](const std::pair<uint32_t, bool>& id, uint32_t serial)
                              { return id.first < serial; });
        if (at == ids.end() || at->first != entry.first)
        {
            at = ids.insert(at, {entry.first, false});
        }
        ++at;
    }
}

void QMMultiManager::UpdateVisibleMultis(int32_t x, int32_t y)
{
    struct Rebuild
    {
        uint32_t serial;
        std::shared_ptr<QMObjectComponentMulti> component;
        std::shared_ptr<QMMultiStatics> multi;
    };
    std::vector<Rebuild> rebuilds;
    std::vector<std::shared_ptr<QMObjectComponentMulti>> forced;
    std::vector<std::shared_ptr<QMMultiStatics>> dropped;
    std::vector<std::shared_ptr<IQMObjectGraphics>> hidden;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        for (auto it = m_componentRegistry.begin(); it != m_componentRegistry.end();)
        {
            const uint32_t serial = it->first;
            const std::shared_ptr<QMObjectComponentMulti> component = it->second.lock();
            if (component == nullptr)
            {
                it = m_componentRegistry.erase(it);
                continue;
            }
            ++it;
            const auto visible = m_visibleMultis.find(serial);
            std::shared_ptr<QMMultiStatics> multi =
                visible != m_visibleMultis.end() ? visible->second : nullptr;
            bool near = false;
            bool far = false;
            component->CheckVisibility(x, y, multi != nullptr ? multi->GetReach() : 0, near, far);
            if (multi != nullptr)
            {
                if (near && multi->IsTemplateDirty())
                {
                    rebuilds.push_back(Rebuild{serial, component, multi});
                }
                else if (far && multi.use_count() == 2)
                {
                    // Nobody else holds it, and a new holder needs this lock or the main thread
                    // (the component's own weak pointer): it cannot be adopted meanwhile.
                    m_visibleMultis.erase(visible);
                    dropped.push_back(std::move(multi));
                    if (const QMObjectPtr object = FindWorldObject(component->GetOwnerId()))
                    {
                        if (auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(
                                object->GetComponent(kComponentGraphics)))
                        {
                            hidden.push_back(std::move(graphics));
                        }
                    }
                    component->SetFrozen(true);
                    component->SetSeenAgain(false);
                }
            }
            else if (near && !far && !component->IsFrozen())
            {
                forced.push_back(component);
            }
        }
    }
    for (const std::shared_ptr<IQMObjectGraphics>& graphics : hidden)
    {
        if (graphics->IsBuilt())
        {
            graphics->Unbuild();
        }
    }
    for (Rebuild& rebuild : rebuilds)
    {
        if (FindWorldObject(rebuild.component->GetOwnerId()) != nullptr)
        {
            SubmitMultiRequest(
                new MultiConstructRequest(rebuild.serial, rebuild.multi, rebuild.component, false));
        }
    }
    for (const std::shared_ptr<QMObjectComponentMulti>& component : forced)
    {
        WorldDebugPrintf("MULTI: Force construction of %u\n", ObjectIdLow(component->GetOwnerId()));
        bool ok = true;
        GetOrBuildMulti(component, ok);
    }
}

void QMMultiManager::OnTemplateApplied(uint32_t serial, const std::shared_ptr<QMMultiStatics>& multi)
{
    if (const QMObjectPtr object = FindWorldObject(MakeObjectId(serial, 0)))
    {
        RebuildMultiForObject(false, object, multi);
    }
}

void QMMultiManager::RebuildMultiForObject(bool rebuild, const QMObjectPtr& object,
                                           const std::shared_ptr<QMMultiStatics>& multi)
{
    if (object == nullptr)
    {
        return;
    }
    IHousingAccess* const housing = ServiceSlot<IHousingAccess>::GetInstalled();
    if (housing != nullptr && housing->IsCustomizing() && housing->GetCustomizedHouseId() == object->GetId())
    {
        housing->ReloadHouseDesignEditor();
        return;
    }
    if (rebuild)
    {
        SubmitMultiRequest(new MultiConstructRequest(ObjectIdLow(object->GetId()), multi,
                                                     ManagedMultiComponentOf(object), true));
    }
}

std::shared_ptr<QMMultiStatics> QMMultiManager::FindVisibleMulti(uint32_t serial)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    const auto found = m_visibleMultis.find(serial);
    return found != m_visibleMultis.end() ? found->second : nullptr;
}

size_t QMMultiManager::GetVisibleMultiCount()
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_visibleMultis.size();
}

size_t QMMultiManager::GetRegisteredComponentCount()
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_componentRegistry.size();
}

std::string QMMultiManager::GetShardName()
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_shardName;
}

QMMultiManager* CreateMultiManager()
{
    std::lock_guard<std::mutex> lock(g_multiManagerLock);
    if (g_multiManager == nullptr)
    {
        g_multiManager = std::make_shared<QMMultiManager>();
    }
    return g_multiManager.get();
}

QMMultiManager* GetMultiManager()
{
    std::lock_guard<std::mutex> lock(g_multiManagerLock);
    return g_multiManager.get();
}

std::shared_ptr<QMMultiManager> GetMultiManagerShared()
{
    std::lock_guard<std::mutex> lock(g_multiManagerLock);
    return g_multiManager;
}

void DestroyMultiManager()
{
    std::shared_ptr<QMMultiManager> manager;
    {
        std::lock_guard<std::mutex> lock(g_multiManagerLock);
        manager.swap(g_multiManager);
    }
    if (manager != nullptr)
    {
        manager->Reset();
    }
}
