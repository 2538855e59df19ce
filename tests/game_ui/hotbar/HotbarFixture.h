// The hotbar under test: a script host, a user-action registry of recording actions, the hotbar
// system, and neighbours that name keys plainly ("F1", "K30", "Mouse 2"), note the queued events
// and requests, and show the windows a test names.
#pragma once

#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/hotbar/HotbarNeighbours.h"
#include "game_ui/hotbar/HotbarSystem.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tests/support/game_ui/RecordingUserActions.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace hotbartest
{
// F1 to F12 by their codes; any other key is "K" and its code.
inline std::string KeyName(uint16_t code)
{
    static const std::map<uint16_t, std::string> kNames = {
        {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"},  {0x3F, "F5"},  {0x40, "F6"},
        {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "F10"}, {0x57, "F11"}, {0x58, "F12"}};
    const auto found = kNames.find(code);
    return found != kNames.end() ? found->second : "K" + std::to_string(code);
}

inline std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

class TestHotbarNeighbours final : public qm_hotbar::IHotbarNeighbours
{
public:
    std::u16string GetBindingText(const qm_hotbar::HotbarKeyBinding& binding) override
    {
        if (binding.device == qm_hotbar::HotbarKeyBinding::kMouse)
            return Widen("Mouse " + std::to_string(binding.keys[0] + 1));
        std::string text;
        for (int i = 0; i < binding.keyCount; ++i)
            text += (i == 0 ? "" : "+") + KeyName(binding.keys[i]);
        return Widen(text);
    }
    std::u16string GetBindingShortText(const qm_hotbar::HotbarKeyBinding& binding) override
    {
        if (binding.device == qm_hotbar::HotbarKeyBinding::kMouse)
            return Widen("M" + std::to_string(binding.keys[0] + 1));
        return binding.keyCount == 0 ? u"" : Widen(KeyName(binding.keys[binding.keyCount - 1]));
    }
    qm_hotbar::HotbarKeyBinding ParseBindingText(std::string_view text) override
    {
        parsed.emplace_back(text);
        qm_hotbar::HotbarKeyBinding binding;
        if (text.rfind("Mouse ", 0) == 0)
        {
            binding.device = qm_hotbar::HotbarKeyBinding::kMouse;
            binding.keyCount = 1;
            binding.keys[0] = static_cast<uint16_t>(std::stoi(std::string(text.substr(6))) - 1);
            return binding;
        }
        size_t start = 0;
        while (start < text.size() && binding.keyCount < qm_hotbar::HotbarKeyBinding::kMaxKeys)
        {
            const size_t end = std::min(text.find('+', start), text.size());
            const std::string name(text.substr(start, end - start));
            for (uint16_t code = 0; code < 0x100; ++code)
            {
                if (KeyName(code) == name)
                {
                    binding.keys[binding.keyCount++] = code;
                    break;
                }
            }
            start = end + 1;
        }
        return binding;
    }
    bool IsActionRequestPending() override { return requestPending; }
    void SendActionRequest(uint32_t actionType, uint32_t actionValue) override
    {
        requests.emplace_back(actionType, actionValue);
        requestPending = false;
    }
    bool IsWindowShowing(const std::string& name) override { return showing.count(name) != 0; }
    bool IsInClickHandler() override { return inClick; }
    void QueueEvent(uint32_t eventId) override { events.push_back(eventId); }

    bool requestPending = false;
    std::vector<std::pair<uint32_t, uint32_t>> requests;
    std::set<std::string> showing;
    bool inClick = false;
    std::vector<uint32_t> events;
    std::vector<std::string> parsed;
};

// A keyboard chord of the codes.
inline qm_hotbar::HotbarKeyBinding Keys(std::initializer_list<uint16_t> codes)
{
    qm_hotbar::HotbarKeyBinding binding;
    for (const uint16_t code : codes)
        binding.keys[binding.keyCount++] = code;
    return binding;
}

class HotbarFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.OpenState());
        SetScriptVarHost(&host);
        registry = &qm_actions::CreateUserActionRegistry();
        hotbars = &qm_hotbar::CreateHotbarSystem();
    }
    void TearDown() override
    {
        qm_hotbar::DestroyHotbarSystem();
        qm_actions::DestroyUserActionRegistry();
        SetScriptVarHost(nullptr);
    }

    // A recording action of the type, as the scripts' factories make it.
    std::shared_ptr<useractiontest::RecordingAction> Action(int32_t type = qm_actions::kTypeSpell,
                                                            uint32_t id = 1)
    {
        auto action = std::make_shared<useractiontest::RecordingAction>(type);
        action->SetId(id);
        return action;
    }
    // The action the registry was last handed (running or waiting).
    qm_actions::UserActionPtr Handed() const
    {
        return registry->GetPendingAction() != nullptr ? registry->GetPendingAction()
                                                       : registry->GetActiveAction();
    }

    LuaVariablePath Path(const std::string& dottedName)
    {
        LuaVariablePath path;
        EXPECT_TRUE(host.MakeVariablePath(0, path, dottedName.c_str())) << dottedName;
        return path;
    }
    // "(none)" when the variable is absent or not of the kind.
    std::string Wide(const std::string& dottedName)
    {
        std::u16string text;
        if (!host.ReadWString(Path(dottedName), text))
            return "(none)";
        return std::string(text.begin(), text.end());
    }
    std::string Number(const std::string& dottedName)
    {
        double value = 0;
        return host.ReadNumber(Path(dottedName), value) ? std::to_string(static_cast<int64_t>(value))
                                                        : "(none)";
    }
    std::string Boolean(const std::string& dottedName)
    {
        bool value = false;
        return host.ReadBoolean(Path(dottedName), value) ? (value ? "true" : "false") : "(none)";
    }
    std::vector<double> Numbers(const std::string& dottedName)
    {
        std::vector<double> values;
        host.ReadNumberTable(Path(dottedName), values);
        return values;
    }
    // Runs the chunk; "ok" or the error's message.
    std::string Run(const std::string& code)
    {
        const std::string wrapped =
            "local ok, message = pcall(function() " + code + " end) Out = ok and 'ok' or tostring(message)";
        EXPECT_TRUE(host.RunString(wrapped.c_str(), wrapped.size(), "test")) << code;
        lua_getglobal(host.GetState(), "Out");
        const char* text = lua_tostring(host.GetState(), -1);
        std::string out = text != nullptr ? text : "(nothing)";
        lua_pop(host.GetState(), 1);
        return out;
    }

    LuaScriptHost host;
    useractiontest::RecordingFamily family;
    useractiontest::ScopedUserActionFamily plugged{&family};
    TestHotbarNeighbours neighbours;
    ScopedService<qm_hotbar::IHotbarNeighbours> installed{&neighbours};
    qm_actions::QMUserActionRegistry* registry = nullptr;
    qm_hotbar::HotbarSystem* hotbars = nullptr;
};
} // namespace hotbartest
