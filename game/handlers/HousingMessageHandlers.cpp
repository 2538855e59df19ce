// The house information, multi-template edit and stat lock handlers of 0xBF.
#include "game/handlers/HousingMessageHandlers.h"

#include "game/systems/HousingSystem.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "world/objects/ObjectServices.h"

void GC_HouseInfoChangeMessageHandler::RegisterHandlers()
{
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(
            kHouseInfoChangeSubCommand,
            MakeClassCallback(this, &GC_HouseInfoChangeMessageHandler::OnHouseInfoChange));
    }
}

void GC_HouseInfoChangeMessageHandler::OnHouseInfoChange(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    // A field the message is too short for reads as 0.
    uint32_t userId = 0;
    uint32_t houseId = 0;
    uint16_t command = 0;
    uint32_t value = 0;
    message->ReadUInt32(userId);
    message->ReadUInt32(houseId);
    message->ReadUInt16(command);
    message->ReadUInt32(value);
    HousingSystem* housing = GetHousingSystem();
    if (housing == nullptr)
    {
        return;
    }
    housing->SetHouseInfo(HouseInfo{userId, houseId, command, value});
    if (IGameInterfaceAccess* gameInterface = ServiceSlot<IGameInterfaceAccess>::GetInstalled())
    {
        gameInterface->UpdateMiniModel(0, kHouseInfoChangeMiniModel);
    }
}

void GC_MultiTemplateEditMessageHandler::RegisterHandlers()
{
    if (GenericCommandDispatcher* dispatcher = GetGenericCommandDispatcher())
    {
        dispatcher->RegisterHandler(
            kMultiTemplateEditSubCommand,
            MakeClassCallback(this, &GC_MultiTemplateEditMessageHandler::OnMultiTemplateEdit));
    }
}

void GC_MultiTemplateEditMessageHandler::OnMultiTemplateEdit(QMNetMessageReceivePtr)
{
    // The multi manager's later binding receives these in the running client.
}

void GC_SetStatLockMessageHandler::RegisterHandlers()
{
    // A binding of the whole of 0xBF would take every sub-command from the general command
    // dispatcher: the stat lock takes the id only while nothing else holds it.
    const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection();
    if (connection == nullptr || connection->GetHandlerMap().handlers[kGeneralMessageId] != nullptr)
        return;
    connection->RegisterMessageHandler(kGeneralMessageId,
                                       MakeClassCallback(this, &GC_SetStatLockMessageHandler::OnSetStatLock));
}

void GC_SetStatLockMessageHandler::OnSetStatLock(QMNetMessageReceivePtr) {}
