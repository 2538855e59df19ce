// The local test shard.
#include "tools/shardlib/TestShard.h"
#include "tools/shardlib/MapMessageBuilders.h"

#include "core/geometry/DirectionSteps.h"
#include "net/core/MessageDefinitionTable.h"
#include "tools/shardlib/HotbarMessageBuilders.h"
#include "tools/shardlib/HuffmanEncoder.h"
#include "tools/shardlib/PropertyMessageBuilders.h"
#include "tools/shardlib/ScriptedDialogs.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/ScriptedWorldMultis.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "tools/shardlib/ServerCiphers.h"
#include "tools/shardlib/SpeechMessageBuilders.h"
#include "tools/shardlib/WorldMessages.h"
#include "tools/shardlib/WorldStateMessageBuilders.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr size_t kSeedLength = 21;
constexpr size_t kKeyLength = 4;
constexpr size_t kMaxPending = 1 << 20;
// The most items the flood step sends.
constexpr uint64_t kMaxFloodItems = 1000000;
// The slow bolt's longest flight, eight seconds.
constexpr uint64_t kMaxSlowBoltCells = 64;

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
    {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) |
           (uint32_t{bytes[offset + 2]} << 8) | bytes[offset + 3];
}

std::string GetText(const std::vector<uint8_t>& bytes, size_t offset, size_t width)
{
    std::string text;
    for (size_t i = 0; i < width && offset + i < bytes.size() && bytes[offset + i] != 0; ++i)
    {
        text.push_back(static_cast<char>(bytes[offset + i]));
    }
    return text;
}

void FinishVariable(std::vector<uint8_t>& message)
{
    message[1] = static_cast<uint8_t>(message.size() >> 8);
    message[2] = static_cast<uint8_t>(message.size());
}

int OpenListener(uint32_t address, uint16_t port, uint16_t& bound)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(address);
    socklen_t length = sizeof(in);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof(in)) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&in), &length) != 0)
    {
        ::close(fd);
        return -1;
    }
    bound = ntohs(in.sin_port);
    return fd;
}

bool ParseNumber(const std::string& text, uint64_t maximum, uint64_t& out)
{
    if (text.empty())
    {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || end == nullptr || *end != '\0' || value > maximum)
    {
        return false;
    }
    out = value;
    return true;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
    {
        return std::string();
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}
} // namespace

// One accepted client: its socket, the bytes not yet framed and what it may still send raw.
struct TestShard::Session
{
    virtual ~Session()
    {
        if (socket >= 0)
        {
            ::close(socket);
        }
    }
    int socket = -1;
    bool game = false;
    bool opened = false; // the raw opening bytes have come
    std::vector<uint8_t> pending;
};

struct TestShard::LoginSession final : Session
{
    std::unique_ptr<ServerLoginCipher> cipher;
};

