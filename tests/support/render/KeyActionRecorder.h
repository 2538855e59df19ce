// The key actions' services as a recorder: every call becomes one line of text, and the settings,
// the active user action, the cursor mode and the current target answer what the test sets.
#pragma once

#include "render/world/KeyActionServices.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class KeyActionRecorder final : public IKeyActionServices
{
public:
    bool GetFullScreenSetting() override { return fullScreen; }
    void SetFullScreenSetting(bool value) override
    {
        fullScreen = value;
        Log("full screen " + std::to_string(value));
    }
    void ApplyDisplayMode(bool force) override { Log("apply display mode " + std::to_string(force)); }
    void EnsureUserFolder(int32_t folder) override { Log("ensure folder " + std::to_string(folder)); }

    bool GetCircleOfTransparencySetting() override { return circle; }
    void SetCircleOfTransparencySetting(bool enabled) override
    {
        circle = enabled;
        Log("circle " + std::to_string(enabled));
    }
    bool GetLegacyTargeting() override { return legacyTargeting; }
    void PushSettingsToScript() override { Log("push settings"); }

    void QueueInterfaceEvent(uint32_t eventId) override { Log("queue " + Hex(eventId)); }
    void ToggleWindowShowing(const char* windowName) override
    {
        Log(std::string("toggle window ") + windowName);
    }
    void ToggleUI() override { Log("toggle ui"); }

    void StartUserActionType(int32_t type) override { Log("user action " + std::to_string(type)); }
    int32_t GetActiveUserActionType() override { return activeActionType; }
    void InterruptActiveUserAction() override { Log("interrupt"); }

    int32_t GetCursorMode() override { return cursorMode; }
    void CancelTargetCursor() override { Log("cancel target cursor"); }

    uint64_t GetCurrentTargetId() override { return currentTarget; }
    void SetCurrentTarget(uint64_t objectId, int32_t kind) override
    {
        currentTarget = objectId;
        Log("target " + std::to_string(objectId) + " kind " + std::to_string(kind));
    }
    void CycleTargetNext(int32_t kind) override { Log("next target " + std::to_string(kind)); }
    void CycleTargetPrevious(int32_t kind) override { Log("previous target " + std::to_string(kind)); }
    void SelectNearestTarget(int32_t kind) override { Log("nearest target " + std::to_string(kind)); }
    void TargetPartyMember(int32_t position) override { Log("party member " + std::to_string(position)); }
    void UseWeaponAbility(int32_t slot) override { Log("weapon ability " + std::to_string(slot)); }

    void ShowObjectHandles() override { Log("show handles"); }
    void HideObjectHandles() override { Log("hide handles"); }

    void CycleChatChannel(int32_t direction) override { Log("chat " + std::to_string(direction)); }

    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    bool fullScreen = false;
    bool circle = false;
    bool legacyTargeting = false;
    int32_t activeActionType = -1;
    int32_t cursorMode = 0;
    uint64_t currentTarget = 0;
    std::vector<std::string> calls;

private:
    void Log(std::string line) { calls.push_back(std::move(line)); }
    static std::string Hex(uint32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "0x%x", value);
        return text;
    }
};
