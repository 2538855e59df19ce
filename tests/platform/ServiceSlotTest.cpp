// A service slot answers its interface's default until a service is installed, an owner's removal
// empties it only while the owner's service is still the one installed, and a scoped installation
// puts back whatever was there before it, also when scopes nest.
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

TEST(ServiceSlotTest, RemovingEmptiesTheSlotOnlyWhileTheRemoversServiceIsInstalled)
{
    LoudGreeter first(1);
    LoudGreeter second(2);
    const struct
    {
        const char* what;
        QuietGreeter* installed;
        QuietGreeter* removed;
        QuietGreeter* left;
    } cases[] = {
        {"its own service", &first, &first, nullptr},
        {"a service installed since", &second, &first, &second},
        {"an empty slot", nullptr, &first, nullptr},
        {"null from an empty slot", nullptr, nullptr, nullptr},
        {"null from a filled slot", &first, nullptr, &first},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ServiceSlot<QuietGreeter>::Install(c.installed);
        ServiceSlot<QuietGreeter>::Remove(c.removed);
        EXPECT_EQ(ServiceSlot<QuietGreeter>::GetInstalled(), c.left);
        EXPECT_EQ(GetService<QuietGreeter>().Greet(), c.left != nullptr ? c.left->Greet() : 0);
    }
    ServiceSlot<QuietGreeter>::Install(nullptr);
}

// A service reached through a base that is not its first: the slot compares the adjusted
// pointer, so an owner removing itself by its own type still finds its installation.
class GreeterTag
{
public:
    virtual ~GreeterTag() = default;
    int name = 4;
};

class TaggedLoudGreeter final : public GreeterTag, public QuietGreeter
{
public:
    int Greet() override { return 9; }
};

TEST(ServiceSlotTest, AnOwnerRemovesItselfThroughASecondBase)
{
    TaggedLoudGreeter greeter;
    ServiceSlot<QuietGreeter>::Install(&greeter);
    EXPECT_EQ(GetService<QuietGreeter>().Greet(), 9);
    ServiceSlot<QuietGreeter>::Remove(&greeter);
    EXPECT_EQ(ServiceSlot<QuietGreeter>::GetInstalled(), nullptr);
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
