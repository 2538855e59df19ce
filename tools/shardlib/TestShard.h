// A local test shard: plays the login server and the game server on loopback for the client's
// login road, with a small scripted world, answers the player's steps, and echoes shard pings. It reads the
// client's streams through the server-side inverse ciphers, records every byte the client sends, and runs on
// its own thread. Later tests extend the world through the two virtual hooks.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct ShardConfig
{
    struct Shard
    {
        uint16_t number = 1;
        std::string name = "Loopback";
        uint8_t percentFull = 5;
        uint8_t timeZone = 0;
        uint32_t address = 0x7F000002; // host order; pinged on pingPort
    };
    struct Character
    {
        std::string name;
        std::string password;
    };
    struct City
    {
        uint8_t index = 0;
        std::string cityName = "Haven";
        std::string placeName = "Market";
        uint32_t x = 100;
        uint32_t y = 200;
        uint32_t z = 0;
        uint32_t world = 0;
        uint32_t descriptionId = 1075072;
    };

    std::string account = "tester";
    std::string password = "secret";
    std::vector<Shard> shards = {Shard{}};
    std::vector<Character> characters = {Character{"Tester", ""}};
    std::vector<City> cities = {City{}};
    uint32_t serverFlags = 0;
    // Adds the account flag of timed move batches (kAccountFlagTimedMoves) to the character
    // list's flags.
    bool timedMoves = false;
    uint32_t entitlements = 0;
    uint32_t gameKey = 0x1A2B3C4D;
    uint32_t gameAddress = 0x7F000001;

    // Listening ports; 0 picks a free one.
    std::vector<uint16_t> loginPorts = {7775, 7776};
    uint16_t gamePort = 7777;
    // The ping echo: 0 turns it off.
    uint32_t pingAddress = 0x7F000002;
    uint16_t pingPort = 12000;

    // The player's mobile in the login confirm.
    uint32_t playerSerial = 0x00000ABC;
    uint16_t playerBody = 400;
    // Sent with the player's position (0x20): the demonstration data's people wear it on their
    // tunic, so the player stands out from the other mobiles.
    uint16_t playerHue = 0;
    uint16_t playerX = 1500;
    uint16_t playerY = 1600;
    int16_t playerZ = -5;
    uint8_t playerDirection = 2;

    // Scripted failures, -1 for none: 0x82 instead of the shard list, 0x53 or 0xFD after the game
    // login, 0x85 instead of the login confirm.
    int loginDeniedReason = -1;
    int gameLoginRejectReason = -1;
    int loginDelay = -1;
    int changeCharResult = -1;
    // Closes the game connection instead of sending the character list.
    bool dropAfterGameLogin = false;

    // The scripted world after the login confirm: off, sent whole at once, or one step for each
    // ping (0x73) the client sends.
    bool scriptedWorld = false;
    bool scriptedWorldStepped = false;
    // Ends the scripted world with the party step; a party accept (0xBF 0x06 operation 8) is
    // then answered with a member list of the inviter and the player.
    bool partyStep = false;
    // Ends the scripted world with the combat step (after the party step when both are on):
    // target requests, a multi target request naming the demo tent, an attack confirmation,
    // buff changes, the ability reset, war mode and damage on the player and a mobile. The
    // client's answers are in the transcript.
    bool combatStep = false;
    // Places a house beside the player before the party step, and answers its design request.
    bool houseStep = false;
    // With the house step: once the house's design is answered, its owner gets the house
    // information (0xBF 0x2F) and the house is opened for customisation (0xBF 0x20 action 4);
    // a stop request (0xD7 0x0C) then ends it (action 5). The design commands are in the
    // transcript.
    bool customizeStep = false;
    // Ends the scripted world with the character step: the race-change window opened and closed
    // by the server, and the player's paperdoll opened.
    bool characterStep = false;
    // Ends the scripted world with the properties step: revisions (0xDC) of the scripted
    // objects, whose lists the shard sends when the client asks (it always answers 0xD6).
    bool propertiesStep = false;
    // Ends the scripted world with the gump step (after the combat step): a script-drawn gump,
    // generic gumps, closes and web links (tools/shardlib/GumpMessageBuilders.h). The client's
    // replies are in the transcript.
    bool gumpStep = false;
    // Ends the scripted world with the boat's voyage (tools/shardlib/ScriptedWorldMultis.h): a
    // boat placed beside the player carries the player and a crate eastwards with 0xF6.
    bool boatStep = false;
    // Ends the scripted world with a sea chart around the player (0xF5, facet 0;
    // scripted_world::kChart); its plot toggles are answered as for any chart.
    bool chartStep = false;
    // Ends the scripted world with the dialogs step (tools/shardlib/ScriptedDialogs.h): a chest
    // opened, a vendor's shop, a trade, a context menu and a spellbook; the client's purchase,
    // trade accept and context-menu requests are answered. The client's answers are in the
    // transcript.
    bool dialogsStep = false;
    // Ends the scripted world with the actions step: a chair beside the player with a mobile
    // sitting on it, and a mobile that walks back and forth (scripted_world::kWalker).
    bool actionsStep = false;
    // Ends the scripted world with the sound step: its music track (0x6D) and a sound effect
    // placed beside the player (0x54, mode 1) (scripted_world::kSoundTrack, kSoundEffect).
    bool soundStep = false;
    // Ends the scripted world with the waypoints step (scripted_world::kFollowingWaypoint and
    // kPlaceWaypoint); waypointRemovalSeconds after the world is sent, the following one is removed
    // (0xE6).
    bool waypointStep = false;
    uint32_t waypointRemovalSeconds = 0;
    // With the actions step: every this many seconds after the world is sent, the next of the
    // sitter's and the walker's lines (ChatterLines, ScriptedWorld.h) as their speech; 0 never.
    uint32_t chatterSeconds = 0;
    // The weather the weather step leaves falling: 0, 1 or 3 rain, 2 snow; -1 none (the step
    // then ends the weather).
    int32_t weather = 0;
    // This many seconds after the world is sent, the weather is ended (0x65 kind -1); 0 never.
    uint32_t weatherEndSeconds = 0;
    // This many seconds after the world is sent, the hotbar notices: spell 1's icons highlighted
    // (0xBF 0x25, flag 1), then a bandage's delay (0xBF 0x31, kind 1, graphic 0x0E21,
    // hotbarBandageDelay); 0 never.
    uint32_t hotbarNoticeSeconds = 0;
    uint32_t hotbarBandageDelay = 10;
    // Ends the scripted world with a flood of this many ground items (0x1A), each with a fresh
    // serial from scripted_world::kFloodFirst, laid on the cells around the player; 0 for none.
    uint32_t floodItems = 0;
    // With this many cells (1 to 64), the effects step also sends a slow bolt (0xC7, speed 1: eight
    // cells a second) from the player to the cell that many cells east of him, where it explodes
    // with the blast sound (scripted_world::kBoltBlastSound); 0 sends none.
    uint32_t slowBoltCells = 0;
    // Ends the scripted world, after every other step, with the player's death screen (0x2C,
    // action 0): the view fades to black, then shows the world in grey.
    bool deathStep = false;
    // With the death step: the death screen goes this many seconds after the world instead, so
    // that the world is seen before it fades; 0 ends the world with it.
    uint32_t deathSeconds = 0;
    // With the death step: the player dies into a ghost's body (scripted_world::kGhostBody) and
    // this many seconds after the world (after the death screen) is resurrected in his own; 0
    // leaves him dead in his own body.
    uint32_t resurrectSeconds = 0;
};

