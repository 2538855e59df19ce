// The server's request for the player's next hotbar action (0xea) and its answer (0xeb).
#include "game_ui/scenes/UIActions.h"

#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"

namespace qm_scenes
{
namespace
{
constexpr uint16_t kReplyVersion = 1;
constexpr uint16_t kReplyPayloadLength = 6;

std::unique_ptr<UIActions> g_uiActions;
} // namespace

UIActions::~UIActions()
{
    const std::shared_ptr<GameServerConnection> bound = m_bound.lock();
    if (bound != nullptr && bound == GetGameServerConnection())
        RegisterMessageHandler(kUIActionRequestMessage, nullptr);
}

void UIActions::RegisterHandler()
{
    if (const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection())
    {
        RegisterMessageHandler(kUIActionRequestMessage, MakeClassCallback(this, &UIActions::OnRequest));
        m_bound = connection;
    }
}

void UIActions::OnRequest(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint16_t value = 0;
    message->ReadUInt16(value);
    m_values.insert(value);
}

void UIActions::SendRequest(uint16_t actionType, uint32_t actionValue)
{
    m_values.erase(kArmValue);
    if (const std::shared_ptr<GameServerConnection> connection = GetGameServerConnection())
        connection->Send(BuildUIActionReply(actionType, actionValue));
}

QMNetMessageSendPtr BuildUIActionReply(uint16_t actionType, uint32_t actionValue)
{
    const uint8_t payload[kReplyPayloadLength] = {
        static_cast<uint8_t>(actionType),        static_cast<uint8_t>(actionType >> 8),
        static_cast<uint8_t>(actionValue),       static_cast<uint8_t>(actionValue >> 8),
        static_cast<uint8_t>(actionValue >> 16), static_cast<uint8_t>(actionValue >> 24)};
    QMNetMessageSendPtr message = CreateGameMessage(kUIActionReplyMessage, true);
    message->WriteUInt16(kReplyVersion);
    message->WriteUInt16(kReplyPayloadLength);
    message->WriteBytes(payload, sizeof(payload));
    return message;
}

UIActions* CreateUIActions()
{
    if (!g_uiActions)
        g_uiActions = std::make_unique<UIActions>();
    return g_uiActions.get();
}

UIActions* GetUIActions()
{
    return g_uiActions.get();
}

void DestroyUIActions()
{
    g_uiActions.reset();
}
} // namespace qm_scenes
