// A macro: a user action that runs a list of other actions one after the other, one step per
// frame at most, optionally several times over with a one-second pause between runs, and that
// the player can bind to a key. The macro list owns macros; a macro reference names one by id so
// that a hotbar slot can run it. Macros never hold macros or references. Main thread only.
#pragma once

#include "game_ui/actions/MacroKeyBinding.h"
#include "game_ui/actions/QMUserAction.h"
#include "game_ui/actions/QMUserActionFactory.h"
#include "game_ui/actions/UserActionTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm_actions
{
// The lowest and highest repeat count a loaded or script-set macro keeps.
constexpr uint8_t kMacroRepeatMin = 1;
constexpr uint8_t kMacroRepeatMax = 10;
// The longest binding text a macro keeps, in characters.
constexpr size_t kMacroBindingTextMax = 127;

class QMUserActionMacro final : public QMUserAction
{
public:
    static constexpr int32_t kTypeId = kTypeMacro;

    bool HasTargetType() const override { return false; }
    // True when every step is enabled; the macro's own modes are not consulted.
    bool IsEnabled() const override;
    // Also announces the change to the scripts through the macro system.
    void SetIconId(uint32_t iconId) override;
    bool HasSubActions() const override { return true; }
    const UserActionPtr& GetSubAction(int32_t stepIndex) const override;
    bool Save(TiXmlElement& element) const override;
    int32_t GetType() const override { return kTypeId; }
    int32_t Execute(float elapsedSeconds, bool interrupt) override;

    // A fresh step of that type appended; empty for a macro, a reference or a type without a
    // factory.
    UserActionPtr AddNewAction(int32_t typeId);
    // Position 0 or past the end appends; p from 1 makes the action the p-th step. False for a
    // macro or a reference.
    bool InsertAction(int32_t position, UserActionPtr action);
    // 0 or past the end changes nothing.
    void RemoveAction(int32_t position);
    size_t GetNumActions() const { return m_steps.size(); }

    // Keeps the first 127 characters, each narrowed to its low byte.
    void SetBindingText(std::u16string_view text);
    std::u16string GetBindingText() const;
    const MacroKeyBinding& GetBinding() const { return m_binding; }

    const std::u16string& GetName() const { return m_name; }
    void SetName(std::u16string name) { m_name = std::move(name); }
    bool GetRepeatEnabled() const { return m_repeatEnabled; }
    void SetRepeatEnabled(bool enabled) { m_repeatEnabled = enabled; }
    uint8_t GetRepeatCount() const { return m_repeatCount; }
    // Clamped to 1-10.
    void SetRepeatCount(int64_t count);
    // The 1-based step that runs next.
    int32_t GetPosition() const { return m_position; }

private:
    void Reset();

    std::vector<UserActionPtr> m_steps;
    std::u16string m_name;
    MacroKeyBinding m_binding;
    int32_t m_position = 1;
    float m_pauseSeconds = 0.0f;
    uint8_t m_repeatCount = 0;
    bool m_repeatEnabled = false;
    uint8_t m_repetitionsDone = 0;
    bool m_pausing = false;
};

// Names a macro of the macro list by its id (the base id); runs and shows that macro.
class QMUserActionMacroReference final : public QMUserAction
{
public:
    static constexpr int32_t kTypeId = kTypeMacroReference;

    bool HasTargetType() const override { return false; }
    // The named macro's icon; 0 when it no longer exists.
    uint32_t GetIconId() const override;
    int32_t GetType() const override { return kTypeId; }
    // The named macro's own run; kExecuteNoEffect when it no longer exists.
    int32_t Execute(float elapsedSeconds, bool interrupt) override;
};

class QMUserActionMacroFactory final : public QMUserActionFactory
{
public:
    UserActionPtr Create() const override;
    UserActionPtr CreateFromSettings(const TiXmlElement& element) const override;
    const char* GetName() const override;
};

// Rebuilds a reference only while the macro list holds its macro.
class QMUserActionMacroReferenceFactory final : public QMUserActionFactory
{
public:
    UserActionPtr Create() const override;
    UserActionPtr CreateFromSettings(const TiXmlElement& element) const override;
    const char* GetName() const override;
};

// The macro list's macro of that id, through the macro system; empty when there is none.
UserActionPtr FindListedMacroById(uint32_t id);
} // namespace qm_actions
