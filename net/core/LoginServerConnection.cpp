// The login connection's events, its seed message and its singleton.
#include "net/core/LoginServerConnection.h"

#include "core/threads/Clock.h"
#include "net/core/NetEndpoint.h"
#include "net/core/NetworkHost.h"
#include "net/crypto/QMLoginCipher.h"

namespace
{
std::shared_ptr<LoginServerConnection> g_loginServerConnection;
constexpr uint8_t kSeedMessage = 0xEF;
} // namespace

void LoginServerConnection::OnConnectionLost()
{
    m_answerDue = false;
    BaseConnection::OnConnectionLost();
    if (INetworkHost* host = ServiceSlot<INetworkHost>::GetInstalled())
    {
        host->DispatchEvent(kEventLoginConnectLost);
    }
}

void LoginServerConnection::OnConnectFailed()
{
    if (INetworkHost* host = ServiceSlot<INetworkHost>::GetInstalled())
    {
        host->DispatchEvent(kEventLoginConnectFailed);
    }
}

void LoginServerConnection::OnReadable()
{
    BaseConnection::OnReadable();
    // Bytes of a message still short of its declared length: the rest must come in time too.
    if (!m_answerDue && !m_tcpEndpoint->IsClosed() && GetReceiveQueue().GetAvailable() > 0)
    {
        Arm();
    }
}

bool LoginServerConnection::FilterMessage(int32_t id, const QMNetMessageReceivePtr&)
{
    // Only the login messages are bound here; anything else means the stream is not the login
    // protocol (or has lost its framing), and nothing after it can be trusted.
    if (id < 0 || id > 0xFF || !GetHandlerMap().handlers[static_cast<size_t>(id)])
    {
        ReportProtocolError();
        return false;
    }
    m_answerDue = false;
    return true;
}

void LoginServerConnection::Disconnect()
{
    m_answerDue = false;
    BaseConnection::Disconnect();
}

void LoginServerConnection::Update()
{
    if (m_answerDue && !m_tcpEndpoint->IsClosed() && GetService<IClock>().MonotonicMs() >= m_answerDeadlineMs)
    {
        m_answerDue = false;
        ReportProtocolError();
    }
}

void LoginServerConnection::ExpectAnswer(uint32_t timeoutMs)
{
    m_answerTimeoutMs = timeoutMs;
    if (!m_tcpEndpoint->IsClosed())
    {
        Arm();
    }
}

void LoginServerConnection::Arm()
{
    m_answerDeadlineMs = GetService<IClock>().MonotonicMs() + m_answerTimeoutMs;
    m_answerDue = true;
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
