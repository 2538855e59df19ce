// The movement manager's bindings, component registry, frame update and time sync, and the
// handlers of the small update messages (mobile and player updates, deletes, combatants, speed,
// facet and movement mode).
#include "world/movement/QMMovementManager.h"

#include "core/threads/Clock.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/MessageFieldWriters.h"
#include "net/core/QMCallback.h"
#include "world/movement/ObjectMessages.h"
#include "world/objects/MovementComponentOps.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/QMObjectComponentMovement.h"
#include "world/objects/QMObjectComponentMovementPlayer.h"
#include "world/objects/QMObjectManager.h"
#include "world/objects/StatusAccessors.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<QMMovementManager> g_manager;
bool g_speedUp = false;

constexpr uint16_t kSetFacetCommand = 0x08;
constexpr uint16_t kMoveModeCommand = 0x26;
constexpr uint16_t kSteeringCommand = 0x33;

} // namespace

int64_t WrapAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t WrapSub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

namespace
{
template <typename Ops> Ops* FindMovementOps(const QMObjectPtr& object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    return dynamic_cast<Ops*>(object->GetComponent(kComponentMovement).get());
}
} // namespace

void GetTimeOfDay(int64_t& seconds, int64_t& microseconds)
{
    const int64_t ms = GetService<IClock>().WallMs();
    seconds = ms / 1000;
    microseconds = (ms % 1000) * 1000;
}

int64_t GetLocalTimeMs()
{
    int64_t seconds = 0;
    int64_t microseconds = 0;
    GetTimeOfDay(seconds, microseconds);
    return (seconds * 1000000 + microseconds) / 1000;
}

int32_t DirectionFromVectorAngle(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
    {
        return kDirectionNone;
    }
    // Degrees clockwise from north (0, -1), in eight sectors of 45 centred on each direction.
    double degrees =
        std::atan2(static_cast<double>(dx), static_cast<double>(-dy)) * 180.0 / 3.14159265358979323846;
    if (degrees < 0.0)
    {
        degrees += 360.0;
    }
    return static_cast<int32_t>((degrees + 22.5) / 45.0) % 8;
}

void SetMovementSpeedUp(bool on)
{
    g_speedUp = on;
}

bool GetMovementSpeedUp()
{
    return g_speedUp;
}

QMNetMessageSendPtr BuildTimeSyncRequest(int64_t localMs)
{
    QMNetMessageSendPtr message = CreateGameMessage(0xF1, false);
    if (message != nullptr)
    {
        message->WriteUInt64(static_cast<uint64_t>(localMs));
    }
    return message;
}

void QMMovementManager::RegisterHandlers()
{
    using M = QMMovementManager;
    RegisterMessageHandler(0x20, MakeClassCallback(this, &M::Receive_PLAYER_UPDATE));
    RegisterMessageHandler(0x22, MakeClassCallback(this, &M::Receive_MOVE_OK));
    RegisterMessageHandler(0x21, MakeClassCallback(this, &M::Receive_BLOCKED_MOVE));
    RegisterMessageHandler(0x1A, MakeClassCallback(this, &M::Receive_ITEM));
    RegisterMessageHandler(0xF3, MakeClassCallback(this, &M::Receive_WORLD_OBJ));
    RegisterMessageHandler(0x77, MakeClassCallback(this, &M::Receive_MOBILE_UPDATE));
    RegisterMessageHandler(0x1D, MakeClassCallback(this, &M::Receive_DELETE_OBJ));
    RegisterMessageHandler(0x78, MakeClassCallback(this, &M::Receive_MOBILE));
    RegisterMessageHandler(0x32, MakeClassCallback(this, &M::Receive_SPEED_FLAG));
    RegisterMessageHandler(0x2F, MakeClassCallback(this, &M::Receive_COMBATANTS));
    RegisterMessageHandler(0xF2, MakeClassCallback(this, &M::Receive_TIME_SYNC));
    RegisterMessageHandler(0xF6, MakeClassCallback(this, &M::Receive_MULTI_MOVE));
    RegisterMessageHandler(0xF7, MakeClassCallback(this, &M::Receive_WORLD_OBJ_LIST));
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(kSetFacetCommand, MakeClassCallback(this, &M::Receive_SET_FACET));
        dispatcher->RegisterHandler(kMoveModeCommand, MakeClassCallback(this, &M::Receive_MOVE_MODE));
    }
}

