// Damage messages into the damage numbers.
#include "net/handlers/DamagePacketHandler.h"

#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"
#include "net/systems/DamageNumbers.h"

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
