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
    void Update(float elapsedSeconds) override
    {
        g_calls.push_back(m_name + ":" + std::to_string(elapsedSeconds).substr(0, 4));
        if (m_leaves)
        {
            AnimatedComponentList::Remove(this);
        }
    }

private:
    std::string m_name;
    bool m_leaves;
};

TEST(AnimatedComponentListTest, UpdatesInOrderWithTheTimeClampedAndSurvivesSelfRemoval)
{
    AnimatedComponentList::Clear();
    g_calls.clear();
    Recorder a("a", false);
    Recorder b("b", true);
    Recorder c("c", false);
    EXPECT_FALSE(AnimatedComponentList::Add(nullptr));
    ASSERT_TRUE(AnimatedComponentList::Add(&a));
    ASSERT_TRUE(AnimatedComponentList::Add(&b));
    ASSERT_TRUE(AnimatedComponentList::Add(&c));
    ASSERT_TRUE(AnimatedComponentList::Add(&a));

    AnimatedComponentList::UpdateAll(0.5f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:0.10", "b:0.10", "c:0.10", "a:0.10"}));
    EXPECT_FALSE(AnimatedComponentList::Contains(&b));

    g_calls.clear();
    AnimatedComponentList::Remove(&a); // both entries
    AnimatedComponentList::UpdateAll(0.05f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:0.05"}));
    AnimatedComponentList::Clear();
}
} // namespace
