// Property states: defaults, sharing between objects that add nothing, copy on the way down,
// first-attached wins, and the state built from the root.
#include "engine/core/NiPropertyState.h"

#include "tests/engine/core/SceneTestObjects.h"

namespace
{
using scenetest::SceneTest;
using scenetest::TestLeaf;
using scenetest::TestProperty;

using PropertyStateTest = SceneTest;

TEST_F(PropertyStateTest, NewStateHoldsTheTwelveDefaults)
{
    NiPropertyStatePtr state = new NiPropertyState;
    NiProperty* properties[NiProperty::MAX_TYPES] = {};
    EXPECT_EQ(state->GetProperties(properties), 12u);
    for (int32_t type = 0; type < NiProperty::MAX_TYPES; ++type)
    {
        EXPECT_EQ(properties[type], NiPropertyState::GetDefaultProperty(type));
        EXPECT_EQ(properties[type]->Type(), type);
    }
    EXPECT_EQ(state->GetProperty(12), nullptr);
    EXPECT_EQ(state->GetProperty(-1), nullptr);
}

TEST_F(PropertyStateTest, CopyTakesReferencesAndSetPropertyUsesTheTypeSlot)
{
    NiPropertyStatePtr state = new NiPropertyState;
    NiPropertyPtr texturing = new TestProperty(NiProperty::TEXTURING, 3);
    state->SetProperty(texturing);
    state->SetProperty(nullptr);
    NiPropertyStatePtr copy = new NiPropertyState(*state);
    EXPECT_EQ(copy->GetProperty(NiProperty::TEXTURING), texturing);
    EXPECT_EQ(texturing->GetRefCount(), 3u);
    copy = nullptr;
    EXPECT_EQ(texturing->GetRefCount(), 2u);
}

TEST_F(PropertyStateTest, ChildrenWithoutPropertiesShareTheRootsDefaultState)
{
    NiNodePtr root = new NiNode;
    NiPointer<TestLeaf> a = new TestLeaf;
    NiPointer<TestLeaf> b = new TestLeaf;
    root->AttachChild(a);
    root->AttachChild(b);
    root->UpdateProperties();
    ASSERT_NE(a->m_propertyState, nullptr);
    EXPECT_EQ(a->m_propertyState, b->m_propertyState);
    for (int32_t type = 0; type < NiProperty::MAX_TYPES; ++type)
    {
        EXPECT_EQ(a->m_propertyState->GetProperty(type), NiPropertyState::GetDefaultProperty(type));
    }
}

TEST_F(PropertyStateTest, OwnPropertyChangesOnlyItsSlotInACopy)
{
    NiNodePtr root = new NiNode;
    NiNodePtr middle = new NiNode;
    NiPointer<TestLeaf> plain = new TestLeaf;
    NiPointer<TestLeaf> textured = new TestLeaf;
    root->AttachChild(middle);
    middle->AttachChild(plain);
    middle->AttachChild(textured);
    NiPropertyPtr texturing = new TestProperty(NiProperty::TEXTURING, 9);
    textured->AttachProperty(texturing);
    root->UpdateProperties();

    NiPropertyState* parentState = plain->m_propertyState;
    NiPropertyState* ownState = textured->m_propertyState;
    ASSERT_NE(ownState, parentState);
    for (int32_t type = 0; type < NiProperty::MAX_TYPES; ++type)
    {
        if (type == NiProperty::TEXTURING)
        {
            EXPECT_EQ(ownState->GetProperty(type), texturing);
            EXPECT_EQ(parentState->GetProperty(type), NiPropertyState::GetDefaultProperty(type));
        }
        else
        {
            EXPECT_EQ(ownState->GetProperty(type), parentState->GetProperty(type));
        }
    }
}

TEST_F(PropertyStateTest, FirstAttachedPropertyOfATypeWins)
{
    NiPointer<TestLeaf> leaf = new TestLeaf;
    NiPropertyPtr a = new TestProperty(NiProperty::ALPHA, 1);
    NiPropertyPtr b = new TestProperty(NiProperty::ALPHA, 2);
    leaf->AttachProperty(a);
    leaf->AttachProperty(b);
    leaf->UpdateProperties();
    EXPECT_EQ(leaf->m_propertyState->GetProperty(NiProperty::ALPHA), a);
}

TEST_F(PropertyStateTest, BuiltStateOfADeepObjectEqualsTheDownwardPass)
{
    NiNodePtr root = new NiNode;
    root->AttachProperty(new TestProperty(NiProperty::FOG, 1));
    NiNode* parent = root;
    for (int depth = 0; depth < 5; ++depth)
    {
        NiNodePtr node = new NiNode;
        if (depth % 2 == 0)
        {
            node->AttachProperty(new TestProperty(depth, 10 + depth));
        }
        parent->AttachChild(node);
        parent = node;
    }
    NiPointer<TestLeaf> leaf = new TestLeaf;
    leaf->AttachProperty(new TestProperty(NiProperty::FOG, 2));
    parent->AttachChild(leaf);
    root->UpdateProperties();

    NiPropertyStatePtr built = leaf->BuildPropertyState();
    for (int32_t type = 0; type < NiProperty::MAX_TYPES; ++type)
    {
        EXPECT_EQ(built->GetProperty(type), leaf->m_propertyState->GetProperty(type)) << type;
    }
    EXPECT_EQ(static_cast<TestProperty*>(built->GetProperty(NiProperty::FOG))->m_value, 2);
    EXPECT_EQ(static_cast<TestProperty*>(built->GetProperty(NiProperty::MATERIAL))->m_value, -1);
    EXPECT_EQ(static_cast<TestProperty*>(built->GetProperty(NiProperty::FOG + 2))->m_value, 14);

    // UpdateProperties started below the root rebuilds the parent's state first.
    leaf->m_propertyState = nullptr;
    leaf->UpdateProperties();
    EXPECT_EQ(leaf->m_propertyState->GetProperty(NiProperty::ALPHA), built->GetProperty(NiProperty::ALPHA));
}

TEST_F(PropertyStateTest, PropertyUpdateRunsItsControllers)
{
    NiPointer<TestLeaf> leaf = new TestLeaf;
    NiPropertyPtr property = new TestProperty(NiProperty::MATERIAL);
    leaf->AttachProperty(property);
    NiPointer<scenetest::TestController> controller = new scenetest::TestController;
    controller->SetTarget(property);
    leaf->Update(2.5f);
    ASSERT_EQ(controller->m_updates.size(), 1u);
    EXPECT_FLOAT_EQ(controller->m_updates[0], 2.5f);
    leaf->Update(3.0f, false);
    EXPECT_EQ(controller->m_updates.size(), 1u);
}
} // namespace
