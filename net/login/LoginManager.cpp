// The login state machine.
#include "net/login/LoginManager.h"

#include "core/threads/MersenneTwister.h"
#include "core/threads/Rand15.h"
#include "core/threads/Timer.h"
#include "net/core/GameServerConnection.h"
#include "net/core/LoginServerConnection.h"
#include "net/core/NetEndpoint.h"
#include "net/core/NetworkService.h"
#include "net/crypto/QMGameCipher.h"
#include "net/crypto/QMHuffmanCoding.h"
#include "net/login/CharacterCreationData.h"
#include "net/login/ClientMetrics.h"
#include "net/login/CrashReport.h"
#include "net/login/KeepAliveTimer.h"
#include "net/login/LoginHost.h"
#include "net/login/LoginScriptData.h"
#include "net/login/LoginSettings.h"
#include "net/login/PingManager.h"
#include "platform/system/MachineProbes.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace
{
std::unique_ptr<LoginManager> g_loginManager;

constexpr uint32_t kPlayerTypeBase = 10000000;
constexpr uint8_t kStatusRequestPlayer = 5;
constexpr uint8_t kMessage0xC8Value = 24;
constexpr uint32_t kClientTypeNumber = 3;

// Formats into a buffer of the given size, cutting like the fixed buffers of the window title.
std::string FormatCut(size_t size, const char* format, const std::string& first, const std::string* second)
{
    std::string text(size, '\0');
    const int written = second != nullptr
                            ? std::snprintf(text.data(), size, format, first.c_str(), second->c_str())
                            : std::snprintf(text.data(), size, format, first.c_str());
    text.resize(written < 0 ? 0 : std::min(static_cast<size_t>(written), size - 1));
    return text;
}

// The unattended creation sends the record's current values.
UnattendedCreateCharacter MakeUnattendedCreation(const CharacterCreationData& record)
{
    UnattendedCreateCharacter request;
    request.name = record.GetName();
    request.secondText = record.GetSecondText();
    request.useTemplate = record.GetUseTemplate();
    request.characterTemplate = record.GetCharacterTemplate();
    request.gender = record.GetGender();
    request.strength = record.GetStrength();
    request.dexterity = record.GetDexterity();
    request.intelligence = record.GetIntelligence();
    for (int i = 0; i < 3; ++i)
        request.skills[static_cast<size_t>(i)] = SkillPair{record.GetSkillId(i), record.GetSkillValue(i)};
    request.skinColor = record.GetSkinColor();
    request.hairStyle = record.GetHairStyle();
    request.hairColor = record.GetHairColor();
    request.facialHairStyle = record.GetFacialHairStyle();
    request.facialHairColor = record.GetFacialHairColor();
    request.shard = record.GetShard();
    request.locationId = record.GetLocationId();
    request.shirtColor = record.GetShirtColor();
    request.pantsColor = record.GetPantsColor();
    return request;
}
} // namespace

template <typename Method> void LoginManager::Bind(bool game, int32_t id, Method method)
{
    std::shared_ptr<BaseConnection> connection;
    if (game)
    {
        connection = GetGameServerConnection();
    }
    else
    {
        connection = GetLoginServerConnection();
    }
    if (connection)
    {
        MessageCallbackPtr callback = MakeClassCallback(this, method);
        connection->RegisterMessageHandler(id, callback);
        m_bindings.push_back(Binding{game, id, callback});
    }
}

LoginManager::LoginManager() = default;

LoginManager::~LoginManager()
{
    ResetConnections(true);
    // Connections may outlive the manager: none of them may call into it afterwards.
    for (const Binding& binding : m_bindings)
    {
        std::shared_ptr<BaseConnection> connection;
        if (binding.game)
        {
            connection = GetGameServerConnection();
        }
        else
        {
            connection = GetLoginServerConnection();
        }
        if (connection &&
            connection->GetHandlerMap().handlers[static_cast<size_t>(binding.id)] == binding.callback)
        {
            connection->GetHandlerMap().handlers[static_cast<size_t>(binding.id)].reset();
        }
    }
}

