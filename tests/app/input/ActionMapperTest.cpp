// The action mapper through the real window path: chords with their modes and modifiers,
// ordered chords, actions without handlers, device loss, capture, raw handlers, registration,
// slots and the frame update.
#include "InputTestFixture.h"

#include "app/input/ActionMapper.h"
#include "app/input/TimeSampler.h"

#include <initializer_list>
#include <memory>

using namespace inputtest;

namespace
{

using Lines = std::vector<std::string>;

constexpr uint16_t kActionX = 10;
constexpr uint16_t kActionY = 11;

class ActionMapperTest : public InputTest
{
protected:
    static bool Bind(uint16_t actionId, std::initializer_list<uint16_t> codes, int32_t mode,
                     uint8_t ordered = 1, int32_t deviceId = input::kKeyboardDeviceId)
    {
        input::ButtonBinding binding;
        binding.actionId = actionId;
        for (uint16_t code : codes)
        {
            binding.deviceIds[binding.count] = deviceId;
            binding.codes[binding.count] = code;
            ++binding.count;
        }
        binding.mode = mode;
        binding.ordered = ordered;
        return GetActionMapper()->AddButtonBinding(binding);
    }

    // A handler that writes into the test's log, registered under its own address.
    bool Register(uint16_t actionId, const std::string& name, const void* key = nullptr)
    {
        auto* handler = new ActionRecorder(name, log);
        return InputRegisterAction(actionId, key != nullptr ? key : handler, handler, true);
    }

    // Sees every broadcast of an action, after the dispatch objects registered before it.
    void Observe(uint16_t actionId)
    {
        GetInputEventProcessor()->AddHandler(&recorder, input::BroadcastActionId(actionId), &recorder);
    }

    static void Press(std::initializer_list<uint8_t> codes)
    {
        for (uint8_t code : codes)
        {
            Key(code, true);
            Frame();
        }
    }

    static void Release(std::initializer_list<uint8_t> codes)
    {
        for (uint8_t code : codes)
        {
            Key(code, false);
            Frame();
        }
    }

    Lines TakeLog()
    {
        Lines lines;
        lines.swap(log);
        return lines;
    }

    Lines log;
};

} // namespace

TEST_F(ActionMapperTest, ChordModesAndExactModifiers)
{
    struct Case
    {
        int32_t mode;
        std::vector<uint8_t> presses;
        Lines expected;
    };
    const Case cases[] = {
        {0, {kKeyA}, {"X+"}},
        {0, {kLeftControl, kKeyA}, {"Y+"}}, // X's exact-modifier test fails
        {0, {kRightControl, kKeyA}, {}},    // neither
        {2, {kLeftControl, kKeyA}, {"Y+"}}, // Y first, and it stops the walk
        {2, {kKeyA}, {"X+"}},
        {2, {kRightControl, kKeyA}, {"X+"}},        // mode 2 takes any modifiers
        {1, {kKeyA}, {}},                           // mode 1 waits for the release
        {0, {kLeftShift, kLeftControl, kKeyA}, {}}, // one modifier too many
    };
    for (const Case& c : cases)
    {
        ShutdownInput();
        InitInput();
        ASSERT_TRUE(Bind(kActionX, {kKeyA}, c.mode));
        ASSERT_TRUE(Bind(kActionY, {kLeftControl, kKeyA}, c.mode));
        ASSERT_TRUE(Register(kActionX, "X"));
        ASSERT_TRUE(Register(kActionY, "Y"));
        for (uint8_t code : c.presses)
        {
            Key(code, true);
            Frame();
        }
        EXPECT_EQ(TakeLog(), c.expected) << "mode " << c.mode << ", " << c.presses.size() << " keys";
        for (auto it = c.presses.rbegin(); it != c.presses.rend(); ++it)
        {
            Key(*it, false);
            Frame();
        }
        TakeLog();
    }
}

TEST_F(ActionMapperTest, ModeOneFiresOnTheFirstReleaseAfterTheChordWasComplete)
{
    ASSERT_TRUE(Bind(kActionX, {kLeftShift, kKeyB}, 1));
    ASSERT_TRUE(Register(kActionX, "Z"));
    Press({kLeftShift, kKeyB});
    EXPECT_TRUE(TakeLog().empty());
    Release({kLeftShift});
    EXPECT_EQ(TakeLog(), Lines{"Z-"});
    Release({kKeyB});
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ActionMapperTest, AnActiveChordDoesNotFireAgainAndModeTwoReleasesOnce)
{
    ASSERT_TRUE(Bind(kActionX, {kKeyQ, kKeyW}, 2));
    ASSERT_TRUE(Register(kActionX, "C"));
    Press({kKeyQ, kKeyW});
    Release({kKeyW});
    Press({kKeyW});
    Release({kKeyW, kKeyQ});
    EXPECT_EQ(TakeLog(), (Lines{"C+", "C-", "C+", "C-"}));
}

