// Event processor: registration rules and synchronous delivery, including handlers that change
// the registrations while they are called.
#include "app/shell/EventProcessor.h"
#include "app/shell/EventIds.h"
#include "core/events/BaseProcessorObj.h"
#include "core/events/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A handler that records its name and then runs an optional action.
class RecordingHandler : public BaseProcessorObj
{
public:
    RecordingHandler(std::vector<std::string>& log, std::string name, std::function<void(Event&)> action = {})
        : m_log(log), m_name(std::move(name)), m_action(std::move(action))
    {
    }

    void HandleEvent(Event& event) override
    {
        m_log.push_back(m_name + "@" + std::to_string(event.GetId()));
        if (m_action)
        {
            m_action(event);
        }
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    std::function<void(Event&)> m_action;
};

// Counts how many instances are alive, to see owned handlers deleted.
class CountedHandler : public BaseProcessorObj
{
public:
    explicit CountedHandler(int& alive, std::function<void()> action = {})
        : m_alive(alive), m_action(std::move(action))
    {
        ++m_alive;
    }
    ~CountedHandler() override { --m_alive; }
    void HandleEvent(Event&) override
    {
        if (m_action)
        {
            m_action();
        }
    }

private:
    int& m_alive;
    std::function<void()> m_action;
};

int g_keys[8];

} // namespace

TEST(EventProcessorTest, MakeEventIdPutsCategoryInTheHighHalf)
{
    EXPECT_EQ(MakeEventId(2, 29), 0x2001Du);
    EXPECT_EQ(MakeEventId(0x6CFB, 2), 0x6CFB0002u);
    EXPECT_EQ(kEventResolutionChanged, 0x2001Du);
    EXPECT_EQ(kEventDisplayChanged, 0x2001Eu);
    EXPECT_EQ(kEventAppDeactivated, 0x20028u);
    EXPECT_EQ(kEventAppActivated, 0x20029u);
    EXPECT_EQ(ResolutionChangedEvent().GetId(), 0x2001Du);
}

TEST(EventProcessorTest, DispatchCallsEveryHandlerOfTheIdInRegistrationOrderBeforeReturning)
{
    std::vector<std::string> log;
    RecordingHandler a(log, "a"), b(log, "b"), other(log, "other");
    EventProcessor processor;
    ASSERT_TRUE(processor.AddHandler(&g_keys[0], 0x20029, &a));
    ASSERT_TRUE(processor.AddHandler(&g_keys[1], 0x20028, &other));
    ASSERT_TRUE(processor.AddHandler(&g_keys[2], 0x20029, &b));

    Event event(0x20029);
    processor.Dispatch(event);
    EXPECT_EQ(log, (std::vector<std::string>{"a@131113", "b@131113"}));
}

TEST(EventProcessorTest, IdsDifferingOnlyInCategoryAreDistinct)
{
    std::vector<std::string> log;
    RecordingHandler a(log, "a");
    EventProcessor processor;
    ASSERT_TRUE(processor.AddHandler(&g_keys[0], MakeEventId(1, 3), &a));
    Event event(MakeEventId(2, 3));
    processor.Dispatch(event);
    EXPECT_TRUE(log.empty());
}

TEST(EventProcessorTest, RegistrationRules)
{
    std::vector<std::string> log;
    RecordingHandler a(log, "a");
    EventProcessor processor;
    EXPECT_FALSE(processor.AddHandler(&g_keys[0], 0, &a));
    EXPECT_FALSE(processor.AddHandler(nullptr, 5, &a));
    EXPECT_FALSE(processor.AddHandler(&g_keys[0], 5, nullptr));
    EXPECT_TRUE(processor.AddHandler(&g_keys[0], 5, &a));
    EXPECT_FALSE(processor.AddHandler(&g_keys[0], 5, &a)) << "same subscriber twice for one id";
    EXPECT_TRUE(processor.AddHandler(&g_keys[0], 6, &a)) << "same subscriber, another id";
    EXPECT_TRUE(processor.HasHandler(5, &g_keys[0]));
    EXPECT_FALSE(processor.HasHandler(5, &g_keys[1]));
    EXPECT_TRUE(processor.RemoveHandler(5, &g_keys[0]));
    EXPECT_FALSE(processor.RemoveHandler(5, &g_keys[0]));
    EXPECT_FALSE(processor.HasHandler(5, &g_keys[0]));
    EXPECT_TRUE(processor.HasHandler(6, &g_keys[0]));
}

TEST(EventProcessorTest, DispatchWithoutHandlersLeavesTheCounterAtZero)
{
    EventProcessor processor;
    Event event(0x12345);
    processor.Dispatch(event);
    EXPECT_EQ(processor.GetChangeCounter(), 0u);
    EXPECT_EQ(processor.GetDispatchDepth(), 0);
}