bool QMMovementManager::Update(float seconds)
{
    ObjectMessageServices& services = GetService<ObjectMessageServices>();
    if (services.IsInWorld() && (services.GetAccountFlags() & kTimeSyncAccountFlag) != 0)
    {
        const int64_t now = GetLocalTimeMs();
        if (now - m_lastSyncRequest > kTimeSyncPeriodMs)
        {
            m_lastSyncRequest = now;
            m_immediateRetries = 0;
            SendTimeSyncRequest();
        }
    }
    m_serverNow = GetServerTimeMs();
    CriticalSectionLock lock(m_registryLock);
    for (size_t i = 0; i < m_components.size(); ++i)
    {
        m_components[i]->Update(seconds);
    }
    return true;
}

bool QMMovementManager::RegisterMovementComponent(QMObjectComponentMovement* component)
{
    if (component == nullptr)
    {
        return false;
    }
    CriticalSectionLock lock(m_registryLock);
    m_components.push_back(component);
    return true;
}

bool QMMovementManager::UnregisterMovementComponent(QMObjectComponentMovement* component)
{
    CriticalSectionLock lock(m_registryLock);
    m_components.erase(std::remove(m_components.begin(), m_components.end(), component), m_components.end());
    return true;
}

void QMMovementManager::ClearMoveList()
{
    m_components.clear();
}

size_t QMMovementManager::GetMovementComponentCount()
{
    CriticalSectionLock lock(m_registryLock);
    return m_components.size();
}

void QMMovementManager::SendTimeSyncRequest()
{
    ++m_syncRequestsSent;
    const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection();
    QMNetMessageSendPtr message = BuildTimeSyncRequest(GetLocalTimeMs());
    if (connection != nullptr && message != nullptr)
    {
        connection->Send(message);
    }
}

namespace
{
void SendOnGameConnection(const QMNetMessageSendPtr& message)
{
    const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection();
    if (connection != nullptr && message != nullptr)
    {
        connection->Send(message);
    }
}

QMObjectComponentMovementPlayer* FindPlayerMovement(const QMObjectPtr& player)
{
    return player != nullptr ? dynamic_cast<QMObjectComponentMovementPlayer*>(
                                   player->GetComponent(kComponentMovement).get())
                             : nullptr;
}
} // namespace

QMNetMessageSendPtr BuildMoveRequest(uint8_t direction, uint8_t sequence)
{
    QMNetMessageSendPtr message = CreateGameMessage(0x02, false);
    if (message != nullptr)
    {
        message->WriteUInt8(direction);
        message->WriteUInt8(sequence);
        message->WriteUInt32(0);
    }
    return message;
}

QMNetMessageSendPtr BuildTimedMoves(const std::vector<TimedMoveRecord>& batch)
{
    QMNetMessageSendPtr message = CreateGameMessage(0xF0, true);
    if (message == nullptr)
    {
        return nullptr;
    }
    message->WriteUInt8(static_cast<uint8_t>(batch.size()));
    for (const TimedMoveRecord& record : batch)
    {
        message->WriteUInt64(static_cast<uint64_t>(record.sendTime));
        message->WriteUInt64(static_cast<uint64_t>(record.dueTime));
        message->WriteUInt8(record.sequence);
        message->WriteUInt8(record.direction);
        message->WriteUInt32(static_cast<uint32_t>(record.speedIndex));
        message->WriteUInt32(static_cast<uint32_t>(record.x));
        message->WriteUInt32(static_cast<uint32_t>(record.y));
        message->WriteUInt32(static_cast<uint32_t>(record.z));
    }
    return message;
}

QMNetMessageSendPtr BuildResyncRequest()
{
    QMNetMessageSendPtr message = CreateGameMessage(0x22, false);
    if (message != nullptr)
    {
        message->WriteUInt8(0);
        message->WriteUInt8(0);
    }
    return message;
}