TEST_F(ActionMapperTest, OrderedChordsFireOnlyWhenTheLastButtonComesLast)
{
    ASSERT_TRUE(Bind(kActionX, {kKeyQ, kKeyW}, 0, 1));
    ASSERT_TRUE(Bind(kActionY, {kKeyQ, kKeyB}, 0, 0));
    ASSERT_TRUE(Register(kActionX, "ordered"));
    ASSERT_TRUE(Register(kActionY, "unordered"));
    Press({kKeyW, kKeyQ});
    Release({kKeyQ, kKeyW});
    EXPECT_TRUE(TakeLog().empty());
    Press({kKeyQ, kKeyW});
    Release({kKeyQ, kKeyW});
    EXPECT_EQ(TakeLog(), Lines{"ordered+"});
    Press({kKeyB, kKeyQ});
    Release({kKeyQ, kKeyB});
    EXPECT_EQ(TakeLog(), Lines{"unordered+"});
}

TEST_F(ActionMapperTest, AnActionWithoutHandlersIsNeverPosted)
{
    ASSERT_TRUE(Bind(20, {kKeyA}, 2));
    Observe(20);
    Press({kKeyA});
    Release({kKeyA});
    Take();
    ASSERT_TRUE(Register(20, "H"));
    Press({kKeyA});
    // The action is posted from inside the button event's dispatch, before later subscribers.
    EXPECT_EQ(Take(), (Lines{"action 20 1 delivered 1", "button 1 30 1"}));
    EXPECT_EQ(TakeLog(), Lines{"H+"});
    Release({kKeyA});
}

TEST_F(ActionMapperTest, KeyboardLossReleasesActiveChordsAndClearsTheModifiers)
{
    ASSERT_TRUE(Bind(kActionY, {kLeftControl, kKeyA}, 0));
    ASSERT_TRUE(Bind(kActionX, {kKeyB}, 0));
    ASSERT_TRUE(Register(kActionY, "Y"));
    ASSERT_TRUE(Register(kActionX, "X"));
    Press({kLeftControl, kKeyA});
    EXPECT_EQ(GetActionMapper()->GetModifierMask(), 2);
    EXPECT_EQ(TakeLog(), Lines{"Y+"});
    Focus(false);
    Frame();
    EXPECT_EQ(TakeLog(), Lines{"Y-"}) << "one release for the active chord, nothing for idle ones";
    EXPECT_EQ(GetActionMapper()->GetModifierMask(), 0);
    Release({kKeyA, kLeftControl});
}

TEST_F(ActionMapperTest, ModifiersAreReadAgainWhenTheKeyboardIsAcquired)
{
    Press({kLeftShift});
    EXPECT_EQ(GetActionMapper()->GetModifierMask(), 8);
    Focus(false);
    Frame();
    EXPECT_EQ(GetActionMapper()->GetModifierMask(), 0);
    Key(kRightControl, true); // pressed while away
    Focus(true);
    Frame();
    EXPECT_EQ(GetActionMapper()->GetModifierMask(), 1 | 8);
    Release({kRightControl, kLeftShift});
    EXPECT_EQ(GetActionMapper()->GetModifierMask(), 0);
}

TEST_F(ActionMapperTest, ACapturedKeyboardWithholdsActionsFromOthersExceptTheReleaseOfAPress)
{
    ASSERT_TRUE(Bind(kActionX, {kKeyA}, 2));
    ASSERT_TRUE(Register(kActionX, "ui"));
    ASSERT_TRUE(Register(kActionX, "interface", gameInterface.GetInterfaceKey()));
    Observe(kActionX);
    Press({kKeyA});
    ASSERT_TRUE(CaptureDevice(input::kKeyboardDeviceId));
    Release({kKeyA});
    Press({kKeyA});
    Release({kKeyA});
    EXPECT_EQ(TakeLog(), (Lines{"ui+", "interface+", "ui-", "interface-", "interface+", "interface-"}));
    Lines actions;
    for (const std::string& line : Take())
    {
        if (line.rfind("action", 0) == 0)
        {
            actions.push_back(line);
        }
    }
    // Once the "ui" handler is passed over the flag stays cleared, though "interface" got it.
    EXPECT_EQ(actions, (Lines{"action 10 1 delivered 1", "action 10 0 delivered 1", "action 10 1 delivered 0",
                              "action 10 0 delivered 0"}));

    // Mouse actions are not affected by the keyboard's capture.
    ASSERT_TRUE(Bind(kActionY, {1}, 0, 1, input::kMouseDeviceId));
    ASSERT_TRUE(Register(kActionY, "mouse"));
    MouseButton(SDL_BUTTON_RIGHT, true);
    Frame();
    EXPECT_EQ(TakeLog(), Lines{"mouse+"});
    MouseButton(SDL_BUTTON_RIGHT, false);
    Frame();
}

