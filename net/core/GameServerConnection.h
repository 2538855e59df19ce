// The game connection: the link to the game server after the redirect. Its state decides which
// received messages are admitted; every game message handler registers on it.
#pragma once

#include "net/core/Connection.h"

#include <memory>

class GameServerConnection : public BaseConnection
{
public:
    enum State : int32_t
    {
        kStateClosed = 0,      // nothing received is admitted
        kStateKeyExchange = 1, // only the key-exchange message is admitted
        kStateRunning = 2,     // every message is admitted
    };

    GameServerConnection() = default;

    bool FilterMessage(int32_t id, const QMNetMessageReceivePtr& message) override;
    void OnConnectionLost() override;
    void OnConnectFailed() override;
    void Reset() override;
    std::string GetName() const override { return std::string(); }

    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }

private:
    int32_t m_state = kStateClosed;
};

// Create-if-absent; true when the connection exists afterwards.
bool CreateGameServerConnection();
std::shared_ptr<GameServerConnection> GetGameServerConnection();
bool GameServerConnectionExists();
void DestroyGameServerConnection();

// Binds a handler on the game connection; false when there is no game connection.
bool RegisterMessageHandler(int32_t id, MessageCallbackPtr callback);