// The shard as the run command starts it (tools/testshard): the scripted world with the house
// and the actions step, its mobiles speaking every 20 seconds, the player in a blue tunic
// standing on the demonstration world's land at (1000, 1000, 0).
ShardConfig MakeDemonstrationShardConfig();

// The account flag that switches on the time sync, the timed move batches (0xF0) and ten steps
// in flight.
constexpr uint32_t kAccountFlagTimedMoves = 0x4000;

// The shard's idea of the player: where each accepted step put it.
struct ShardPlayerState
{
    uint16_t x = 0;
    uint16_t y = 0;
    int8_t z = 0;
    uint8_t direction = 0;
};

// Sets one configuration value from its key ("account", "password", "shard", "character",
// "login-port", "game-port", "ping-port", "game-address", "flags",
// "timed-moves", "party", "combat", "gumps", "boat-step", "properties", "chart", "chatter",
// "flood", "dialogs", "waypoints": the removal's delay in seconds, 0 for no waypoints step,
// "hotbar-notices": their delay in seconds, 0 for none, "slow-bolt": the slow bolt's cells,
// "death-after": the death screen's delay in seconds, "resurrect-after": the resurrection's).
// The error names the key only, never the value.
bool SetShardConfigValue(ShardConfig& config, const std::string& key, const std::string& value,
                         std::string& error);
