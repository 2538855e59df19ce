// The user actions of war mode, attacks, gestures and the door, the wait for a target cursor,
// answers and queueing of target cursors, target cycling and picking, the names flash, the two
// option toggles, and quitting and logging out. None has fields of its own or a target type; most
// call targeting or send one request and finish in the same frame. Main thread only.
#pragma once

#include "game_ui/actions/QMUserAction.h"
#include "game_ui/actions/UserActionFamily.h"

#include <cstdint>

namespace qm_actions
{
// The plain actions: kType is the row of the type table, kModes the targeting modes it runs in.
template <int32_t kType, uint32_t kModes> class PlainCombatAction : public QMUserAction
{
public:
    static constexpr int32_t kTypeId = kType;
    PlainCombatAction() { SetAvailableModes(kModes); }
    bool HasTargetType() const override { return false; }
    int32_t GetType() const override { return kType; }
};

constexpr uint32_t kBothModes = kModeStandardTargeting | kModeLegacyTargeting;

class QMUserActionToggleWarMode final : public PlainCombatAction<10, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionWarMode final : public PlainCombatAction<11, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionPeaceMode final : public PlainCombatAction<12, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionAttackCurrentTarget final : public PlainCombatAction<18, kModeStandardTargeting>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionAttackLastCursorTarget final : public PlainCombatAction<19, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

// Holds the following macro steps back until a target cursor shows or 7 seconds have passed.
class QMUserActionWaitForTarget final : public PlainCombatAction<20, kBothModes>
{
public:
    static constexpr float kWaitSeconds = 7.0f;
    int32_t Execute(float elapsedSeconds, bool interrupt) override;

private:
    float m_elapsed = 0.0f;
};

class QMUserActionShowAllNames final : public PlainCombatAction<21, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

// Bow (22), Salute (23) and OpenDoor (24): one text command each.
template <int32_t kType> class TextCommandAction final : public PlainCombatAction<kType, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};
using QMUserActionBow = TextCommandAction<22>;
using QMUserActionSalute = TextCommandAction<23>;
using QMUserActionOpenDoor = TextCommandAction<24>;

// TargetByObjectId (28), CursorTargetSelf (29), CursorTargetCurrent (30): answer the target
// cursor with one object, or queue it.
template <int32_t kType, uint32_t kModes>
class CursorTargetAction final : public PlainCombatAction<kType, kModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};
using QMUserActionTargetByObjectId = CursorTargetAction<28, kBothModes>;
using QMUserActionCursorTargetSelf = CursorTargetAction<29, kBothModes>;
using QMUserActionCursorTargetCurrent = CursorTargetAction<30, kModeStandardTargeting>;

class QMUserActionCursorTargetLast final : public PlainCombatAction<31, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionCycleCursorTarget final : public PlainCombatAction<32, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionClearTargetQueue final : public PlainCombatAction<33, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

// 34-39 next, 40-45 previous, 46-51 nearest, each run over the filters 1-6.
template <int32_t kType>
class TargetListAction final : public PlainCombatAction<kType, kModeStandardTargeting>
{
public:
    static constexpr int32_t kFilter = (kType - 34) % 6 + 1;
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionPlayerStats final : public PlainCombatAction<98, kBothModes>
{
public:
    int32_t Execute(float, bool) override { return kExecuteFinished; }
};

class QMUserActionToggleAlwaysRun final : public PlainCombatAction<99, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionToggleCircleOfTransparency final : public PlainCombatAction<100, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionQuitGame final : public PlainCombatAction<104, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionLogOut final : public PlainCombatAction<105, kBothModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

// The request operations of the key actions.
void RequestToggleWarMode();
void RequestToggleAlwaysRun();
void RaiseQueryExitGame();
void RaiseLogOut();

// The family of these rows and "UserActionToggleWarMode".
class CombatActionFamily final : public UserActionFamily
{
public:
    std::vector<UserActionFactoryRow> MakeFactories() const override;
    void RegisterLuaFunctions(UserActionScriptGroup group, LuaScriptHost& host) const override;
};
const UserActionFamily& GetCombatActionFamily();
} // namespace qm_actions
