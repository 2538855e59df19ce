// The start-up sequence. The steps of systems that are not part of the program yet stand here
// as comments, in their place in the order, until those systems arrive.
#include "app/shell/StartUpState.h"

#include "app/engine/EngineGlue.h"
#include "app/engine/SystemReport.h"
#include "app/input/InputSystem.h"
#include "app/login/AppLoginHost.h"
#include "app/settings/SettingsDefaults.h"
#include "app/settings/UserSettings.h"
#include "app/settings/UserSettingsFile.h"
#include "app/shell/AppAudioServices.h"
#include "app/shell/AppContainerServices.h"
#include "app/shell/AppInterfaceShell.h"
#include "app/shell/AppKeyActions.h"
#include "app/shell/AppLanguageServices.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/MouseCursor.h"
#include "app/shell/ProcessServices.h"
#include "app/shell/QMApplication.h"
#include "audio/events/AudioEventHandler.h"
#include "core/system/SystemProbe.h"
#include "core/threads/Timer.h"
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/assets/LocalizedStringFactory.h"
#include "files/assets/ResourceTypeRegistry.h"
#include "files/gamedata/GameData.h"
#include "files/strings/LanguageSettings.h"
#include "game/handlers/AbilityUpdateMessageHandler.h"
#include "game/handlers/CChangeRaceManager.h"
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/CombatPacketHandler.h"
#include "game/handlers/DamagePacketHandler.h"
#include "game/handlers/GenericGump2MessageHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/handlers/HousingMessageHandlers.h"
#include "game/handlers/MobileStatusPacketHandler.h"
#include "game/handlers/PartyPacketHandler.h"
#include "game/handlers/QMCharacterSystemEvent.h"
#include "game/handlers/QMChatSpamHandler.h"
#include "game/handlers/SkillsMessageHandler.h"
#include "game/handlers/TargetPacketHandler.h"
#include "game/handlers/TextIdPacketHandler.h"
#include "game/systems/BuffDebuffSystem.h"
#include "game/systems/DamageNumbers.h"
#include "game/systems/Entitlements.h"
#include "game/systems/PartyList.h"
#include "game_ui/gumps/GumpManager.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/scenes/PaperdollTextures.h"
#include "game_ui/scenes/UIActions.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/LoginServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/core/NetworkService.h"
#include "net/login/KeepAliveTimer.h"
#include "net/login/LoginManager.h"
#include "net/login/PingManager.h"
#include "render/components/HueManager.h"
#include "render/components/WearablesTable.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/shaders/CorvelShaderRegistry.h"
#include "render/world/SpriteArtInfo.h"
#include "ui/core/CorvelInterface.h"
#include "world/data/QMFacetDefinitionBinaryFactory.h"
#include "world/data/QMSectorInstanceBinaryFactory.h"
#include "world/definitions/EffectFactoryRegistry.h"
#include "world/definitions/QMAnimationDefinitionBinaryFactory.h"
#include "world/definitions/QMAnimationFrameSetFactory.h"
#include "world/definitions/QMAnimationSequenceBinaryFactory.h"
#include "world/definitions/QMCustomHousingPiecesBinaryFactory.h"
#include "world/definitions/QMEffectDefinitionCollectionBinaryFactory.h"
#include "world/definitions/QMMultiCollectionBinaryFactory.h"
#include "world/definitions/QMObjectDefinitionBinaryFactory.h"
#include "world/definitions/QMTerrainDefinitionBinaryFactory.h"
#include "world/definitions/QMTextureFactory.h"
#include "world/definitions/QMWaypointInitDataBinaryFactory.h"
#include "world/movement/MultiMover.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/QMContainerManager.h"
#include "world/objects/QMEquipmentManager.h"

namespace
{
// What the first run chooses by: the machine from the system probe, the adapter from the report.
HardwareFacts GatherHardwareFacts()
{
    HardwareFacts hardware;
    hardware.physicalMemoryBytes = static_cast<uint64_t>(GetTotalPhysicalMemoryMB()) << 20;
    hardware.processorClockKHz = static_cast<uint32_t>(GetProcessorRecord().clockKHz);
    const SystemReportValues& report = GetSystemReportValues();
    hardware.videoMemoryBytes = report.videoMemoryBytes;
    hardware.pixelShaderMajor = report.pixelShaderMajor;
    return hardware;
}

// The network reactor with sockets 2.2, the message-definition table, then the game and the
// login connection, each initialised and added to the reactor.
void StartNetwork()
{
    // The connections post their events through the application's host from the first poll on.
    CreateAppLoginHost();
    CreateNetworkService();
    GetNetworkService()->Startup(0x0202); // without sockets the connections simply fail later
    CreateMessageDefinitionTable();
    CreateGameServerConnection();
    GetGameServerConnection()->Initialize();
    GetNetworkService()->AddConnection(GetGameServerConnection());
    CreateLoginServerConnection();
    GetLoginServerConnection()->Initialize();
    GetNetworkService()->AddConnection(GetLoginServerConnection());
}

// Read at each press of the object-handles key.
qm_gumps::ObjectHandleSettings ReadObjectHandleSettings()
{
    const GameOptions& options = GetUserSettings().gameOptions;
    return {options.objectHandleFilter, options.objectHandleSize};
}
} // namespace

