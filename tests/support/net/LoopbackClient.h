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

// How the client's network side is brought up around a test's own pieces.
struct LoopbackClientSetup
{
    // With generalCommands the 0xBF dispatcher is made too, as the game's start-up does.
    bool generalCommands = true;
    // A world fixture already made the message table and a socketless game connection: that
    // connection makes way for one that connects, and both stay the fixture's to destroy.
    bool fixtureMadeGameConnection = false;
    // The test's own game message handlers, bound after the dispatcher's and before the login
    // manager's (a later binding of an id replaces an earlier one).
    std::function<void()> registerHandlers;
};

class ScopedLoopbackClient
{
public:
    explicit ScopedLoopbackClient(bool generalCommands = true);
    explicit ScopedLoopbackClient(LoopbackClientSetup setup);
    ~ScopedLoopbackClient();
    ScopedLoopbackClient(const ScopedLoopbackClient&) = delete;
    ScopedLoopbackClient& operator=(const ScopedLoopbackClient&) = delete;

    // A shard configuration whose ports the system chooses.
    static ShardConfig LoopbackConfig();
    // LoopbackConfig with the scripted world around the player on the demonstration world's land
    // (cell 1000, 1000, height 0).
    static ShardConfig ScriptedWorldConfig();
    // Polls the client's network until done() holds or five seconds pass.
    static bool PollUntil(const std::function<bool()>& done);

    // Opens and starts the shard, then logs in with its account; the shard is stopped before the
    // network goes away.
    bool Connect(std::unique_ptr<TestShard> shard, std::string& error);
    // Opens and starts the shard without logging in, for tests that drive the login themselves.
    bool Start(std::unique_ptr<TestShard> shard, std::string& error);
    TestShard* GetShard() const { return m_shard.get(); }

    LoginSettingsValues settings;

private:
    LoopbackClientSetup m_setup;
    std::unique_ptr<TestShard> m_shard;
};

// The game messages with this id that the client sent the shard, in order.
std::vector<std::vector<uint8_t>> SentGameMessages(const TestShard& shard, uint8_t id);
