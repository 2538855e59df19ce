// The object map and the lifetime of world objects: building from create infos, replacing,
// placing, the player, deletion, detaching with deferred release, the refresh queue, the per-frame
// step, registration and shutdown, and the process-wide instance.
#include "world/objects/QMObjectManager.h"

#include "core/threads/ThreadManager.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/DynamicSpriteBuilderRequest.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentContainer.h"
#include "world/objects/QMObjectComponentItemStatus.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/QMObjectComponentMulti.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"
#include "world/objects/QMObjectComponentSkill.h"
#include "world/objects/StatusAccessors.h"

#include <cmath>
#include <cstdio>

namespace
{
std::shared_ptr<QMObjectManager> g_objectManager;
std::mutex g_managerLock;
// The manager's address for GetObjectManager, which hands out a plain pointer and is asked for
// it many times a frame: written under the lock, read without it.
std::atomic<QMObjectManager*> g_objectManagerAddress{nullptr};
uint64_t g_clientIdCounter = 0;

// Attaches a component and adds it under its type only when Attach succeeds.
bool AttachAndAdd(const QMObjectPtr& object, int32_t type, const QMObjectComponentPtr& component,
                  const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    if (component == nullptr || !component->Attach(object, definition))
    {
        return false;
    }
    return object->AddComponent(type, component);
}
} // namespace

QMObjectManager::QMObjectManager()
{
    m_columnKeys.fill(-1);
    m_rowKeys.fill(-1);
}

QMObjectManager::~QMObjectManager()
{
    ReleaseEverything();
    // Finished sprites hold objects too; release them before the locks go.
    std::deque<FinishedSprite> finished;
    {
        std::lock_guard<std::mutex> lock(m_finishedLock);
        finished.swap(m_finishedSprites);
    }
}

QMObjectPtr QMObjectManager::FindObject(uint64_t id)
{
    CriticalSectionLock lock(m_objectLock);
    auto found = m_objects.find(id);
    return found != m_objects.end() ? found->second : nullptr;
}

QMObjectPtr QMObjectManager::GetPlayer()
{
    CriticalSectionLock lock(m_objectLock);
    return m_player;
}

uint64_t QMObjectManager::GetPlayerId()
{
    const QMObjectPtr player = GetPlayer();
    return player != nullptr ? player->GetId() : 0;
}

bool QMObjectManager::FindPlayerCell(uint64_t& id, QMCellPosition& cell)
{
    CriticalSectionLock lock(m_objectLock);
    id = m_player != nullptr ? m_player->GetId() : 0;
    if (id == 0 || m_objects.find(id) == m_objects.end())
    {
        return false;
    }
    cell = m_player->GetPosition();
    return true;
}

bool QMObjectManager::IsPlayerDead()
{
    const QMObjectPtr player = GetPlayer();
    return player != nullptr && IsDeadBodyType(player->GetType());
}

size_t QMObjectManager::GetObjectCount()
{
    CriticalSectionLock lock(m_objectLock);
    return m_objects.size();
}

std::shared_ptr<const IQMObjectDefinition> QMObjectManager::GetObjectDefinition(uint32_t type)
{
    return GetService<IObjectManagerDefinitions>().GetObjectDefinition(type);
}

std::shared_ptr<const IQMObjectDefinition> QMObjectManager::ResolveDefinition(QMObjectCreateInfo& createInfo)
{
    if (createInfo.extra == nullptr)
    {
        createInfo.extra = GetObjectDefinition(createInfo.type);
        if (createInfo.extra == nullptr)
        {
            createInfo.type = kFallbackType;
            createInfo.extra = GetObjectDefinition(kFallbackType);
        }
    }
    return createInfo.extra;
}

uint64_t QMObjectManager::MakeClientObjectId()
{
    ++g_clientIdCounter;
    return MakeObjectId(ObjectIdLow(g_clientIdCounter), ObjectIdHigh(g_clientIdCounter) + 1);
}

