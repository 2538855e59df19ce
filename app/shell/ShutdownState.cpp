// The shutdown sequence. Every step skips a system that does not exist; the steps of systems
// that are not part of the program yet stand here as comments in their order.
#include "app/shell/ShutdownState.h"

#include "app/engine/EngineGlue.h"
#include "app/login/AppLoginHost.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/ProcessServices.h"
#include "app/shell/QMApplication.h"
#include "app/threads/QMThreadManager.h"
#include "audio/events/AudioEventHandler.h"
#include "files/assets/AssetManager.h"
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
#include "game/handlers/MultiPreview.h"
#include "game/handlers/PartyPacketHandler.h"
#include "game/handlers/QMCharacterSystemEvent.h"
#include "game/handlers/QMChatSpamHandler.h"
#include "game/handlers/SkillsMessageHandler.h"
#include "game/handlers/TargetPacketHandler.h"
#include "game/handlers/TextIdPacketHandler.h"
#include "game/systems/PartyList.h"
#include "game/systems/PartySystemServices.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/TargetingServices.h"
#include "game_ui/gumps/GumpManager.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "game_ui/maps/CourseMap.h"
#include "game_ui/scenes/PaperdollTextures.h"
#include "game_ui/scenes/UIActions.h"
#include "net/core/GameServerConnection.h"
#include "net/core/GenericCommandDispatcher.h"
#include "net/core/LoginServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/core/NetworkService.h"
#include "net/login/KeepAliveTimer.h"
#include "net/login/LoginConfig.h"
#include "net/login/LoginManager.h"
#include "net/login/PingManager.h"
#include "render/components/HueManager.h"
#include "render/components/MobAnimTexture.h"
#include "render/components/WearablesTable.h"
#include "render/world/QMWorldViewer.h"
#include "world/data/QMWorldManager.h"
#include "world/movement/MultiMover.h"
#include "world/movement/QMMovementManager.h"
#include "world/objects/QMEquipmentManager.h"
#include "world/objects/QMObjectManager.h"

void ShutdownState::Enter(AppState* /*previous*/)
{
    qm_thread_monitor::WaitForQMThreadManagerIdle(); // no job may touch what is torn down below
    AudioEventHandler::Terminate();                  // before the archives and jobs its loads use go
    // User-action lists cleared.
    if (qm_actions::MacroSystem* macros = qm_actions::GetMacroSystem())
        macros->Clear();
    qm_actions::ShutdownTargeting();
    // Character-creation paperdoll textures and table released.
    QMCharacterSystemEvent::Shutdown();
    if (QMApplication* app = QMApplication::GetInstance();
        app != nullptr && app->GetEventProcessor() != nullptr)
    {
        for (const uint32_t id : QMCharacterSystemEvent::kSubscribedEvents)
            app->GetEventProcessor()->RemoveHandler(id, &QMCharacterSystemEvent::GetEventProcessor());
    }
    qm_interface::ShutdownInterface(); // its host's holders let go first
    qm_maps::ClearCourseMaps();        // their engine textures go while the engine runs
    // Party-and-pet list and the second id list emptied and destroyed.
    if (PartyList* party = GetPartyList())
        party->Clear();
    if (PetList* pets = GetPetList())
        pets->Clear();
    DestroyPartyList();
    DestroyPetList();
    // Client survey destroyed.
    if (PingManager* pings = GetPingManager())
    {
        pings->Clear();
        DestroyPingManager();
    }
    DestroyKeepAliveTimer();
    if (AssetManager* const assets = GetAssetManager())
    {
        assets->Shutdown(); // cache, asset map, archives, dictionary
        DestroyAssetManager();
    }
    DestroyNetworkService();
    DestroyMessageDefinitionTable();
    DestroyGameServerConnection();
    DestroyLoginServerConnection();
    qm_items::DestroyItemPropertiesManager();
    if (QMChatSpamHandler* spam = HandlerInstance<QMChatSpamHandler>::Get())
    {
        spam->ClearQueue();
        HandlerInstance<QMChatSpamHandler>::Destroy();
    }
    ShutDownWorldManager();
    ClearMultiPreview();    // its client objects go before the object manager
    DestroyObjectManager(); // releases every object first
    DestroyWorldViewer();
    MobAnimTextureCache::Destroy(); // its textures and shared properties are engine objects
    // Finished jobs (chunk builds) keep their objects, and with them engine nodes, until the main
    // thread deletes the requests: that must happen while the engine still runs.
    qm_thread_monitor::WaitForQMThreadManagerIdle();
    qm_thread_monitor::UpdateQMThreadManager();
    ShutdownEngine();
    HueManager::Clear();
    UnloadGameData();
    DestroyLanguageSettings();
    if (WearablesTable* wearables = WearablesTable::FindInstance())
        wearables->Clear();
    WearablesTable::DestroyInstance();
    DestroyLoginManager();
    DestroyAppLoginHost();
    // Time zone record.
    DestroyLoginConfig();
    // Message-handler objects, in their fixed order, ending with the list of moves in progress.
    DestroyEquipmentManager();
    DestroyMovementManager(); // empties its component list first
    DestroyMultiMoverRegistry();
    HandlerInstance<MobileStatusPacketHandler>::Destroy();
    HandlerInstance<SkillsMessageHandler>::Destroy();
    HandlerInstance<ChatPacketHandler>::Destroy();
    HandlerInstance<TextIdPacketHandler>::Destroy();
    ServiceSlot<IPartySystemServices>::Install(nullptr);
    HandlerInstance<PartyPacketHandler>::Destroy();
    HandlerInstance<GC_HouseInfoChangeMessageHandler>::Destroy();
    HandlerInstance<GC_MultiTemplateEditMessageHandler>::Destroy();
    HandlerInstance<TargetPacketHandler>::Destroy();
    HandlerInstance<CombatPacketHandler>::Destroy();
    HandlerInstance<DamagePacketHandler>::Destroy();
    HandlerInstance<GenericGump2MessageHandler>::Destroy();
    qm_gumps::DestroyGumpManager();
    qm_scenes::DestroyUIActions();
    qm_maps::ClearCourseMaps();
    HandlerInstance<AbilityUpdateMessageHandler>::Destroy();
    HandlerInstance<OpenPaperdollPacketHandler>::Destroy();
    HandlerInstance<CChangeRaceManager>::Destroy();
    PaperdollTextures::RemovePaperdollTextures();
    DestroyGenericCommandDispatcher();
    RemoveProcessServices(); // last: everything torn down above may still call them
}
