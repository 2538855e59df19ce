// War mode, attack, gesture, door, target cursor, cycling, names, option, quit and log-out actions,
// their family and their request operations.
#include "game_ui/actions/CombatActions.h"

#include "game_ui/actions/CombatMusic.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/Targeting.h"
#include "game_ui/actions/TargetingMessages.h"
#include "game_ui/actions/TargetingScripts.h"
#include "game_ui/actions/TargetingWindows.h"
#include "game_ui/actions/TargetingWorld.h"
#include "script/LuaScriptHost.h"

#include <utility>

namespace qm_actions
{
namespace
{
constexpr uint32_t kEventShowNamesFlash = 0x10036;
constexpr uint32_t kEventQueryExitGame = 0x20019;
constexpr uint32_t kEventLogOut = 0x10004;
constexpr uint32_t kTextTargetQueueCleared = 1115343;
constexpr int32_t kQueueClearedChannel = 1;
constexpr uint8_t kCommandGesture = 0xC7;
constexpr uint8_t kCommandOpenDoor = 0x58;
constexpr uint32_t kShowNamesAll = 0;

UserActionPtr MakeAction(int32_t type)
{
    const QMUserActionRegistry* registry = GetUserActionRegistry();
    const UserActionFactoryPtr factory = registry != nullptr ? registry->GetFactory(type) : nullptr;
    return factory != nullptr ? factory->Create() : nullptr;
}

void StartAction(int32_t type)
{
    QMUserActionRegistry* registry = GetUserActionRegistry();
    if (UserActionPtr action = MakeAction(type); action != nullptr && registry != nullptr)
        registry->SetActiveAction(std::move(action));
}

// The attack actions' protection: the same no-war tests the targeting applies.
int32_t Attack(uint64_t id, float elapsedSeconds, bool interrupt)
{
    if (id == 0)
        return kExecuteNoEffect;
    Targeting& targeting = GetTargeting();
    if (targeting.IsProtectedFromAttack(id))
        return kExecuteFinished;
    QMUserActionWarMode warMode;
    warMode.Execute(elapsedSeconds, interrupt);
    targeting.AttackTarget(id);
    return kExecuteFinished;
}

// Answers the showing cursor with the object, or queues it when queueing is on.
int32_t AnswerOrQueue(uint64_t id)
{
    if (id == 0)
        return kExecuteNoEffect;
    Targeting& targeting = GetTargeting();
    if (GetService<ITargetingWindows>().GetCursorKind() == kTargetCursorKind)
    {
        targeting.RespondToTargetWithObject(id);
        return kExecuteFinished;
    }
    if (GetService<ITargetingWindows>().GetCombatOptions().targetQueueing)
    {
        targeting.QueueTarget(id);
        return kExecuteFinished;
    }
    return kExecuteNoEffect;
}

int UserActionToggleWarModeFunction(lua_State* /*state*/)
{
    RequestToggleWarMode();
    return 0;
}

template <typename Action> UserActionFactoryRow Row()
{
    return {Action::kTypeId, std::make_shared<UserActionFactoryFor<Action>>()};
}

template <int32_t... kTypes> void AddListRows(std::vector<UserActionFactoryRow>& rows)
{
    (rows.push_back(Row<TargetListAction<kTypes>>()), ...);
}
} // namespace

// ---- War mode ----------------------------------------------------------------------------------

int32_t QMUserActionToggleWarMode::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingMessages& messages = GetService<ITargetingMessages>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    ICombatMusic& music = GetService<ICombatMusic>();
    int32_t state = 0;
    if (!world.GetPlayerWarMode(state))
        return kExecuteFinished;
    const int32_t next = state != 1 ? 1 : 0;
    messages.SendWarMode(static_cast<uint8_t>(next));
    world.SetPlayerWarMode(next);
    if (next == 1)
    {
        const CombatOptions options = ui.GetCombatOptions();
        if (options.alwaysAttack && !options.legacyTargeting)
            GetTargeting().AttackCurrentTargetIfWarMode();
        music.StartWarMusic();
    }
    else
    {
        music.RestoreMusic();
    }
    return kExecuteFinished;
}

