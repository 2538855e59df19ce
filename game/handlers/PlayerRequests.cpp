// The player's equipment, lock and skill requests.
#include "game/handlers/PlayerRequests.h"

#include "game/handlers/HandlerServices.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"

#include <algorithm>
#include <string>

namespace
{
constexpr uint8_t kEquipItems = 0xEC;
constexpr uint8_t kTakeOffLayers = 0xED;
constexpr uint8_t kSkillLock = 0x3A;
constexpr uint8_t kTextCommand = 0x12;
constexpr uint8_t kTextCommandUseSkill = 0x24;
constexpr uint8_t kTextCommandInvokeVirtue = 0xF4;
constexpr uint16_t kStatLockSubCommand = 0x1A;
constexpr uint16_t kUseSkillOnTargetSubCommand = 0x2E;
} // namespace

bool SendGameMessage(const QMNetMessageSendPtr& message)
{
    std::shared_ptr<GameServerConnection> connection = GetGameServerConnection();
    if (!connection || !message)
    {
        return false;
    }
    connection->Send(message);
    return true;
}

QMNetMessageSendPtr BuildEquipItemsRequest(const std::vector<uint32_t>& serials)
{
    const size_t count = std::min(serials.size(), kMaxEquipItems);
    QMNetMessageSendPtr message = CreateGameMessage(kEquipItems, true);
    message->WriteUInt8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i)
    {
        message->WriteUInt32(serials[i]);
    }
    return message;
}

QMNetMessageSendPtr BuildTakeOffLayersRequest(const std::vector<uint16_t>& layers)
{
    QMNetMessageSendPtr message = CreateGameMessage(kTakeOffLayers, true);
    message->WriteUInt8(static_cast<uint8_t>(layers.size()));
    for (uint16_t layer : layers)
    {
        message->WriteUInt16(layer);
    }
    return message;
}

QMNetMessageSendPtr BuildStatLockChange(uint8_t stat, uint8_t lockState)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kStatLockSubCommand);
    message->WriteUInt8(stat);
    message->WriteUInt8(lockState);
    return message;
}

QMNetMessageSendPtr BuildSkillLockChange(uint16_t skill, uint8_t lockState)
{
    QMNetMessageSendPtr message = CreateGameMessage(kSkillLock, true);
    message->WriteUInt16(skill);
    message->WriteUInt8(lockState);
    return message;
}

QMNetMessageSendPtr BuildUseSkillRequest(uint32_t skill)
{
    QMNetMessageSendPtr message = CreateGameMessage(kTextCommand, true);
    message->WriteUInt8(kTextCommandUseSkill);
    message->WriteCString(std::to_string(static_cast<uint16_t>(skill)) + " 0");
    return message;
}

QMNetMessageSendPtr BuildUseSkillOnTargetRequest(uint16_t skill, uint32_t target)
{
    QMNetMessageSendPtr message = CreateGeneralMessage(kUseSkillOnTargetSubCommand);
    message->WriteUInt16(skill);
    message->WriteUInt32(target);
    return message;
}

QMNetMessageSendPtr BuildInvokeVirtueRequest(int32_t virtue)
{
    QMNetMessageSendPtr message = CreateGameMessage(kTextCommand, true);
    message->WriteUInt8(kTextCommandInvokeVirtue);
    message->WriteCString(std::to_string(virtue) + " ");
    return message;
}

bool SendEquipItemsRequest(const std::vector<uint32_t>& serials)
{
    return !HandlerIsTargeting() && SendGameMessage(BuildEquipItemsRequest(serials));
}

bool SendTakeOffLayersRequest(const std::vector<uint16_t>& layers)
{
    return !HandlerIsTargeting() && layers.size() <= kMaxTakeOffLayers &&
           SendGameMessage(BuildTakeOffLayersRequest(layers));
}

bool SendStatLockChange(uint8_t stat, uint8_t lockState)
{
    return SendGameMessage(BuildStatLockChange(stat, lockState));
}

bool SendSkillLockChange(uint16_t skill, uint8_t lockState)
{
    return SendGameMessage(BuildSkillLockChange(skill, lockState));
}

bool SendUseSkillRequest(uint32_t skill)
{
    return SendGameMessage(BuildUseSkillRequest(skill));
}

bool SendUseSkillOnTargetRequest(uint16_t skill, uint32_t target)
{
    return SendGameMessage(BuildUseSkillOnTargetRequest(skill, target));
}

bool SendInvokeVirtueRequest(int32_t virtue)
{
    return SendGameMessage(BuildInvokeVirtueRequest(virtue));
}
