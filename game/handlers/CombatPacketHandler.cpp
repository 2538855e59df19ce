// War mode onto the player's mobile status.
#include "game/handlers/CombatPacketHandler.h"

#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/StatusAccessors.h"

void CombatPacketHandler::RegisterHandlers()
{
    RegisterMessageHandler(kWarModeMessageId, MakeClassCallback(this, &CombatPacketHandler::OnWarMode));
}

void CombatPacketHandler::OnWarMode(QMNetMessageReceivePtr message)
{
    uint8_t warMode = 0;
    uint8_t ignored = 0;
    message->ReadUInt8(warMode);
    for (int i = 0; i < 3; ++i)
        message->ReadUInt8(ignored);
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    if (player == nullptr)
        return;
    SetMobileWarMode(warMode != 0 ? 1 : 0, player);
}