int32_t QMUserActionWarMode::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    int32_t state = 0;
    if (GetService<ITargetingWorld>().GetPlayerWarMode(state) && state == 0)
        GetService<ITargetingMessages>().SendWarMode(1);
    return kExecuteFinished;
}

int32_t QMUserActionPeaceMode::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    int32_t state = 0;
    if (GetService<ITargetingWorld>().GetPlayerWarMode(state) && state == 1)
        GetService<ITargetingMessages>().SendWarMode(0);
    return kExecuteFinished;
}

// ---- Attacks -----------------------------------------------------------------------------------

int32_t QMUserActionAttackCurrentTarget::Execute(float elapsedSeconds, bool interrupt)
{
    if (GetService<ITargetingWindows>().GetCombatOptions().legacyTargeting)
        return kExecuteNoEffect;
    return Attack(GetTargeting().GetCurrentTarget(), elapsedSeconds, interrupt);
}

int32_t QMUserActionAttackLastCursorTarget::Execute(float elapsedSeconds, bool interrupt)
{
    return Attack(GetTargeting().GetLastCursorTarget().id, elapsedSeconds, interrupt);
}

// ---- Waiting, names, gestures ------------------------------------------------------------------

int32_t QMUserActionWaitForTarget::Execute(float elapsedSeconds, bool interrupt)
{
    m_elapsed += elapsedSeconds;
    if (m_elapsed < kWaitSeconds && !GetTargeting().IsTargetCursorShowing() && !interrupt)
        return kExecuteRunning;
    m_elapsed = 0.0f;
    return kExecuteFinished;
}

int32_t QMUserActionShowAllNames::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    if (GetService<ITargetingWindows>().GetCombatOptions().showNames != kShowNamesAll)
        GetService<ITargetingScripts>().QueueEvent(kEventShowNamesFlash);
    return kExecuteFinished;
}

template <int32_t kType>
int32_t TextCommandAction<kType>::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    if constexpr (kType == 22)
        GetService<ITargetingMessages>().SendTextCommand(kCommandGesture, "bow");
    else if constexpr (kType == 23)
        GetService<ITargetingMessages>().SendTextCommand(kCommandGesture, "salute");
    else
        GetService<ITargetingMessages>().SendTextCommand(kCommandOpenDoor, "");
    return kExecuteFinished;
}

// ---- The target cursor -------------------------------------------------------------------------

template <int32_t kType, uint32_t kModes>
int32_t CursorTargetAction<kType, kModes>::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    if constexpr (kType == 28)
        return AnswerOrQueue(this->GetTargetId());
    else if constexpr (kType == 29)
        return AnswerOrQueue(GetService<ITargetingWorld>().GetPlayerId());
    else
        return GetService<ITargetingWindows>().GetCombatOptions().legacyTargeting
                   ? kExecuteNoEffect
                   : AnswerOrQueue(GetTargeting().GetCurrentTarget());
}

int32_t QMUserActionCursorTargetLast::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    ITargetingWorld& world = GetService<ITargetingWorld>();
    ITargetingMessages& messages = GetService<ITargetingMessages>();
    ITargetingWindows& ui = GetService<ITargetingWindows>();
    Targeting& targeting = GetTargeting();
    const LastCursorTarget last = targeting.GetLastCursorTarget();
    TargetingObject object;
    const bool exists = world.FindObject(last.id, object);
    if (ui.GetCursorKind() == kTargetCursorKind)
    {
        if (exists)
            targeting.SetLastCursorPosition(object.x, object.y, object.z);
        const LastCursorTarget& answer = targeting.GetLastCursorTarget();
        messages.SendTargetAnswer(static_cast<uint8_t>(answer.type), targeting.GetCursorId(),
                                  targeting.GetCursorFlags(), static_cast<uint32_t>(answer.id),
                                  static_cast<uint16_t>(answer.x), static_cast<uint16_t>(answer.y),
                                  static_cast<int16_t>(answer.z), answer.graphic);
        targeting.EndTargetCursor();
        targeting.ClearCursorFlags();
        return kExecuteFinished;
    }
    if (!exists || !ui.GetCombatOptions().targetQueueing)
        return kExecuteNoEffect;
    targeting.QueueTarget(last.id);
    return kExecuteFinished;
}

