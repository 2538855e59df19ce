// The game connection's keep-alive and the number-list and key-exchange-reply messages.
#include "net/login/KeepAliveTimer.h"

#include "core/threads/Timer.h"
#include "net/core/GameServerConnection.h"
#include "net/login/LoginManager.h"

#include <memory>

namespace
{
std::unique_ptr<KeepAliveTimer> g_keepAliveTimer;
}

void KeepAliveTimer::Update(KeepAliveTimer& timer)
{
    const uint64_t now = GetTime100us();
    LoginManager* login = GetLoginManager();
    if (login == nullptr || !login->IsInWorld())
    {
        timer.m_stamp = now;
        return;
    }
    if (now - timer.m_stamp > kInterval100us)
    {
        timer.m_stamp = now;
        QMNetMessageSendPtr message = CreateKeepAliveMessage(0);
        if (auto game = GetGameServerConnection(); game && message->FinalizeLength())
        {
            game->Send(message);
        }
    }
}

KeepAliveTimer* CreateKeepAliveTimer()
{
    if (!g_keepAliveTimer)
    {
        g_keepAliveTimer = std::make_unique<KeepAliveTimer>();
    }
    return g_keepAliveTimer.get();
}

KeepAliveTimer* GetKeepAliveTimer()
{
    return g_keepAliveTimer.get();
}

void DestroyKeepAliveTimer()
{
    g_keepAliveTimer.reset();
}

QMNetMessageSendPtr CreateKeepAliveMessage()
{
    return CreateGameMessage(0x73, false);
}

QMNetMessageSendPtr CreateKeepAliveMessage(uint8_t value)
{
    QMNetMessageSendPtr message = CreateKeepAliveMessage();
    message->WriteUInt8(value);
    return message;
}

QMNetMessageSendPtr CreateNumberListMessage()
{
    return CreateGameMessage(0xE1, true);
}

bool WriteNumberList(QMNetMessageSend& message, const std::vector<uint32_t>& numbers)
{
    if (numbers.size() > 0xFFFF)
    {
        return false;
    }
    message.WriteUInt16(static_cast<uint16_t>(numbers.size()));
    for (const uint32_t number : numbers)
    {
        message.WriteUInt32(number);
    }
    return message.FinalizeLength();
}

QMNetMessageSendPtr CreateKeyExchangeReplyMessage()
{
    return CreateGameMessage(0xE4, true);
}

bool WriteKeyExchangeReply(QMNetMessageSend& message, const std::vector<uint8_t>& bytes)
{
    if (bytes.size() > 0xFFFF)
    {
        return false;
    }
    message.WriteUInt32(static_cast<uint32_t>(bytes.size()));
    message.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return message.FinalizeLength();
}
