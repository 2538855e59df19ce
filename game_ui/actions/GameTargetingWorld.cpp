// Targeting's neighbours in the running game: world objects, lists, the pick, the connection,
// events, script variables, windows, overlays and the current-target indicator.
#include "game_ui/actions/GameTargetingWorld.h"

#include "effects/game/EffectRequests.h"
#include "game/handlers/ChatPacketHandler.h"
#include "game/handlers/HandlerInstance.h"
#include "game/handlers/MobileStatusPacketHandler.h"
#include "game/handlers/MultiPreview.h"
#include "game/handlers/PlayerRequests.h"
#include "game/handlers/TargetPacketHandler.h"
#include "game/systems/PartyList.h"
#include "game_ui/interface/AttachedWindows.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/InterfaceInput.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "game_ui/interface/NamedWindows.h"
#include "game_ui/minimodels/CMiniModelType.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "net/core/QMNetMessage.h"
#include "render/components/QMHealthBarOverlayDisplay.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/components/QMObjectComponentEffects.h"
#include "render/world/QMTarget.h"
#include "render/world/QMWorldViewer.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptNumber.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/InterfaceServices.h"
#include "ui/core/Window.h"
#include "ui/core/WindowRegistry.h"
#include "world/data/QMWorldManager.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/IQMObjectFilter.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectComponentMobileStatus.h"
#include "world/objects/QMObjectComponentObjectStatus.h"
#include "world/objects/QMObjectManager.h"
#include "world/objects/StatusAccessors.h"

