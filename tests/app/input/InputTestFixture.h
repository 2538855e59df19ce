// A fixture for the input system: the main window with the focus, input started, synthetic
// SDL events pushed into the window's pump, and recorders for the input processor's events,
// for action handlers and for the game interface's character and raw-device handlers.
#pragma once

#include "../ShellTestFixture.h"

#include "app/input/DeviceProcessorObj.h"
#include "app/input/GameInterfaceInput.h"
#include "app/input/InputEvents.h"
#include "app/input/InputSystem.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/MainWindow.h"
#include "core/events/BaseProcessorObj.h"
#include "platform/input/KeyCodes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace inputtest
{

// Key codes used by the tests.
constexpr uint8_t kKeyA = 30;
constexpr uint8_t kKeyB = 48;
constexpr uint8_t kKeyQ = 16;
constexpr uint8_t kKeyW = 17;
constexpr uint8_t kKeyF4 = 62;
constexpr uint8_t kLeftControl = 29;
constexpr uint8_t kRightControl = 157;
constexpr uint8_t kLeftShift = 42;
constexpr uint8_t kLeftAlt = 56;
constexpr uint8_t kPageUp = 201;

// Every event of the input processor as one line of text.
class EventRecorder : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override
    {
        char line[96];
        if (const auto* b = dynamic_cast<const input::ButtonEvent*>(&event))
        {
            std::snprintf(line, sizeof(line), "button %d %u %u", b->deviceId, b->code, b->pressed);
        }
        else if (const auto* a = dynamic_cast<const input::AxisEvent*>(&event))
        {
            std::snprintf(line, sizeof(line), "axis %d %d %d", a->deviceId, a->axis, a->change);
        }
        else if (const auto* l = dynamic_cast<const input::DeviceLostEvent*>(&event))
        {
            std::snprintf(line, sizeof(line), "lost %d", l->deviceId);
        }
        else if (const auto* q = dynamic_cast<const input::DeviceAcquiredEvent*>(&event))
        {
            std::snprintf(line, sizeof(line), "acquired %d", q->deviceId);
        }
        else if (const auto* c = dynamic_cast<const input::BroadcastCharacter*>(&event))
        {
            std::snprintf(line, sizeof(line), "char %u 0x%04x", c->character.navigation,
                          static_cast<unsigned>(c->character.character));
        }
        else if (const auto* x = dynamic_cast<const input::BroadcastAction*>(&event))
        {
            std::snprintf(line, sizeof(line), "action %u %u delivered %u", x->action.actionId,
                          x->action.active, x->delivered);
        }
        else
        {
            std::snprintf(line, sizeof(line), "event 0x%x", event.GetId());
        }
        lines.emplace_back(line);
    }

    void Attach(EventProcessor* processor)
    {
        for (uint32_t id : {input::ButtonEvent::kId, input::AxisEvent::kId, input::DeviceLostEvent::kId,
                            input::DeviceAcquiredEvent::kId, input::BroadcastCharacter::kId})
        {
            processor->AddHandler(this, id, this);
        }
    }

    std::vector<std::string> lines;
};

// An action handler that writes "name+" on a press and "name-" on a release.
class ActionRecorder : public BaseProcessorObj
{
public:
    ActionRecorder(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void HandleEvent(Event& event) override
    {
        const auto* action = dynamic_cast<const input::Action*>(&event);
        ASSERT_NE(action, nullptr);
        m_log.push_back(m_name + (action->active != 0 ? "+" : "-"));
        lastDevice = action->deviceId;
    }
    int32_t lastDevice = 0;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// The game interface's side: a character handler and a raw handler that accepts what its
// predicate says.
class GameInterfaceRecorder : public input::GameInterfaceInput
{
public:
    class Characters : public BaseProcessorObj
    {
    public:
        void HandleEvent(Event& event) override
        {
            const auto* character = dynamic_cast<const input::Character*>(&event);
            ASSERT_NE(character, nullptr);
            received.push_back(character->character);
        }
        std::u16string received;
    };

    class Raw : public input::DeviceProcessorObj
    {
    public:
        bool HandleRawInput(const input::RawDeviceInput& in) override
        {
            char line[96];
            std::snprintf(line, sizeof(line), "raw %d code %u button %u pressed %u change %d", in.deviceId,
                          in.code, in.isButton, in.pressed, in.values[3]);
            seen.emplace_back(line);
            return accept ? accept(in) : false;
        }
        std::function<bool(const input::RawDeviceInput&)> accept;
        std::vector<std::string> seen;
    };

    BaseProcessorObj* GetCharacterHandler() override { return &characters; }
    input::DeviceProcessorObj* GetRawDeviceHandler() override { return &raw; }
    const void* GetInterfaceKey() const override { return &characters; }

    Characters characters;
    Raw raw;
};

class InputTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(RegisterWindowClass());
        ASSERT_TRUE(CreateMainWindow(640, 480, false, true));
        Focus(true);
        PumpMessages();
        InitInput();
        ASSERT_NE(GetInputEventProcessor(), nullptr);
        recorder.Attach(GetInputEventProcessor());
        input::SetGameInterfaceInput(&gameInterface);
    }

    void TearDown() override
    {
        ShutdownInput();
        input::SetGameInterfaceInput(nullptr);
        UnregisterWindowClass();
        ShellTest::TearDown();
    }

    static void Push(SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

    static void Focus(bool gained)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        event.window.windowID = GetMainWindow();
        Push(event);
    }

    // A key by the game's key code; the modifiers are those SDL reports with the event.
    static void Key(uint8_t code, bool down, uint16_t mod = 0)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = GetMainWindow();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(plat::ScancodeFromKeyCode(code));
        event.key.keysym.mod = mod;
        Push(event);
    }

    static void Text(const char* utf8)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = GetMainWindow();
        SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
        Push(event);
    }

    static void Motion(int32_t dx, int32_t dy)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = GetMainWindow();
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        Push(event);
    }

    static void Wheel(int32_t notches)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = GetMainWindow();
        event.wheel.y = notches;
        Push(event);
    }

    static void MouseButton(uint8_t sdlButton, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = GetMainWindow();
        event.button.button = sdlButton;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        Push(event);
    }

    // One pass of the main loop's input part: the pump, then the devices and the mapper.
    static void Frame(uint32_t elapsedMs = 16)
    {
        PumpMessages();
        UpdateInput(elapsedMs);
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        lines.swap(recorder.lines);
        return lines;
    }

    EventRecorder recorder;
    GameInterfaceRecorder gameInterface;
};

} // namespace inputtest
