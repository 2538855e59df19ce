// The gump manager's window monitor and highlight: the server's questions about windows answered
// at once or when the UI reports the window's change, and the highlight's window and model.
#include "GumpManagerTestSupport.h"

#include "game_ui/gumps/GumpMonitor.h"
#include "game_ui/minimodels/GameSystemSources.h"

namespace GumpManagerTest
{
namespace
{
using qm_gumps::GumpMonitorRequest;
using qm_gumps::MonitorWait;

constexpr uint32_t kChestId = 0x40000800;
constexpr uint32_t kMobileId = 0x00000801;

class Monitor : public GumpManagerFixture
{
protected:
    CorvUi::Window* Make(const std::string& name, bool show)
    {
        return CorvUi::CorvelInterface::Get()->CreateWindowFromTemplate(name, "ContainerWindow", "Root",
                                                                        show);
    }
    void Destroy(const std::string& name)
    {
        CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
        ui->DestroyWindow(ui->FindWindow(name), false);
    }
    void Show(const std::string& name, bool show) { CorvUi::CorvelInterface::Get()->SetShowing(name, show); }
    void Ask(uint32_t requestId, uint16_t kind, uint32_t instance, uint8_t action)
    {
        Deliver(BuildMonitorRequestMessage(requestId, kind, instance, action));
    }
    static Bytes Reply(uint32_t requestId, uint16_t kind, uint32_t instance, uint8_t action, uint8_t state)
    {
        return {0xE8,
                static_cast<uint8_t>(requestId >> 24),
                static_cast<uint8_t>(requestId >> 16),
                static_cast<uint8_t>(requestId >> 8),
                static_cast<uint8_t>(requestId),
                static_cast<uint8_t>(kind >> 8),
                static_cast<uint8_t>(kind),
                static_cast<uint8_t>(instance >> 24),
                static_cast<uint8_t>(instance >> 16),
                static_cast<uint8_t>(instance >> 8),
                static_cast<uint8_t>(instance),
                action,
                state};
    }
    static Bytes Join(std::initializer_list<Bytes> parts)
    {
        Bytes joined;
        for (const Bytes& part : parts)
            joined.insert(joined.end(), part.begin(), part.end());
        return joined;
    }
};

TEST(MonitoredWindowNames, FollowTheKindsTable)
{
    const struct
    {
        uint16_t kind;
        uint32_t id;
        const char* name;
    } cases[] = {{31001, 4660, "ContainerWindow_4660"},
                 {31002, 0x80000000, "ContainerWindow_-2147483648"},
                 {31003, 7, "PaperdollWindow7"},
                 {31004, 7, "StatusWindow"},
                 {31005, 99, "Hotbar1"},
                 {31005, 0, "Hotbar1"},
                 {31006, 1, "MenuBarWindow"},
                 {31007, 1, "RadarWindow"},
                 {31008, 1, "MapWindow"},
                 {31009, 1, "MenuBarWindowWarButton"},
                 {31000, 1, ""},
                 {31010, 1, ""},
                 {0, 0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(qm_gumps::GetMonitoredWindowName(c.kind, c.id), c.name) << c.kind;
}

TEST_F(Monitor, AQuestionForNowIsAnsweredWithTheWindowsState)
{
    EXPECT_FALSE(qm_gumps::GumpManager::IsMonitoredWindowShowing(31004, 0));
    Ask(1, 31004, 0, 0);
    EXPECT_EQ(TakeSent(), Reply(1, 31004, 0, 0, 0));
    Make("StatusWindow", true);
    Ask(2, 31004, 5, 0);
    EXPECT_EQ(TakeSent(), Reply(2, 31004, 5, 0, 1));
    Show("StatusWindow", false);
    Ask(3, 31004, 5, 0);
    EXPECT_EQ(TakeSent(), Reply(3, 31004, 5, 0, 0));
    // Another action, or an unknown kind, records nothing.
    Ask(4, 31004, 5, 3);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(manager->GetMonitoredWindowCount(), 0u);
}

TEST_F(Monitor, AWaitForAClosedContainerEndsWhenItsWindowIsMade)
{
    const std::string name = "ContainerWindow_" + std::to_string(kChestId);
    Ask(10, 31001, kChestId, 1);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(manager->GetPendingMonitorRequests(name),
              (std::vector<GumpMonitorRequest>{{10, 31001, kChestId, MonitorWait::kOpen}}));
    Make(name, true);
    EXPECT_EQ(TakeSent(), Reply(10, 31001, kChestId, 1, 1));
    EXPECT_EQ(manager->GetMonitoredWindowCount(), 0u);
    // Open now: a new wait is answered at once.
    Ask(11, 31002, kChestId, 1);
    EXPECT_EQ(TakeSent(), Reply(11, 31002, kChestId, 1, 1));
    EXPECT_EQ(manager->GetMonitoredWindowCount(), 0u);
}

TEST_F(Monitor, AWaitForAnOpenPaperdollEndsWhenItHides)
{
    const std::string name = "PaperdollWindow" + std::to_string(kMobileId);
    Ask(20, 31003, kMobileId, 2);
    EXPECT_EQ(TakeSent(), Reply(20, 31003, kMobileId, 2, 0)); // closed already
    Make(name, true);
    Ask(21, 31003, kMobileId, 2);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(manager->GetPendingMonitorRequests(name),
              (std::vector<GumpMonitorRequest>{{21, 31003, kMobileId, MonitorWait::kClose}}));
    Show(name, false);
    EXPECT_EQ(TakeSent(), Reply(21, 31003, kMobileId, 2, 0));
    EXPECT_EQ(manager->GetMonitoredWindowCount(), 0u);
}

TEST_F(Monitor, EqualQuestionsAreKeptOnceAndAnsweredInOrder)
{
    const std::string name = "ContainerWindow_" + std::to_string(kChestId);
    Ask(30, 31001, kChestId, 1);
    Ask(30, 31001, kChestId, 1);
    Ask(31, 31001, kChestId, 1);
    Ask(30, 31002, kChestId, 1); // another kind of the same window shares its entry
    EXPECT_EQ(manager->GetMonitoredWindowCount(), 1u);
    EXPECT_EQ(manager->GetPendingMonitorRequests(name).size(), 3u);
    Make(name, true);
    EXPECT_EQ(TakeSent(), Join({Reply(30, 31001, kChestId, 1, 1), Reply(31, 31001, kChestId, 1, 1),
                                Reply(30, 31002, kChestId, 1, 1)}));
    Destroy(name);
    Make(name, true);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(Monitor, OnlyChangesOfWhatTheEntryKnowsAnswer)
{
    const std::string name = "StatusWindow";
    Make(name, true);
    Ask(40, 31004, 0, 2); // waits for a close
    // Reported again as made or shown while the entry knows it shown: nothing.
    manager->OnWindowDisplayChange(name, qm_gumps::WindowDisplayChange::kCreated);
    manager->OnWindowDisplayChange(name, qm_gumps::WindowDisplayChange::kShown);
    EXPECT_TRUE(TakeSent().empty());
    // Hidden answers the close; a wait for open then needs a show.
    Show(name, false);
    EXPECT_EQ(TakeSent(), Reply(40, 31004, 0, 2, 0));
    Ask(41, 31004, 0, 1);
    EXPECT_TRUE(TakeSent().empty());
    manager->OnWindowDisplayChange(name, qm_gumps::WindowDisplayChange::kHidden); // already hidden
    manager->OnWindowDisplayChange(name, qm_gumps::WindowDisplayChange::kDestroyed);
    manager->OnWindowDisplayChange(name, qm_gumps::WindowDisplayChange::kDestroyed); // already gone
    EXPECT_TRUE(TakeSent().empty());
    // A show of a window the entry thinks gone answers with the entry's state: not open.
    manager->OnWindowDisplayChange(name, qm_gumps::WindowDisplayChange::kShown);
    EXPECT_EQ(TakeSent(), Reply(41, 31004, 0, 1, 0));
    // Windows nobody asked about change nothing.
    manager->OnWindowDisplayChange("Nobody", qm_gumps::WindowDisplayChange::kCreated);
    EXPECT_EQ(manager->GetMonitoredWindowCount(), 0u);
}

TEST_F(Monitor, ShortMessagesReadOnlyTheBytesPresent)
{
    // The request id alone: kind 0 (no window), action 0: answered at once, closed.
    Deliver(MessageBytes{0xE7, 0x00, 0x00, 0x00, 0x05});
    EXPECT_EQ(TakeSent(), Reply(5, 0, 0, 0, 0));
    // A highlight without its suffix field reads no duration: no window is made.
    Deliver(MessageBytes{0xE9, 0x79, 0x1F, 0x00, 0x00, 0x00, 0x00, 'X'});
    EXPECT_EQ(CorvUi::CorvelInterface::Get()->FindWindow("HighlightEffect"), nullptr);
    std::string target;
    float seconds = 1.0f;
    ASSERT_TRUE(manager->TakePendingHighlight(target, seconds));
    EXPECT_EQ(target, "RadarWindow");
    EXPECT_EQ(seconds, 0.0f);
}

TEST_F(Monitor, AnUnknownKindWaitsUnderTheEmptyNameForEver)
{
    Ask(50, 30000, 1, 1);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(manager->GetPendingMonitorRequests("").size(), 1u);
    Make("Anything", true);
    EXPECT_TRUE(TakeSent().empty());
}

class Highlight : public Monitor
{
protected:
    std::string Text(const char* name) { return std::string(Read(name, LuaData::kString).GetString()); }
};

TEST_F(Highlight, ADurationOpensTheEffectAndPublishesItsTarget)
{
    ASSERT_TRUE(Run("RegisterWindowData(WindowData.HighlightEffect.Type, 0)"));
    const auto event = static_cast<uint32_t>(Number("WindowData.HighlightEffect.Event"));
    shell.bus.dispatched.clear();
    Deliver(BuildHighlightMessage(31007, 0, "", 2500));
    EXPECT_TRUE(IsShowing("HighlightEffect"));
    EXPECT_EQ(Dispatched(event), 1u);
    EXPECT_TRUE(Boolean("WindowData.HighlightEffect.startHighlight"));
    EXPECT_FLOAT_EQ(static_cast<float>(Number("WindowData.HighlightEffect.highlightTime")), 2.5f);
    EXPECT_EQ(Text("WindowData.HighlightEffect.windowToHighlight"), "RadarWindow");
    // Taken once: the model publishes nothing new until the next request.
    std::string target;
    float seconds = 0.0f;
    EXPECT_FALSE(manager->TakePendingHighlight(target, seconds));

    Deliver(BuildHighlightMessage(31003, 0x801, "Close", 750));
    EXPECT_TRUE(IsShowing("HighlightEffectClose"));
    EXPECT_EQ(Text("WindowData.HighlightEffect.windowToHighlight"), "PaperdollWindow2049Close");
    EXPECT_FLOAT_EQ(static_cast<float>(Number("WindowData.HighlightEffect.highlightTime")), 0.75f);
}

TEST_F(Highlight, NoDurationRemovesTheEffect)
{
    ASSERT_TRUE(Run("RegisterWindowData(WindowData.HighlightEffect.Type, 0)"));
    const auto event = static_cast<uint32_t>(Number("WindowData.HighlightEffect.Event"));
    Deliver(BuildHighlightMessage(31007, 0, "", 2500));
    Deliver(BuildHighlightMessage(31007, 0, "", 2500)); // still one window
    ASSERT_TRUE(IsShowing("HighlightEffect"));
    shell.bus.dispatched.clear();
    Deliver(BuildHighlightMessage(31007, 0, "", 0));
    EXPECT_EQ(CorvUi::CorvelInterface::Get()->FindWindow("HighlightEffect"), nullptr);
    EXPECT_EQ(Dispatched(event), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(Number("WindowData.HighlightEffect.highlightTime")), 0.0f);
    Deliver(BuildHighlightMessage(31007, 0, "", 0)); // nothing to remove
    EXPECT_EQ(CorvUi::CorvelInterface::Get()->FindWindow("HighlightEffect"), nullptr);
}

TEST_F(Highlight, TheModelReadsTheManagerWhileItLives)
{
    qm_minimodels::IMiniModelHighlight* const source = qm_minimodels::GetGameSystemSources().highlight;
    ASSERT_NE(source, nullptr);
    Deliver(BuildHighlightMessage(31004, 0, "", 1000));
    std::string target;
    float seconds = 0.0f;
    ASSERT_TRUE(source->TakePendingHighlight(target, seconds));
    EXPECT_EQ(target, "StatusWindow");
    EXPECT_FLOAT_EQ(seconds, 1.0f);
    qm_gumps::DestroyGumpManager();
    manager = nullptr;
    EXPECT_EQ(qm_minimodels::GetGameSystemSources().highlight, nullptr);
}
} // namespace
} // namespace GumpManagerTest
