// The registry of windows by name: names sharing one hash are both found, and destroying one
// leaves the other; a second window of a taken name waits behind the first.
#include "tests/ui/core/WindowTestSupport.h"

namespace
{
using namespace WindowTest;

uint32_t OneHashForAll(std::string_view)
{
    return 7;
}

class WindowRegistryCollisionTest : public WindowTreeTest
{
protected:
    WindowRegistryCollisionTest() : WindowTreeTest(&OneHashForAll) {}
};

TEST_F(WindowRegistryCollisionTest, NamesSharingAHashAreBothFound)
{
    CorvUi::Window& alpha = Build(*MakeDef("Alpha"));
    CorvUi::Window& beta = Build(*MakeDef("Beta"));
    EXPECT_EQ(m_host.registry.FindWindow("Alpha"), &alpha);
    EXPECT_EQ(m_host.registry.FindWindow("Beta"), &beta);
    EXPECT_EQ(m_host.registry.FindWindow("Gamma"), nullptr);

    m_root->DestroyChild(alpha);
    EXPECT_EQ(m_host.registry.FindWindow("Alpha"), nullptr);
    EXPECT_EQ(m_host.registry.FindWindow("Beta"), &beta);
    EXPECT_EQ(m_host.registry.GetCount(), 2u); // Root and Beta
}

class WindowRegistryTest : public WindowTreeTest
{
};

TEST_F(WindowRegistryTest, RootIsFoundAndTheDefaultHashIsLookup3)
{
    EXPECT_EQ(m_host.registry.FindWindow("Root"), m_root.get());
    EXPECT_EQ(m_host.registry.FindWindow(""), nullptr);
    // hashlittle2 of no bytes with both initial values 0 gives 0xdeadbeef as its primary value.
    EXPECT_EQ(CorvUi::HashWindowName(""), 0xdeadbeefu);
    EXPECT_EQ(m_root->GetNameHash(), CorvUi::HashWindowName("Root"));
}

TEST_F(WindowRegistryTest, SecondWindowOfATakenNameIsFoundOnceTheFirstIsGone)
{
    CorvUi::Window& first = Build(*MakeDef("Twin"));
    CorvUi::Window& second = Build(*MakeDef("Twin"));
    EXPECT_EQ(m_host.registry.FindWindow("Twin"), &first);
    EXPECT_FALSE(m_host.registry.Register(first));
    m_root->DestroyChild(first);
    EXPECT_EQ(m_host.registry.FindWindow("Twin"), &second);
    m_root->DestroyChild(second);
    EXPECT_EQ(m_host.registry.FindWindow("Twin"), nullptr);
    EXPECT_EQ(m_host.registry.GetCount(), 1u);
}

TEST_F(WindowRegistryTest, RemovalCountGrowsOnlyWhenAWindowIsLetGo)
{
    const uint64_t before = CorvUi::WindowRegistry::GetRemovalCount();
    CorvUi::Window& first = Build(*MakeDef("Kept"));
    CorvUi::Window& second = Build(*MakeDef("Dropped"));
    EXPECT_FALSE(m_host.registry.Register(first));
    EXPECT_EQ(CorvUi::WindowRegistry::GetRemovalCount(), before);
    m_root->DestroyChild(second);
    EXPECT_EQ(CorvUi::WindowRegistry::GetRemovalCount(), before + 1);
    EXPECT_EQ(m_host.registry.FindWindow("Kept"), &first);
}

TEST_F(WindowRegistryTest, ChangeCountMovesWithEveryWindowTakenInOrLetGo)
{
    const uint64_t before = CorvUi::WindowRegistry::GetChangeCount();
    CorvUi::Window& made = Build(*MakeDef("Made"));
    EXPECT_EQ(CorvUi::WindowRegistry::GetChangeCount(), before + 1);
    EXPECT_FALSE(m_host.registry.Register(made));
    EXPECT_NE(m_host.registry.FindWindow("Made"), nullptr);
    EXPECT_EQ(CorvUi::WindowRegistry::GetChangeCount(), before + 1);
    m_root->DestroyChild(made);
    EXPECT_EQ(CorvUi::WindowRegistry::GetChangeCount(), before + 2);
    EXPECT_EQ(m_host.registry.FindWindow("Made"), nullptr);
}
} // namespace