void LoginManager::Log(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    GetService<ILoginHost>().WriteLog(line);
}

void LoginManager::SetTitle(const char* format, const std::string& first, const std::string* second)
{
    GetService<ILoginHost>().SetWindowTitle(FormatCut(260, format, first, second));
}

void LoginManager::RegisterHandlers()
{
    Bind(false, 0xA8, &LoginManager::Receive_VELMORIA_LIST);
    Bind(false, 0x82, &LoginManager::Receive_LOGIN_DENIED);
    Bind(false, 0x8C, &LoginManager::Receive_USER_SERVER);
    Bind(true, 0x82, &LoginManager::Receive_LOGIN_DENIED);
    Bind(true, 0xB9, &LoginManager::Receive_ENTITLEMENTS);
    Bind(true, 0xA9, &LoginManager::Receive_CITIES_AND_CHARS);
    Bind(true, 0x86, &LoginManager::Receive_ALL_CHARACTERS);
    Bind(true, 0x1B, &LoginManager::Receive_LOGIN_CONFIRM);
    Bind(true, 0xC8, &LoginManager::Receive_C8);
    Bind(true, 0xFD, &LoginManager::Receive_LOGIN_DELAY);
    Bind(true, 0x53, &LoginManager::Receive_LOGIN_REJECT);
    Bind(true, 0x85, &LoginManager::Receive_CHG_CHAR_RESULT);
    Bind(true, 0xEE, &LoginManager::Receive_EE);
    RegisterLoginScriptData(*this);
}

void LoginManager::LoginAccount(const std::string& account, const std::string& password)
{
    if (m_loginInProgress)
    {
        Log("LoginAccount: Error: account \"%s\" login already in progress\n", account.c_str());
        return;
    }
    m_uiLogin = true;
    SetCredentials(account, password);
    Log("LoginManager::LoginAccount: UI Login started, account \"%s\"\n", account.c_str());
    SetTitle("QMGD - %s ", account, nullptr);

    ILoginHost& host = GetService<ILoginHost>();
    const LoginEndpoints settings = GetService<ILoginSettings>().GetLoginEndpoints();
    SocketAddress endpoint;
    if (host.IsGoInternal())
    {
        endpoint.address = ResolveAddress(settings.internal.c_str());
        endpoint.port = settings.internalPort;
    }
    else
    {
        const std::string& text = settings.builtIn[(Rand15() & 1) != 0 ? 0 : 1];
        endpoint.address = ResolveAddress(text.c_str());
        if (endpoint.address == 0)
        {
            Log("LoginConfig::SetInfoForLogin: Error! DNS lookup failed for loginserver \"%s\"\n",
                text.c_str());
            host.ClearRunFlag();
            return;
        }
        endpoint.port = (Rand15() & 1) != 0 ? 7775 : 7776;
    }
    ConnectToLoginServer(endpoint);
}

void LoginManager::SetCredentials(const std::string& account, const std::string& password)
{
    ClearPassword();
    m_account = account;
    m_password = password;
    GetService<ILoginSettings>().SetLastUserName(account);
    GetService<ILoginHost>().SetCrashReportNames(m_account, m_characterName);
    SetCrashReportNames(m_account, m_characterName);
}

void LoginManager::ConnectToLoginServer(const SocketAddress& endpoint)
{
    if (m_loginInProgress || m_inWorld)
    {
        return;
    }
    m_loginInProgress = true;
    m_inWorld = false;
    SetCrashReportGameConnected(false);
    GetService<ILoginHost>().PushSettingsToScript(true);
    const uint32_t local = GetLocalAddress();
    auto login = GetLoginServerConnection();
    if (!login)
    {
        return;
    }
    login->ConnectTo(endpoint);
    LoginServerConnection::SendSeed(*login, local);
    login->Send(BuildAccountLogin(m_account, m_password));
    // A server that never answers (or never accepts) must not leave the login screen waiting.
    login->ExpectAnswer(GetService<ILoginSettings>().GetLoginAnswerTimeoutMs());
}

