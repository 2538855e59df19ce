// The login connection: the link to the login server. It opens with the plain seed message and
// enciphers everything after it. Unlike the game link it holds the server to the protocol: a
// message it has no handler for, or a request left unanswered past the answer time-out, closes
// it as lost.
#pragma once

#include "net/core/Connection.h"

#include <cstdint>
#include <memory>

class LoginServerConnection : public BaseConnection
{
public:
    LoginServerConnection() = default;

    void OnConnectionLost() override;
    void OnConnectFailed() override;
    void OnReadable() override;
    bool FilterMessage(int32_t id, const QMNetMessageReceivePtr& message) override;
    void Disconnect() override;
    // Once per poll: drops the link when an awaited answer is overdue.
    void Update() override;
    std::string GetName() const override { return std::string(); }

    // A request went out: the server must send a whole message within the time-out (on the
    // injectable clock). The same time-out then bounds a message that arrives only in part.
    void ExpectAnswer(uint32_t timeoutMs);
    bool IsAwaitingAnswer() const { return m_answerDue; }

    // Sends the seed message in plain and installs the login cipher keyed with the seed.
    static void SendSeed(LoginServerConnection& connection, uint32_t seed);

private:
    void Arm();

    uint32_t m_answerTimeoutMs = 30000;
    uint64_t m_answerDeadlineMs = 0;
    bool m_answerDue = false;
};

bool CreateLoginServerConnection();
std::shared_ptr<LoginServerConnection> GetLoginServerConnection();
bool LoginServerConnectionExists();
void DestroyLoginServerConnection();
