// Ability requests: sub-commands of the general-command message.
#include "net/core/GameRequests.h"

#include "net/core/GameServerConnection.h"

namespace
{
constexpr uint8_t kGeneralCommand = 0xBF;
constexpr uint16_t kCastSpell = 0x1C;
constexpr uint16_t kCastSpellAtTarget = 0x2D;
constexpr uint16_t kRacialAbility = 0x32;

void SendOnGameConnection(const QMNetMessageSendPtr& message)
{
    if (auto connection = GetGameServerConnection())
    {
        connection->Send(message);
    }
}
} // namespace

QMNetMessageSendPtr BuildCastSpellRequest(uint16_t number)
{
    QMNetMessageSendPtr message = CreateGameMessage(kGeneralCommand, true);
    message->WriteUInt16(kCastSpell);
    message->WriteUInt16(2);
    message->WriteUInt16(number);
    return message;
}

QMNetMessageSendPtr BuildCastSpellAtTargetRequest(uint16_t number, uint32_t target)
{
    QMNetMessageSendPtr message = CreateGameMessage(kGeneralCommand, true);
    message->WriteUInt16(kCastSpellAtTarget);
    message->WriteUInt16(number);
    message->WriteUInt32(target);
    return message;
}

QMNetMessageSendPtr BuildRacialAbilityRequest(uint16_t number, uint32_t target)
{
    QMNetMessageSendPtr message = CreateGameMessage(kGeneralCommand, true);
    message->WriteUInt16(kRacialAbility);
    message->WriteUInt16(number);
    message->WriteUInt32(target);
    return message;
}

void SendCastSpellRequest(uint16_t number)
{
    SendOnGameConnection(BuildCastSpellRequest(number));
}

void SendCastSpellAtTargetRequest(uint16_t number, uint32_t target)
{
    SendOnGameConnection(BuildCastSpellAtTargetRequest(number, target));
}

void SendRacialAbilityRequest(uint16_t number, uint32_t target)
{
    SendOnGameConnection(BuildRacialAbilityRequest(number, target));
}