struct TestShard::GameSession final : Session, GameLink
{
    void Send(const std::vector<uint8_t>& message) override
    {
        if (socket < 0 || !encrypt)
        {
            return;
        }
        std::vector<uint8_t> unit = EncodeHuffmanUnit(message);
        encrypt->Process(unit.data(), unit.size());
        size_t done = 0;
        while (done < unit.size())
        {
            const ssize_t sent = ::send(socket, unit.data() + done, unit.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
            {
                if (sent < 0 && (errno == EAGAIN || errno == EINTR))
                {
                    pollfd fd{socket, POLLOUT, 0};
                    ::poll(&fd, 1, 100);
                    continue;
                }
                break;
            }
            done += static_cast<size_t>(sent);
        }
    }
    void Close() override
    {
        if (socket >= 0)
        {
            ::close(socket);
            socket = -1;
        }
    }
    uint32_t key = 0;
    std::unique_ptr<ServerGameC2SDecrypt> decrypt;
    std::unique_ptr<ServerGameS2CEncrypt> encrypt;
    // In the world since the login confirm; the scripted mobiles' next line and when it is due.
    bool inWorld = false;
    size_t chatterLine = 0;
    std::chrono::steady_clock::time_point chatterDue;
    // The messages sent once, some time after the world: the waypoints step's removal, the
    // weather's end, the delayed death screen and the resurrection.
    OnceDue waypointRemoval;
    OnceDue weatherEnd;
    OnceDue deathScreen;
    OnceDue resurrection;
    OnceDue hotbarNotices;
};

TestShard::TestShard(ShardConfig config) : m_config(std::move(config)) {}

TestShard::~TestShard()
{
    Stop();
    for (const int fd : m_loginListeners)
    {
        ::close(fd);
    }
    if (m_gameListener >= 0)
    {
        ::close(m_gameListener);
    }
    if (m_pingSocket >= 0)
    {
        ::close(m_pingSocket);
    }
}

bool TestShard::Open(std::string& error)
{
    for (const uint16_t port : m_config.loginPorts)
    {
        uint16_t bound = 0;
        const int fd = OpenListener(INADDR_LOOPBACK, port, bound);
        if (fd < 0)
        {
            error = "the login port " + std::to_string(port) + " cannot be opened";
            return false;
        }
        m_loginListeners.push_back(fd);
        m_loginPorts.push_back(bound);
    }
    m_gameListener = OpenListener(INADDR_LOOPBACK, m_config.gamePort, m_gamePort);
    if (m_gameListener < 0)
    {
        error = "the game port " + std::to_string(m_config.gamePort) + " cannot be opened";
        return false;
    }
    if (m_config.pingPort != 0)
    {
        m_pingSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_pingSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(m_config.pingPort);
        in.sin_addr.s_addr = htonl(m_config.pingAddress);
        if (::bind(m_pingSocket, reinterpret_cast<sockaddr*>(&in), sizeof(in)) != 0)
        {
            // Pings are a nicety: the road works without their echo.
            Log("the ping echo is off: its port cannot be bound");
            ::close(m_pingSocket);
            m_pingSocket = -1;
        }
    }
    return true;
}

void TestShard::Start()
{
    if (m_running.exchange(true))
    {
        return;
    }
    m_thread = std::thread(
        [this]
        {
            while (m_running.load())
            {
                Poll(20);
            }
        });
}

void TestShard::Stop()
{
    if (m_running.exchange(false) && m_thread.joinable())
    {
        m_thread.join();
    }
}

uint16_t TestShard::GetLoginPort(size_t index) const
{
    return index < m_loginPorts.size() ? m_loginPorts[index] : 0;
}

void TestShard::DropConnections()
{
    m_dropRequested.store(true);
}

void TestShard::Log(const std::string& line)
{
    if (m_log)
    {
        m_log(line);
    }
}

void TestShard::SendToClients(std::vector<uint8_t> message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outbox.push_back(std::move(message));
}

void TestShard::Poll(int timeoutMs)
{
    if (m_dropRequested.exchange(false))
    {
        m_sessions.clear();
    }
    std::vector<std::vector<uint8_t>> outgoing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        outgoing.swap(m_outbox);
    }
    for (const std::vector<uint8_t>& message : outgoing)
    {
        for (const auto& session : m_sessions)
        {
            if (auto* game = dynamic_cast<GameSession*>(session.get()))
                game->Send(message);
        }
    }
    SendChatter();
    // A stepped world removes the waypoint once it was added, ends the weather once it began and
    // kills the player once the world is whole.
    SendOnceDue(m_config.waypointStep, &GameSession::waypointRemoval, {BuildScriptedWaypointRemoval()});
    SendOnceDue(m_config.weatherEndSeconds != 0, &GameSession::weatherEnd, {BuildWeatherMessage(-1, 0, 0)});
    SendOnceDue(m_config.deathStep && m_config.deathSeconds != 0, &GameSession::deathScreen,
                BuildPlayerDeath(m_config));
    SendOnceDue(m_config.deathStep && m_config.resurrectSeconds != 0, &GameSession::resurrection,
                {BuildPlayerResurrection(m_config)});
    SendOnceDue(m_config.hotbarNoticeSeconds != 0, &GameSession::hotbarNotices,
                {BuildHighlightSpellIconMessage(1, 1),
                 BuildBandageDelayMessage(1, kShardBandageGraphic, m_config.hotbarBandageDelay)});
    SendOnceDue(m_config.hotbarNoticeSeconds != 0, &GameSession::hotbarNotices,
                {BuildHighlightSpellIconMessage(1, 1),
                 BuildBandageDelayMessage(1, kShardBandageGraphic, m_config.hotbarBandageDelay)});
    std::vector<pollfd> fds;
    for (const int fd : m_loginListeners)
    {
        fds.push_back(pollfd{fd, POLLIN, 0});
    }
    fds.push_back(pollfd{m_gameListener, POLLIN, 0});
    if (m_pingSocket >= 0)
    {
        fds.push_back(pollfd{m_pingSocket, POLLIN, 0});
    }
    for (const auto& session : m_sessions)
    {
        fds.push_back(pollfd{session->socket, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0)
    {
        return;
    }
    size_t index = 0;
    for (const int fd : m_loginListeners)
    {
        if ((fds[index++].revents & POLLIN) != 0)
        {
            Accept(fd, false);
        }
    }
    if ((fds[index++].revents & POLLIN) != 0)
    {
        Accept(m_gameListener, true);
    }
    if (m_pingSocket >= 0 && (fds[index++].revents & POLLIN) != 0)
    {
        EchoPings();
    }
    // Sessions accepted in this pass were not polled; the next pass serves them.
    const size_t polled = fds.size() - index;
    for (size_t i = 0; i < polled && i < m_sessions.size(); ++i)
    {
        if (fds[index + i].revents != 0)
        {
            Service(*m_sessions[i]);
        }
    }
    std::erase_if(m_sessions, [](const std::unique_ptr<Session>& session) { return session->socket < 0; });
}

void TestShard::Accept(int listener, bool game)
{
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
    {
        return;
    }
    std::unique_ptr<Session> session;
    if (game)
    {
        session = std::make_unique<GameSession>();
    }
    else
    {
        session = std::make_unique<LoginSession>();
    }
    session->socket = fd;
    session->game = game;
    m_sessions.push_back(std::move(session));
}

void TestShard::Service(Session& session)
{
    uint8_t buffer[4096];
    bool ended = false;
    for (;;)
    {
        const ssize_t got = ::recv(session.socket, buffer, sizeof(buffer), 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
        {
            // What came before the close is still read.
            ended = true;
            break;
        }
        if (got < 0)
        {
            break;
        }
        if (session.pending.size() + static_cast<size_t>(got) > kMaxPending)
        {
            ::close(session.socket);
            session.socket = -1;
            return;
        }
        const size_t before = session.pending.size();
        session.pending.insert(session.pending.end(), buffer, buffer + got);
        // Everything behind the raw opening bytes is enciphered.
        size_t start = before;
        if (!session.opened)
        {
            const size_t rawLength = session.game ? kKeyLength : kSeedLength;
            if (session.pending.size() < rawLength)
            {
                continue;
            }
            const std::vector<uint8_t> raw(session.pending.begin(), session.pending.begin() + rawLength);
            session.pending.erase(session.pending.begin(), session.pending.begin() + rawLength);
            session.opened = true;
            Record(session.game, raw);
            if (session.game)
            {
                auto& gameSession = static_cast<GameSession&>(session);
                gameSession.key = GetU32(raw, 0);
                gameSession.decrypt = std::make_unique<ServerGameC2SDecrypt>(gameSession.key);
                gameSession.encrypt = std::make_unique<ServerGameS2CEncrypt>(gameSession.key);
            }
            else
            {
                static_cast<LoginSession&>(session).cipher =
                    std::make_unique<ServerLoginCipher>(GetU32(raw, 1));
            }
            start = 0;
        }
        else
        {
            start = before;
        }
        uint8_t* tail = session.pending.data() + start;
        const size_t tailSize = session.pending.size() - start;
        if (session.game)
        {
            static_cast<GameSession&>(session).decrypt->Process(tail, tailSize);
        }
        else
        {
            static_cast<LoginSession&>(session).cipher->Process(tail, tailSize);
        }
    }

    FrameMessages(session);
    if (ended && session.socket >= 0)
    {
        ::close(session.socket);
        session.socket = -1;
    }
}

void TestShard::FrameMessages(Session& session)
{
    static const MessageDefinitionTable table;
    while (session.socket >= 0 && session.opened && !session.pending.empty())
    {
        const MessageDefinition* definition = table.Find(session.pending[0]);
        if (definition == nullptr)
        {
            Log("the client sent an undefined message id");
            ::close(session.socket);
            session.socket = -1;
            return;
        }
        size_t length = definition->length;
        if (definition->variableLength != 0)
        {
            if (session.pending.size() < 3)
            {
                return;
            }
            length = (size_t{session.pending[1]} << 8) | session.pending[2];
            if (length < 3)
            {
                ::close(session.socket);
                session.socket = -1;
                return;
            }
        }
        if (session.pending.size() < length)
        {
            return;
        }
        const std::vector<uint8_t> message(session.pending.begin(), session.pending.begin() + length);
        session.pending.erase(session.pending.begin(), session.pending.begin() + length);
        Record(session.game, message);
        if (session.game)
        {
            HandleGame(static_cast<GameSession&>(session), message);
        }
        else
        {
            HandleLogin(static_cast<LoginSession&>(session), message);
        }
    }
}

void TestShard::HandleLogin(LoginSession& session, const std::vector<uint8_t>& message)
{
    auto send = [&session](const std::vector<uint8_t>& bytes)
    { ::send(session.socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); };
    switch (message[0])
    {
    case 0x80:
        if (m_config.loginDeniedReason >= 0)
        {
            send(BuildByteMessage(0x82, static_cast<uint8_t>(m_config.loginDeniedReason)));
        }
        else if (GetText(message, 1, 30) != m_config.account || GetText(message, 31, 30) != m_config.password)
        {
            Log("account login refused");
            send(BuildByteMessage(0x82, 3));
        }
        else
        {
            send(BuildShardListMessage(m_config.shards));
        }
        break;
    case 0xA0:
        send(BuildRedirectMessage(m_config.gameAddress, m_gamePort, m_config.gameKey));
        break;
    default:
        break;
    }
}

void TestShard::HandleGame(GameSession& session, const std::vector<uint8_t>& message)
{
    switch (message[0])
    {
    case 0x91:
        if (GetU32(message, 1) != session.key || GetText(message, 5, 30) != m_config.account ||
            GetText(message, 35, 30) != m_config.password)
        {
            Log("game login refused");
            session.Send(BuildByteMessage(0x82, 3));
            break;
        }
        if (m_config.dropAfterGameLogin)
        {
            session.Close();
            break;
        }
        if (m_config.gameLoginRejectReason >= 0)
        {
            session.Send(BuildByteMessage(0x53, static_cast<uint8_t>(m_config.gameLoginRejectReason)));
            break;
        }
        if (m_config.loginDelay >= 0)
        {
            session.Send(BuildByteMessage(0xFD, static_cast<uint8_t>(m_config.loginDelay)));
        }
        {
            std::vector<uint8_t> features{0xB9};
            PutU32(features, m_config.entitlements);
            session.Send(features);
        }
        session.Send(BuildCharacterListMessage(m_config.characters, m_config.cities,
                                               m_config.serverFlags |
                                                   (m_config.timedMoves ? kAccountFlagTimedMoves : 0u)));
        break;
    case 0x5D:
    case 0x00:
    case 0x8D:
        if (m_config.changeCharResult >= 0)
        {
            session.Send(BuildByteMessage(0x85, static_cast<uint8_t>(m_config.changeCharResult)));
            break;
        }
        if (message[0] == 0x8D)
            StoreCreatedCharacter(message);
        // The chosen character's name at 5, the created one's at 11.
        m_playerName = message[0] == 0x5D            ? GetText(message, 5, 30)
                       : message[0] == 0x8D          ? GetText(message, 11, 30)
                       : m_config.characters.empty() ? std::string()
                                                     : m_config.characters.front().name;
        session.inWorld = true;
        session.chatterLine = 0;
        session.chatterDue = std::chrono::steady_clock::now() + std::chrono::seconds(m_config.chatterSeconds);
        session.waypointRemoval = OnceDue::After(m_config.waypointRemovalSeconds);
        session.weatherEnd = OnceDue::After(m_config.weatherEndSeconds);
        session.deathScreen = OnceDue::After(m_config.deathSeconds);
        session.resurrection = OnceDue::After(m_config.resurrectSeconds);
        session.hotbarNotices = OnceDue::After(m_config.hotbarNoticeSeconds);
        session.hotbarNotices = OnceDue::After(m_config.hotbarNoticeSeconds);
        session.Send(BuildLoginConfirmMessage(m_config));
        session.Send(BuildWorldArtModeMessage(1));
        ResetPlayerState();
        OnWorldEntered(session);
        break;
    default:
        OnGameMessage(session, message);
        break;
    }
}

void TestShard::StoreCreatedCharacter(const std::vector<uint8_t>& message)
{
    // Slot at 7, name at 11 (30 bytes), gender and race at 73 and 74.
    if (message.size() < 75)
        return;
    const uint32_t slot = (uint32_t{message[7]} << 24) | (uint32_t{message[8]} << 16) |
                          (uint32_t{message[9]} << 8) | message[10];
    std::string name(reinterpret_cast<const char*>(&message[11]), 30);
    name.resize(std::strlen(name.c_str()));
    if (slot < kMaxCreatedSlots)
    {
        if (m_config.characters.size() <= slot)
            m_config.characters.resize(slot + 1);
        m_config.characters[slot] = ShardConfig::Character{name, ""};
    }
    static constexpr uint16_t kBodies[8] = {400, 401, 400, 401, 605, 606, 666, 667};
    const uint8_t gender = message[73];
    const uint8_t race = message[74];
    if (gender <= 1 && race <= 3)
        m_config.playerBody = kBodies[gender + 2 * race];
    Log("character created: " + name);
}

void TestShard::OnWorldEntered(GameLink& link)
{
    m_nextScriptStep = 0;
    if (!m_config.scriptedWorld || m_config.scriptedWorldStepped)
    {
        return;
    }
    for (const ScriptedWorldStep& step : BuildScriptedWorld(m_config))
    {
        for (const MessageBytes& message : step.messages)
        {
            link.Send(message);
        }
    }
    Log("scripted world sent");
}

void TestShard::OnGameMessage(GameLink& link, const std::vector<uint8_t>& message)
{
    if (message.empty())
    {
        return;
    }
    if (message[0] == 0x02 && message.size() >= 3)
    {
        AnswerStep(link, message[1], message[2]);
    }
    else if (message[0] == 0xF0)
    {
        AnswerMoveBatch(link, message);
    }
    else if (message[0] == 0x56 && message.size() >= 11 && message[5] == 6)
    {
        // A plot toggle: the chart's new state goes back as command 7.
        const uint32_t serial = static_cast<uint32_t>(message[1]) << 24 |
                                static_cast<uint32_t>(message[2]) << 16 |
                                static_cast<uint32_t>(message[3]) << 8 | message[4];
        const bool plotting = m_plottingCharts.erase(serial) == 0;
        if (plotting)
            m_plottingCharts.insert(serial);
        link.Send(BuildMapCommandMessage(serial, 7, plotting ? 1 : 0, 0, 0));
    }
    else if (const std::vector<MessageBytes> answers = AnswerDialogMessage(m_config, message);
             !answers.empty())
    {
        for (const MessageBytes& answer : answers)
            link.Send(answer);
        Log("dialog answered");
    }
    else if (const MessageBytes status =
                 m_config.scriptedWorld ? AnswerStatusRequest(message) : MessageBytes{};
             !status.empty())
    {
        link.Send(status);
    }
    else if (message[0] == 0xD6)
    {
        for (const MessageBytes& answer : AnswerPropertyRequest(message))
            link.Send(answer);
    }
    else if (ShardSpeech speech; ReadSpeechRequest(message, speech))
    {
        speech.speaker = m_config.playerSerial;
        speech.body = m_config.playerBody;
        speech.name = m_playerName;
        link.Send(BuildSpeechMessage(speech));
    }
    else if (message[0] == 0x22)
    {
        // The client lost track of its steps: it gets the player's position again.
        const ShardPlayerState player = GetPlayerState();
        link.Send(BuildPlayerUpdateMessage(m_config.playerSerial, m_config.playerBody, m_config.playerHue, 0,
                                           player.x, player.y, player.direction, player.z));
        ++m_resyncsAnswered;
    }
    else if (m_config.partyStep && message.size() >= 10 && message[0] == 0xBF && message[3] == 0x00 &&
             message[4] == 0x06 && message[5] == 0x08)
    {
        const uint32_t inviter = static_cast<uint32_t>(message[6]) << 24 |
                                 static_cast<uint32_t>(message[7]) << 16 |
                                 static_cast<uint32_t>(message[8]) << 8 | message[9];
        link.Send(BuildPartyMemberListMessage({inviter, m_config.playerSerial}));
        Log("party accept answered");
    }
    else if (m_config.houseStep && !AnswerHouseDesignRequest(message).empty())
    {
        for (const MessageBytes& answer : AnswerHouseDesignRequest(message))
        {
            link.Send(answer);
        }
        Log("house design answered");
        if (m_config.customizeStep && !m_customizing.exchange(true))
        {
            link.Send(BuildHouseInfoMessage(m_config.playerSerial, scripted_world::kHouse, 1, 7));
            link.Send(BuildMultiTemplateEditMessage(scripted_world::kHouse, 4, 0, 0, 0, 0));
            Log("house customisation begun");
        }
    }
    else if (m_config.customizeStep && HouseDesignSubCommand(message) == 0x0C &&
             m_customizing.exchange(false))
    {
        link.Send(BuildMultiTemplateEditMessage(scripted_world::kHouse, 5, 0, 0, 0, 0));
        Log("house customisation ended");
    }
    else if (message[0] == 0x06 && message.size() >= 5 && m_config.scriptedWorld)
    {
        // A container the client reopens gets its contents again.
        const uint32_t serial = static_cast<uint32_t>(message[1]) << 24 |
                                static_cast<uint32_t>(message[2]) << 16 |
                                static_cast<uint32_t>(message[3]) << 8 | message[4];
        const MessageBytes contents = ScriptedContainerContents(serial);
        if (!contents.empty())
        {
            link.Send(contents);
            Log("container contents answered");
        }
    }
    else if (message[0] == 0x73 && m_config.scriptedWorld && m_config.scriptedWorldStepped)
    {
        const std::vector<ScriptedWorldStep> steps = BuildScriptedWorld(m_config);
        if (m_nextScriptStep < steps.size())
        {
            for (const MessageBytes& step : steps[m_nextScriptStep].messages)
            {
                link.Send(step);
            }
            Log("scripted world step " + steps[m_nextScriptStep].name);
            ++m_nextScriptStep;
        }
    }
    else if (message[0] == 0xF1 && message.size() >= 9)
    {
        // Answered at once: the arrival and departure times are the shard's wall clock.
        int64_t clientTime = 0;
        for (size_t i = 1; i < 9; ++i)
        {
            clientTime = static_cast<int64_t>((static_cast<uint64_t>(clientTime) << 8) | message[i]);
        }
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        link.Send(BuildTimeSyncAnswer(clientTime, now, now));
    }
}

void TestShard::SendChatter()
{
    if (m_config.chatterSeconds == 0 || !m_config.scriptedWorld || !m_config.actionsStep)
        return;
    const std::vector<ShardSpeech> lines = ChatterLines();
    const auto now = std::chrono::steady_clock::now();
    for (const auto& session : m_sessions)
    {
        auto* game = dynamic_cast<GameSession*>(session.get());
        if (game == nullptr || !game->inWorld || now < game->chatterDue)
            continue;
        // A stepped world speaks once its mobiles are there.
        if (m_config.scriptedWorldStepped && m_nextScriptStep < BuildScriptedWorld(m_config).size())
            continue;
        game->Send(BuildSpeechMessage(lines[game->chatterLine % lines.size()]));
        ++game->chatterLine;
        game->chatterDue = now + std::chrono::seconds(m_config.chatterSeconds);
    }
}

void TestShard::SendOnceDue(bool enabled, OnceDue GameSession::*timer,
                            const std::vector<std::vector<uint8_t>>& messages)
{
    if (!m_config.scriptedWorld || !enabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    for (const auto& session : m_sessions)
    {
        auto* game = dynamic_cast<GameSession*>(session.get());
        if (game == nullptr || !game->inWorld || (game->*timer).sent || now < (game->*timer).due)
            continue;
        if (m_config.scriptedWorldStepped && m_nextScriptStep < BuildScriptedWorld(m_config).size())
            continue;
        for (const std::vector<uint8_t>& message : messages)
            game->Send(message);
        (game->*timer).sent = true;
    }
}

ShardPlayerState TestShard::GetPlayerState() const
{
    std::lock_guard<std::mutex> lock(m_moveMutex);
    return m_player;
}

void TestShard::RejectNextSteps(uint32_t count)
{
    std::lock_guard<std::mutex> lock(m_moveMutex);
    m_rejectsLeft = count;
}

void TestShard::SetStepHeightRule(std::function<int8_t(uint16_t, uint16_t, int8_t)> rule)
{
    std::lock_guard<std::mutex> lock(m_moveMutex);
    m_heightRule = std::move(rule);
}

void TestShard::ResetPlayerState()
{
    std::lock_guard<std::mutex> lock(m_moveMutex);
    m_player = ShardPlayerState{m_config.playerX, m_config.playerY, static_cast<int8_t>(m_config.playerZ),
                                static_cast<uint8_t>(m_config.playerDirection & 0x07)};
}

void TestShard::AnswerStep(GameLink& link, uint8_t directionByte, uint8_t sequence)
{
    // The run bit changes the pace, not where the step ends.
    const uint8_t direction = directionByte & 0x7F;
    MessageBytes answer;
    {
        std::lock_guard<std::mutex> lock(m_moveMutex);
        bool accepted = direction < 8 && m_rejectsLeft == 0;
        if (accepted && direction == m_player.direction)
        {
            const int x = m_player.x + kDirectionSteps[direction].dx;
            const int y = m_player.y + kDirectionSteps[direction].dy;
            accepted = x >= 0 && x <= 0xFFFF && y >= 0 && y <= 0xFFFF;
            if (accepted)
            {
                m_player.x = static_cast<uint16_t>(x);
                m_player.y = static_cast<uint16_t>(y);
                if (m_heightRule)
                {
                    m_player.z = m_heightRule(m_player.x, m_player.y, m_player.z);
                }
            }
        }
        else if (accepted)
        {
            m_player.direction = direction;
        }
        if (accepted)
        {
            answer = BuildMoveAcceptedMessage(sequence);
            ++m_stepsAcknowledged;
        }
        else
        {
            m_rejectsLeft -= m_rejectsLeft > 0 ? 1 : 0;
            answer =
                BuildMoveRejectedMessage(sequence, m_player.x, m_player.y, m_player.direction, m_player.z);
            ++m_stepsRejected;
        }
    }
    link.Send(answer);
}

void TestShard::AnswerMoveBatch(GameLink& link, const std::vector<uint8_t>& message)
{
    constexpr size_t kHeader = 4;
    constexpr size_t kRecord = 34;
    constexpr size_t kSequenceAt = 16;
    constexpr size_t kDirectionAt = 17;
    if (message.size() < kHeader)
    {
        return;
    }
    // Only the records that are really there are answered, whatever the count says.
    const size_t count = std::min<size_t>(message[3], (message.size() - kHeader) / kRecord);
    for (size_t i = 0; i < count; ++i)
    {
        const size_t record = kHeader + i * kRecord;
        AnswerStep(link, message[record + kDirectionAt], message[record + kSequenceAt]);
    }
}

void TestShard::Record(bool game, const std::vector<uint8_t>& bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_transcript.push_back(ShardRecord{game, bytes});
    }
    m_changed.notify_all();
}

void TestShard::EchoPings()
{
    for (;;)
    {
        uint8_t datagram[1024];
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t got = ::recvfrom(m_pingSocket, datagram, sizeof(datagram), 0,
                                       reinterpret_cast<sockaddr*>(&from), &length);
        if (got <= 0)
        {
            return;
        }
        ::sendto(m_pingSocket, datagram, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from),
                 length);
        ++m_pingsEchoed;
    }
}

std::vector<ShardRecord> TestShard::GetTranscript() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_transcript;
}

size_t TestShard::CountMessages(bool game, uint8_t id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    for (const ShardRecord& record : m_transcript)
    {
        count += (record.game == game && !record.bytes.empty() && record.bytes[0] == id) ? 1 : 0;
    }
    return count;
}

bool TestShard::WaitForMessage(bool game, uint8_t id, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&]
                              {
                                  for (const ShardRecord& record : m_transcript)
                                  {
                                      if (record.game == game && !record.bytes.empty() &&
                                          record.bytes[0] == id)
                                      {
                                          return true;
                                      }
                                  }
                                  return false;
                              });
}