QMNetMessageSendPtr BuildSteeringNotice(uint32_t serial, uint8_t firstDirection, uint8_t secondDirection,
                                        uint8_t speed)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kSteeringCommand);
    if (message != nullptr)
    {
        message->WriteUInt32(serial);
        message->WriteUInt8(firstDirection);
        message->WriteUInt8(secondDirection);
        message->WriteUInt8(speed);
    }
    return message;
}

void QMMovementManager::SendMoveRequest(uint8_t direction, uint8_t sequence)
{
    SendOnGameConnection(BuildMoveRequest(direction, sequence));
}

void QMMovementManager::SendTimedMoves(const std::vector<TimedMoveRecord>& batch)
{
    SendOnGameConnection(BuildTimedMoves(batch));
}

void QMMovementManager::SendResyncRequest()
{
    SendOnGameConnection(BuildResyncRequest());
}

void QMMovementManager::SendSteeringNotice(uint8_t firstDirection, uint8_t secondDirection, uint8_t speed)
{
    QMObjectManager* const objects = GetObjectManager();
    const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
    const uint32_t serial = player != nullptr ? ObjectIdLow(player->GetId()) : 0;
    SendOnGameConnection(BuildSteeringNotice(serial, firstDirection, secondDirection, speed));
}

void QMMovementManager::Receive_MOVE_OK(QMNetMessageReceivePtr message)
{
    QMObjectManager* const objects = GetObjectManager();
    const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
    if (player == nullptr)
    {
        return;
    }
    const uint8_t sequence = ReadMessageU8(*message);
    ReadMessageU8(*message); // not used
    QMObjectComponentMovementPlayer* const movement = FindPlayerMovement(player);
    if (movement == nullptr)
    {
        return;
    }
    movement->OnMoveAcknowledged(sequence);
    GetService<ObjectMessageServices>().CheckCurrentTargetRange();
}

void QMMovementManager::Receive_BLOCKED_MOVE(QMNetMessageReceivePtr message)
{
    QMObjectManager* const objects = GetObjectManager();
    const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
    if (player == nullptr)
    {
        return;
    }
    const uint8_t sequence = ReadMessageU8(*message);
    const uint16_t x = ReadMessageU16(*message);
    const uint16_t y = ReadMessageU16(*message);
    const uint8_t direction = ReadMessageU8(*message);
    const auto z = static_cast<int8_t>(ReadMessageU8(*message));
    if (QMObjectComponentMovementPlayer* const movement = FindPlayerMovement(player))
    {
        movement->OnMoveRejected(sequence, x, y, z, direction & 0x7F);
    }
}

void QMMovementManager::Receive_TIME_SYNC(QMNetMessageReceivePtr message)
{
    const TimeSyncMessage m = ReadTimeSyncMessage(*message);
    const int64_t t4 = GetLocalTimeMs();
    // The times come from the server: wrap like two's-complement hardware instead of overflowing.
    const int64_t delay = WrapAdd(WrapSub(t4, m.t1), WrapSub(m.t3, m.t2));
    if (delay < kMaxSyncDelayMs)
    {
        m_clockOffset = WrapAdd(WrapSub(m.t2, m.t1), WrapSub(m.t3, t4)) / 2;
        m_immediateRetries = 0;
        return;
    }
    // A slow link would answer every retry too late: after a few, wait for the next period.
    if (m_immediateRetries < kMaxImmediateSyncRetries)
    {
        ++m_immediateRetries;
        SendTimeSyncRequest();
    }
}

void QMMovementManager::Receive_MOBILE_UPDATE(QMNetMessageReceivePtr message)
{
    const MobileUpdateMessage m = ReadMobileUpdateMessage(*message);
    const uint32_t serialFlag = (m.serial & 0x80000000u) != 0 ? 1 : 0;
    const uint32_t bodyFlag = (m.body & 0x8000) != 0 ? 1 : 0;
    ObjectUpdateArgs args;
    args.id = MakeObjectId(m.serial & 0x7FFFFFFFu, 0);
    args.graphic = (m.body & 0x7FFFu) + kMobileTypeBase;
    args.graphicIncrement = bodyFlag;
    args.amount = serialFlag;
    args.position = QMCellPosition{m.x, m.y, m.z};
    args.direction = m.direction;
    args.hue = m.hue;
    args.statusFlags = m.statusFlags;
    args.kind = 0;
    args.createMarker = 1;
    CreateOrUpdateObject(args);
    SetObjectNotoriety(args.id, static_cast<uint8_t>(m.notoriety));
}

