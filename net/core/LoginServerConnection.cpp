// The login connection's events, its seed message and its singleton.
#include "net/core/LoginServerConnection.h"

#include "net/core/NetworkHost.h"
#include "net/crypto/QMLoginCipher.h"

namespace
{
std::shared_ptr<LoginServerConnection> g_loginServerConnection;
constexpr uint8_t kSeedMessage = 0xEF;
} // namespace

void LoginServerConnection::OnConnectionLost()
{
    BaseConnection::OnConnectionLost();
    if (INetworkHost* host = GetNetworkHost())
    {
        host->DispatchEvent(kEventLoginConnectLost);
    }
}

void LoginServerConnection::OnConnectFailed()
{
    if (INetworkHost* host = GetNetworkHost())
    {
        host->DispatchEvent(kEventLoginConnectFailed);
    }
}

void LoginServerConnection::SendSeed(LoginServerConnection& connection, uint32_t seed)
{
    QMNetMessageSendPtr message = CreateGameMessage(kSeedMessage, false);
    message->WriteUInt32(seed);
    message->WriteUInt32(67);
    message->WriteUInt32(0);
    message->WriteUInt32(113);
    message->WriteUInt32(0);
    connection.SendRaw(*message);
    auto cipher = std::make_shared<QMLoginCipher_C2S_Encrypt>();
    cipher->SetSeed(seed);
    connection.AddOutgoingTransform(std::move(cipher));
}

bool CreateLoginServerConnection()
{
    if (!g_loginServerConnection)
    {
        g_loginServerConnection = std::make_shared<LoginServerConnection>();
    }
    return g_loginServerConnection != nullptr;
}

std::shared_ptr<LoginServerConnection> GetLoginServerConnection()
{
    return g_loginServerConnection;
}

bool LoginServerConnectionExists()
{
    return g_loginServerConnection != nullptr;
}

void DestroyLoginServerConnection()
{
    g_loginServerConnection.reset();
}