void LoginManager::Receive_VELMORIA_LIST(QMNetMessageReceivePtr message)
{
    ShardListMessage list;
    if (!ReadShardList(*message, list))
    {
        Log("LoginManager::Receive_VELMORIA_LIST: refused a shard list whose count does not fit\n");
        return;
    }
    Log("LoginManager::Receive_VELMORIA_LIST\n");
    SendClientMetrics();
    m_shards = list.shards;
    if (list.count == 0)
    {
        ResetConnections(true);
        return;
    }
    if (PingManager* pings = GetPingManager())
    {
        pings->SetSingleTarget(false);
        pings->Clear();
        for (const ShardEntry& shard : m_shards)
        {
            pings->AddTarget(ShardHostAddress(shard));
        }
        pings->SetPinging(true);
    }
    if (m_uiLogin)
    {
        PublishShardList(m_shards);
        GetService<ILoginHost>().DispatchEvent(kEventUpdateShardList);
    }
    else
    {
        SelectShardUnattended();
    }
}

void LoginManager::SelectShardUnattended()
{
    const ShardEntry* chosen = &m_shards.front();
    for (const ShardEntry& shard : m_shards)
    {
        if (shard.name.compare(0, 3, "DE9") == 0)
        {
            chosen = &shard;
        }
    }
    Log("Sending request to connect to shard %s\n", chosen->name.c_str());
    SendSelectedShard(chosen->number);
}

void LoginManager::SendSelectedShard(uint16_t number)
{
    Log("LoginManager::SendSelectedShard: Sending request to connect to shardNum %d\n", number);
    if (auto login = GetLoginServerConnection())
    {
        login->Send(BuildShardChoice(number));
        login->ExpectAnswer(GetService<ILoginSettings>().GetLoginAnswerTimeoutMs());
    }
    for (const ShardEntry& shard : m_shards)
    {
        if (shard.number != number)
        {
            m_shardName = "Shard";
            continue;
        }
        m_shardName = shard.name;
        const uint32_t address = ShardHostAddress(shard);
        PingManager* pings = GetPingManager();
        if (address != 0 && pings != nullptr)
        {
            pings->Clear();
            pings->AddTarget(address);
            pings->SetPinging(true);
            pings->SetSingleTarget(true);
        }
        break;
    }
    GetService<ILoginSettings>().SetLastShard(number);
    SetTitle("QMGD - %s (%s) ", m_account, &m_shardName);
    GetService<ILoginHost>().DispatchEvent(kEventShardChange);
}

void LoginManager::Receive_USER_SERVER(QMNetMessageReceivePtr message)
{
    UserServerMessage redirect;
    ReadUserServer(*message, redirect);
    Log("LoginManager::Receive_USER_SERVER\n");
    ResetConnections(false);
    m_gameKey = redirect.key != 0 ? redirect.key : GetLocalAddress();
    if (auto game = GetGameServerConnection())
    {
        game->ConnectTo(SocketAddress{redirect.address, redirect.port});
    }
    StartGameConnection(m_gameKey);
}

void LoginManager::StartGameConnection(uint32_t key)
{
    auto game = GetGameServerConnection();
    if (!game)
    {
        return;
    }
    NetMessageSend raw;
    raw.WriteUInt32(key);
    game->SendRaw(raw);
    game->SetState(GameServerConnection::kStateRunning);
    game->ClearTransforms();
    auto encrypt = std::make_shared<QMGameCipher_C2S_Encrypt>();
    encrypt->SetKey(key);
    game->AddOutgoingTransform(encrypt);
    auto decrypt = std::make_shared<QMGameCipher_S2C_Decrypt>();
    decrypt->SetKey(key);
    game->AddIncomingTransform(decrypt);
    game->AddIncomingTransform(std::make_shared<QMHuffmanCoding_S2C_Decompress>());
    SendGameLogin();
}

void LoginManager::SendGameLogin()
{
    if (auto game = GetGameServerConnection())
    {
        game->Send(BuildGameLogin(m_gameKey, m_account, m_password));
    }
    ClearPassword();
}