// Also "world": 0 off, 1 the whole scripted world at once, 2 one step per client ping.
// "key = value" lines, '#' comments.
bool LoadShardConfig(const std::string& path, ShardConfig& config, std::string& error);
// "--key value" pairs and "--config FILE".
bool ParseShardArguments(int argc, const char* const* argv, ShardConfig& config, std::string& error);

// One message (or the raw opening bytes) the client sent, deciphered.
struct ShardRecord
{
    bool game = false;
    std::vector<uint8_t> bytes;
};

class TestShard
{
public:
    // The game side of one client, for the world hooks.
    class GameLink
    {
    public:
        virtual ~GameLink() = default;
        // Sends one whole message to the client (compressed and enciphered).
        virtual void Send(const std::vector<uint8_t>& message) = 0;
        virtual void Close() = 0;
    };

    explicit TestShard(ShardConfig config);
    virtual ~TestShard();
    TestShard(const TestShard&) = delete;
    TestShard& operator=(const TestShard&) = delete;

    // Opens the sockets; false (with a reason) when a port cannot be bound.
    bool Open(std::string& error);
    // Runs the server on its own thread until Stop.
    void Start();
    void Stop();
    // One pass of the server, waiting at most timeoutMs for something to happen.
    void Poll(int timeoutMs);

    uint16_t GetLoginPort(size_t index = 0) const;
    uint16_t GetGamePort() const { return m_gamePort; }
    const ShardConfig& GetConfig() const { return m_config; }

    std::vector<ShardRecord> GetTranscript() const;
    // Waits until the client has sent a message with this id on that connection.
    bool WaitForMessage(bool game, uint8_t id, int timeoutMs) const;
    size_t CountMessages(bool game, uint8_t id) const;
    uint32_t GetPingsEchoed() const { return m_pingsEchoed.load(); }
    // Closes every client connection at once.
    void DropConnections();
    // Sends a whole message to every client in the world at the server's next pass; from any
    // thread.
    void SendToClients(std::vector<uint8_t> message);
    void SetLog(std::function<void(const std::string&)> log) { m_log = std::move(log); }

    // Movement. The player enters at the configured cell and facing; a step request (0x02, or
    // each record of an 0xF0) in the facing direction moves it one cell, one in another
    // direction only turns it, and either is acknowledged with 0x22. A resync request (the
    // client's 0x22) is answered with the player's position (0x20). All may be called from any
    // thread.
    ShardPlayerState GetPlayerState() const;
    // The next count step requests are rejected with 0x21 and the player's state, which they
    // leave unchanged.
    void RejectNextSteps(uint32_t count);
    uint32_t GetStepsAcknowledged() const { return m_stepsAcknowledged.load(); }
    uint32_t GetStepsRejected() const { return m_stepsRejected.load(); }
    uint32_t GetResyncsAnswered() const { return m_resyncsAnswered.load(); }
    // The z the player stands at after stepping onto (x, y) from z; without a rule z stays.
    void SetStepHeightRule(std::function<int8_t(uint16_t x, uint16_t y, int8_t z)> rule);

protected:
    // The client entered the world (the login confirm went out). The default sends the
    // scripted world when the configuration asks for it.
    virtual void OnWorldEntered(GameLink& link);
    // A created character (0x8D) takes its slot and plays with the body of its race and gender.
    void StoreCreatedCharacter(const std::vector<uint8_t>& message);
    static constexpr uint32_t kMaxCreatedSlots = 7;
    // A game message the road does not handle (keep-alive, requests of the world). The default
    // sends the next scripted step on a ping and answers time-sync requests.
    // It also answers the movement messages (see GetPlayerState) and echoes the player's speech
    // requests (0xAD, 0x03) as the player's speech (0xAE), as a server sends a line to all who
    // hear it, the speaker included; with the scripted world it answers status requests (0x34)
    // for the scripted mobiles with their status (0x11). An override that keeps them calls this
    // one.
    virtual void OnGameMessage(GameLink& link, const std::vector<uint8_t>& message);

private:
    struct Session;
    struct LoginSession;
    struct GameSession;

