// The sea-chart messages' stand-in handlers.
#include "game_ui/gumps/StandInMapMessages.h"

#include "game_ui/maps/CourseMap.h"
#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"

namespace qm_gumps
{
namespace
{
std::unique_ptr<StandInMapMessages> g_mapMessages;
} // namespace

QMNetMessageSendPtr BuildMapCommand(uint32_t serial, uint8_t command, uint8_t index, uint16_t x, uint16_t y)
{
    QMNetMessageSendPtr message = CreateGameMessage(kMapCommandMessage, false);
    message->WriteUInt32(serial);
    message->WriteUInt8(command);
    message->WriteUInt8(index);
    message->WriteUInt16(x);
    message->WriteUInt16(y);
    return message;
}

void SendMapCommand(uint32_t serial, uint8_t command, uint8_t index, uint16_t x, uint16_t y)
{
    if (const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection())
        connection->Send(BuildMapCommand(serial, command, index, x, y));
}

StandInMapMessages::~StandInMapMessages()
{
    // The connection must not call into a gone object.
    if (const std::shared_ptr<GameServerConnection> bound = m_bound.lock();
        bound != nullptr && bound == GetGameServerConnection())
    {
        RegisterMessageHandler(kMapDetailsMessage, nullptr);
        RegisterMessageHandler(kMapDetailsWithFacetMessage, nullptr);
        RegisterMessageHandler(kMapCommandMessage, nullptr);
    }
}

void StandInMapMessages::RegisterHandlers()
{
    const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection();
    if (connection == nullptr)
        return;
    RegisterMessageHandler(kMapDetailsMessage, MakeClassCallback(this, &StandInMapMessages::OnMapDetails));
    RegisterMessageHandler(kMapDetailsWithFacetMessage,
                           MakeClassCallback(this, &StandInMapMessages::OnMapDetailsWithFacet));
    RegisterMessageHandler(kMapCommandMessage, MakeClassCallback(this, &StandInMapMessages::OnMapCommand));
    m_bound = connection;
}

void StandInMapMessages::OnMapDetails(QMNetMessageReceivePtr message)
{
    if (message != nullptr)
        ReadMapDetails(*message, false);
}

void StandInMapMessages::OnMapDetailsWithFacet(QMNetMessageReceivePtr message)
{
    if (message != nullptr)
        ReadMapDetails(*message, true);
}

void StandInMapMessages::ReadMapDetails(QMNetMessageReceive& message, bool withFacet)
{
    uint32_t serial = 0;
    uint16_t art = 0;
    uint16_t fields[6] = {};
    uint16_t facet = 0;
    if (!message.ReadUInt32(serial) || !message.ReadUInt16(art))
        return;
    for (uint16_t& field : fields)
    {
        if (!message.ReadUInt16(field))
            return;
    }
    if (withFacet && !message.ReadUInt16(facet))
        return;
    qm_maps::OpenCourseMap(serial, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], facet);
}

void StandInMapMessages::OnMapCommand(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint32_t serial = 0;
    uint8_t command = 0;
    uint8_t index = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    if (!message->ReadUInt32(serial) || message->GetRemaining() < 2)
        return;
    message->ReadUInt8(command);
    message->ReadUInt8(index);
    if (!message->ReadUInt16(x) || !message->ReadUInt16(y))
        return;
    qm_maps::OnCourseMapCommand(serial, command, index, x, y);
}

StandInMapMessages* CreateStandInMapMessages()
{
    if (!g_mapMessages)
        g_mapMessages = std::make_unique<StandInMapMessages>();
    g_mapMessages->RegisterHandlers();
    return g_mapMessages.get();
}

void DestroyStandInMapMessages()
{
    g_mapMessages.reset();
    qm_maps::ClearCourseMaps();
}
} // namespace qm_gumps