void StartUpState::Enter(AppState* /*previous*/)
{
    QMApplication* app = QMApplication::GetInstance();
    DebugPrintf("Begin StartUp state.\n");

    StartEngine(); // the engine starts with the game's allocator
    CreateAppLanguageSettings();
    GetLanguageSettings()->SetLanguageFromLocale();

    if (app != nullptr)
    {
        app->SetUpUserFolders();
    }

    ProbeSystem();

    // The shell's side of every service the subsystems below it call, before any of them runs.
    InstallProcessServices();
    LoadUserSettings();

    const GraphicsSettings& settings = GetGraphicsSettings();
    if (app != nullptr)
    {
        const bool fullScreen = settings.useFullScreen;
        const DisplayModeSetting& mode = fullScreen ? settings.fullScreen : settings.windowed;
        if (!app->CreateAppWindow(static_cast<uint16_t>(mode.width), static_cast<uint16_t>(mode.height),
                                  static_cast<uint16_t>(mode.depth), fullScreen, settings.showWindowFrame))
        {
            // Without a window there can be no renderer, and nothing could ever end the run.
            app->AbortStartUp("the main window could not be created");
            return;
        }
    }

    // The renderer; without one the rest of the sequence does not run.
    if (app != nullptr && !app->ResetDevice())
    {
        app->SetRendererFailed(1);
        return;
    }
    ReportSystemInfo();
    if (GetUserSettings().firstRun)
    {
        ChooseSettingsByHardware(GatherHardwareFacts());
    }
    StartNetwork();
    CreatePingManager();
    GetPingManager()->Initialize(); // an unbound socket still pings
    CreateKeepAliveTimer();
    // Client survey.
    // Shader settings: the Corvel shader library's registry records, then both libraries.
    RegisterCorvelShaders();
    InitShaderLibraries();

    InitInput();
    RegisterAppGlobalActions();

    if (app != nullptr && app->GetMouseCursor() != nullptr)
    {
        app->GetMouseCursor()->SetKind(0, false);
    }

    LoadGameData();
    CreateGenericCommandDispatcher()->RegisterHandlers(); // every unit below binds 0xBF sub-commands on it
    InstallAppInterfaceShell();
    qm_interface::InitializeInterface(); // the UI host, its script variables, "InterfaceCore.lua"
    CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    LuaScriptHost* const interfaceHost = ui != nullptr ? ui->GetLuaHost() : nullptr;
    // Message-handler objects with their server-message handlers, in their fixed order: the
    // equipment, movement and container managers, the target and combat handlers, then:
    CreateEquipmentManager()->RegisterHandlers();
    CreateMovementManager()->RegisterHandlers();
    CreateMultiMoverRegistry(); // boats, moved by 0xF6
    CreateContainerManager()->RegisterHandlers();
    RegisterContainerScriptFunctions(interfaceHost); // "IsInPlayerBackPack", "GetParentContainer"
    HandlerInstance<TargetPacketHandler>::Create()->RegisterHandlers();
    HandlerInstance<CombatPacketHandler>::Create()->RegisterHandlers();
    HandlerInstance<MobileStatusPacketHandler>::Create()->RegisterHandlers(interfaceHost);
    HandlerInstance<SkillsMessageHandler>::Create()->RegisterHandlers(interfaceHost);
    // The house-info and template-edit handlers; the multi manager rebinds 0xBF 0x20 when it starts.
    HandlerInstance<GC_HouseInfoChangeMessageHandler>::Create()->RegisterHandlers();
    HandlerInstance<GC_MultiTemplateEditMessageHandler>::Create()->RegisterHandlers();
    HandlerInstance<ChatPacketHandler>::Create()->RegisterHandlers(
        interfaceHost, app != nullptr ? app->GetDirectory(1) : std::string()); // the chat lists' folder
    HandlerInstance<TextIdPacketHandler>::Create()->RegisterHandlers();
    HandlerInstance<DamagePacketHandler>::Create()->RegisterHandlers();
    // The paperdoll handler and the gump manager.
    HandlerInstance<OpenPaperdollPacketHandler>::Create()->RegisterHandlers();
    HandlerInstance<GenericGump2MessageHandler>::Create()->RegisterHandlers(interfaceHost);
    qm_gumps::CreateGumpManager()->RegisterHandlers(interfaceHost);
    qm_gumps::SetObjectHandleSettingsSource(&ReadObjectHandleSettings);
    qm_scenes::CreateUIActions()->RegisterHandler(); // the server's request for the next hotbar action
    // The ability handler's buff store and the damage numbers' table live on the interface's
    // host until the interface start binds them itself.
    CreateBuffDebuffSystem()->RegisterScriptData(interfaceHost);
    DamageNumbers::RegisterVariables(interfaceHost);
    HandlerInstance<AbilityUpdateMessageHandler>::Create()->RegisterHandlers();
    HandlerInstance<PartyPacketHandler>::Create()->RegisterHandlers(interfaceHost); // and "IsObjectIdPet"
    // The UI scene and the race-change manager.
    HandlerInstance<CChangeRaceManager>::Create()->RegisterHandlers(
        interfaceHost); // and "SendRaceChangeResponse"
    HandlerInstance<QMChatSpamHandler>::Create();
    // Audio: the sound system, the filter manager and the sound-region manager, the play-sound and
    // play-music messages, the tables and "PlaySound"; the activation events, the user's volumes
    // and the login music.
    AudioEventHandler::Initialize(interfaceHost);
    if (app != nullptr)
    {
        app->GetEventProcessor()->AddHandler(&AudioEventHandler::Get(), AudioEventHandler::kEventActivated,
                                             &AudioEventHandler::Get());
        app->GetEventProcessor()->AddHandler(&AudioEventHandler::Get(), AudioEventHandler::kEventDeactivated,
                                             &AudioEventHandler::Get());
    }
    ApplyUserAudioSettings();
    HueManager::Load(m_hueOption != 0); // hue tables; the result is not looked at
    InstallSpriteArtSources();          // frame art and the UI sprite shader's object masks
    RegisterEffectFactories();
    InitTimer();
    WearablesTable::GetInstance()->Load(); // "Data/wearables.xml"; the result is not looked at
    // Character-system event processor on 0x1001D, 0x1001E, 0x10030 and 0x1003A.
    if (app != nullptr)
    {
        QMCharacterSystemEvent::CharacterSystemEventProcessor& characters =
            QMCharacterSystemEvent::GetEventProcessor();
        for (const uint32_t id : QMCharacterSystemEvent::kSubscribedEvents)
            app->GetEventProcessor()->AddHandler(&characters, id, &characters);
    }
    // Time zone record.
    CreateLoginManager();
    GetLoginManager()->RegisterHandlers();
    // Party-and-pet list and the second id list of the game systems; the account's features
    // from 0xB9 go to the entitlement mask. ("IsObjectIdPet" is registered with the party
    // handler above.)
    CreatePartyList();
    CreatePetList();
    GetLoginManager()->SetEntitlementsReceiver(&Entitlements::SetMask);
    // Character-creation paperdoll texture and its 24-entry table.
    PaperdollTextures::InstallPaperdollTextures();
    QMCharacterSystemEvent::Initialize(interfaceHost);
    // List of moves in progress.
}

