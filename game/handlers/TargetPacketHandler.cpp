// Target requests and attack confirmations, and the target, attack and use requests.
#include "game/handlers/TargetPacketHandler.h"

#include "game/handlers/HandlerServices.h"
#include "game/handlers/MultiPreview.h"
#include "game/handlers/PlayerRequests.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageFieldWriters.h"
#include "net/core/QMCallback.h"

namespace
{

struct TargetRequest
{
    uint8_t targetKind = 0;
    uint32_t cursorId = 0;
    uint8_t cursorFlag = 0;
    uint32_t targetId = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t z = 0;
    uint16_t value = 0;
};

struct MultiTargetRequest
{
    uint8_t targetKind = 0;
    uint32_t cursorId = 0;
    uint16_t multiId = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t z = 0;
    uint32_t hue = 0;
};

TargetRequest ReadTargetRequest(QMNetMessageReceive& message)
{
    TargetRequest request;
    message.ReadUInt8(request.targetKind);
    message.ReadUInt32(request.cursorId);
    message.ReadUInt8(request.cursorFlag);
    message.ReadUInt32(request.targetId);
    message.ReadUInt16(request.x);
    message.ReadUInt16(request.y);
    message.ReadUInt16(request.z);
    message.ReadUInt16(request.value);
    return request;
}

MultiTargetRequest ReadMultiTargetRequest(QMNetMessageReceive& message)
{
    MultiTargetRequest request;
    message.ReadUInt8(request.targetKind);
    message.ReadUInt32(request.cursorId);
    // A target id, x, y, z and value laid out as in 0x6C; the request ignores them.
    uint32_t ignored32 = 0;
    uint16_t ignored16 = 0;
    message.ReadUInt32(ignored32);
    for (int i = 0; i < 4; ++i)
        message.ReadUInt16(ignored16);
    message.ReadUInt16(request.multiId);
    message.ReadUInt16(request.x);
    message.ReadUInt16(request.y);
    message.ReadUInt16(request.z);
    message.ReadUInt32(request.hue);
    return request;
}

uint32_t ReadObjectId(QMNetMessageReceive& message)
{
    uint32_t id = 0;
    message.ReadUInt32(id);
    return id;
}

ITargetingService* Targeting()
{
    return ServiceSlot<ITargetingService>::GetInstalled();
}

} // namespace

void TargetPacketHandler::RegisterHandlers()
{
    RegisterMessageHandler(kTargetMessageId, MakeClassCallback(this, &TargetPacketHandler::OnTargetRequest));
    RegisterMessageHandler(kMultiTargetMessageId,
                           MakeClassCallback(this, &TargetPacketHandler::OnMultiTargetRequest));
    RegisterMessageHandler(kAttackConfirmedMessageId,
                           MakeClassCallback(this, &TargetPacketHandler::OnAttackConfirmed));
}

void TargetPacketHandler::OnTargetRequest(QMNetMessageReceivePtr message)
{
    const TargetRequest request = ReadTargetRequest(*message);
    ITargetingService* targeting = Targeting();
    if (targeting == nullptr)
        return;
    if (request.cursorFlag == kCancelTargetFlag)
        targeting->CancelTargetCursor();
    else
        targeting->BeginServerTargetCursor(request.cursorId, request.targetKind, request.cursorFlag);
}

void TargetPacketHandler::OnMultiTargetRequest(QMNetMessageReceivePtr message)
{
    const MultiTargetRequest request = ReadMultiTargetRequest(*message);
    if (ITargetingService* targeting = Targeting())
        targeting->BeginServerTargetCursor(request.cursorId, request.targetKind, 0);
    BeginMultiPlacementPreview(request.multiId, static_cast<int16_t>(request.x),
                               static_cast<int16_t>(request.y), static_cast<int16_t>(request.z),
                               static_cast<uint16_t>(request.hue));
}

void TargetPacketHandler::OnAttackConfirmed(QMNetMessageReceivePtr message)
{
    const uint64_t id = ReadObjectId(*message);
    ITargetingService* targeting = Targeting();
    if (targeting == nullptr || !targeting->IsObjectInRange(kAttackConfirmRange, id))
        return;
    targeting->MarkAttackedMobile(id);
    if (targeting->GetCurrentTarget() == 0)
        targeting->SetCurrentTarget(id, kAttackTargetKind);
}

void TargetPacketHandler::OnClearTarget(QMNetMessageReceivePtr message)
{
    const uint64_t id = ReadObjectId(*message);
    ITargetingService* targeting = Targeting();
    if (targeting != nullptr && targeting->GetCurrentTarget() == id)
        targeting->ClearCurrentTarget();
}

QMNetMessageSendPtr TargetPacketHandler::BuildTargetResponse(uint8_t targetKind, uint32_t cursorId,
                                                             uint8_t cursorFlag, uint32_t targetId,
                                                             uint16_t x, uint16_t y, int16_t z,
                                                             uint16_t value)
{
    QMNetMessageSendPtr message = CreateGameMessage(kTargetMessageId, false);
    message->WriteUInt8(targetKind);
    message->WriteUInt32(cursorId);
    message->WriteUInt8(cursorFlag);
    message->WriteUInt32(targetId);
    message->WriteUInt16(x);
    message->WriteUInt16(y);
    message->WriteUInt16(static_cast<uint16_t>(z));
    message->WriteUInt16(value);
    return message;
}

QMNetMessageSendPtr TargetPacketHandler::BuildAttackRequest(uint32_t objectId)
{
    QMNetMessageSendPtr message = CreateGameMessage(kAttackRequestMessageId, false);
    message->WriteUInt32(objectId);
    return message;
}

QMNetMessageSendPtr TargetPacketHandler::BuildUseItemOnTarget(uint32_t itemId, uint32_t targetId)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kUseItemOnTargetSubCommand);
    message->WriteUInt32(itemId);
    message->WriteUInt32(targetId);
    return message;
}

QMNetMessageSendPtr TargetPacketHandler::BuildTargetByResource(uint32_t objectId, uint16_t resource)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kTargetByResourceSubCommand);
    message->WriteUInt32(objectId);
    message->WriteUInt16(resource);
    return message;
}

bool TargetPacketHandler::SendTargetResponse(uint8_t targetKind, uint8_t cursorFlag, uint32_t targetId,
                                             uint16_t x, uint16_t y, int16_t z, uint16_t value)
{
    ITargetingService* targeting = Targeting();
    const uint32_t cursorId = targeting != nullptr ? targeting->GetServerCursorId() : 0;
    return SendGameMessage(BuildTargetResponse(targetKind, cursorId, cursorFlag, targetId, x, y, z, value));
}

bool TargetPacketHandler::SendAttackRequest(uint32_t objectId)
{
    return SendGameMessage(BuildAttackRequest(objectId));
}

bool TargetPacketHandler::SendUseItemOnTarget(uint32_t itemId, uint32_t targetId)
{
    return SendGameMessage(BuildUseItemOnTarget(itemId, targetId));
}

bool TargetPacketHandler::SendTargetByResource(uint32_t objectId, uint16_t resource)
{
    return SendGameMessage(BuildTargetByResource(objectId, resource));
}

QMNetMessageSendPtr BuildUseObjectRequest(uint32_t objectId)
{
    QMNetMessageSendPtr message = CreateGameMessage(kUseRequestMessageId, false);
    message->WriteUInt32(objectId);
    return message;
}

bool SendUseObjectRequest(uint32_t objectId)
{
    return SendGameMessage(BuildUseObjectRequest(objectId));
}