namespace qm_actions
{
using namespace qm_minimodels;

namespace
{
constexpr uint32_t kIndicatorEffect = 10001;
constexpr int32_t kMobileGraphicsKind = 2;
constexpr uint8_t kWarModeMessage = 0x72;
constexpr uint8_t kTextCommandMessage = 0x12;
constexpr uint8_t kEncodedCommandMessage = 0xD7;
constexpr uint16_t kWeaponAbilitySubCommand = 0x19;
constexpr uint8_t kWeaponAbilityEnd = 0x0A;
constexpr int32_t kFirstHandLayer = 1;
constexpr int32_t kSecondHandLayer = 2;

QMObjectPtr FindTargetingObject(uint64_t id)
{
    QMObjectManager* manager = GetObjectManager();
    return manager != nullptr && id != 0 ? manager->FindObject(id) : nullptr;
}

bool TargetingVarPath(const char* name, LuaVariablePath& path)
{
    LuaScriptHost* host = GetScriptVarHost();
    return host != nullptr && host->MakeVariablePath(0, path, name);
}

std::shared_ptr<IQMObjectGraphics> TargetGraphics(const QMObjectPtr& object)
{
    return object != nullptr
               ? std::dynamic_pointer_cast<IQMObjectGraphics>(object->GetComponent(kComponentGraphics))
               : nullptr;
}

std::vector<uint64_t> CollectIds(IQMObjectFilter& filter)
{
    std::vector<uint64_t> ids;
    QMObjectManager* manager = GetObjectManager();
    if (manager == nullptr)
        return ids;
    std::vector<QMObjectPtr> objects;
    manager->CollectObjects(filter, objects);
    for (const QMObjectPtr& object : objects)
        ids.push_back(object->GetId());
    return ids;
}

std::vector<uint64_t> IdListCopy(const ObjectIdList* list)
{
    return list != nullptr ? std::vector<uint64_t>(list->begin(), list->end()) : std::vector<uint64_t>{};
}

// What the target list's update reads of the object itself.
inline void SnapshotListedValues(const IQMObject& object, TargetingObject& out)
{
    out.id = object.GetId();
    const QMCellPosition cell = object.GetPosition();
    out.x = cell.x;
    out.y = cell.y;
    out.z = cell.z;
    out.corpse = object.IsCorpse();
    out.mobile = object.IsMobile() && !out.corpse;
}

void SnapshotOtherValues(const IQMObject& object, TargetingObject& out)
{
    // Mobiles carry their body as the object definition 10,000,000 + body; the server knows the body.
    const uint32_t type = object.GetType();
    out.graphic = static_cast<uint16_t>(type >= kMobileTypeBase ? type - kMobileTypeBase : type);
    out.dynamic = object.IsServerObject();
    out.surface = object.HasFlagBit9();
    out.height = object.GetHeight();
}

void SnapshotObject(const IQMObject& object, TargetingObject& out)
{
    SnapshotListedValues(object, out);
    SnapshotOtherValues(object, out);
}
} // namespace

GameTargetingWorld::GameTargetingWorld() = default;
GameTargetingWorld::~GameTargetingWorld() = default;
GameTargetingOverlays::GameTargetingOverlays() = default;
GameTargetingOverlays::~GameTargetingOverlays() = default;

// ---- World objects -----------------------------------------------------------------------------

bool GameTargetingWorld::FindObject(uint64_t id, TargetingObject& out)
{
    TargetingObjectHold hold;
    TargetingPlayerCell player;
    const QMObjectPtr object = FindListed(id, hold, out, player);
    if (object == nullptr)
        return false;
    SnapshotOtherValues(*object, out);
    if (IQMObjectGraphics* const graphics = hold.graphics)
        out.mobileAnimation = graphics->GetKind() == kMobileGraphicsKind;
    if (const QMMobileStatusBlock* const block = hold.mobileStatus)
    {
        out.hits = block->CurrentHealth;
        out.maxHits = block->MaxHealth;
        out.healthVisualState = GetHealthBarVisualState(*block);
    }
    return true;
}

// Asked on every update of every listed object: the common case, nothing changed, stays small
// enough to be inlined, and the rest is apart.
inline uint64_t GameTargetingWorld::ObjectsEpoch(QMObjectManager*& manager)
{
    manager = GetObjectManager();
    if (manager != nullptr && manager == m_seenManager && manager->GetDirectoryVersion() == m_seenVersion &&
        !m_seenManagerLife.expired())
        return m_epoch;
    return NewObjectsEpoch(manager);
}

uint64_t GameTargetingWorld::NewObjectsEpoch(QMObjectManager* manager)
{
    if (manager == nullptr)
    {
        m_seenManager = nullptr;
        return 0;
    }
    const uint64_t version = manager->GetDirectoryVersion();
    if (manager != m_seenManager || version != m_seenVersion || m_seenManagerLife.expired())
    {
        ++m_epoch;
        m_seenManager = manager;
        m_seenVersion = version;
        m_seenManagerLife = manager->weak_from_this();
    }
    return m_epoch;
}

inline void GameTargetingWorld::FindPlayer(QMObjectManager& manager, uint64_t epoch,
                                           TargetingPlayerCell& player)
{
    if (m_playerEpoch != epoch)
        FindNewPlayer(manager, epoch);
    player.id = m_playerId;
    player.found = m_player != nullptr;
    if (player.found)
    {
        const QMCellPosition cell = m_player->GetPosition();
        player.x = cell.x;
        player.y = cell.y;
    }
}

void GameTargetingWorld::FindNewPlayer(QMObjectManager& manager, uint64_t epoch)
{
    const QMObjectPtr object = manager.GetPlayer();
    QMCellPosition cell;
    const bool found = manager.FindPlayerCell(m_playerId, cell);
    m_player = found ? object.get() : nullptr;
    m_playerEpoch = epoch;
}

bool GameTargetingWorld::FindHeldObject(uint64_t id, TargetingObjectHold& hold, TargetingObject& out,
                                        TargetingPlayerCell& player)
{
    return FindListed(id, hold, out, player) != nullptr;
}

inline QMObjectPtr GameTargetingWorld::FindListed(uint64_t id, TargetingObjectHold& hold,
                                                  TargetingObject& out, TargetingPlayerCell& player)
{
    QMObjectPtr object = FindHeld(id, hold, player);
    if (object == nullptr)
        return nullptr;
    out = TargetingObject{};
    SnapshotListedValues(*object, out);
    SnapshotComponents(*object, hold, out);
    return object;
}

inline QMObjectPtr GameTargetingWorld::FindHeld(uint64_t id, TargetingObjectHold& hold,
                                                TargetingPlayerCell& player)
{
    player = TargetingPlayerCell{};
    QMObjectManager* manager = nullptr;
    const uint64_t epoch = ObjectsEpoch(manager);
    if (manager == nullptr)
    {
        hold = TargetingObjectHold{};
        return nullptr;
    }
    FindPlayer(*manager, epoch, player);
    // Searched again when objects came or went since the hold was made; a held object that died
    // all the same (a removal on another thread) is searched for too.
    QMObjectPtr object;
    bool fresh = false;
    if (hold.epoch == epoch)
    {
        if (!hold.found)
            return nullptr;
        object = hold.object.lock();
    }
    if (object == nullptr)
    {
        object = id != 0 ? manager->FindObject(id) : nullptr;
        // The same object found again keeps its components while their set stays; the weak
        // reference keeps the object's control block, which no other object can share.
        const bool same =
            object != nullptr && !hold.object.owner_before(object) && !object.owner_before(hold.object);
        if (!same)
        {
            hold = TargetingObjectHold{};
            hold.object = object;
            fresh = true;
        }
        hold.epoch = epoch;
        hold.found = object != nullptr;
        if (object == nullptr)
            return nullptr;
    }
    // Components are fetched again only when the object's set of them changed; while it stays,
    // the object's map keeps the held ones alive.
    const uint64_t components = object->GetComponentsVersion();
    if (fresh || components != hold.componentsVersion)
    {
        const QMObjectComponentPtr graphics = object->GetComponent(kComponentGraphics);
        const QMObjectComponentPtr status = object->GetComponent(kComponentStatus);
        hold.graphics = graphics != nullptr ? graphics->AsGraphics() : nullptr;
        hold.status = status != nullptr ? status->AsObjectStatus() : nullptr;
        hold.statusKind = hold.status != nullptr ? hold.status->GetStatusKind() : 0;
        const QMObjectComponentMobileStatus* const mobileStatus = FindMobileStatus(hold.status);
        hold.mobileStatus = mobileStatus != nullptr ? &mobileStatus->GetStatusBlock() : nullptr;
        hold.componentsVersion = components;
    }
    return object;
}

inline void GameTargetingWorld::SnapshotComponents(const IQMObject& object, const TargetingObjectHold& hold,
                                                   TargetingObject& out)
{
    out.untargetable = !object.IsValid();
    if (IQMObjectGraphics* const graphics = hold.graphics)
    {
        out.hasGraphics = true;
        out.graphicsVisible = graphics->IsVisible();
    }
    if (hold.status != nullptr)
    {
        out.hasStatus = true;
        out.statusKind = hold.statusKind;
    }
    const QMMobileStatusBlock* const block = hold.mobileStatus;
    if (block != nullptr)
    {
        out.hasMobileStatus = true;
        out.dead = block->Dead != 0;
    }
    out.notoriety = GetObjectNotoriety(object, block);
}

bool GameTargetingWorld::FindObjectCell(uint64_t id, int32_t& x, int32_t& y)
{
    const QMObjectPtr object = FindTargetingObject(id);
    if (object == nullptr)
        return false;
    const QMCellPosition cell = object->GetPosition();
    x = cell.x;
    y = cell.y;
    return true;
}

uint64_t GameTargetingWorld::GetPlayerId()
{
    QMObjectManager* manager = GetObjectManager();
    const QMObjectPtr player = manager != nullptr ? manager->GetPlayer() : nullptr;
    return player != nullptr ? player->GetId() : 0;
}

bool GameTargetingWorld::FindPlayerCell(uint64_t& id, int32_t& x, int32_t& y)
{
    QMObjectManager* manager = nullptr;
    const uint64_t epoch = ObjectsEpoch(manager);
    TargetingPlayerCell player;
    if (manager != nullptr)
        FindPlayer(*manager, epoch, player);
    id = player.id;
    if (player.found)
    {
        x = player.x;
        y = player.y;
    }
    return player.found;
}

bool GameTargetingWorld::GetPlayerWarMode(int32_t& state)
{
    QMObjectManager* manager = GetObjectManager();
    return manager != nullptr && GetMobileWarMode(state, manager->GetPlayer());
}

void GameTargetingWorld::SetPlayerWarMode(int32_t state)
{
    if (QMObjectManager* manager = GetObjectManager())
        SetMobileWarMode(state, manager->GetPlayer());
}

uint8_t GameTargetingWorld::GetNotoriety(uint64_t id)
{
    return GetObjectNotoriety(id);
}

bool GameTargetingWorld::IsCriminalAction(uint64_t playerId, uint64_t targetId, uint8_t kind)
{
    return IsNotorietyRuleHit(playerId, targetId, kind);
}

std::vector<uint64_t> GameTargetingWorld::CollectMobiles()
{
    QMMobileFilter filter;
    return CollectIds(filter);
}

std::vector<uint64_t> GameTargetingWorld::CollectDynamicObjects()
{
    QMDynamicFilter filter;
    return CollectIds(filter);
}

std::vector<uint64_t> GameTargetingWorld::GetPartyMembers()
{
    return IdListCopy(GetPartyList());
}

bool GameTargetingWorld::IsPartyMember(uint64_t id)
{
    const PartyList* const party = GetPartyList();
    return party != nullptr && party->Contains(id);
}

bool GameTargetingWorld::IsPet(uint64_t id)
{
    const PetList* const pets = GetPetList();
    return pets != nullptr && pets->Contains(id);
}

int32_t GameTargetingWorld::GetTerrainZ(int32_t x, int32_t y)
{
    QMWorldManager* world = GetWorldManager();
    return world != nullptr ? world->GetTerrainZ(x, y) : 0;
}

void GameTargetingWorld::GetPick(TargetingPick& pick)
{
    pick = TargetingPick{};
    QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    const QMTarget* target = viewer != nullptr ? viewer->GetTarget().get() : nullptr;
    if (target == nullptr)
        return;
    for (int32_t i = 0; i < target->GetObjectCount(); ++i)
    {
        if (const std::shared_ptr<IQMObject> object = target->GetObject(i))
        {
            TargetingObject entry;
            SnapshotObject(*object, entry);
            pick.objects.push_back(entry);
        }
    }
    for (uint32_t i = 0; i < target->GetTerrainPointCount(); ++i)
    {
        const QMTarget::TerrainPoint point = target->GetTerrainPoint(i);
        pick.terrain.push_back({point.x, point.y});
    }
}

uint32_t GameTargetingWorld::GetHandItemType(uint64_t mobileId)
{
    const QMObjectPtr mobile = FindTargetingObject(mobileId);
    const auto equipment =
        mobile != nullptr
            ? std::dynamic_pointer_cast<QMObjectComponentEquipment>(mobile->GetComponent(kComponentEquipment))
            : nullptr;
    if (equipment == nullptr)
        return 0;
    uint64_t item = equipment->GetLayerItem(kFirstHandLayer);
    if (item == 0)
        item = equipment->GetLayerItem(kSecondHandLayer);
    const QMObjectPtr weapon = FindTargetingObject(item);
    return weapon != nullptr ? weapon->GetType() : 0;
}

bool GameTargetingWorld::GetMobileRace(uint64_t mobileId, int32_t& race)
{
    return ::GetMobileRace(race, FindTargetingObject(mobileId));
}

// ---- Messages ----------------------------------------------------------------------------------

void GameTargetingMessages::SendTargetAnswer(uint8_t type, uint32_t cursorId, uint8_t flags, uint32_t id,
                                             uint16_t x, uint16_t y, int16_t z, uint16_t graphic)
{
    SendGameMessage(TargetPacketHandler::BuildTargetResponse(type, cursorId, flags, id, x, y, z, graphic));
}

void GameTargetingMessages::SendAttackRequest(uint32_t id)
{
    TargetPacketHandler::SendAttackRequest(id);
}

void GameTargetingMessages::SendWarMode(uint8_t state)
{
    QMNetMessageSendPtr message = CreateGameMessage(kWarModeMessage, false);
    message->WriteUInt8(state);
    for (int i = 0; i < 3; ++i)
        message->WriteUInt8(0);
    SendGameMessage(message);
}

void GameTargetingMessages::SendTextCommand(uint8_t type, const std::string& text)
{
    QMNetMessageSendPtr message = CreateGameMessage(kTextCommandMessage, true);
    message->WriteUInt8(type);
    message->WriteCString(text);
    SendGameMessage(message);
}

void GameTargetingMessages::SendWeaponAbility(uint32_t mobileId, uint32_t abilityId)
{
    QMNetMessageSendPtr message = CreateGameMessage(kEncodedCommandMessage, true);
    message->WriteUInt32(mobileId);
    message->WriteUInt16(kWeaponAbilitySubCommand);
    message->WriteUInt8(0);
    message->WriteUInt32(abilityId);
    message->WriteUInt8(kWeaponAbilityEnd);
    SendGameMessage(message);
}

void GameTargetingMessages::SendCloseStatusRequest(uint32_t id)
{
    ::SendCloseStatusRequest(id);
}

// ---- Events and script variables ---------------------------------------------------------------

void GameTargetingScripts::DispatchEvent(uint32_t eventId)
{
    LuaScriptEvent event(eventId);
    if (CorvUi::IUiEventBus* bus = GetService<qm_interface::IInterfaceApplication>().GetEventBus())
        bus->Dispatch(static_cast<Event&>(event));
    else if (CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost())
        ui->DispatchEvent(event);
}

void GameTargetingScripts::QueueEvent(uint32_t eventId)
{
    if (CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost())
        ui->QueueEvent(eventId);
}

void GameTargetingScripts::SetScriptBool(const char* name, bool value)
{
    LuaVariablePath path;
    if (TargetingVarPath(name, path))
        ScriptVarSetBoolean(path, value);
}

// Bound on the first write: the use requests' and abilities' variables exist for the scripts
// only once something was used.
void GameTargetingScripts::SetScriptNumber(const char* name, double value)
{
    LuaVariablePath path;
    if (TargetingVarPath(name, path))
        ScriptVarSetNumber(path, value);
}

int64_t GameTargetingScripts::GetScriptNumber(const char* name)
{
    LuaVariablePath path;
    double value = 0.0;
    if (!TargetingVarPath(name, path) || !GetScriptVarHost()->ReadNumber(path, value))
        return 0;
    return ScriptNumberClamped<int64_t>(value);
}

void GameTargetingScripts::RemoveScriptVariable(const char* name)
{
    LuaVariablePath path;
    if (TargetingVarPath(name, path))
        ScriptVarRemove(path);
}

void GameTargetingScripts::AddChatTextFromTid(uint32_t textId, int32_t channel)
{
    qm_interface::AddChatTextFromTid(textId, channel);
}

// ---- The interface -----------------------------------------------------------------------------

int32_t GameTargetingWindows::GetCursorMode()
{
    return qm_interface::GetTargetCursorMode();
}

int32_t GameTargetingWindows::GetCursorKind()
{
    return GetService<qm_interface::IInterfaceCursor>().GetCursorState().kind;
}

void GameTargetingWindows::SetCursorKind(int32_t kind)
{
    GetService<qm_interface::IInterfaceCursor>().SetCursorKind(kind);
}

void GameTargetingWindows::RefreshCurrentTargetModel()
{
    UpdateMiniModel(FindMiniModelTable(), kModelCurrentTarget, 0);
}

void GameTargetingWindows::RegisterMobileStatus(uint64_t id)
{
    MiniModelTable* table = FindMiniModelTable();
    if (CMiniModelType* model = table != nullptr ? table->GetModel(kModelMobileStatus) : nullptr)
        model->Register(static_cast<uint32_t>(id));
}

void GameTargetingWindows::UnregisterMobileStatus(uint64_t id)
{
    MiniModelTable* table = FindMiniModelTable();
    if (CMiniModelType* model = table != nullptr ? table->GetModel(kModelMobileStatus) : nullptr)
        model->Unregister(static_cast<uint32_t>(id));
}

void GameTargetingWindows::ClosePaperdollWindow(uint64_t id)
{
    qm_interface::ClosePaperdollWindow(id);
}

void GameTargetingWindows::ClearMultiPreview()
{
    ::ClearMultiPreview();
}

bool GameTargetingWindows::FindCachedName(uint64_t id, std::u16string& name)
{
    return GetMiniModelItemProperties().FindName(id, name);
}

void GameTargetingWindows::AddToIgnoreList(uint64_t id, const std::u16string& name, bool conference)
{
    if (ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Get())
        (conference ? chat->confIgnoreList : chat->ignoreList)[id] = name;
}

void GameTargetingWindows::PublishChatLists()
{
    if (ChatPacketHandler* chat = HandlerInstance<ChatPacketHandler>::Get())
        chat->PublishLists();
}

bool GameTargetingWindows::WindowExists(std::string_view name)
{
    const CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    return ui != nullptr && ui->FindWindow(name) != nullptr;
}

uint64_t GameTargetingWindows::GetWindowsVersion()
{
    return CorvUi::WindowRegistry::GetChangeCount();
}

bool GameTargetingWindows::IsWindowShowing(std::string_view name)
{
    const CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    return ui != nullptr && ui->IsShowing(name);
}

void GameTargetingWindows::DestroyWindow(std::string_view name)
{
    CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    if (CorvUi::Window* window = ui != nullptr ? ui->FindWindow(name) : nullptr)
        ui->DestroyWindow(window, false);
}

bool GameTargetingWindows::CreateAttachedNumberedWindow(uint64_t id, const std::string& templateName)
{
    const int32_t number = static_cast<int32_t>(static_cast<uint32_t>(id));
    CorvUi::Window* window = qm_interface::CreateNumberedWindow(number, templateName);
    if (window == nullptr)
        return false;
    qm_interface::AttachWorldObjectWindow(id, qm_interface::NumberedWindowName(number, templateName));
    window->SetShowing(true);
    return true;
}

CombatOptions GameTargetingWindows::GetCombatOptions()
{
    return GetService<qm_interface::IInterfaceSettings>().GetCombatOptions();
}

// ---- Overlays and the indicator ----------------------------------------------------------------

void GameTargetingOverlays::CreateOverlays()
{
    for (Overlay& overlay : m_overlays)
    {
        overlay.graphics.reset();
        overlay.node = new QMHealthBarOverlayDisplay();
    }
}

void GameTargetingOverlays::ReleaseOverlays()
{
    for (Overlay& overlay : m_overlays)
    {
        overlay.graphics.reset();
        overlay.node = nullptr;
    }
}

bool GameTargetingOverlays::AttachOverlay(HighlightOverlay which, uint64_t id, const float* rgba)
{
    Overlay& overlay = m_overlays[static_cast<int32_t>(which)];
    const QMObjectPtr object = FindTargetingObject(id);
    const std::shared_ptr<IQMObjectGraphics> graphics = TargetGraphics(object);
    const auto mobile = std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(graphics);
    if (mobile == nullptr)
        return false;
    if (rgba != nullptr)
        graphics->SetHighlight(true, {rgba[0], rgba[1], rgba[2], rgba[3]});
    if (overlay.node != nullptr)
        mobile->AttachOverlay(overlay.node);
    overlay.graphics = graphics;
    return true;
}

bool GameTargetingOverlays::IsOverlayAttached(HighlightOverlay which)
{
    return m_overlays[static_cast<int32_t>(which)].graphics != nullptr;
}

void GameTargetingOverlays::DetachOverlay(HighlightOverlay which, bool untint)
{
    Overlay& overlay = m_overlays[static_cast<int32_t>(which)];
    const auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(overlay.graphics);
    if (graphics != nullptr && untint)
        graphics->SetHighlight(false, {1.0f, 1.0f, 1.0f, 1.0f});
    if (const auto mobile = std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(overlay.graphics);
        mobile != nullptr && overlay.node != nullptr)
        mobile->DetachOverlay(overlay.node);
    overlay.graphics.reset();
}

void GameTargetingOverlays::DropOverlay(HighlightOverlay which)
{
    m_overlays[static_cast<int32_t>(which)].graphics.reset();
}

void GameTargetingOverlays::SetOverlayValue(HighlightOverlay which, float fraction, int32_t visualState)
{
    if (QMHealthBarOverlayDisplay* node = m_overlays[static_cast<int32_t>(which)].node)
        node->SetHealth(fraction, visualState);
}

void GameTargetingOverlays::ShowIndicator(uint64_t id)
{
    HideIndicator();
    const QMObjectPtr object = FindTargetingObject(id);
    std::shared_ptr<IQMEffect> effect;
    if (!CreateEffectById(kIndicatorEffect, object.get(), effect) || effect == nullptr)
        return;
    m_indicator = effect;
    if (const auto effects = object != nullptr ? std::dynamic_pointer_cast<QMObjectComponentEffects>(
                                                     object->GetComponent(kComponentEffects))
                                               : nullptr)
        effects->AddEffect(effect);
}

void GameTargetingOverlays::HideIndicator()
{
    if (m_indicator == nullptr)
        return;
    m_indicator->Stop();
    m_indicator->Shutdown();
    m_indicator.reset();
}
} // namespace qm_actions

// The game's own answers are the slots' defaults: nothing installs them, tests put fakes in their place.
template <> qm_actions::ITargetingWorld& DefaultService<qm_actions::ITargetingWorld>()
{
    static qm_actions::GameTargetingWorld world;
    return world;
}

template <> qm_actions::ITargetingMessages& DefaultService<qm_actions::ITargetingMessages>()
{
    static qm_actions::GameTargetingMessages messages;
    return messages;
}

template <> qm_actions::ITargetingScripts& DefaultService<qm_actions::ITargetingScripts>()
{
    static qm_actions::GameTargetingScripts scripts;
    return scripts;
}

template <> qm_actions::ITargetingWindows& DefaultService<qm_actions::ITargetingWindows>()
{
    static qm_actions::GameTargetingWindows windows;
    return windows;
}

template <> qm_actions::ITargetingOverlays& DefaultService<qm_actions::ITargetingOverlays>()
{
    static qm_actions::GameTargetingOverlays overlays;
    return overlays;
}