void LoginManager::SendClientMetrics()
{
    if (auto login = GetLoginServerConnection())
    {
        ClientMetrics record;
        ClientMetrics::Gather(record, GetService<plat::MachineProbes>(), GetService<ILoginHost>());
        QMNetMessageSendPtr message = CreateClientMetricsMessage();
        WriteClientMetrics(record, *message);
        if (message->FinalizeLength())
        {
            login->Send(message);
        }
    }
}

void LoginManager::SendClientType()
{
    QMNetMessageSendPtr message = CreateNumberListMessage();
    if (WriteNumberList(*message, {kClientTypeNumber}))
    {
        if (auto game = GetGameServerConnection())
        {
            game->Send(message);
        }
    }
}

void LoginManager::Receive_ENTITLEMENTS(QMNetMessageReceivePtr message)
{
    const uint32_t entitlements = ReadEntitlements(*message);
    if (m_entitlementsReceiver != nullptr)
    {
        m_entitlementsReceiver(entitlements);
    }
}

void LoginManager::Receive_CITIES_AND_CHARS(QMNetMessageReceivePtr message)
{
    CitiesAndCharsMessage list;
    if (!ReadCitiesAndChars(*message, list))
    {
        Log("LoginManager::Receive_CITIES_AND_CHARS: refused a list whose counts do not fit\n");
        return;
    }
    Log("LoginManager::Receive_CITIES_AND_CHARS\n");
    m_serverFlags = list.flags;
    m_featuresReceived = true;
    if ((m_serverFlags & kFlagVZServer) != 0)
    {
        SendClientType();
    }
    m_cities.clear();
    ResetLocListScriptData();
    m_cities = list.cities;
    UpdateFacetVariants();
    StoreCharacterList(list.characters);
    GetCharacterCreationData().SetFreeSlot(FindFreeCharacterSlot(list.characters));
    if (m_uiLogin)
    {
        PublishCharList(m_characters);
        PublishLocList(m_cities);
        GetService<ILoginHost>().DispatchEvent(kEventUpdateCharList);
    }
    else
    {
        SelectCharacterUnattended();
    }
}

void LoginManager::SelectCharacterUnattended()
{
    for (size_t slot = 0; slot < m_characters.size(); ++slot)
    {
        if (m_characters[slot].present)
        {
            const CharacterEntry entry = m_characters[slot];
            SelectCharacter(entry.name, entry.password, static_cast<int32_t>(slot));
            return;
        }
    }
    CreateCharacter(MakeUnattendedCreation(GetCharacterCreationData()));
}

void LoginManager::UpdateFacetVariants()
{
    ILoginHost& host = GetService<ILoginHost>();
    if (!host.HasAssetManager())
    {
        return;
    }
    const bool wanted = (m_serverFlags & kFlagFacetVariants) != 0;
    if (!m_facetVariantsMounted && wanted)
    {
        host.SelectFacetVariants(true);
        m_facetVariantsMounted = true;
    }
    else if (m_facetVariantsMounted && !wanted)
    {
        host.SelectFacetVariants(false);
        m_facetVariantsMounted = false;
    }
}

void LoginManager::StoreCharacterList(const std::vector<CharacterEntry>& entries)
{
    m_characters = entries;
    for (CharacterEntry& entry : m_characters)
    {
        entry.present = !entry.name.empty();
    }
}