int32_t QMUserActionCycleCursorTarget::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    Targeting& targeting = GetTargeting();
    const uint64_t id = targeting.FindNextTargetAfter(targeting.GetLastCursorTarget().id);
    TargetingObject object;
    if (id == 0 || !GetService<ITargetingWorld>().FindObject(id, object))
        return kExecuteNoEffect;
    targeting.SaveLastCursorTarget(0, id, object.graphic, object.x, object.y, object.z);
    return kExecuteFinished;
}

int32_t QMUserActionClearTargetQueue::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    Targeting& targeting = GetTargeting();
    if (targeting.HasQueuedTarget())
    {
        targeting.ClearTargetQueue();
        GetService<ITargetingScripts>().AddChatTextFromTid(kTextTargetQueueCleared, kQueueClearedChannel);
    }
    return kExecuteFinished;
}

template <int32_t kType>
int32_t TargetListAction<kType>::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    if constexpr (kType < 40)
        GetTargeting().CycleTargetNext(kFilter);
    else if constexpr (kType < 46)
        GetTargeting().CycleTargetPrevious(kFilter);
    else
        GetTargeting().SelectFirstTargetOfKind(kFilter);
    return kExecuteFinished;
}

// ---- Options, quit and log-out -----------------------------------------------------------------

int32_t QMUserActionToggleAlwaysRun::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    GetService<qm_interface::IInterfaceSettings>().ToggleAlwaysRun();
    return kExecuteFinished;
}

int32_t QMUserActionToggleCircleOfTransparency::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    GetService<qm_interface::IInterfaceSettings>().ToggleCircleOfTransparency();
    return kExecuteFinished;
}

int32_t QMUserActionQuitGame::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    RaiseQueryExitGame();
    return kExecuteFinished;
}

int32_t QMUserActionLogOut::Execute(float /*elapsedSeconds*/, bool /*interrupt*/)
{
    RaiseLogOut();
    return kExecuteFinished;
}

void RequestToggleWarMode()
{
    StartAction(QMUserActionToggleWarMode::kTypeId);
}

void RequestToggleAlwaysRun()
{
    StartAction(QMUserActionToggleAlwaysRun::kTypeId);
}

void RaiseQueryExitGame()
{
    GetService<ITargetingScripts>().DispatchEvent(kEventQueryExitGame);
}

void RaiseLogOut()
{
    GetService<ITargetingScripts>().DispatchEvent(kEventLogOut);
}

// ---- The family --------------------------------------------------------------------------------

std::vector<UserActionFactoryRow> CombatActionFamily::MakeFactories() const
{
    std::vector<UserActionFactoryRow> rows = {
        Row<QMUserActionToggleWarMode>(),
        Row<QMUserActionWarMode>(),
        Row<QMUserActionPeaceMode>(),
        Row<QMUserActionAttackCurrentTarget>(),
        Row<QMUserActionAttackLastCursorTarget>(),
        Row<QMUserActionWaitForTarget>(),
        Row<QMUserActionShowAllNames>(),
        Row<QMUserActionBow>(),
        Row<QMUserActionSalute>(),
        Row<QMUserActionOpenDoor>(),
        Row<QMUserActionTargetByObjectId>(),
        Row<QMUserActionCursorTargetSelf>(),
        Row<QMUserActionCursorTargetCurrent>(),
        Row<QMUserActionCursorTargetLast>(),
        Row<QMUserActionCycleCursorTarget>(),
        Row<QMUserActionClearTargetQueue>(),
        Row<QMUserActionPlayerStats>(),
        Row<QMUserActionToggleAlwaysRun>(),
        Row<QMUserActionToggleCircleOfTransparency>(),
        Row<QMUserActionQuitGame>(),
        Row<QMUserActionLogOut>(),
    };
    AddListRows<34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51>(rows);
    return rows;
}

void CombatActionFamily::RegisterLuaFunctions(UserActionScriptGroup group, LuaScriptHost& host) const
{
    if (group == UserActionScriptGroup::kToggleWarMode)
        host.RegisterFunction("UserActionToggleWarMode", &UserActionToggleWarModeFunction);
}

const UserActionFamily& GetCombatActionFamily()
{
    static const CombatActionFamily family;
    return family;
}
} // namespace qm_actions