QMObjectPtr QMObjectManager::BuildObject(QMObjectCreateInfo& createInfo)
{
    const std::shared_ptr<const IQMObjectDefinition> definition = ResolveDefinition(createInfo);
    if (definition == nullptr)
    {
        return nullptr;
    }
    const auto built = std::make_shared<QMObject>();
    const QMObjectPtr object = built;

    if (createInfo.amount != 0)
    {
        built->SetAmount(createInfo.amount);
    }
    built->SetStatusFlags(createInfo.statusFlags);
    built->SetHue(createInfo.hue);
    built->SetPosition(QMCellPosition{createInfo.x, createInfo.y, createInfo.z});
    built->SetFacet(GetService<IObjectManagerWorldData>().GetCurrentFacet());
    built->SetId(createInfo.id);
    built->SetType(createInfo.type);

    built->SetFlags(definition->GetTileFlags());
    built->SetDisplayGraphic(definition->GetArtForAmount(built->GetStackAmount()));
    built->SetHeight(static_cast<int32_t>(definition->GetProperty(kPropertyHeight)));
    built->SetSequenceId(definition->GetSequenceId());
    built->SetDefinitionByte(definition->GetDefinitionByte());

    built->SetCorpse(createInfo.corpseBody != 0);
    built->SetPreviewFlag(createInfo.PreviewFlag ? 1 : 0);
    built->SetAuxFlag(createInfo.AuxFlag ? 1 : 0);
    built->SetCreateFlag(createInfo.CreateFlag ? 1 : 0);
    built->SetCountsAsMobile(createInfo.countsAsMobile);

    if (createInfo.isMulti)
    {
        built->SetMultiId(built->GetId());
    }
    else if (built->IsServerObject() || built->HasUnassignedId())
    {
        built->SetMultiId(GetService<IObjectManagerMultis>().FindMultiAtObject(*built));
    }

    BuildComponents(*built, object, createInfo, definition);
    built->SetDirection(createInfo.direction);

    const uint8_t* const steps = createInfo.graphicsSteps;
    if (built->IsMobile() || built->IsCorpse())
    {
        AttachRenderingComponents(0, createInfo.corpseAnimFlag, object, definition);
        // A light without a shown body would hang in the air.
        if (ShowGraphicsNode(object))
        {
            CreateLightNode(object);
        }
    }
    else if (steps[1] == 0 && steps[0] == 1 && (!built->IsServerObject() || steps[2] != 0))
    {
        AttachRenderingComponents(steps[2], createInfo.corpseAnimFlag, object, definition);
    }
    return object;
}

void QMObjectManager::BuildComponents(QMObject& built, const QMObjectPtr& object,
                                      const QMObjectCreateInfo& createInfo,
                                      const std::shared_ptr<const IQMObjectDefinition>& definition)
{
    if (createInfo.isMulti)
    {
        const auto multi = std::make_shared<QMObjectComponentMulti>(createInfo.multiArg);
        if (AttachAndAdd(object, kComponentMulti, multi, definition))
        {
            GetService<IObjectManagerMultis>().RegisterMultiComponent(multi);
        }
    }
    else if (built.IsMobile() && createInfo.corpseBody == 0)
    {
        if (!built.CountsAsMobile())
        {
            AttachAndAdd(object, kComponentMovement,
                         GetService<IObjectManagerComponents>().CreateMobileMovement(), definition);
        }
        if (built.GetId() != GetPlayerId())
        {
            AttachAndAdd(object, kComponentStatus, std::make_shared<QMObjectComponentMobileStatus>(),
                         definition);
        }
    }
    else
    {
        AttachAndAdd(object, kComponentStatus, std::make_shared<QMObjectComponentItemStatus>(), definition);
    }
    if (built.IsContainer())
    {
        AttachAndAdd(object, kComponentContainer, std::make_shared<QMObjectComponentContainer>(), definition);
    }
}

QMObjectPtr QMObjectManager::CreateOrReplace(QMObjectCreateInfo& createInfo)
{
    if (FindObject(createInfo.id) != nullptr && !DeleteObject(createInfo.id))
    {
        WorldDebugPrintf("Failed to delete pre-existing object id %u:\n%s\n", ObjectIdLow(createInfo.id),
                         "error");
    }
    QMObjectPtr object = BuildObject(createInfo);
    if (object != nullptr)
    {
        CriticalSectionLock lock(m_objectLock);
        m_objects[createInfo.id] = object;
        ObjectsChanged();
    }
    return object;
}

