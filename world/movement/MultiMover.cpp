// Moving multis: the mover's steps and the registry of movers.
#include "world/movement/MultiMover.h"

#include "engine/core/NiNode.h"
#include "world/data/QMWorldManager.h"
#include "world/movement/QMMove.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentMovement.h"
#include "world/objects/QMObjectComponentMovementMobile.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>
#include <vector>

namespace
{
std::unique_ptr<MultiMoverRegistry> g_multiMoverRegistry;

QMObjectPtr FindMoverObject(uint64_t id)
{
    QMObjectManager* const objects = GetObjectManager();
    return objects != nullptr ? objects->FindObject(id) : nullptr;
}

uint64_t MoverPlayerId()
{
    QMObjectManager* const objects = GetObjectManager();
    const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
    return player != nullptr ? player->GetId() : 0;
}

std::shared_ptr<QMObjectComponentMovement> MoverMovementOf(const QMObjectPtr& object)
{
    return std::dynamic_pointer_cast<QMObjectComponentMovement>(object->GetComponent(kComponentMovement));
}

NiPoint3 MoverDepthBias(float amount)
{
    const IWorldViewerAccess* const viewer = ServiceSlot<IWorldViewerAccess>::GetInstalled();
    const NiPoint3 bias = viewer != nullptr ? viewer->GetDepthBias() : NiPoint3(0.0f, 0.0f, 0.0f);
    const float scale = -0.001f * amount;
    return NiPoint3(bias.x * scale, bias.y * scale, bias.z * scale);
}

NiPoint3 CellAsFloats(const QMCellPosition& cell)
{
    return NiPoint3(static_cast<float>(cell.x), static_cast<float>(cell.y), static_cast<float>(cell.z));
}

// Boarding or leaving changes how a tile's graphics are built: a shown sprite-like component
// leaves the scene, is rebuilt for the new multi id and hangs in the pick layer again.
void SetMultiIdRebuildingGraphics(const QMObjectPtr& object, uint64_t multiId)
{
    const auto graphics =
        std::dynamic_pointer_cast<IQMObjectGraphics>(object->GetComponent(kComponentGraphics));
    const bool rebuild = graphics != nullptr && graphics->IsVisible() &&
                         graphics->GetKind() != kGraphicsMobileAnimation &&
                         graphics->GetKind() != kGraphicsCorpseAnimation;
    if (!rebuild)
    {
        object->SetMultiId(multiId);
        return;
    }
    graphics->Unbuild();
    object->SetMultiId(multiId);
    graphics->Build();
    IQMRenderingServices* const rendering = ServiceSlot<IQMRenderingServices>::GetInstalled();
    if (!graphics->IsVisible() || rendering == nullptr)
    {
        return;
    }
    rendering->LockLayerExclusive(kSceneLayerPick);
    if (NiNode* const root = rendering->GetLayerRoot(kSceneLayerPick))
    {
        graphics->AttachToNode(root, false);
        root->Update(0.0f);
    }
    rendering->UnlockLayer(kSceneLayerPick);
}
} // namespace

float MultiMover::GetStepDuration(int32_t speed)
{
    switch (speed)
    {
    case 1:
    case 2:
        return 1.0f;
    case 3:
        return 0.5f;
    case 4:
        return 0.25f;
    default:
        return 0.0f;
    }
}

bool MultiMover::IsValid() const
{
    if (m_speed >= kFirstInvalidSpeed)
    {
        return false;
    }
    const QMObjectPtr multi = FindMoverObject(m_id);
    return multi != nullptr && multi->HasComponent(kComponentMulti);
}

void MultiMover::Stop()
{
    if (m_speed != 0)
    {
        m_speed = 0;
        m_nudge = 0.0f;
    }
    ReleaseCarried();
}

void MultiMover::FindCarried(QMObjectManager& objects)
{
    // Read first: a change while the objects are looked up shows at the next comparison.
    m_carriedVersion = objects.GetDirectoryVersion();
    m_carried.clear();
    m_carried.reserve(m_passengers.size());
    for (const auto& entry : m_passengers)
    {
        if (QMObjectPtr object = objects.FindObject(entry.first))
        {
            const uint64_t componentsVersion = object->GetComponentsVersion();
            auto movement = MoverMovementOf(object);
            m_carried.push_back(
                Carried{entry.first, std::move(object), std::move(movement), componentsVersion});
        }
    }
}

void MultiMover::ReleaseCarried()
{
    m_carriedVersion = kCarriedStale;
    if (!m_movingCarried)
    {
        m_carried.clear();
    }
}