void StartUpState::RegisterResourceTypes()
{
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
    {
        return;
    }
    ResourceTypeRegistry& registry = assets->GetRegistry();
    // One factory object per resource type, in this order.
    registry.Register(kResourceSectorTerrainStatic, std::make_shared<QMSectorInstanceBinaryFactory>());
    registry.Register(kResourceStaticDataResource, std::make_shared<QMObjectDefinitionBinaryFactory>());
    registry.Register(kResourceAnimationDefinition, std::make_shared<QMAnimationDefinitionBinaryFactory>());
    registry.Register(kResourceTerrainDefinition, std::make_shared<QMTerrainDefinitionBinaryFactory>());
    registry.Register(kResourceEffectDefinition,
                      std::make_shared<QMEffectDefinitionCollectionBinaryFactory>());
    registry.Register(kResourceAnimationSequence, std::make_shared<QMAnimationSequenceBinaryFactory>());
    registry.Register(kResourceTextureResource, std::make_shared<QMTextureFactory>());
    registry.Register(kResourceTerrainTextureResource, std::make_shared<QMTextureFactory>());
    registry.Register(kResourceAnimationFrameSet, std::make_shared<QMAnimationFrameSetFactory>());
    registry.Register(kResourcePaperdollFrameSet, std::make_shared<QMAnimationFrameSetFactory>());
    registry.Register(kResourceMultiCollections, std::make_shared<QMMultiCollectionBinaryFactory>());
    registry.Register(kResourceCustomHousingPieces, std::make_shared<QMCustomHousingPiecesBinaryFactory>());
    registry.Register(kResourceWaypointInitData, std::make_shared<QMWaypointInitDataBinaryFactory>());
    registry.Register(kResourceLegacyTextureData, std::make_shared<QMTextureFactory>());
    registry.Register(kResourceFacetDefinition, std::make_shared<QMFacetDefinitionBinaryFactory>());
    registry.Register(kResourceLocalizedString, std::make_shared<LocalizedStringFactory>());
    registry.Register(kResourceEnhancedTextureData, std::make_shared<QMTextureFactory>());
}