std::vector<uint8_t> BuildShardListMessage(const std::vector<ShardConfig::Shard>& shards)
{
    std::vector<uint8_t> out{0xA8, 0, 0, 0x5D};
    PutU16(out, static_cast<uint16_t>(shards.size()));
    for (const ShardConfig::Shard& shard : shards)
    {
        PutU16(out, shard.number);
        PutText(out, shard.name, 32);
        out.push_back(shard.percentFull);
        out.push_back(shard.timeZone);
        // The address travels last octet first.
        for (int shift = 0; shift <= 24; shift += 8)
        {
            out.push_back(static_cast<uint8_t>(shard.address >> shift));
        }
    }
    FinishVariable(out);
    return out;
}

std::vector<uint8_t> BuildRedirectMessage(uint32_t address, uint16_t port, uint32_t key)
{
    std::vector<uint8_t> out{0x8C};
    PutU32(out, address);
    PutU16(out, port);
    PutU32(out, key);
    return out;
}

std::vector<uint8_t> BuildCharacterListMessage(const std::vector<ShardConfig::Character>& characters,
                                               const std::vector<ShardConfig::City>& cities, uint32_t flags)
{
    std::vector<uint8_t> out{0xA9, 0, 0, static_cast<uint8_t>(characters.size())};
    for (const ShardConfig::Character& character : characters)
    {
        PutText(out, character.name, 30);
        PutText(out, character.password, 30);
    }
    out.push_back(static_cast<uint8_t>(cities.size()));
    for (const ShardConfig::City& city : cities)
    {
        out.push_back(city.index);
        PutText(out, city.cityName, 32);
        PutText(out, city.placeName, 32);
        PutU32(out, city.x);
        PutU32(out, city.y);
        PutU32(out, city.z);
        PutU32(out, city.world);
        PutU32(out, city.descriptionId);
        PutU32(out, 0);
    }
    PutU32(out, flags);
    PutU16(out, 0);
    FinishVariable(out);
    return out;
}