int32_t LoginManager::FindFreeCharacterSlot(const std::vector<CharacterEntry>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (entries[i].name.empty())
        {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void LoginManager::Receive_ALL_CHARACTERS(QMNetMessageReceivePtr message)
{
    AllCharactersMessage list;
    if (!ReadAllCharacters(*message, list))
    {
        Log("LoginManager::Receive_ALL_CHARACTERS: refused a list whose count does not fit\n");
        return;
    }
    Log("LoginManager::Receive_ALL_CHARACTERS\n");
    StoreCharacterList(list.characters);
    GetCharacterCreationData().SetFreeSlot(FindFreeCharacterSlot(list.characters));
    PublishCharList(m_characters);
    GetService<ILoginHost>().DispatchEvent(kEventUpdateCharList);
}

void LoginManager::SelectCharacter(const std::string& name, const std::string& password, int32_t slot)
{
    m_characterName = name;
    if (auto game = GetGameServerConnection())
    {
        game->Send(BuildCharacterChoice(name, password, slot, GetLocalAddress()));
    }
    GetService<ILoginHost>().SetCrashReportNames(m_account, m_characterName);
    SetCrashReportNames(m_account, m_characterName);
}

void LoginManager::DeleteCharacter(const std::string& password, int32_t slot)
{
    if (auto game = GetGameServerConnection())
    {
        game->Send(BuildCharacterDeletion(password, slot, GetLocalAddress()));
    }
}

void LoginManager::SendCreateCharacterRequest(const CreateCharacterRequest& request)
{
    m_characterName = request.name;
    GetService<ILoginSettings>().SetLastCharacter(GetCharacterCreationData().GetFreeSlot());
    if (auto game = GetGameServerConnection())
    {
        game->Send(BuildCreateCharacterRequest(request));
    }
    GetService<ILoginHost>().SetCrashReportNames(m_account, m_characterName);
    SetCrashReportNames(m_account, m_characterName);
}

void LoginManager::CreateCharacter(const UnattendedCreateCharacter& request)
{
    Log("LoginManager::CreateCharacter\n");
    m_characterName = request.name;
    GetService<ILoginSettings>().SetLastCharacter(GetCharacterCreationData().GetFreeSlot());
    if (auto game = GetGameServerConnection())
    {
        game->Send(BuildUnattendedCreateCharacter(request, GetLocalAddress()));
    }
    GetService<ILoginHost>().SetCrashReportNames(m_account, m_characterName);
    SetCrashReportNames(m_account, m_characterName);
}

void LoginManager::Receive_LOGIN_CONFIRM(QMNetMessageReceivePtr message)
{
    // Only the first confirm enters the world; another would leave and enter the play state
    // again and rewrite both settings files each time.
    if (m_inWorld)
    {
        Log("LoginManager::Receive_LOGIN_CONFIRM: already in the world, confirm ignored\n");
        return;
    }
    ILoginHost& host = GetService<ILoginHost>();
    host.LoadCharacterSettings(m_account, m_shardName, m_characterName);
    host.ChangeToPlayState();

    LoginConfirmMessage confirm;
    ReadLoginConfirm(*message, confirm);
    Log("LoginManager::Receive_LOGIN_CONFIRM\n");

    PlayerCreateInfo info;
    info.serial = confirm.serial;
    info.amountLike = 0;
    info.typeId = confirm.body + kPlayerTypeBase;
    info.amount = 1;
    info.hue = 0;
    info.x = confirm.x;
    info.y = confirm.y;
    info.z = static_cast<int16_t>(confirm.z);
    info.direction = confirm.direction;
    info.flagA = 1;
    info.flagB = 0;
    m_loginConfirmed = true;
    const bool hasPlayer = host.CreatePlayer(info);

    m_inWorld = true;
    m_loginTime = static_cast<uint32_t>(GetTimeMs());
    SetCrashReportLoginStamp(m_loginTime);
    SetCrashReportHostAddress(LookUpHostAddressText());

    auto game = GetGameServerConnection();
    if (game)
    {
        // A report stored by a session that failed goes first, and only once.
        if (QMNetMessageSendPtr report = TakeStoredCrashReport(GetCrashReportFolder()))
        {
            game->Send(report);
        }
    }
    if (hasPlayer && game)
    {
        game->Send(BuildStatusRequest(kStatusRequestPlayer, confirm.serial));
    }
    if (game)
    {
        game->Send(BuildClientLanguage(host.GetLanguageCode()));
        game->Send(BuildChatLoginRequest());
        SetCrashReportGameConnected(true);
    }
    host.SaveUserSettings();
    host.StopMusic();

    Log("Login succeeded to shard %s with character %s\n", m_shardName.c_str(), m_characterName.c_str());
    SetTitle("QMGD - %s (%s) ", m_characterName, &m_shardName);
    if (game)
    {
        game->Send(BuildMessage0xC8(kMessage0xC8Value));
    }
}

void LoginManager::Receive_C8(QMNetMessageReceivePtr message)
{
    ReadReasonByte(*message);
}

void LoginManager::Receive_EE(QMNetMessageReceivePtr message)
{
    Message0xEE ignored;
    ReadMessage0xEE(*message, ignored);
}

void LoginManager::Receive_LOGIN_DELAY(QMNetMessageReceivePtr message)
{
    const uint8_t delay = ReadReasonByte(*message);
    GetService<ILoginHost>().SetNumber("SystemData.Login.loginDelay", delay);
    GetService<ILoginHost>().DispatchEvent(kEventLoginDelay);
}

void LoginManager::Receive_LOGIN_REJECT(QMNetMessageReceivePtr message)
{
    const uint8_t reason = ReadReasonByte(*message);
    if (reason != 7)
    {
        ResetConnections(true);
    }
    GetService<ILoginHost>().SetNumber("SystemData.Login.statusCode", reason);
    GetService<ILoginHost>().DispatchEvent(kEventLoginReject);
}

void LoginManager::Receive_CHG_CHAR_RESULT(QMNetMessageReceivePtr message)
{
    const uint8_t reason = ReadReasonByte(*message);
    Log("LoginManager: change char result, reason %d\n", reason);
    GetService<ILoginHost>().SetNumber("SystemData.Login.statusCode", reason);
    GetService<ILoginHost>().DispatchEvent(kEventChgCharResult);
}

void LoginManager::Receive_LOGIN_DENIED(QMNetMessageReceivePtr message)
{
    const uint8_t reason = ReadReasonByte(*message);
    Log("LoginManager: account login failed, reason %d\n", reason);
    GetService<ILoginHost>().SetNumber("SystemData.Login.statusCode", reason);
    if (reason == 9 || reason == 15)
    {
        ResetConnections(true);
        if (PingManager* pings = GetPingManager())
        {
            pings->SetSingleTarget(false);
        }
    }
    else
    {
        ResetConnections(false);
    }
    GetService<ILoginHost>().DispatchEvent(kEventLoginFailed);
}

void LoginManager::ResetConnections(bool full)
{
    if (auto login = GetLoginServerConnection())
    {
        login->Reset();
    }
    if (auto game = GetGameServerConnection())
    {
        game->Reset();
    }
    if (full)
    {
        m_loginInProgress = false;
        m_gameKey = 0;
        m_inWorld = false;
        SetCrashReportGameConnected(false);
        m_serverFlags = 0;
        m_featuresReceived = false;
        ClearPassword();
    }
}

void LoginManager::Logout()
{
    ResetConnections(true);
    if (PingManager* pings = GetPingManager())
    {
        pings->SetSingleTarget(false);
    }
    ILoginHost& host = GetService<ILoginHost>();
    host.SetWindowTitle(host.BuildWindowTitle());
}

void LoginManager::ClearPassword()
{
    MersenneTwister& random = GetRandom();
    for (char& byte : m_password)
    {
        // A volatile store is not optimised away although the text is emptied right after.
        const uint32_t draw = random.RandInt();
        const auto value =
            static_cast<uint8_t>((static_cast<double>(draw) * (1.0 / 4294967296.0)) * 254.0 + 1.0);
        *static_cast<volatile char*>(&byte) = static_cast<char>(value);
    }
    m_password.clear();
    m_password.shrink_to_fit();
}

uint32_t LoginManager::GetShardAddress(uint16_t number) const
{
    for (const ShardEntry& shard : m_shards)
    {
        if (shard.number == number)
        {
            return ShardHostAddress(shard);
        }
    }
    return 0;
}

bool CreateLoginManager()
{
    if (!g_loginManager)
    {
        g_loginManager = std::make_unique<LoginManager>();
    }
    return g_loginManager != nullptr;
}

LoginManager* GetLoginManager()
{
    return g_loginManager.get();
}

bool IsConnectedToTQServer()
{
    const LoginManager* const manager = GetLoginManager();
    return manager != nullptr && (manager->GetServerFlags() & LoginManager::kFlagTQServer) != 0;
}

void DestroyLoginManager()
{
    g_loginManager.reset();
}
