// The game connection's admission rule, its events and its singleton.
#include "net/core/GameServerConnection.h"

#include "net/core/LoginServerConnection.h"
#include "net/core/NetworkHost.h"

namespace
{
std::shared_ptr<GameServerConnection> g_gameServerConnection;
constexpr int32_t kKeyExchangeMessage = 0xE3;
} // namespace

bool GameServerConnection::FilterMessage(int32_t id, const QMNetMessageReceivePtr&)
{
    if ((m_state == kStateKeyExchange && id == kKeyExchangeMessage) || m_state == kStateRunning)
    {
        return true;
    }
    if (INetworkHost* host = ServiceSlot<INetworkHost>::GetInstalled())
    {
        host->ResetConnections(true);
    }
    else
    {
        // Without a login manager the two connections are all there is to reset.
        Reset();
        if (auto login = GetLoginServerConnection())
        {
            login->Reset();
        }
    }
    return false;
}

void GameServerConnection::OnConnectionLost()
{
    BaseConnection::OnConnectionLost();
    if (INetworkHost* host = ServiceSlot<INetworkHost>::GetInstalled())
    {
        host->DispatchEvent(kEventGameServerConnectLost);
        host->SetScriptBoolean("SystemData.PlayState.isConnected", false);
    }
}

void GameServerConnection::OnConnectFailed()
{
    if (INetworkHost* host = ServiceSlot<INetworkHost>::GetInstalled())
    {
        host->DispatchEvent(kEventGameServerConnectFailed);
    }
}

void GameServerConnection::Reset()
{
    m_state = kStateClosed;
    BaseConnection::Reset();
}

bool CreateGameServerConnection()
{
    if (!g_gameServerConnection)
    {
        g_gameServerConnection = std::make_shared<GameServerConnection>();
    }
    return g_gameServerConnection != nullptr;
}

std::shared_ptr<GameServerConnection> GetGameServerConnection()
{
    return g_gameServerConnection;
}

bool GameServerConnectionExists()
{
    return g_gameServerConnection != nullptr;
}

void DestroyGameServerConnection()
{
    g_gameServerConnection.reset();
}

bool RegisterMessageHandler(int32_t id, MessageCallbackPtr callback)
{
    if (!g_gameServerConnection)
    {
        return false;
    }
    return g_gameServerConnection->RegisterMessageHandler(id, std::move(callback));
}