QMObjectPtr QMObjectManager::CreateAndPlace(QMObjectCreateInfo& createInfo)
{
    QMObjectPtr object = CreateOrReplace(createInfo);
    if (object == nullptr)
    {
        return nullptr;
    }
    if (createInfo.amount != 0)
    {
        object->SetAmount(createInfo.amount);
    }
    if (!createInfo.inWorld)
    {
        return object;
    }
    const uint64_t id = object->GetId();
    GetService<IObjectManagerUserActions>().OnObjectAppeared(id);
    if (!AddToGrid(createInfo.x, createInfo.y, object))
    {
        DeleteObject(id);
        return nullptr;
    }
    if (object->CountsAsMobile())
    {
        SetObjectNotoriety(id, 3);
    }
    if (object->IsMobile())
    {
        if (GetService<IObjectManagerGameSystems>().IsPet(id))
        {
            GetService<IObjectManagerInterface>().UpdateMiniModel(id, kMiniModelPets);
        }
    }
    else if (!object->IsCorpse())
    {
        CancelDeferredRelease(object);
        SubmitSpriteJob(object, createInfo);
    }
    GetService<IObjectManagerWaypoints>().OnObjectPlaced(object);
    return object;
}

void QMObjectManager::SubmitSpriteJob(const QMObjectPtr& object, const QMObjectCreateInfo& createInfo)
{
    int32_t distance = 0;
    if (const QMObjectPtr player = GetPlayer())
    {
        const QMCellPosition p = player->GetPosition();
        const double dx = static_cast<double>(createInfo.x) - p.x;
        const double dy = static_cast<double>(createInfo.y) - p.y;
        distance = static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
    }
    if (thread_monitor::ThreadManager::GetScheduler() == nullptr || weak_from_this().expired())
    {
        // Without job threads the components are made at once, under the job's conditions.
        QMObjectCreateInfo copy = createInfo;
        AttachRenderingComponents(0, copy.corpseAnimFlag, object, ResolveDefinition(copy));
        if (object->GetContainerId() == 0 && object->GetWearerId() == 0)
        {
            ShowGraphicsNode(object);
        }
        if (object->GetContainerId() == 0)
        {
            CreateLightNode(object);
        }
        return;
    }
    auto* const request =
        new DynamicSpriteBuilderRequest(weak_from_this(), object, createInfo, distance, GetPlayerRace());
    request->SetCompletionCallback(new JobRequest::CompletionDeleter());
    request->Submit();
}

QMObjectPtr QMObjectManager::CreatePlayer(QMObjectCreateInfo& createInfo)
{
    if (const QMObjectPtr previous = GetPlayer())
    {
        if (!DeleteObject(previous->GetId()))
        {
            WorldDebugPrintf("Failed to delete pre-existing player:\n%s\n", "error");
        }
    }
    const QMObjectPtr player = CreateOrReplace(createInfo);
    if (player == nullptr)
    {
        // Without a definition for the body or the fallback type there is no player to set up.
        WorldDebugPrintf("Failed to create the player object id %u (type %u)\n", ObjectIdLow(createInfo.id),
                         createInfo.type);
        return nullptr;
    }
    {
        CriticalSectionLock lock(m_objectLock);
        m_player = player;
    }
    player->RemoveComponent(kComponentMovement);
    player->RemoveComponent(kComponentStatus);

    const std::shared_ptr<const IQMObjectDefinition> definition = ResolveDefinition(createInfo);
    AttachAndAdd(player, kComponentMovement, GetService<IObjectManagerComponents>().CreatePlayerMovement(),
                 definition);
    if (AttachAndAdd(player, kComponentStatus, std::make_shared<QMObjectComponentPlayerStatus>(),
                     definition) &&
        GetService<IObjectManagerInterface>().IsMobileStatusRegistered(player->GetId()))
    {
        GetService<IObjectManagerGameSystems>().SendStatusRequest(player->GetId());
    }
    AddToGrid(createInfo.x, createInfo.y, player);
    AttachAndAdd(player, kComponentSkill, std::make_shared<QMObjectComponentSkill>(), definition);

    if (IQMRenderingServices* const rendering = ServiceSlot<IQMRenderingServices>::GetInstalled())
    {
        if (IsDeadBodyType(createInfo.type))
        {
            rendering->StartDeathEffects();
        }
        else
        {
            rendering->StopDeathEffects();
        }
        rendering->AttachStencilEffect(player);
    }
    return player;
}

