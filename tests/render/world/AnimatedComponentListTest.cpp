// The animated-component list: order, the 0.1 s clamp, a component listed twice, unregistering
// every entry, a component that leaves from its own update, one that leaves before the frame,
// and emptying the list.
#include "render/world/AnimatedComponentList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_calls;

class Recorder final : public QMAnimatedComponent
{
public:
    Recorder(std::string name, bool leaves) : m_name(std::move(name)), m_leaves(leaves) {}
    void UpdateAnimation(float elapsedSeconds) override
    {
        g_calls.push_back(m_name + ":" + std::to_string(elapsedSeconds).substr(0, 4));
        if (m_leaves)
        {
            UnregisterAnimatedComponent(this);
        }
    }

private:
    std::string m_name;
    bool m_leaves;
};

class AnimatedComponentListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeAnimatedComponents();
        g_calls.clear();
    }
    void TearDown() override { ShutdownAnimatedComponents(); }
};

TEST_F(AnimatedComponentListTest, UpdatesInOrderWithTheTimeClampedAndSurvivesSelfRemoval)
{
    Recorder a("a", false);
    Recorder b("b", true);
    Recorder c("c", false);
    EXPECT_FALSE(RegisterAnimatedComponent(nullptr));
    ASSERT_TRUE(RegisterAnimatedComponent(&a));
    ASSERT_TRUE(RegisterAnimatedComponent(&b));
    ASSERT_TRUE(RegisterAnimatedComponent(&c));
    ASSERT_TRUE(RegisterAnimatedComponent(&a));

    UpdateAnimatedComponents(0.25f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:0.10", "b:0.10", "c:0.10", "a:0.10"}));
    EXPECT_FALSE(IsAnimatedComponentRegistered(&b));

    g_calls.clear();
    EXPECT_TRUE(UnregisterAnimatedComponent(&a)); // both entries
    UpdateAnimatedComponents(0.05f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:0.05"}));
}

TEST_F(AnimatedComponentListTest, AComponentListedTwiceAndLeavingItselfFromItsFirstTurnIsUpdatedOnce)
{
    Recorder a("a", true);
    Recorder c("c", false);
    RegisterAnimatedComponent(&a);
    RegisterAnimatedComponent(&c);
    RegisterAnimatedComponent(&a);
    UpdateAnimatedComponents(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:0.02", "c:0.02"}));
    EXPECT_FALSE(IsAnimatedComponentRegistered(&a));
}

TEST_F(AnimatedComponentListTest, AComponentGoneBeforeTheFrameIsNeverUpdatedAndClearingEmptiesTheList)
{
    Recorder a("a", false);
    Recorder b("b", false);
    RegisterAnimatedComponent(&a);
    UnregisterAnimatedComponent(&a);
    RegisterAnimatedComponent(&b);
    UpdateAnimatedComponents(0.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:0.00"}));

    g_calls.clear();
    EXPECT_TRUE(ClearAnimatedComponents());
    UpdateAnimatedComponents(0.5f);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(IsAnimatedComponentRegistered(&b));
}
} // namespace
