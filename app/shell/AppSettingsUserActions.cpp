// The settings reach the targeting's current target, the overhead names, the use of a reopened
// paperdoll, the macro list and the hotbars; the macros' key bindings take the input devices' key names.
#include "app/shell/AppSettingsUserActions.h"

#include "app/input/KeyBindingText.h"
#include "app/settings/SettingsServices.h"
#include "app/shell/KeyBindingCopy.h"
#include "game_ui/actions/ActingActions.h"
#include "game_ui/actions/HealthBars.h"
#include "game_ui/actions/MacroKeyBinding.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/QMUserActionMacro.h"
#include "game_ui/actions/Targeting.h"
#include "game_ui/hotbar/HotbarSystem.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace
{
class AppSettingsUserActions final : public ISettingsUserActions
{
public:
    uint32_t GetCurrentTargetId() override
    {
        return static_cast<uint32_t>(qm_actions::GetTargeting().GetCurrentTarget());
    }
    bool HasCurrentTarget() override { return qm_actions::GetTargeting().GetCurrentTarget() != 0; }
    void ClearCurrentTarget() override { qm_actions::GetTargeting().ClearCurrentTarget(); }
    void RequestAllNames() override { qm_actions::RequestAllNames(); }
    // The reopened paperdoll: using the character opens it.
    void SetPendingUseItem(uint64_t objectId) override
    {
        qm_actions::RequestUseItem(static_cast<uint32_t>(objectId), false);
    }

    // The macro list is there from the interface's start to its shutdown.
    void ReadMacros(const TiXmlElement* element) override
    {
        if (qm_actions::MacroSystem* macros = qm_actions::GetMacroSystem();
            macros != nullptr && element != nullptr)
            macros->Load(*element);
    }
    void WriteMacros(TiXmlElement& element) override
    {
        if (const qm_actions::MacroSystem* macros = qm_actions::GetMacroSystem())
            macros->Save(element);
    }
    bool FindMacroKeyBinding(const KeyBinding& binding, int32_t& macroId) override
    {
        const qm_actions::MacroSystem* macros = qm_actions::GetMacroSystem();
        const std::shared_ptr<qm_actions::QMUserActionMacro> macro =
            macros != nullptr
                ? macros->FindMacroByBinding(CopyKeyBinding<qm_actions::MacroKeyBinding>(binding))
                : nullptr;
        if (macro == nullptr)
            return false;
        macroId = static_cast<int32_t>(macro->GetId());
        return true;
    }
    // The player's answer to the legacy settings question.
    void ImportLegacyMacros() override
    {
        if (qm_actions::MacroSystem* macros = qm_actions::GetMacroSystem())
            macros->ImportLegacyMacros();
    }
    void ReadHotbars(const TiXmlElement* element) override
    {
        if (qm_hotbar::HotbarSystem* hotbars = qm_hotbar::GetHotbarSystem();
            hotbars != nullptr && element != nullptr)
            hotbars->Load(*element);
    }
    void WriteHotbars(TiXmlElement& element) override
    {
        if (const qm_hotbar::HotbarSystem* hotbars = qm_hotbar::GetHotbarSystem())
            hotbars->Save(element);
    }
    // A character without valid settings starts with F1 to F12 on hotbar 1.
    void ResetHotbars() override
    {
        if (qm_hotbar::HotbarSystem* hotbars = qm_hotbar::GetHotbarSystem())
        {
            hotbars->SetDefaultBindings();
            hotbars->PublishHotbarIds();
        }
    }
    bool FindHotbarKeyBinding(const KeyBinding& binding, int32_t& hotbarId, int32_t& itemIndex) override
    {
        const qm_hotbar::HotbarSystem* hotbars = qm_hotbar::GetHotbarSystem();
        uint32_t hotbar = 0;
        uint32_t slot = 0;
        if (hotbars == nullptr ||
            !hotbars->FindBinding(CopyKeyBinding<qm_hotbar::HotbarKeyBinding>(binding), hotbar, slot))
            return false;
        hotbarId = static_cast<int32_t>(hotbar);
        itemIndex = static_cast<int32_t>(slot);
        return true;
    }
};

class AppMacroKeyNames final : public qm_actions::IMacroKeyBindingText
{
public:
    std::u16string BindingToText(const qm_actions::MacroKeyBinding& binding) override
    {
        return KeyBindingTextOf(binding);
    }
    qm_actions::MacroKeyBinding TextToBinding(std::string_view text) override
    {
        return ParseKeyBindingTextAs<qm_actions::MacroKeyBinding>(text);
    }
};
static_assert(KeyBinding::kMaxKeys == qm_actions::MacroKeyBinding::kMaxKeys);

AppSettingsUserActions s_settingsUserActions;
AppMacroKeyNames s_macroKeyNames;
} // namespace

void InstallAppSettingsUserActions()
{
    ServiceSlot<ISettingsUserActions>::Install(&s_settingsUserActions);
    ServiceSlot<qm_actions::IMacroKeyBindingText>::Install(&s_macroKeyNames);
}

void RemoveAppSettingsUserActions()
{
    ServiceSlot<qm_actions::IMacroKeyBindingText>::Remove(&s_macroKeyNames);
    ServiceSlot<ISettingsUserActions>::Remove(&s_settingsUserActions);
}