void QMObjectManager::TakeOutOfContainer(const QMObjectPtr& object)
{
    const uint64_t containerId = object->GetContainerId();
    if (containerId == 0)
    {
        return;
    }
    if (const QMObjectPtr container = FindObject(containerId))
    {
        if (auto component = std::dynamic_pointer_cast<QMObjectComponentContainer>(
                container->GetComponent(kComponentContainer)))
        {
            component->RemoveItem(object->GetId());
        }
    }
    GetService<IObjectManagerInterface>().UpdateMiniModel(containerId, kMiniModelContainer);
    GetService<IObjectManagerInterface>().UpdateMiniModel(object->GetId(), kMiniModelObjectInfo);
}

bool QMObjectManager::DeleteObject(uint64_t id)
{
    const QMObjectPtr object = FindObject(id);
    if (object == nullptr)
    {
        return false;
    }
    const bool wasMobile = object->IsMobile();
    if (object->GetWearerId() != 0)
    {
        GetService<IObjectManagerComponents>().RemoveFromWearer(object);
    }
    TakeOutOfContainer(object);
    if (object->HasComponent(kComponentMulti))
    {
        GetService<IObjectManagerMultis>().RemoveMulti(id);
    }
    GetService<IObjectManagerUserActions>().OnTargetGone(id);
    if (object->CountsAsMobile() || (wasMobile && !GetService<IObjectManagerGameSystems>().IsPartyMember(id)))
    {
        GetService<IObjectManagerUserActions>().CloseHealthBars(id);
    }
    if (GetService<IObjectManagerInterface>().ItemPropertiesShows(id))
    {
        GetService<IObjectManagerInterface>().ClearItemProperties();
    }
    if (object->IsServerObject())
    {
        RemoveFromGrid(id);
    }
    {
        CriticalSectionLock lock(m_objectLock);
        m_objects.erase(id);
        ObjectsChanged();
    }
    if (object->IsCorpse())
    {
        // The owner record would otherwise outlive every corpse of the session.
        CriticalSectionLock lock(m_corpseLock);
        m_corpseOwners.erase(id);
    }
    if (wasMobile)
    {
        char name[128];
        std::snprintf(name, sizeof(name), "ChatOverhead%u", ObjectIdLow(id));
        GetService<IObjectManagerInterface>().DestroyWindowIfExists(name);
        GetService<IObjectManagerInterface>().ClosePaperdoll(id);
        object->RemoveComponent(kComponentGraphics);
        object->RemoveComponent(kComponentEquipment);
    }
    return true;
}

void QMObjectManager::DetachObject(const QMObjectPtr& object)
{
    if (object == nullptr)
    {
        return;
    }
    auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(object->GetComponent(kComponentGraphics));
    if (graphics != nullptr && graphics->IsBuilt())
    {
        graphics->Unbuild();
    }
    if (auto effects = std::dynamic_pointer_cast<IQMObjectEffects>(object->GetComponent(kComponentEffects)))
    {
        effects->SetEffectsVisible(1);
    }
    if (object->IsMobile())
    {
        return;
    }
    TakeOutOfContainer(object);
    if (GetService<IObjectManagerInterface>().ItemPropertiesShows(object->GetId()))
    {
        GetService<IObjectManagerInterface>().ClearItemProperties();
    }
    CriticalSectionLock lock(m_releaseLock);
    m_deferredRelease.push_front(object);
}

void QMObjectManager::CancelDeferredRelease(const QMObjectPtr& object)
{
    if (object == nullptr)
    {
        return;
    }
    const uint64_t id = object->GetId();
    CriticalSectionLock lock(m_releaseLock);
    for (auto it = m_deferredRelease.begin(); it != m_deferredRelease.end(); ++it)
    {
        if (*it != nullptr && (*it)->GetId() == id)
        {
            m_deferredRelease.erase(it);
            return;
        }
    }
}

size_t QMObjectManager::GetDeferredReleaseCount()
{
    CriticalSectionLock lock(m_releaseLock);
    return m_deferredRelease.size();
}

