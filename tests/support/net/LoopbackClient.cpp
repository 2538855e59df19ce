// Network singletons for loopback tests, made in the game's order and destroyed in reverse.
#include "tests/support/net/LoopbackClient.h"

#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/LoginServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/core/NetworkService.h"
#include "net/login/LoginManager.h"
#include "tools/shardlib/TestShard.h"

#include <chrono>
#include <thread>
#include <utility>

ScopedLoopbackClient::ScopedLoopbackClient(bool generalCommands)
    : ScopedLoopbackClient(LoopbackClientSetup{generalCommands, false, {}})
{
}

ScopedLoopbackClient::ScopedLoopbackClient(LoopbackClientSetup setup) : m_setup(std::move(setup))
{
    ServiceSlot<ILoginSettings>::Install(&settings);
    CreateNetworkService();
    if (m_setup.fixtureMadeGameConnection)
    {
        CreateLoginServerConnection();
        DestroyGameServerConnection();
        CreateGameServerConnection();
    }
    else
    {
        CreateMessageDefinitionTable();
        CreateGameServerConnection();
        CreateLoginServerConnection();
    }
    GetNetworkService()->AddConnection(GetGameServerConnection());
    GetNetworkService()->AddConnection(GetLoginServerConnection());
    if (m_setup.generalCommands)
    {
        CreateGenericCommandDispatcher()->RegisterHandlers();
    }
    if (m_setup.registerHandlers)
    {
        m_setup.registerHandlers();
    }
    CreateLoginManager();
    GetLoginManager()->RegisterHandlers();
}

ScopedLoopbackClient::~ScopedLoopbackClient()
{
    if (m_shard)
    {
        m_shard->Stop();
    }
    DestroyNetworkService();
    if (!m_setup.fixtureMadeGameConnection)
    {
        DestroyGameServerConnection();
    }
    DestroyLoginServerConnection();
    ServiceSlot<ILoginSettings>::Install(nullptr);
    DestroyLoginManager();
    if (m_setup.generalCommands)
    {
        DestroyGenericCommandDispatcher();
    }
    if (!m_setup.fixtureMadeGameConnection)
    {
        DestroyMessageDefinitionTable();
    }
}

ShardConfig ScopedLoopbackClient::LoopbackConfig()
{
    ShardConfig config;
    config.loginPorts = {0};
    config.gamePort = 0;
    config.pingPort = 0;
    return config;
}

ShardConfig ScopedLoopbackClient::ScriptedWorldConfig()
{
    ShardConfig config = LoopbackConfig();
    config.playerX = 1000;
    config.playerY = 1000;
    config.playerZ = 0;
    config.scriptedWorld = true;
    return config;
}

bool ScopedLoopbackClient::PollUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        GetNetworkService()->Poll();
        if (done())
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool ScopedLoopbackClient::Connect(std::unique_ptr<TestShard> shard, std::string& error)
{
    if (!Start(std::move(shard), error))
    {
        return false;
    }
    GetLoginManager()->SetCredentials(m_shard->GetConfig().account, m_shard->GetConfig().password);
    GetLoginManager()->ConnectToLoginServer(SocketAddress{0x7F000001, m_shard->GetLoginPort()});
    return true;
}

bool ScopedLoopbackClient::Start(std::unique_ptr<TestShard> shard, std::string& error)
{
    m_shard = std::move(shard);
    if (!m_shard->Open(error))
    {
        return false;
    }
    m_shard->Start();
    return true;
}

std::vector<std::vector<uint8_t>> SentGameMessages(const TestShard& shard, uint8_t id)
{
    std::vector<std::vector<uint8_t>> sent;
    for (const ShardRecord& record : shard.GetTranscript())
    {
        if (record.game && !record.bytes.empty() && record.bytes[0] == id)
        {
            sent.push_back(record.bytes);
        }
    }
    return sent;
}
