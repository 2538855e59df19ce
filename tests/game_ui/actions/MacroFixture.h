// The registry singleton with the game's families, whose every other row makes recording
// actions (so macro steps answer scripted results), the macro system singleton, a targeting
// world that records events and script numbers, and key names for bindings: "F1".."F12",
// "Shift", "Control" and "Alt" are keys 1-15 of the keyboard.
#pragma once

#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/QMUserActionMacro.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/UserActionTypes.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/game_ui/FakeTargetingWorld.h"
#include "tests/support/game_ui/RecordingUserActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace macrotest
{
using qm_actions::QMUserActionMacro;
using qm_actions::UserActionPtr;
using useractiontest::RecordingAction;

// Rows of the type table the tests use as steps.
constexpr int32_t kBowType = 22;
constexpr int32_t kSayType = 52;

class NamedKeys final : public qm_actions::IMacroKeyBindingText
{
public:
    std::u16string BindingToText(const qm_actions::MacroKeyBinding& binding) override
    {
        std::u16string text;
        for (int i = 0; i < binding.keyCount; ++i)
        {
            if (!text.empty())
                text += u"+";
            const uint16_t key = binding.keys[i];
            text += key >= 1 && key <= kNames.size() ? Widen(kNames[key - 1]) : u"?";
        }
        return text;
    }
    qm_actions::MacroKeyBinding TextToBinding(std::string_view text) override
    {
        qm_actions::MacroKeyBinding binding;
        size_t start = 0;
        while (start < text.size() && binding.keyCount < qm_actions::MacroKeyBinding::kMaxKeys)
        {
            const size_t end = std::min(text.find('+', start), text.size());
            const std::string_view name = text.substr(start, end - start);
            for (size_t i = 0; i < kNames.size(); ++i)
            {
                if (name == kNames[i])
                    binding.keys[binding.keyCount++] = static_cast<uint16_t>(i + 1);
            }
            start = end + 1;
        }
        binding.device = binding.keyCount > 0 ? 1 : 0;
        return binding;
    }

private:
    static std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }
    static constexpr std::array<std::string_view, 15> kNames = {
        "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Shift", "Control", "Alt"};
};

class MacroFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The macro rows stay the game's own.
        family.factories.erase(qm_actions::kTypeMacro);
        family.factories.erase(qm_actions::kTypeMacroReference);
        qm_actions::CreateUserActionRegistry();
        qm_actions::CreateMacroSystem();
    }
    void TearDown() override
    {
        qm_actions::DestroyMacroSystem();
        qm_actions::DestroyUserActionRegistry();
    }

    static qm_actions::MacroSystem& System() { return *qm_actions::GetMacroSystem(); }
    static qm_actions::QMUserActionRegistry& Registry() { return *qm_actions::GetUserActionRegistry(); }

    // The macro at that position of the list.
    static std::shared_ptr<QMUserActionMacro> MacroAt(uint32_t position)
    {
        return std::dynamic_pointer_cast<QMUserActionMacro>(System().GetMacroByIndex(position));
    }
    // A new macro at the end of the list.
    static std::shared_ptr<QMUserActionMacro> NewMacro() { return MacroAt(System().AddMacro()); }
    // A recording step of the type appended to the macro, answering the results in turn and then
    // "finished".
    static std::shared_ptr<RecordingAction>
    AddStep(QMUserActionMacro& macro, std::vector<int32_t> results = {}, int32_t type = kBowType)
    {
        auto step = std::dynamic_pointer_cast<RecordingAction>(macro.AddNewAction(type));
        EXPECT_NE(step, nullptr);
        if (step != nullptr)
            step->results.assign(results.begin(), results.end());
        return step;
    }

    useractiontest::RecordingFamily family;
    useractiontest::ScopedUserActionFamily plugged{&family};
    targetingtest::FakeTargetingWorld world;
    NamedKeys keys;
    ScopedService<qm_actions::IMacroKeyBindingText> keyNames{&keys};
};
} // namespace macrotest