std::vector<uint8_t> BuildLoginConfirmMessage(const ShardConfig& config)
{
    std::vector<uint8_t> out{0x1B};
    PutU32(out, config.playerSerial);
    PutU32(out, 0);
    PutU16(out, config.playerBody);
    PutU16(out, config.playerX);
    PutU16(out, config.playerY);
    PutU16(out, static_cast<uint16_t>(config.playerZ));
    out.push_back(config.playerDirection);
    out.push_back(0);
    PutU32(out, 0xFFFFFFFF);
    for (int i = 0; i < 4; ++i)
    {
        PutU16(out, 0);
    }
    PutU32(out, 0);
    PutU16(out, 0);
    return out;
}

ShardConfig MakeDemonstrationShardConfig()
{
    ShardConfig config;
    config.scriptedWorld = true;
    config.houseStep = true;
    config.actionsStep = true;
    config.soundStep = true;
    config.chatterSeconds = 20;
    // A blue of the demonstration data's hues (tools/datalib: hue n lies at n x 47 degrees).
    config.playerHue = 5;
    // The demonstration world has land on cells 960-1087.
    config.playerX = 1000;
    config.playerY = 1000;
    config.playerZ = 0;
    return config;
}

std::vector<uint8_t> BuildByteMessage(uint8_t id, uint8_t value)
{
    return {id, value};
}

