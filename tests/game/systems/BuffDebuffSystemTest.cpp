// The buff store, its CurrentBuffId variable and the countdown timers beside it.
#include "game/systems/BuffDebuffSystem.h"
#include "game/systems/BuffTimerRegistry.h"
#include "script/LuaScriptHost.h"

#include <gtest/gtest.h>

namespace
{

BuffDebuffRecord MakeBuff(int32_t id, std::u16string name)
{
    BuffDebuffRecord record;
    record.buffId = id;
    record.names = {std::move(name)};
    record.tooltips = {u"tip"};
    return record;
}

class BuffDebuffSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.OpenState());
        ASSERT_TRUE(host.MakeVariablePath(0, path, "WindowData.BuffDebuffSystem.CurrentBuffId"));
        store.RegisterScriptData(&host);
    }
    double CurrentBuffId() const
    {
        double value = -1.0;
        EXPECT_TRUE(host.ReadNumber(path, value));
        return value;
    }

    LuaScriptHost host;
    LuaVariablePath path;
    BuffDebuffSystem store;
};

TEST_F(BuffDebuffSystemTest, RegisteringCreatesTheVariableAtZeroAndUnregisteringRemovesIt)
{
    EXPECT_EQ(CurrentBuffId(), 0.0);
    store.UnregisterScriptData();
    double value = 0.0;
    EXPECT_FALSE(host.ReadNumber(path, value));
    // Changes after that only reach the store.
    store.AddOrUpdateBuff(MakeBuff(7, u"x"));
    EXPECT_EQ(store.GetCurrentBuffId(), 7u);
}

TEST_F(BuffDebuffSystemTest, AddingAnIdAgainReplacesTheRecordWhole)
{
    BuffDebuffRecord first = MakeBuff(1010, u"Bless");
    first.names.push_back(u"Second");
    store.AddOrUpdateBuff(first);
    store.AddOrUpdateBuff(MakeBuff(1010, u"Curse"));
    ASSERT_EQ(store.GetBuffs().size(), 1u);
    EXPECT_EQ(store.GetBuffs().at(1010).names, (std::vector<std::u16string>{u"Curse"}));
    EXPECT_EQ(CurrentBuffId(), 1010.0);
}

TEST_F(BuffDebuffSystemTest, RemovingTwiceStillSetsTheCurrentBuffId)
{
    store.AddOrUpdateBuff(MakeBuff(1010, u"Bless"));
    store.AddOrUpdateBuff(MakeBuff(20, u"Haste"));
    store.RemoveBuff(1010);
    EXPECT_EQ(CurrentBuffId(), 1010.0);
    store.AddOrUpdateBuff(MakeBuff(21, u"Slow"));
    store.RemoveBuff(1010);
    EXPECT_EQ(CurrentBuffId(), 1010.0);
    EXPECT_EQ(store.GetBuffs().size(), 2u);
}

TEST_F(BuffDebuffSystemTest, FindBuffAnswersTrueForAnAbsentIdAndLeavesTheRecord)
{
    BuffDebuffRecord out = MakeBuff(5, u"kept");
    EXPECT_TRUE(store.FindBuff(99, out));
    EXPECT_EQ(out.names, (std::vector<std::u16string>{u"kept"}));
    EXPECT_EQ(out.buffId, 5);

    BuffDebuffRecord timed = MakeBuff(99, u"Timed");
    timed.hasTimer = true;
    timed.timerSeconds = 12;
    store.AddOrUpdateBuff(timed);
    EXPECT_FALSE(store.FindBuff(99, out));
    EXPECT_EQ(out.names, (std::vector<std::u16string>{u"Timed"}));
    EXPECT_EQ(out.timerSeconds, 12);
}

TEST(BuffDebuffRecordTest, ARecordWithoutDurationHasNoTimer)
{
    const BuffDebuffRecord record;
    EXPECT_EQ(record.timerSeconds, -1);
    EXPECT_FALSE(record.hasTimer);
    EXPECT_EQ(record.buffId, -1);
}

TEST(BuffDebuffSystemInstanceTest, TheStoreIsCreatedOnceAndDestroyed)
{
    BuffDebuffSystem* first = CreateBuffDebuffSystem();
    EXPECT_EQ(CreateBuffDebuffSystem(), first);
    EXPECT_EQ(GetBuffDebuffSystem(), first);
    DestroyBuffDebuffSystem();
    EXPECT_EQ(GetBuffDebuffSystem(), nullptr);
}

TEST(BuffTimerRegistryTest, TimersCountDownAndExpireByMode)
{
    BuffTimerRegistry timers;
    const uint32_t everyCheck = timers.Add(10, BuffTimerRegistry::kModeEveryCheck, 1000);
    const uint32_t everySecond = timers.Add(10, BuffTimerRegistry::kModeEverySecond, 1000);
    const uint32_t never = timers.Add(10, 2, 1000);
    EXPECT_EQ(everySecond, everyCheck + 1);

    EXPECT_FALSE(timers.Check(everyCheck, 1004));
    EXPECT_FLOAT_EQ(timers.Find(everyCheck)->remainingSeconds, 6.0f);
    EXPECT_EQ(timers.Find(everyCheck)->lastCheckTime, 1004);

    // Less than a second since the last check: not looked at.
    EXPECT_FALSE(timers.Check(everySecond, 1000));
    EXPECT_FLOAT_EQ(timers.Find(everySecond)->remainingSeconds, 0.0f);
    EXPECT_FALSE(timers.Check(everySecond, 1003));
    EXPECT_FLOAT_EQ(timers.Find(everySecond)->remainingSeconds, 7.0f);

    // Exactly the duration has not run out; beyond it has.
    EXPECT_FALSE(timers.Check(everyCheck, 1010));
    EXPECT_FLOAT_EQ(timers.Find(everyCheck)->remainingSeconds, 0.0f);
    EXPECT_TRUE(timers.Check(everyCheck, 1011));
    EXPECT_EQ(timers.Find(everyCheck)->lastCheckTime, 1011);

    EXPECT_FALSE(timers.Check(never, 5000));
    EXPECT_EQ(timers.Find(never)->lastCheckTime, 1000);
    EXPECT_FALSE(timers.Check(99, 5000));
    EXPECT_TRUE(timers.Remove(never));
    EXPECT_EQ(timers.Find(never), nullptr);
    EXPECT_EQ(timers.Add(1, 0, 0), never + 1);
}

} // namespace
