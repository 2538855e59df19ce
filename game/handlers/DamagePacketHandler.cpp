// Damage messages into the damage numbers.
#include "game/handlers/DamagePacketHandler.h"

#include "game/systems/DamageNumbers.h"
#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"

void DamagePacketHandler::RegisterHandlers()
{
    RegisterMessageHandler(kDamageMessageId, MakeClassCallback(this, &DamagePacketHandler::OnDamage));
}

void DamagePacketHandler::OnDamage(QMNetMessageReceivePtr message)
{
    uint32_t mobileId = 0;
    uint16_t damage = 0;
    message->ReadUInt32(mobileId);
    message->ReadUInt16(damage);
    DamageNumbers::Show(mobileId, damage);
}