void QMObjectManager::RemoveObjects(const std::vector<QMObjectPtr>& objects)
{
    CriticalSectionLock lock(m_objectLock);
    for (const QMObjectPtr& object : objects)
    {
        if (object != nullptr)
        {
            m_objects.erase(object->GetId());
        }
    }
    ObjectsChanged();
}

void QMObjectManager::ClearObjectsExceptPlayer()
{
    std::map<uint64_t, QMObjectPtr> dropped;
    {
        CriticalSectionLock lock(m_objectLock);
        dropped.swap(m_objects);
        if (m_player != nullptr)
        {
            m_objects[m_player->GetId()] = m_player;
        }
        ObjectsChanged();
    }
    // The dropped objects die here, outside the lock.
}

void QMObjectManager::QueueChunkObjects(int32_t chunkX, int32_t chunkY)
{
    std::vector<QMObjectPtr> found;
    {
        CriticalSectionLock lock(m_gridLock);
        for (const auto& [id, entry] : m_gridEntries)
        {
            if (entry->x >= chunkX && entry->x < chunkX + 32 && entry->y >= chunkY && entry->y < chunkY + 32)
            {
                found.push_back(entry->object);
            }
        }
    }
    CriticalSectionLock lock(m_refreshLock);
    m_pendingRefresh.insert(m_pendingRefresh.end(), found.begin(), found.end());
}

void QMObjectManager::ProcessPendingRefresh()
{
    std::vector<QMObjectPtr> pending;
    {
        CriticalSectionLock lock(m_refreshLock);
        pending.swap(m_pendingRefresh);
    }
    for (const QMObjectPtr& object : pending)
    {
        if (object == nullptr)
        {
            continue;
        }
        if (const QMObjectComponentPtr component = object->GetComponent(kComponentGraphics))
        {
            auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(component);
            if (graphics == nullptr || graphics->GetKind() == kGraphicsMobileAnimation ||
                !graphics->IsBuilt())
            {
                continue;
            }
            if (graphics->GetKind() == kGraphicsSprite)
            {
                graphics->RefreshPlacement();
            }
        }
        if (const QMObjectComponentPtr effects = object->GetComponent(kComponentEffects))
        {
            effects->OnObjectChanged(kChangePosition);
        }
        if (const QMObjectComponentPtr lighting = object->GetComponent(kComponentLighting))
        {
            lighting->OnObjectChanged(kChangePosition);
        }
    }
}

void QMObjectManager::RunDeferredRelease(float seconds)
{
    m_releaseElapsed += seconds;
    if (!(m_releaseElapsed > kReleasePeriod))
    {
        return;
    }
    m_releaseElapsed = 0.0f;
    std::vector<QMObjectPtr> released;
    {
        CriticalSectionLock lock(m_releaseLock);
        const auto count = static_cast<uint32_t>(m_deferredRelease.size());
        const uint32_t share = static_cast<uint32_t>(static_cast<float>(count) * kReleaseFraction) + 1;
        const uint32_t n = share > kReleaseMinimum ? share : kReleaseMinimum;
        for (uint32_t i = 0; i < n && !m_deferredRelease.empty(); ++i)
        {
            released.push_back(std::move(m_deferredRelease.back()));
            m_deferredRelease.pop_back();
        }
    }
    // Objects die here, on the main thread and outside the lock.
}

bool QMObjectManager::Update(float seconds)
{
    CommitFinishedSprites();
    GetService<IObjectManagerMultis>().Update();
    ProcessPendingRefresh();
    GetService<IObjectManagerInterface>().UpdateItemProperties();
    RunDeferredRelease(seconds);
    return true;
}

bool QMObjectManager::IsCorpseKnown(uint64_t corpseId)
{
    CriticalSectionLock lock(m_corpseLock);
    return m_corpseOwners.count(corpseId) != 0;
}

void QMObjectManager::SetCorpseOwner(uint64_t corpseId, uint64_t mobileId)
{
    CriticalSectionLock lock(m_corpseLock);
    m_corpseOwners[corpseId] = mobileId;
}

bool QMObjectManager::TakeJustDied(uint64_t corpseId)
{
    CriticalSectionLock lock(m_corpseLock);
    auto owner = m_corpseOwners.find(corpseId);
    return owner != m_corpseOwners.end() && m_justDied.erase(owner->second) != 0;
}

