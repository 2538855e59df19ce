// The login state machine: from the account login on the login server through the shard
// choice and the redirect to the game server, the character list and choice, into the world.
// One instance for the run; its handlers run inside the network poll on the main thread.
#pragma once

#include "net/core/QMCallback.h"
#include "net/core/QMNetMessage.h"
#include "net/core/SocketAddress.h"
#include "net/login/LoginMessages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LoginManager
{
public:
    // Events raised along the road.
    static constexpr uint32_t kEventLoginFailed = 0x20002;
    static constexpr uint32_t kEventLoginReject = 0x20003;
    static constexpr uint32_t kEventUpdateShardList = 0x20004;
    static constexpr uint32_t kEventUpdateCharList = 0x20005;
    static constexpr uint32_t kEventChgCharResult = 0x20006;
    static constexpr uint32_t kEventUserSettingsUpdated = 0x20011;
    static constexpr uint32_t kEventLoginDelay = 0x2002F;
    static constexpr uint32_t kEventShardChange = 0x30003;

    static constexpr uint32_t kFlagOneCharPerAccount = 0x10;
    static constexpr uint32_t kFlagVZServer = 0x400;
    static constexpr uint32_t kFlagFacetVariants = 0x8000;
    static constexpr uint32_t kFlagTQServer = 0x10000;

    LoginManager();
    ~LoginManager();
    LoginManager(const LoginManager&) = delete;
    LoginManager& operator=(const LoginManager&) = delete;

    void RegisterHandlers();

    void LoginAccount(const std::string& account, const std::string& password);
    void SetCredentials(const std::string& account, const std::string& password);
    void ConnectToLoginServer(const SocketAddress& endpoint);
    void SendSelectedShard(uint16_t number);
    void SelectCharacter(const std::string& name, const std::string& password, int32_t slot);
    void DeleteCharacter(const std::string& password, int32_t slot);
    void SendCreateCharacterRequest(const CreateCharacterRequest& request);
    void CreateCharacter(const UnattendedCreateCharacter& request);
    void StartGameConnection(uint32_t key);
    void SendGameLogin();
    void SendClientMetrics();
    void SendClientType();
    void ResetConnections(bool full);
    void Logout();
    void ClearPassword();
    void StoreCharacterList(const std::vector<CharacterEntry>& entries);
    static int32_t FindFreeCharacterSlot(const std::vector<CharacterEntry>& entries);
    uint32_t GetShardAddress(uint16_t number) const;
    void UpdateFacetVariants();

    void Receive_VELMORIA_LIST(QMNetMessageReceivePtr message);
    void Receive_LOGIN_DENIED(QMNetMessageReceivePtr message);
    void Receive_USER_SERVER(QMNetMessageReceivePtr message);
    void Receive_ENTITLEMENTS(QMNetMessageReceivePtr message);
    void Receive_CITIES_AND_CHARS(QMNetMessageReceivePtr message);
    void Receive_ALL_CHARACTERS(QMNetMessageReceivePtr message);
    void Receive_LOGIN_CONFIRM(QMNetMessageReceivePtr message);
    void Receive_C8(QMNetMessageReceivePtr message);
    void Receive_LOGIN_DELAY(QMNetMessageReceivePtr message);
    void Receive_LOGIN_REJECT(QMNetMessageReceivePtr message);
    void Receive_CHG_CHAR_RESULT(QMNetMessageReceivePtr message);
    void Receive_EE(QMNetMessageReceivePtr message);

    const std::string& GetAccount() const { return m_account; }
    bool HasPassword() const { return !m_password.empty(); }
    bool IsLoginInProgress() const { return m_loginInProgress; }
    bool IsInWorld() const { return m_inWorld; }
    uint32_t GetServerFlags() const { return m_serverFlags; }
    bool HasReceivedFeatures() const { return m_featuresReceived; }
    const std::vector<CharacterEntry>& GetCharacters() const { return m_characters; }
    bool IsUiLogin() const { return m_uiLogin; }
    void SetUiLogin(bool uiLogin) { m_uiLogin = uiLogin; }
    uint32_t GetGameKey() const { return m_gameKey; }
    const std::string& GetCharacterName() const { return m_characterName; }
    const std::string& GetShardName() const { return m_shardName; }
    const std::vector<ShardEntry>& GetShards() const { return m_shards; }
    bool IsLoginConfirmed() const { return m_loginConfirmed; }
    bool AreFacetVariantsMounted() const { return m_facetVariantsMounted; }
    const std::vector<CityEntry>& GetCities() const { return m_cities; }
    uint32_t GetLoginTime() const { return m_loginTime; }

    // Where the account features of 0xB9 go (the game systems' entitlement mask, which lies
    // above the login road); without one they are dropped.
    void SetEntitlementsReceiver(void (*receiver)(uint32_t)) { m_entitlementsReceiver = receiver; }

private:
    struct Binding
    {
        bool game;
        int32_t id;
        std::shared_ptr<IQMCallback<QMNetMessageReceivePtr>> callback;
    };
    template <typename Method> void Bind(bool game, int32_t id, Method method);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SetTitle(const char* format, const std::string& first, const std::string* second);
    void SelectShardUnattended();
    void SelectCharacterUnattended();

    std::string m_account;
    std::string m_password;
    bool m_loginInProgress = false;
    bool m_inWorld = false;
    uint32_t m_serverFlags = 0;
    bool m_featuresReceived = false;
    std::vector<CharacterEntry> m_characters;
    bool m_uiLogin = false;
    uint32_t m_gameKey = 0;
    std::string m_characterName = "Name";
    std::string m_shardName = "Shard";
    std::vector<ShardEntry> m_shards;
    bool m_loginConfirmed = false;
    bool m_facetVariantsMounted = false;
    std::vector<CityEntry> m_cities;
    uint32_t m_loginTime = 0;

    void (*m_entitlementsReceiver)(uint32_t) = nullptr;
    std::vector<Binding> m_bindings;
};

// Create-if-absent; the shutdown destroys it.
bool CreateLoginManager();
LoginManager* GetLoginManager();
void DestroyLoginManager();
// The server told the login road it is a TQ server; false without a login manager.
bool IsConnectedToTQServer();
