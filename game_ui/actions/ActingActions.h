// The actions that make the character act on the world through one server request: cast a
// spell, use a skill, a weapon or racial ability, an object or a kind of object, invoke a virtue;
// and those built on them: repeat the last spell, skill or object, use the current target,
// bandage, dismount. They keep the program's last-used state, which the repeat actions read.
// Main thread only.
#pragma once

#include "game_ui/actions/QMUserAction.h"
#include "game_ui/actions/QMUserActionFactory.h"

#include <cstdint>

namespace qm_actions
{
constexpr uint32_t kBandageType = 0xE21;
// The chat line when no bandage is found.
constexpr uint32_t kTextNoBandage = 1114309;
constexpr int32_t kNoBandageChannel = 1;
constexpr uint32_t kEventSpellUseRequest = 0x1003F;
constexpr uint32_t kEventItemUseRequest = 0x10040;
constexpr uint32_t kEventSkillUseRequest = 0x10041;

// What the last spell, skill and object uses were; program-wide, never saved.
struct LastUsedState
{
    uint32_t spellId = 0;
    uint32_t skillId = 0;
    uint32_t objectId = 0;
    uint32_t objectType = 0;
    bool objectWasType = false;
    uint64_t bandageId = 0;
};
LastUsedState& GetLastUsedState();

// An action with no fields of its own: kType is its row of the type table, kModes the targeting
// modes it runs in.
template <int32_t kType, bool kHasTarget, uint32_t kModes = kModeStandardTargeting | kModeLegacyTargeting>
class ActingAction : public QMUserAction
{
public:
    static constexpr int32_t kTypeId = kType;
    ActingAction() { SetAvailableModes(kModes); }
    bool HasTargetType() const override { return kHasTarget; }
    int32_t GetType() const override { return kType; }
};

class QMUserActionCastSpell final : public ActingAction<1, true>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionWeaponAbility final : public ActingAction<2, false>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionRacialAbility final : public ActingAction<3, false>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionUseSkill final : public ActingAction<4, true>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

// Uses one object; the player's own id opens the paperdoll (bit 31) unless mounted.
class QMUserActionUseItem final : public ActingAction<5, true>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
    // Use as given, never attack: the drag slot's and a script's choice. Not saved.
    void SetDirectUse(bool directUse) { m_directUse = directUse; }
    bool GetDirectUse() const { return m_directUse; }

private:
    bool m_directUse = false;
};

// Uses the next carried item of a kind; its id is the kind's special id. The icon fields only
// tell the UI which picture to draw.
class QMUserActionUseObjectType final : public ActingAction<6, true>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
    bool Save(TiXmlElement& element) const override;
    void SetIcon(uint16_t objectType, uint16_t hue)
    {
        m_iconObjectType = objectType;
        m_iconObjectHue = hue;
    }
    uint16_t GetIconObjectType() const { return m_iconObjectType; }
    uint16_t GetIconObjectHue() const { return m_iconObjectHue; }

private:
    uint16_t m_iconObjectType = 0;
    uint16_t m_iconObjectHue = 0;
};

class QMUserActionInvokeVirtue final : public ActingAction<13, false>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

// Repeats through an inner action built from the last-used state (or the current target), kept
// until it finishes.
template <int32_t kType, uint32_t kModes = kModeStandardTargeting | kModeLegacyTargeting>
class RepeatAction final : public ActingAction<kType, true, kModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;

private:
    UserActionPtr m_inner;
};
using QMUserActionLastSkill = RepeatAction<14>;
using QMUserActionLastSpell = RepeatAction<15>;
using QMUserActionLastObject = RepeatAction<16>;
using QMUserActionUseTargetedObject = RepeatAction<17, kModeStandardTargeting>;

class QMUserActionDismount final : public ActingAction<26, false>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

// BandageSelf (102) and BandageSelectedTarget (103): find a bandage and queue its use.
template <int32_t kType, uint32_t kModes>
class BandageAction final : public ActingAction<kType, false, kModes>
{
public:
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};
using QMUserActionBandageSelf = BandageAction<102, kModeStandardTargeting | kModeLegacyTargeting>;
using QMUserActionBandageSelectedTarget = BandageAction<103, kModeStandardTargeting>;

class QMUserActionUseObjectTypeFactory final : public UserActionFactoryFor<QMUserActionUseObjectType>
{
public:
    UserActionPtr CreateFromSettings(const TiXmlElement& element) const override;
};

// The request operations: each makes a new action by its type's factory and hands it to the
// registry.
void RequestUseItem(uint32_t objectId, bool directUse);
void RequestUseSkill(uint32_t skill);
bool IsSkillAvailable(uint32_t skill);
void RequestInvokeVirtue(uint32_t virtue);
// A new action of the type with the id; null without a registry or a factory.
UserActionPtr MakeActingAction(int32_t type, uint32_t id);
// Hands the action to the registry; nothing without one.
void StartActingAction(UserActionPtr action);
} // namespace qm_actions