uint64_t QMObjectManager::GetCorpseOwner(uint64_t corpseId)
{
    CriticalSectionLock lock(m_corpseLock);
    auto found = m_corpseOwners.find(corpseId);
    return found != m_corpseOwners.end() ? found->second : 0;
}

void QMObjectManager::RegisterHandlers()
{
    {
        CriticalSectionLock lock(m_gridLock);
        m_columnKeys.fill(-1);
        m_rowKeys.fill(-1);
    }
    BindMessageHandlers();
    GetService<IObjectManagerInterface>().SetMountedObjIdVariable(0);
    m_mountedObjectId = 0;
    GetService<IObjectManagerMultis>().StartMultiManager();
    GetService<IObjectManagerWaypoints>().StartWaypointManager();
    GetService<IObjectManagerShell>().CopyAnimationSettings();
}

void QMObjectManager::Shutdown()
{
    GetService<IObjectManagerMultis>().StopMultiManager();
    GetService<IObjectManagerWaypoints>().StopWaypointManager();
    ReleaseEverything();
}

void QMObjectManager::ReleaseEverything()
{
    // Everything is moved out under the locks and dies after them, so that components that call
    // back into the manager while they are destroyed find it consistent.
    QMObjectPtr player;
    std::map<uint64_t, QMObjectPtr> objects;
    std::map<uint64_t, std::unique_ptr<GridEntry>> entries;
    std::list<QMObjectPtr> released;
    {
        CriticalSectionLock lock(m_objectLock);
        player.swap(m_player);
        objects.swap(m_objects);
        ObjectsChanged();
    }
    {
        CriticalSectionLock lock(m_gridLock);
        for (GridCell& cell : m_cells)
        {
            cell.entries.clear();
            cell.stacks.clear();
        }
        entries.swap(m_gridEntries);
    }
    {
        CriticalSectionLock lock(m_releaseLock);
        released.swap(m_deferredRelease);
    }
    {
        CriticalSectionLock lock(m_refreshLock);
        m_pendingRefresh.clear();
    }
    {
        CriticalSectionLock lock(m_corpseLock);
        m_corpseOwners.clear();
        m_justDied.clear();
    }
}

std::shared_ptr<IQMObjectComponent> GetMovementComponent(QMObjectManager* manager)
{
    if (manager == nullptr)
    {
        return nullptr;
    }
    const QMObjectPtr player = manager->GetPlayer();
    return player != nullptr ? player->GetComponent(kComponentMovement) : nullptr;
}

uint16_t GetItemDisplayGraphic(uint32_t type, uint32_t amount)
{
    QMObjectManager* const manager = GetObjectManager();
    const std::shared_ptr<const IQMObjectDefinition> definition =
        manager != nullptr ? manager->GetObjectDefinition(type)
                           : GetService<IObjectManagerDefinitions>().GetObjectDefinition(type);
    return static_cast<uint16_t>(definition != nullptr ? definition->GetArtForAmount(amount) : type);
}

QMObjectManager* CreateObjectManager()
{
    std::lock_guard<std::mutex> lock(g_managerLock);
    if (g_objectManager == nullptr)
    {
        g_objectManager = std::make_shared<QMObjectManager>();
        g_objectManagerAddress.store(g_objectManager.get(), std::memory_order_release);
        ServiceSlot<IObjectDirectory>::Install(g_objectManager.get());
    }
    return g_objectManager.get();
}

QMObjectManager* GetObjectManager()
{
    return g_objectManagerAddress.load(std::memory_order_acquire);
}

std::shared_ptr<QMObjectManager> GetObjectManagerShared()
{
    std::lock_guard<std::mutex> lock(g_managerLock);
    return g_objectManager;
}

void DestroyObjectManager()
{
    std::shared_ptr<QMObjectManager> manager;
    {
        std::lock_guard<std::mutex> lock(g_managerLock);
        manager.swap(g_objectManager);
        g_objectManagerAddress.store(nullptr, std::memory_order_release);
        ServiceSlot<IObjectDirectory>::Remove(manager.get());
    }
    if (manager != nullptr)
    {
        manager->Shutdown();
    }
}