TEST(EventProcessorTest, HandlerRemovingTheNextEntryPreventsItsCall)
{
    std::vector<std::string> log;
    EventProcessor processor;
    RecordingHandler b(log, "b");
    RecordingHandler a(log, "a", [&](Event&) { processor.RemoveHandler(7, &g_keys[1]); });
    processor.AddHandler(&g_keys[0], 7, &a);
    processor.AddHandler(&g_keys[1], 7, &b);
    Event event(7);
    processor.Dispatch(event);
    EXPECT_EQ(log, (std::vector<std::string>{"a@7"}));
    EXPECT_EQ(processor.GetChangeCounter(), 0u);
}

TEST(EventProcessorTest, HandlerAddingAnEntryForTheSameIdSeesItCalledInTheSameDispatch)
{
    std::vector<std::string> log;
    EventProcessor processor;
    RecordingHandler late(log, "late");
    RecordingHandler a(log, "a", [&](Event&) { processor.AddHandler(&g_keys[2], 7, &late); });
    RecordingHandler b(log, "b");
    processor.AddHandler(&g_keys[0], 7, &a);
    processor.AddHandler(&g_keys[1], 7, &b);
    Event event(7);
    processor.Dispatch(event);
    EXPECT_EQ(log, (std::vector<std::string>{"a@7", "b@7", "late@7"}))
        << "each entry once, the new one included";
    EXPECT_EQ(processor.GetChangeCounter(), 0u);
}

TEST(EventProcessorTest, HandlerRemovingItselfIsNotCalledAgainAndOthersStillRun)
{
    std::vector<std::string> log;
    EventProcessor processor;
    RecordingHandler a(log, "a", [&](Event&) { processor.RemoveHandler(7, &g_keys[0]); });
    RecordingHandler b(log, "b");
    processor.AddHandler(&g_keys[0], 7, &a);
    processor.AddHandler(&g_keys[1], 7, &b);
    Event event(7);
    processor.Dispatch(event);
    processor.Dispatch(event);
    EXPECT_EQ(log, (std::vector<std::string>{"a@7", "b@7", "b@7"}));
}

TEST(EventProcessorTest, NestedDispatchRunsAtOnceAndTheCounterIsZeroAfterTheOutermost)
{
    std::vector<std::string> log;
    EventProcessor processor;
    RecordingHandler inner(log, "inner");
    RecordingHandler outer(log, "outer",
                           [&](Event&)
                           {
                               processor.AddHandler(&g_keys[3], 9, &inner);
                               Event nested(9);
                               processor.Dispatch(nested);
                               EXPECT_EQ(processor.GetDispatchDepth(), 1);
                               EXPECT_GT(processor.GetChangeCounter(), 0u);
                           });
    RecordingHandler after(log, "after");
    processor.AddHandler(&g_keys[0], 8, &outer);
    processor.AddHandler(&g_keys[1], 8, &after);
    Event event(8);
    processor.Dispatch(event);
    EXPECT_EQ(log, (std::vector<std::string>{"outer@8", "inner@9", "after@8"}));
    EXPECT_EQ(processor.GetChangeCounter(), 0u);
    EXPECT_EQ(processor.GetDispatchDepth(), 0);
}

TEST(EventProcessorTest, OwnedHandlersAreDeletedOnRemovalAndWithTheProcessor)
{
    int alive = 0;
    {
        EventProcessor processor;
        EXPECT_TRUE(processor.AddOwnedHandler(&g_keys[0], 1, std::make_unique<CountedHandler>(alive)));
        EXPECT_TRUE(processor.AddOwnedHandler(&g_keys[1], 1, std::make_unique<CountedHandler>(alive)));
        EXPECT_FALSE(processor.AddOwnedHandler(&g_keys[1], 1, std::make_unique<CountedHandler>(alive)))
            << "a refused handler is deleted at once";
        EXPECT_EQ(alive, 2);
        EXPECT_TRUE(processor.RemoveHandler(1, &g_keys[0]));
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(EventProcessorTest, OwnedHandlerRemovingItselfWhileRunningIsDeletedAfterTheDispatch)
{
    int alive = 0;
    EventProcessor processor;
    bool stillAliveDuringCall = false;
    processor.AddOwnedHandler(&g_keys[0], 1,
                              std::make_unique<CountedHandler>(alive,
                                                               [&]
                                                               {
                                                                   processor.RemoveHandler(1, &g_keys[0]);
                                                                   stillAliveDuringCall = alive == 1;
                                                               }));
    Event event(1);
    processor.Dispatch(event);
    EXPECT_TRUE(stillAliveDuringCall);
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(processor.HasHandler(1, &g_keys[0]));
}