TEST_F(ActionMapperTest, AWithheldActionClearsTheDeliveredFlag)
{
    ASSERT_TRUE(Bind(kActionX, {kKeyA}, 0));
    ASSERT_TRUE(Register(kActionX, "ui"));
    Observe(kActionX);
    ASSERT_TRUE(CaptureDevice(input::kKeyboardDeviceId));
    Press({kKeyA});
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(Take(), (Lines{"action 10 1 delivered 0", "button 1 30 1"}));
    Release({kKeyA});
    ReleaseDevice(input::kKeyboardDeviceId);
    EXPECT_EQ(GetDeviceCaptureOwner(input::kKeyboardDeviceId), nullptr);
    Press({kKeyA});
    EXPECT_EQ(TakeLog(), Lines{"ui+"});
    Release({kKeyA});
}

TEST_F(ActionMapperTest, CharactersStillReachTheGameInterfaceWhileItHoldsTheKeyboard)
{
    ASSERT_TRUE(RegisterCharacterHandler());
    EXPECT_FALSE(RegisterCharacterHandler()) << "registered once";
    Text("a");
    Frame();
    ASSERT_TRUE(CaptureDevice(input::kKeyboardDeviceId));
    Text("z");
    Key(kPageUp, true);
    Frame();
    EXPECT_EQ(gameInterface.characters.received, u"az\x21");
    Key(kPageUp, false);
    Frame();
}

TEST_F(ActionMapperTest, CaptureBelongsToTheGameInterface)
{
    EXPECT_TRUE(CaptureDevice(2));
    EXPECT_TRUE(CaptureDevice(2)) << "the owner asks again";
    EXPECT_EQ(GetDeviceCaptureOwner(2), gameInterface.GetInterfaceKey());
    input::SetGameInterfaceInput(nullptr);
    EXPECT_FALSE(CaptureDevice(1)) << "no game interface, no capture";
    ReleaseDevice(2);
    EXPECT_NE(GetDeviceCaptureOwner(2), nullptr) << "only the owner releases";
    input::SetGameInterfaceInput(&gameInterface);
    ReleaseDevice(2);
    EXPECT_EQ(GetDeviceCaptureOwner(2), nullptr);
}

TEST_F(ActionMapperTest, RawHandlersSeeInputFirstAndConsumePressesTheMiddleButtonAndTheWheel)
{
    for (int32_t device : {1, 2, 3})
    {
        ASSERT_TRUE(RegisterRawDeviceHandler(device));
    }
    EXPECT_FALSE(RegisterRawDeviceHandler(1)) << "one entry per key and device";
    ASSERT_TRUE(Bind(kActionX, {kKeyA}, 2));
    ASSERT_TRUE(Bind(30, {2}, 2, 1, input::kMouseDeviceId));
    ASSERT_TRUE(Bind(31, {1}, 2, 1, input::kMouseDeviceId));
    ASSERT_TRUE(Register(kActionX, "X"));
    ASSERT_TRUE(Register(30, "middle"));
    ASSERT_TRUE(Register(31, "right"));

    // Only releases are taken: a release reaches the mapping anyway, except the middle button's.
    gameInterface.raw.accept = [](const input::RawDeviceInput& in) { return in.pressed == 0; };
    Press({kKeyA});
    Release({kKeyA});
    MouseButton(SDL_BUTTON_MIDDLE, true);
    MouseButton(SDL_BUTTON_MIDDLE, false);
    MouseButton(SDL_BUTTON_RIGHT, true);
    MouseButton(SDL_BUTTON_RIGHT, false);
    Frame();
    EXPECT_EQ(TakeLog(), (Lines{"X+", "X-", "middle+", "right+", "right-"}));

    // Everything is taken: presses never reach the mapping.
    gameInterface.raw.accept = [](const input::RawDeviceInput&) { return true; };
    Press({kKeyA});
    Release({kKeyA});
    EXPECT_TRUE(TakeLog().empty());

    gameInterface.raw.seen.clear();
    Wheel(-1);
    MouseButton(SDL_BUTTON_MIDDLE, true);
    Motion(3, 0);
    Frame();
    EXPECT_EQ(gameInterface.raw.seen, (Lines{"raw 2 code 2 button 0 pressed 0 change -120",
                                             "raw 2 code 2 button 1 pressed 1 change 0",
                                             "raw 2 code 0 button 0 pressed 0 change 3"}));
    MouseButton(SDL_BUTTON_MIDDLE, false);
    Frame();
}

