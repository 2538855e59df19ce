// The animated-components list: order, the 0.1 s clamp, removal of every entry, and a component
// that leaves the list from its own update.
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

TEST(AnimatedComponentListTest, UpdatesInOrderWithTheTimeClampedAndSurvivesSelfRemoval)
{
    ClearAnimatedComponents();
    g_calls.clear();
    Recorder a("a", false);
    Recorder b("b", true);
    Recorder c("c", false);
    EXPECT_FALSE(RegisterAnimatedComponent(nullptr));
    ASSERT_TRUE(RegisterAnimatedComponent(&a));
    ASSERT_TRUE(RegisterAnimatedComponent(&b));
    ASSERT_TRUE(RegisterAnimatedComponent(&c));
    ASSERT_TRUE(RegisterAnimatedComponent(&a));

    UpdateAnimatedComponents(0.5f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:0.10", "b:0.10", "c:0.10", "a:0.10"}));
    EXPECT_FALSE(IsAnimatedComponentRegistered(&b));

    g_calls.clear();
    UnregisterAnimatedComponent(&a); // both entries
    UpdateAnimatedComponents(0.05f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:0.05"}));
    ClearAnimatedComponents();
}
} // namespace
