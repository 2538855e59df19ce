// The login connection: the link to the login server. It opens with the plain seed message and
// enciphers everything after it.
#pragma once

#include "net/core/Connection.h"

#include <memory>

class LoginServerConnection : public BaseConnection
{
public:
    LoginServerConnection() = default;

    void OnConnectionLost() override;
    void OnConnectFailed() override;
    std::string GetName() const override { return std::string(); }

    // Sends the seed message in plain and installs the login cipher keyed with the seed.
    static void SendSeed(LoginServerConnection& connection, uint32_t seed);
};

bool CreateLoginServerConnection();
std::shared_ptr<LoginServerConnection> GetLoginServerConnection();
bool LoginServerConnectionExists();
void DestroyLoginServerConnection();