bool MultiMover::StartStep(int32_t speed, const QMCellPosition& position, const MultiPassengerMap& positions)
{
    if (!IsValid())
    {
        return false;
    }
    const float running = GetStepDuration(m_speed);
    if (m_speed != 0 && m_elapsed < running)
    {
        m_elapsed = running;
        Advance(0.0f);
    }
    m_speed = speed;
    m_elapsed = 0.0f;
    const QMObjectPtr multi = FindMoverObject(m_id);
    if (multi == nullptr)
    {
        return false;
    }
    m_start = CellAsFloats(multi->GetPosition());
    m_end = CellAsFloats(position);

    for (const auto& [id, stored] : m_passengers)
    {
        if (positions.count(id) != 0)
        {
            continue;
        }
        if (const QMObjectPtr object = FindMoverObject(id))
        {
            SetMultiIdRebuildingGraphics(object, 0);
            if (const auto movement = MoverMovementOf(object))
            {
                // Left on board without a carrier, it would keep sliding with the boat.
                movement->SetCarrier(0, stored.x, stored.y, stored.z);
            }
        }
    }
    m_passengers.clear();
    ReleaseCarried();

    const uint64_t playerId = MoverPlayerId();
    for (const auto& [id, cell] : positions)
    {
        if (const QMObjectPtr object = FindMoverObject(id))
        {
            if (object->GetMultiId() != m_id)
            {
                SetMultiIdRebuildingGraphics(object, m_id);
            }
            if (const auto movement = MoverMovementOf(object))
            {
                if (movement->GetMovementKind() == 0)
                {
                    if (auto* const mobile = dynamic_cast<QMObjectComponentMovementMobile*>(movement.get()))
                    {
                        mobile->FinishMoves();
                    }
                }
                movement->SetCarrier(m_id, cell.x, cell.y, cell.z);
            }
        }
        if (id == playerId && playerId != 0)
        {
            if (QMObjectManager* const objects = GetObjectManager())
            {
                objects->SetGridCenter(cell.x, cell.y);
            }
        }
        m_passengers[id] = cell;
    }
    return true;
}

bool MultiMover::Advance(float time)
{
    const QMObjectPtr multi = FindMoverObject(m_id);
    const float duration = GetStepDuration(m_speed);
    if (multi == nullptr || duration == 0.0f)
    {
        return false;
    }
    const bool started = m_elapsed == 0.0f;
    m_elapsed = std::min(m_elapsed + time, duration);
    if (m_elapsed < duration)
    {
        m_nudge = kStepNudge;
        const float t = std::min(m_elapsed / duration, 1.0f);
        const NiPoint3 cell = m_start + (m_end - m_start) * t;
        const NiPoint3 p = CellToWorld(cell) + MoverDepthBias(kStepNudge);
        const NiPoint3 delta = p - multi->GetWorldPosition();
        QMObjectManager& objects = *GetObjectManager(); // it found the multi
        size_t next = 0;
        m_movingCarried = true;
        for (;;)
        {
            if (m_carriedVersion != objects.GetDirectoryVersion())
            {
                // Objects came or went, before or during this frame: look the passengers up
                // again and go on after the last one moved.
                const uint64_t lastMoved = next > 0 ? m_carried[next - 1].id : 0;
                FindCarried(objects);
                next =
                    next == 0
                        ? 0
                        : static_cast<size_t>(std::upper_bound(m_carried.begin(), m_carried.end(), lastMoved,
                                                               [](uint64_t id, const Carried& carried)
                                                               { return id < carried.id; }) -
                                              m_carried.begin());
            }
            if (next >= m_carried.size())
            {
                break;
            }
            // Held by the list, which only changes at the top of this loop (a release from a
            // callback only marks it stale).
            Carried& carried = m_carried[next++];
            const QMObjectPtr& object = carried.object;
            object->SetWorldPosition(object->GetWorldPosition() + delta);
            if (object->GetComponentsVersion() != carried.componentsVersion)
            {
                carried.componentsVersion = object->GetComponentsVersion();
                carried.movement = MoverMovementOf(object);
            }
            if (carried.movement != nullptr)
            {
                carried.movement->AddWorldOffset(delta.x, delta.y, delta.z);
            }
        }
        m_movingCarried = false;
        if (m_carriedVersion == kCarriedStale)
        {
            m_carried.clear();
        }
        return started;
    }
    CompleteStep();
    return true;
}

