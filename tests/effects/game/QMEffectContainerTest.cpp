// The effect container: children played, moved, hidden and ended as one, each updated once a
// frame however deep the nesting, and the container retired with its last child.
#include "GameEffectsTestKit.h"

#include "effects/game/QMEffectContainer.h"
#include "world/definitions/QMEffectDefinitions.h"

#include <gtest/gtest.h>

namespace effectcontainer
{
using effectkit::Journal;
using effectkit::TaggedDefinition;
using effectkit::TaggedEffect;

class QMEffectContainerTest : public effectkit::GameEffectsTest
{
protected:
    std::shared_ptr<TaggedEffect> Child(const std::string& tag)
    {
        return std::make_shared<TaggedEffect>(journal, tag);
    }
    static std::shared_ptr<QMEffectContainer> Container()
    {
        auto container = std::make_shared<QMEffectContainer>();
        EXPECT_TRUE(container->Initialize(QMEffectContainerDefinition()));
        return container;
    }
};

TEST_F(QMEffectContainerTest, AContainerRunsUntilItsLastChildHasFinished)
{
    auto container = Container();
    auto brief = Child("brief");
    brief->finishAfterUpdates = 1;
    auto looping = Child("looping");
    container->AddEffect(brief);
    container->AddEffect(looping);
    EXPECT_TRUE(container->Start());
    EXPECT_TRUE(container->Update(0.1f));
    EXPECT_EQ(journal,
              (Journal{"brief start", "looping start", "brief update", "looping update", "brief shutdown"}));
    EXPECT_EQ(container->GetChildren().size(), 1u);
    EXPECT_FALSE(container->IsFinished());
    looping->finished = true;
    container->Update(0.1f);
    EXPECT_TRUE(container->IsFinished());
    EXPECT_EQ(looping->shutdowns, 1);
    EXPECT_EQ(container->GetType(), 6);
}

TEST_F(QMEffectContainerTest, PlaceHidingAndStopReachEveryChild)
{
    auto container = Container();
    auto first = Child("first");
    auto second = Child("second");
    container->AddEffect(first);
    container->AddEffect(second);
    const NiPoint3 point(3.0f, 0.0f, -4.0f);
    container->SetPosition(point);
    EXPECT_EQ(container->GetPosition(), point);
    EXPECT_EQ(first->GetPosition(), point);
    EXPECT_EQ(second->GetPosition(), point);
    container->SetCellPosition({7, 8, 9});
    EXPECT_EQ(first->cell, (QMCellPosition{7, 8, 9}));
    EXPECT_EQ(second->cell, (QMCellPosition{7, 8, 9}));
    container->SetHidden(true);
    EXPECT_TRUE(container->IsHidden());
    EXPECT_TRUE(first->IsHidden());
    EXPECT_TRUE(second->IsHidden());
    journal.clear();
    container->Stop();
    EXPECT_EQ(journal, (Journal{"first stop", "second stop"}));

    // Removing takes every entry of that effect out; the destructor shuts nobody down.
    container->AddEffect(first);
    container->RemoveEffect(first.get());
    ASSERT_EQ(container->GetChildren().size(), 1u);
    EXPECT_EQ(container->GetChildren().front(), second);
    container.reset();
    EXPECT_EQ(second->shutdowns, 0);
    EXPECT_EQ(second.use_count(), 1);
}

TEST_F(QMEffectContainerTest, ANestedContainersEffectIsUpdatedOncePerFrame)
{
    // A collection inside a collection: the inner container is held by the outer one only.
    auto inner = std::make_shared<QMEffectCollectionDefinition>();
    inner->AppendChild(Tagged("deep"));
    QMEffectCollectionDefinition outer;
    outer.AppendChild(inner);
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateAndRegisterEffect(outer, nullptr, effect));
    effect->Start();
    TickActiveEffects(0.016f);
    TickActiveEffects(0.016f);
    EXPECT_EQ(inner->GetChildren().size(), 1u);
    const auto deep = std::dynamic_pointer_cast<TaggedDefinition>(inner->GetChildren()[0]);
    ASSERT_NE(deep, nullptr);
    ASSERT_EQ(deep->instances.size(), 1u);
    EXPECT_EQ(deep->instances[0]->updates, 2);
    EXPECT_EQ(deep->instances[0]->starts, 1);
}

TEST_F(QMEffectContainerTest, ChildrenFinishingTogetherRetireTheContainerInTheSamePass)
{
    QMEffectCollectionDefinition collection;
    collection.AppendChild(Tagged("one"));
    collection.AppendChild(Tagged("two"));
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateAndRegisterEffect(collection, nullptr, effect));
    auto container = std::dynamic_pointer_cast<QMEffectContainer>(effect);
    ASSERT_NE(container, nullptr);
    for (const std::shared_ptr<IQMEffect>& child : container->GetChildren())
        std::dynamic_pointer_cast<TaggedEffect>(child)->finishAfterUpdates = 1;
    effect.reset();
    journal.clear();
    TickActiveEffects(0.016f);
    EXPECT_EQ(GetActiveEffectCount(), 0u);
    EXPECT_EQ(journal, (Journal{"one update", "two update", "one shutdown", "two shutdown"}));
    EXPECT_TRUE(container->IsFinished());
    // Shutting an emptied container down again is harmless.
    EXPECT_TRUE(container->Shutdown());
}
} // namespace effectcontainer