void QMMovementManager::Receive_PLAYER_UPDATE(QMNetMessageReceivePtr message)
{
    ObjectMessageServices& services = GetService<ObjectMessageServices>();
    if (!services.IsInPlayState())
    {
        return;
    }
    const PlayerUpdateMessage m = ReadPlayerUpdateMessage(*message);
    ObjectUpdateArgs args;
    args.id = MakeObjectId(m.serial, 0);
    args.graphic = m.body;
    args.graphicIncrement = m.graphicIncrement;
    args.amount = 1;
    args.position = QMCellPosition{m.x, m.y, m.z};
    args.direction = m.direction;
    args.hue = m.hue;
    args.statusFlags = m.statusFlags;
    args.kind = 0;
    args.createMarker = 1;
    CreateOrUpdateObject(args);

    QMObjectManager* const objects = GetObjectManager();
    const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
    if (player != nullptr && player->GetId() == args.id)
    {
        if (IPlayerMovementOps* ops = FindMovementOps<IPlayerMovementOps>(player))
        {
            ops->SetPlayerPosition(m.x, m.y, m.z, m.direction & 0x7F);
        }
        services.EndWeatherEffect();
    }
}

void QMMovementManager::Receive_DELETE_OBJ(QMNetMessageReceivePtr message)
{
    QMObjectManager* const objects = GetObjectManager();
    if (objects == nullptr)
    {
        return;
    }
    const uint64_t id = MakeObjectId(ReadMessageU32(*message), 0);
    if (id == objects->GetPlayerId())
    {
        return;
    }
    objects->DeleteObject(id);
}

void QMMovementManager::Receive_COMBATANTS(QMNetMessageReceivePtr message)
{
    ReadMessageU8(*message); // not used
    const uint64_t attacker = MakeObjectId(ReadMessageU32(*message), 0);
    const uint64_t defender = MakeObjectId(ReadMessageU32(*message), 0);
    QMObjectManager* const objects = GetObjectManager();
    const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
    if (player == nullptr || player->GetId() != attacker)
    {
        return;
    }
    const QMObjectPtr target = objects->FindObject(defender);
    if (target == nullptr)
    {
        return;
    }
    const QMCellPosition from = player->GetPosition();
    const QMCellPosition to = target->GetPosition();
    const int32_t direction = DirectionFromVectorAngle(to.x - from.x, to.y - from.y);
    if (direction == player->GetDirection())
    {
        return;
    }
    IPlayerMovementOps* const ops = FindMovementOps<IPlayerMovementOps>(player);
    if (ops != nullptr && ops->IsActiveQueueEmpty())
    {
        ops->RequestStep(direction, 0);
    }
}

void QMMovementManager::Receive_SPEED_FLAG(QMNetMessageReceivePtr message)
{
    SetMovementSpeedUp(ReadMessageU8(*message) != 0);
}

void QMMovementManager::Receive_SET_FACET(QMNetMessageReceivePtr message)
{
    ObjectMessageServices& services = GetService<ObjectMessageServices>();
    if (!services.IsInPlayState())
    {
        return;
    }
    const uint8_t facet = ReadMessageU8(*message);
    if (services.GetCurrentFacet() == facet)
    {
        return;
    }
    services.SetFacet(facet);
}

void QMMovementManager::Receive_MOVE_MODE(QMNetMessageReceivePtr message)
{
    const uint8_t bits = ReadMessageU8(*message);
    QMObjectManager* const objects = GetObjectManager();
    if (objects == nullptr)
    {
        return;
    }
    if (IPlayerMovementOps* ops = FindMovementOps<IPlayerMovementOps>(objects->GetPlayer()))
    {
        ops->SetSpeedModeBits(bits);
    }
}

QMMovementManager* CreateMovementManager()
{
    if (g_manager == nullptr)
    {
        g_manager = std::make_unique<QMMovementManager>();
    }
    return g_manager.get();
}

QMMovementManager* GetMovementManager()
{
    return g_manager.get();
}

void DestroyMovementManager()
{
    if (g_manager != nullptr)
    {
        g_manager->ClearMoveList();
    }
    g_manager.reset();
}