void MultiMover::CompleteStep()
{
    m_speed = 0;
    ReleaseCarried();
    QMObjectManager* const objects = GetObjectManager();
    const uint64_t playerId = MoverPlayerId();
    for (const auto& [id, stored] : m_passengers)
    {
        const QMObjectPtr object = FindMoverObject(id);
        if (object == nullptr)
        {
            continue;
        }
        const QMCellPosition cell = object->GetPosition();
        const QMCellPosition d{stored.x - cell.x, stored.y - cell.y, stored.z - cell.z};
        object->SetPosition(stored);
        if (id == playerId && playerId != 0)
        {
            if (QMWorldManager* const world = GetWorldManager())
            {
                world->SetCenter(stored.x, stored.y);
            }
        }
        if (!object->HasComponent(kComponentMulti) && objects != nullptr)
        {
            objects->MoveInGrid(object);
        }
        if (const auto movement = MoverMovementOf(object))
        {
            movement->AddCellOffset(d.x, d.y, d.z);
            movement->AddWorldOffset(0.0f, 0.0f, 0.0f);
            movement->SetCarrier(0, stored.x, stored.y, stored.z);
        }
    }
    m_nudge = 0.0f;
    int32_t x = 0;
    int32_t y = 0;
    if (objects != nullptr && objects->GetGridCenter(x, y))
    {
        GetService<IObjectManagerMultis>().UpdateVisibleMultis(x, y);
    }
}

MultiMover* MultiMoverRegistry::Create(uint64_t id)
{
    auto mover = std::make_shared<MultiMover>(id);
    if (!mover->IsValid())
    {
        return nullptr;
    }
    MultiMover* const stored = mover.get();
    m_movers[id] = std::move(mover);
    return stored;
}

MultiMover* MultiMoverRegistry::Find(uint64_t id)
{
    const auto found = m_movers.find(id);
    return found != m_movers.end() ? found->second.get() : nullptr;
}

MultiMover* MultiMoverRegistry::FindOrCreate(uint64_t id)
{
    MultiMover* const found = Find(id);
    return found != nullptr ? found : Create(id);
}

std::shared_ptr<MultiMover> MultiMoverRegistry::Hold(uint64_t id)
{
    const auto found = m_movers.find(id);
    return found != m_movers.end() ? found->second : nullptr;
}

void MultiMoverRegistry::Stop(uint64_t id)
{
    if (MultiMover* const mover = Find(id))
    {
        mover->Stop();
    }
}

void MultiMoverRegistry::Remove(uint64_t id)
{
    m_movers.erase(id);
}

void MultiMoverRegistry::AddPassenger(uint64_t carrierId, uint64_t passengerId,
                                      const QMCellPosition& position)
{
    MultiMover* const mover = Find(carrierId);
    if (mover == nullptr)
    {
        return;
    }
    if (const QMObjectPtr object = FindMoverObject(passengerId))
    {
        float amount = mover->GetNudge();
        if (const auto movement = MoverMovementOf(object))
        {
            movement->SetCarrier(carrierId, position.x, position.y, position.z);
            amount += MultiMover::kCarriedNudge;
        }
        object->SetWorldPosition(object->GetWorldPosition() + MoverDepthBias(amount));
    }
    mover->SetPassenger(passengerId, position);
}

void MultiMoverRegistry::RemovePassenger(uint64_t carrierId, uint64_t passengerId)
{
    MultiMover* const mover = Find(carrierId);
    if (mover == nullptr)
    {
        return;
    }
    const auto found = mover->GetPassengers().find(passengerId);
    if (found == mover->GetPassengers().end())
    {
        return;
    }
    const QMCellPosition stored = found->second;
    if (const QMObjectPtr object = FindMoverObject(passengerId))
    {
        if (const auto movement = MoverMovementOf(object))
        {
            movement->SetCarrier(0, stored.x, stored.y, stored.z);
        }
    }
    mover->ErasePassenger(passengerId);
}

float MultiMoverRegistry::GetNudge(uint64_t carrierId)
{
    const MultiMover* const mover = Find(carrierId);
    return mover != nullptr ? mover->GetNudge() : 0.0f;
}

bool MultiMoverRegistry::Update(float seconds)
{
    // A step may delete objects and with them movers: walk a snapshot.
    std::vector<std::shared_ptr<MultiMover>> movers;
    movers.reserve(m_movers.size());
    for (const auto& entry : m_movers)
    {
        movers.push_back(entry.second);
    }
    bool redraw = false;
    for (const std::shared_ptr<MultiMover>& mover : movers)
    {
        if (mover->GetSpeed() != 0 && mover->IsValid() && mover->Advance(seconds))
        {
            redraw = true;
        }
    }
    if (redraw)
    {
        GetService<ObjectMessageServices>().RedrawRadar();
    }
    return redraw;
}

MultiMoverRegistry* CreateMultiMoverRegistry()
{
    if (g_multiMoverRegistry == nullptr)
    {
        g_multiMoverRegistry = std::make_unique<MultiMoverRegistry>();
    }
    return g_multiMoverRegistry.get();
}

MultiMoverRegistry* GetMultiMoverRegistry()
{
    return g_multiMoverRegistry.get();
}

void DestroyMultiMoverRegistry()
{
    g_multiMoverRegistry.reset();
}
