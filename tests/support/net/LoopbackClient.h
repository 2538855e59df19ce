// The client's network singletons made and torn down as the game makes them around a login, for
// tests that talk to the test shard over loopback.
#pragma once

#include "net/login/LoginSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TestShard;
struct ShardConfig;

class ScopedLoopbackClient
{
public:
    // With generalCommands the 0xBF dispatcher is made too, as the game's start-up does.
    explicit ScopedLoopbackClient(bool generalCommands = true);
    ~ScopedLoopbackClient();
    ScopedLoopbackClient(const ScopedLoopbackClient&) = delete;
    ScopedLoopbackClient& operator=(const ScopedLoopbackClient&) = delete;

    // A shard configuration whose ports the system chooses.
    static ShardConfig LoopbackConfig();
    // Polls the client's network until done() holds or five seconds pass.
    static bool PollUntil(const std::function<bool()>& done);

    // Opens and starts the shard, then logs in with its account; the shard is stopped before the
    // network goes away.
    bool Connect(std::unique_ptr<TestShard> shard, std::string& error);
    // The same for a shard and network the caller owns: false with the error when the shard
    // cannot open, else the login to it has begun.
    static bool StartAndLogIn(TestShard& shard, std::string& error);
    TestShard* GetShard() const { return m_shard.get(); }

    LoginSettingsValues settings;

private:
    bool m_generalCommands;
    std::unique_ptr<TestShard> m_shard;
};

// The game messages with this id that the client sent the shard, in order.
std::vector<std::vector<uint8_t>> SentGameMessages(const TestShard& shard, uint8_t id);