    void Accept(int listener, bool game);
    void Service(Session& session);
    void FrameMessages(Session& session);
    void HandleLogin(LoginSession& session, const std::vector<uint8_t>& message);
    void HandleGame(GameSession& session, const std::vector<uint8_t>& message);
    void Record(bool game, const std::vector<uint8_t>& bytes);
    void EchoPings();
    void Log(const std::string& line);
    void ResetPlayerState();
    // One step request: moves or turns the player and acknowledges, or rejects.
    void AnswerStep(GameLink& link, uint8_t directionByte, uint8_t sequence);
    void AnswerMoveBatch(GameLink& link, const std::vector<uint8_t>& message);
    // The scripted mobiles' next lines to the sessions in the world whose time has come.
    void SendChatter();
    // A message sent once to each session in the world, some seconds after its world.
    struct OnceDue
    {
        std::chrono::steady_clock::time_point due;
        bool sent = false;
        static OnceDue After(uint32_t seconds)
        {
            return OnceDue{std::chrono::steady_clock::now() + std::chrono::seconds(seconds), false};
        }
    };
    // Sends the messages to the sessions in the world whose time has come, when the scripted world
    // is on and the messages enabled.
    void SendOnceDue(bool enabled, OnceDue GameSession::*timer,
                     const std::vector<std::vector<uint8_t>>& messages);

    ShardConfig m_config;
    std::vector<int> m_loginListeners;
    std::vector<uint16_t> m_loginPorts;
    int m_gameListener = -1;
    uint16_t m_gamePort = 0;
    int m_pingSocket = -1;
    std::vector<std::unique_ptr<Session>> m_sessions;
    std::atomic<uint32_t> m_pingsEchoed{0};
    std::atomic<bool> m_dropRequested{false};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<ShardRecord> m_transcript;
    std::vector<std::vector<uint8_t>> m_outbox;
    // Sea charts in plotting mode (the client's map command 6 toggles, answered with command 7).
    std::set<uint32_t> m_plottingCharts;

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::function<void(const std::string&)> m_log;
    size_t m_nextScriptStep = 0;

    mutable std::mutex m_moveMutex;
    ShardPlayerState m_player;
    std::function<int8_t(uint16_t, uint16_t, int8_t)> m_heightRule;
    uint32_t m_rejectsLeft = 0;
    std::atomic<uint32_t> m_stepsAcknowledged{0};
    std::atomic<uint32_t> m_stepsRejected{0};
    std::atomic<uint32_t> m_resyncsAnswered{0};
    // The house is open for customisation.
    std::atomic<bool> m_customizing{false};
    // The name of the character that entered the world last, for its speech.
    std::string m_playerName;
};

// Builders of the server's messages (whole messages, id first).
std::vector<uint8_t> BuildShardListMessage(const std::vector<ShardConfig::Shard>& shards);
std::vector<uint8_t> BuildRedirectMessage(uint32_t address, uint16_t port, uint32_t key);
std::vector<uint8_t> BuildCharacterListMessage(const std::vector<ShardConfig::Character>& characters,
                                               const std::vector<ShardConfig::City>& cities, uint32_t flags);
std::vector<uint8_t> BuildLoginConfirmMessage(const ShardConfig& config);
std::vector<uint8_t> BuildByteMessage(uint8_t id, uint8_t value);
// The world art mode (0xBC): the mode and an unused byte.
std::vector<uint8_t> BuildWorldArtModeMessage(uint8_t mode);