std::vector<uint8_t> BuildWorldArtModeMessage(uint8_t mode)
{
    return {0xBC, mode, 0};
}

bool SetShardConfigValue(ShardConfig& config, const std::string& key, const std::string& value,
                         std::string& error)
{
    uint64_t number = 0;
    if (key == "account")
    {
        config.account = value;
    }
    else if (key == "password")
    {
        config.password = value;
    }
    else if (key == "shard")
    {
        ShardConfig::Shard shard = config.shards.empty() ? ShardConfig::Shard{} : config.shards.front();
        shard.name = value;
        config.shards = {shard};
    }
    else if (key == "character")
    {
        config.characters = {ShardConfig::Character{value, ""}};
    }
    else if ((key == "login-port" || key == "game-port" || key == "ping-port") &&
             ParseNumber(value, 0xFFFF, number))
    {
        const auto port = static_cast<uint16_t>(number);
        if (key == "login-port")
        {
            config.loginPorts = {port};
        }
        else if (key == "game-port")
        {
            config.gamePort = port;
        }
        else
        {
            config.pingPort = port;
        }
    }
    else if (key == "world" && ParseNumber(value, 2, number))
    {
        config.scriptedWorld = number != 0;
        config.scriptedWorldStepped = number == 2;
    }
    else if (key == "party" && ParseNumber(value, 1, number))
    {
        config.partyStep = number != 0;
    }
    else if (key == "combat" && ParseNumber(value, 1, number))
    {
        config.combatStep = number != 0;
    }
    else if (key == "character-step" && ParseNumber(value, 1, number))
    {
        config.characterStep = number != 0;
    }
    else if (key == "gumps" && ParseNumber(value, 1, number))
    {
        config.gumpStep = number != 0;
    }
    else if (key == "properties" && ParseNumber(value, 1, number))
    {
        config.propertiesStep = number != 0;
    }
    else if (key == "boat-step" && ParseNumber(value, 1, number))
    {
        config.boatStep = number != 0;
    }
    else if (key == "chart" && ParseNumber(value, 1, number))
    {
        config.chartStep = number != 0;
    }
    else if (key == "dialogs" && ParseNumber(value, 1, number))
    {
        config.dialogsStep = number != 0;
    }
    else if (key == "actions" && ParseNumber(value, 1, number))
    {
        config.actionsStep = number != 0;
    }
    else if (key == "sounds" && ParseNumber(value, 1, number))
    {
        config.soundStep = number != 0;
    }
    else if (key == "waypoints" && ParseNumber(value, 3600, number))
    {
        config.waypointStep = number != 0;
        config.waypointRemovalSeconds = static_cast<uint32_t>(number);
    }
    else if (key == "death" && ParseNumber(value, 1, number))
    {
        config.deathStep = number != 0;
    }
    else if (key == "slow-bolt" && ParseNumber(value, kMaxSlowBoltCells, number))
    {
        config.slowBoltCells = static_cast<uint32_t>(number);
    }
    else if (key == "death-after" && ParseNumber(value, 3600, number))
    {
        config.deathSeconds = static_cast<uint32_t>(number);
    }
    else if (key == "resurrect-after" && ParseNumber(value, 3600, number))
    {
        config.resurrectSeconds = static_cast<uint32_t>(number);
    }
    else if (key == "weather" && (value == "-1" || ParseNumber(value, 3, number)))
    {
        config.weather = value == "-1" ? -1 : static_cast<int32_t>(number);
    }
    else if (key == "weather-end" && ParseNumber(value, 3600, number))
    {
        config.weatherEndSeconds = static_cast<uint32_t>(number);
    }
    else if (key == "hotbar-notices" && ParseNumber(value, 3600, number))
    {
        config.hotbarNoticeSeconds = static_cast<uint32_t>(number);
    }
    else if (key == "flood" && ParseNumber(value, kMaxFloodItems, number))
    {
        config.floodItems = static_cast<uint32_t>(number);
    }
    else if (key == "flags" && ParseNumber(value, 0xFFFFFFFFu, number))
    {
        config.serverFlags = static_cast<uint32_t>(number);
    }
    else if (key == "timed-moves" && ParseNumber(value, 1, number))
    {
        config.timedMoves = number != 0;
    }
    else if (key == "chatter" && ParseNumber(value, 3600, number))
    {
        config.chatterSeconds = static_cast<uint32_t>(number);
    }
    else
    {
        // The value may be a password: only the key is named.
        error = "unknown key or bad value for \"" + key + "\"";
        return false;
    }
    return true;
}

bool LoadShardConfig(const std::string& path, ShardConfig& config, std::string& error)
{
    std::ifstream in(path);
    if (!in)
    {
        error = "the configuration file cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
        {
            error = "line " + std::to_string(number) + " has no '='";
            return false;
        }
        std::string lineError;
        if (!SetShardConfigValue(config, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)),
                                 lineError))
        {
            error = "line " + std::to_string(number) + ": " + lineError;
            return false;
        }
    }
    return true;
}

bool ParseShardArguments(int argc, const char* const* argv, ShardConfig& config, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        if (argument.size() < 3 || argument.compare(0, 2, "--") != 0 || i + 1 >= argc ||
            argv[i + 1] == nullptr)
        {
            error = "expected \"--key value\" pairs (argument " + std::to_string(i) + ")";
            return false;
        }
        const std::string key = argument.substr(2);
        const std::string value = argv[++i];
        const bool ok = key == "config" ? LoadShardConfig(value, config, error)
                                        : SetShardConfigValue(config, key, value, error);
        if (!ok)
        {
            return false;
        }
    }
    return true;
}
