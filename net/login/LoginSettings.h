// What the login road keeps in the user's settings: the login endpoints it connects to, how long
// it waits for the login server's answers, and the choices it remembers (account name, last
// shard, last character). The application supplies them
// from its settings record; without one, plain values held here serve.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <string>

struct LoginEndpoints
{
    // Dotted IPv4 texts, resolved when a login starts. Loopback by default, where the test
    // shard listens.
    std::string builtIn[2] = {"127.0.0.1", "127.0.0.1"};
    std::string internal = "127.0.0.1";
    uint16_t internalPort = 7775;
};

constexpr uint32_t kDefaultLoginAnswerTimeoutMs = 30000;

class ILoginSettings
{
public:
    virtual LoginEndpoints GetLoginEndpoints() = 0;
    // How long a request on the login connection may go unanswered before the link is dropped.
    virtual uint32_t GetLoginAnswerTimeoutMs() { return kDefaultLoginAnswerTimeoutMs; }
    virtual void SetLastUserName(const std::string& account) = 0;
    virtual void SetLastShard(int32_t shard) = 0;
    virtual void SetLastCharacter(int32_t slot) = 0;

protected:
    ~ILoginSettings() = default;
};

// The settings as plain values, for a login road without the application.
class LoginSettingsValues final : public ILoginSettings
{
public:
    LoginEndpoints GetLoginEndpoints() override { return endpoints; }
    uint32_t GetLoginAnswerTimeoutMs() override { return answerTimeoutMs; }
    void SetLastUserName(const std::string& account) override { lastUserName = account; }
    void SetLastShard(int32_t shard) override { lastShard = shard; }
    void SetLastCharacter(int32_t slot) override { lastCharacter = slot; }

    LoginEndpoints endpoints;
    uint32_t answerTimeoutMs = kDefaultLoginAnswerTimeoutMs;
    std::string lastUserName;
    int32_t lastShard = 0;
    int32_t lastCharacter = 0;
};

// The installed settings are `GetService<ILoginSettings>()`; with none, plain values serve.
template <> ILoginSettings& DefaultService<ILoginSettings>();
