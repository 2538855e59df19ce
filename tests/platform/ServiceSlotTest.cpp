// A service slot answers its interface's default until a service is installed, and a scoped
// installation puts back whatever was there before it, also when scopes nest.
#include "platform/ServiceSlot.h"

#include <gtest/gtest.h>

namespace
{
class QuietGreeter
{
public:
    virtual ~QuietGreeter() = default;
    virtual int Greet() { return 0; }
};

class LoudGreeter final : public QuietGreeter
{
public:
    explicit LoudGreeter(int value) : m_value(value) {}
    int Greet() override { return m_value; }

private:
    int m_value;
};

class AbstractCounter
{
public:
    virtual ~AbstractCounter() = default;
    virtual int Count() = 0;
};

class FixedCounter final : public AbstractCounter
{
public:
    explicit FixedCounter(int value) : m_value(value) {}
    int Count() override { return m_value; }

private:
    int m_value;
};
} // namespace

// The declared default of an interface that cannot be made itself.
template <> AbstractCounter& DefaultService<AbstractCounter>()
{
    static FixedCounter standIn(7);
    return standIn;
}

namespace
{
TEST(ServiceSlotTest, TheQuietDefaultAnswersUntilAServiceIsInstalledAndAfterItIsRemoved)
{
    EXPECT_EQ(ServiceSlot<QuietGreeter>::GetInstalled(), nullptr);
    QuietGreeter& quiet = GetService<QuietGreeter>();
    EXPECT_EQ(quiet.Greet(), 0);
    EXPECT_EQ(&GetService<QuietGreeter>(), &quiet);

    LoudGreeter loud(5);
    ServiceSlot<QuietGreeter>::Install(&loud);
    EXPECT_EQ(ServiceSlot<QuietGreeter>::GetInstalled(), &loud);
    EXPECT_EQ(GetService<QuietGreeter>().Greet(), 5);

    ServiceSlot<QuietGreeter>::Install(nullptr);
    EXPECT_EQ(ServiceSlot<QuietGreeter>::GetInstalled(), nullptr);
    EXPECT_EQ(&GetService<QuietGreeter>(), &quiet);
}

TEST(ServiceSlotTest, AnInterfaceWithADeclaredDefaultAnswersThatDefault)
{
    EXPECT_EQ(ServiceSlot<AbstractCounter>::GetInstalled(), nullptr);
    EXPECT_EQ(GetService<AbstractCounter>().Count(), 7);
    FixedCounter counter(3);
    ScopedService<AbstractCounter> installed(&counter);
    EXPECT_EQ(GetService<AbstractCounter>().Count(), 3);
}

TEST(ServiceSlotTest, NestedScopesPutBackWhatWasInstalledBeforeEach)
{
    LoudGreeter outer(1);
    LoudGreeter inner(2);
    {
        ScopedService<QuietGreeter> first(&outer);
        {
            ScopedService<QuietGreeter> second(&inner);
            EXPECT_EQ(GetService<QuietGreeter>().Greet(), 2);
        }
        EXPECT_EQ(ServiceSlot<QuietGreeter>::GetInstalled(), &outer);
        // A scope installing null shows the default for its lifetime only.
        {
            ScopedService<QuietGreeter> none(nullptr);
            EXPECT_EQ(GetService<QuietGreeter>().Greet(), 0);
        }
        EXPECT_EQ(GetService<QuietGreeter>().Greet(), 1);
    }
    EXPECT_EQ(ServiceSlot<QuietGreeter>::GetInstalled(), nullptr);
}
} // namespace