TEST_F(ActionMapperTest, RegistrationCountsHandlersAndOwnsWhatItIsGiven)
{
    struct Counted : BaseProcessorObj
    {
        explicit Counted(int& deleted) : m_deleted(deleted) {}
        ~Counted() override { ++m_deleted; }
        void HandleEvent(Event&) override {}
        int& m_deleted;
    };
    int deleted = 0;
    int keyOne = 0;
    int keyTwo = 0;
    EXPECT_TRUE(InputRegisterAction(40, &keyOne, new Counted(deleted), true));
    EXPECT_FALSE(InputRegisterAction(40, &keyOne, new Counted(deleted), true)) << "the key holds that action";
    EXPECT_EQ(deleted, 1) << "a refused owned handler is deleted";
    EXPECT_FALSE(InputRegisterAction(40, nullptr, nullptr, false));
    Counted borrowed(deleted);
    EXPECT_TRUE(InputRegisterAction(40, &keyTwo, &borrowed, false));
    EXPECT_EQ(GetActionMapper()->FindSlot(40)->handlerCount, 2);

    EXPECT_TRUE(InputUnregisterAction(40, &keyOne));
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(InputUnregisterAction(40, &keyOne));
    EXPECT_TRUE(InputUnregisterAction(40, &keyTwo));
    EXPECT_EQ(deleted, 2) << "a borrowed handler stays with its owner";
    EXPECT_EQ(GetActionMapper()->FindSlot(40)->handlerCount, 0);

    ShutdownInput();
    EXPECT_FALSE(InputRegisterAction(40, &keyOne, nullptr, false)) << "no input system";
}

TEST_F(ActionMapperTest, SlotsAreMadeOnDemandAndGrowTenAtATime)
{
    input::ActionMapper* mapper = GetActionMapper();
    EXPECT_EQ(mapper->GetSlotCapacity(), 0u);
    for (uint16_t i = 0; i < 11; ++i)
    {
        EXPECT_EQ(mapper->GetActionSlot(static_cast<uint16_t>(100 + i)), i);
    }
    EXPECT_EQ(mapper->GetSlotCapacity(), 20u);
    EXPECT_EQ(mapper->GetActionSlot(105), 5u);
    EXPECT_EQ(mapper->FindSlot(999), nullptr);

    input::ButtonBinding none;
    none.actionId = 50;
    EXPECT_FALSE(mapper->AddButtonBinding(none)) << "no buttons";
    none.count = 6;
    EXPECT_FALSE(mapper->AddButtonBinding(none)) << "more than five buttons";
    EXPECT_EQ(mapper->FindSlot(50), nullptr);
    ASSERT_TRUE(Bind(50, {1, 2, 3, 4, 5}, 0));
    EXPECT_EQ(mapper->FindSlot(50)->chordMask, 0x1F);
}

TEST_F(ActionMapperTest, TheFrameUpdateAddsUpTimeInSixteenBits)
{
    input::ActionMapper* mapper = GetActionMapper();
    UpdateInput(0);
    EXPECT_EQ(mapper->GetTotalTime(), 0u);
    UpdateInput(16);
    UpdateInput(20);
    EXPECT_EQ(mapper->GetTotalTime(), 36u);
    EXPECT_FLOAT_EQ(mapper->GetAverageFrameSeconds(), 0.02f);
    UpdateInput(65536 + 4);
    EXPECT_EQ(mapper->GetTotalTime(), 40u);
}

TEST(TimeSamplerTest, AverageIsTheLatestSampleUntilTwentyFiveWereTaken)
{
    input::TimeSampler<float> sampler;
    for (int i = 1; i <= 24; ++i)
    {
        sampler.AddSample(static_cast<float>(i));
        sampler.Update();
        EXPECT_FLOAT_EQ(sampler.GetAverage(), static_cast<float>(i));
    }
    sampler.AddSample(25.0f);
    sampler.Update();
    EXPECT_TRUE(sampler.IsFull());
    EXPECT_FLOAT_EQ(sampler.GetAverage(), 325.0f * 0.04f);
    sampler.AddSample(100.0f); // replaces the first sample
    sampler.Update();
    EXPECT_FLOAT_EQ(sampler.GetAverage(), (325.0f - 1.0f + 100.0f) * 0.04f);
}
