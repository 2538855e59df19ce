// Cloning: name copy types, objects reached twice, overrides, controller targets, the relation
// rule for effects and nodes, and a cloned graph equal to its source.
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiPointLight.h"

#include "tests/engine/core/SceneTestObjects.h"

namespace
{
using scenetest::SceneTest;
using scenetest::SharedProperty;
using scenetest::TestController;
using scenetest::TestLeaf;
using scenetest::TestProperty;

class CloningTest : public SceneTest
{
protected:
    void TearDown() override
    {
        NiObject::SetDefaultCopyType(NiCloningProcess::COPY_NONE);
        SceneTest::TearDown();
    }

    static NiNodePtr CloneNode(NiNode* source, NiCloningProcess& cloning)
    {
        NiNodePtr clone = static_cast<NiNode*>(source->Clone(cloning));
        source->ProcessClone(cloning);
        return clone;
    }
};

TEST_F(CloningTest, CopyTypesDecideTheClonesName)
{
    struct Case
    {
        uint32_t copyType;
        const char* sourceName;
        const char* expected;
    };
    const Case cases[] = {
        {NiCloningProcess::COPY_NONE, "Root", nullptr},
        {NiCloningProcess::COPY_EXACT, "Root", "Root"},
        {NiCloningProcess::COPY_UNIQUE, "Root", "Root$"},
        {NiCloningProcess::COPY_UNIQUE, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        NiNodePtr source = new NiNode;
        source->SetName(c.sourceName);
        NiCloningProcess cloning;
        cloning.SetCopyType(c.copyType);
        NiNodePtr clone = CloneNode(source, cloning);
        if (c.expected == nullptr)
        {
            EXPECT_FALSE(clone->GetName().Exists()) << c.copyType;
        }
        else
        {
            EXPECT_STREQ(clone->GetName(), c.expected) << c.copyType;
        }
        if (c.copyType == NiCloningProcess::COPY_EXACT)
        {
            // The same interned handle, not only the same text.
            EXPECT_EQ(static_cast<const char*>(clone->GetName()),
                      static_cast<const char*>(source->GetName()));
        }
    }
}

TEST_F(CloningTest, DefaultProcessTakesTheProcessWideCopyTypeAndAppendCharacter)
{
    EXPECT_EQ(NiObject::GetDefaultAppendCharacter(), '$');
    NiObject::SetDefaultCopyType(NiCloningProcess::COPY_UNIQUE);
    NiCloningProcess cloning;
    EXPECT_EQ(cloning.GetCopyType(), NiCloningProcess::COPY_UNIQUE);
    EXPECT_EQ(cloning.GetAppendCharacter(), '$');
    EXPECT_EQ(cloning.GetRelationRule(), NiCloningProcess::RELATIONS_CLONED_ONLY);

    NiNodePtr source = new NiNode;
    source->SetName("Root");
    NiNodePtr clone = static_cast<NiNode*>(source->Clone());
    EXPECT_STREQ(clone->GetName(), "Root$");
}

TEST_F(CloningTest, ObjectReachedTwiceIsClonedOnceAndSharedClassesAreShared)
{
    NiNodePtr root = new NiNode;
    NiPointer<TestLeaf> a = new TestLeaf;
    NiPointer<TestLeaf> b = new TestLeaf;
    root->AttachChild(a);
    root->AttachChild(b);
    NiPropertyPtr property = new TestProperty(NiProperty::ALPHA, 7);
    NiPropertyPtr shared = new SharedProperty;
    a->AttachProperty(property);
    b->AttachProperty(property);
    a->AttachProperty(shared);

    NiNodePtr clone = static_cast<NiNode*>(root->Clone());
    auto* cloneA = static_cast<NiAVObject*>(clone->GetAt(0));
    auto* cloneB = static_cast<NiAVObject*>(clone->GetAt(1));
    NiProperty* clonedProperty = cloneA->GetProperty(NiProperty::ALPHA);
    ASSERT_NE(clonedProperty, nullptr);
    EXPECT_NE(clonedProperty, property);
    EXPECT_EQ(cloneB->GetProperty(NiProperty::ALPHA), clonedProperty);
    EXPECT_EQ(cloneA->GetProperty(NiProperty::STENCIL), shared);
    EXPECT_EQ(cloneA->GetParent(), clone);
}

TEST_F(CloningTest, AskingTwiceInOneRunGivesTheCloneAlreadyMade)
{
    NiPointer<TestLeaf> leaf = new TestLeaf;
    NiCloningProcess cloning;
    NiObjectPtr first = cloning.CloneObject(leaf);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, leaf);
    EXPECT_EQ(cloning.CloneObject(leaf), first);
    NiCloningProcess another;
    NiObjectPtr fresh = another.CloneObject(leaf);
    EXPECT_NE(fresh, first) << "a new run makes a new clone";
}

NiObject* ShareObject(NiObject* object, NiCloningProcess&)
{
    return object;
}

NiObject* DeclineObject(NiObject*, NiCloningProcess&)
{
    return nullptr;
}

TEST_F(CloningTest, OverrideThatReturnsTheObjectSharesItAndRecordsIt)
{
    NiNodePtr root = new NiNode;
    NiPointer<TestLeaf> leaf = new TestLeaf;
    root->AttachChild(leaf);

    NiCloningProcess cloning;
    cloning.AddCloneOverride(&NiAVObject::ms_RTTI, false, DeclineObject); // exact class only: no match
    cloning.AddCloneOverride(&NiAVObject::ms_RTTI, true, ShareObject);
    NiObject* clone = cloning.CloneObject(root);
    EXPECT_EQ(clone, root); // the node derives from NiAVObject too
    EXPECT_EQ(cloning.FindClone(root), root);

    NiCloningProcess onlyLeaves;
    onlyLeaves.AddCloneOverride(&TestLeaf::ms_RTTI, false, ShareObject);
    NiNodePtr nodeClone = static_cast<NiNode*>(onlyLeaves.CloneObject(root));
    EXPECT_NE(nodeClone, root);
    EXPECT_EQ(nodeClone->GetAt(0), leaf);
    EXPECT_EQ(onlyLeaves.FindClone(leaf), leaf);
    // The shared leaf was moved under the clone: sharing a child is the override's choice.
    EXPECT_EQ(leaf->GetParent(), nodeClone);
}

TEST_F(CloningTest, ControllerTargetsFollowTheirClones)
{
    NiNodePtr root = new NiNode;
    NiPointer<TestLeaf> leaf = new TestLeaf;
    root->AttachChild(leaf);
    NiPointer<TestController> controller = new TestController;
    controller->SetTarget(leaf);
    controller->SetFrequency(3.0f);

    NiNodePtr clone = static_cast<NiNode*>(root->Clone());
    auto* leafClone = static_cast<NiAVObject*>(clone->GetAt(0));
    auto* controllerClone = static_cast<TestController*>(leafClone->GetControllers());
    ASSERT_NE(controllerClone, nullptr);
    EXPECT_NE(controllerClone, controller);
    EXPECT_EQ(controllerClone->GetTarget(), leafClone);
    EXPECT_FLOAT_EQ(controllerClone->GetFrequency(), 3.0f);
    // The source controller still drives the source.
    EXPECT_EQ(controller->GetTarget(), leaf);

    // A controller cloned on its own finds no clone of its target.
    NiPointer<TestController> alone = static_cast<TestController*>(controller->Clone());
    EXPECT_EQ(alone->GetTarget(), nullptr);
}

TEST_F(CloningTest, ExtraDataIsCarriedWithItsName)
{
    NiNodePtr root = new NiNode;
    root->AddExtraData(NiFixedString("tag"), new NiExtraData);
    NiCloningProcess cloning;
    cloning.SetCopyType(NiCloningProcess::COPY_NONE);
    NiNodePtr clone = CloneNode(root, cloning);
    NiExtraData* extra = clone->GetExtraData(NiFixedString("tag"));
    ASSERT_NE(extra, nullptr);
    EXPECT_NE(extra, root->GetExtraData(NiFixedString("tag")));
}

NiNodePtr BuildGraph()
{
    NiNodePtr root = new NiNode;
    root->SetName("Root");
    root->SetTranslate(NiPoint3(1.0f, 2.0f, 3.0f));
    NiNodePtr middle = new NiNode;
    middle->SetName("Middle");
    middle->SetScale(2.0f);
    root->AttachChild(middle);
    root->SetAt(3, new TestLeaf(1.0f)); // slots 1 and 2 stay empty
    NiPointer<TestLeaf> leaf = new TestLeaf(2.0f);
    leaf->SetName("Leaf");
    leaf->AttachProperty(new TestProperty(NiProperty::ZBUFFER, 4));
    leaf->AttachProperty(new TestProperty(NiProperty::ALPHA, 5));
    leaf->AddExtraData(NiFixedString("data"), new NiExtraData);
    middle->AttachChild(leaf);
    NiPointer<TestController> controller = new TestController(true);
    controller->SetTarget(leaf);
    NiPointer<NiPointLight> light = new NiPointLight;
    light->SetDimmer(0.5f);
    root->AttachChild(light);
    middle->AttachEffect(light);
    root->AttachEffect(light);
    return root;
}

TEST_F(CloningTest, ClonedGraphEqualsItsSource)
{
    NiNodePtr source = BuildGraph();
    NiCloningProcess cloning;
    cloning.SetCopyType(NiCloningProcess::COPY_EXACT);
    NiNodePtr clone = CloneNode(source, cloning);
    EXPECT_TRUE(clone->IsEqual(source));
    EXPECT_TRUE(source->IsEqual(clone));
    EXPECT_EQ(clone->GetArrayCount(), source->GetArrayCount());
    EXPECT_EQ(clone->GetAt(1), nullptr);

    auto* middleClone = static_cast<NiNode*>(clone->GetObjectByName(NiFixedString("Middle")));
    ASSERT_NE(middleClone, nullptr);
    EXPECT_NE(middleClone, source->GetObjectByName(NiFixedString("Middle")));
    // The light's clone affects the node clones, in the source's order, and not the sources.
    auto* lightClone = static_cast<NiDynamicEffect*>(clone->GetAt(4));
    ASSERT_NE(lightClone, nullptr);
    EXPECT_EQ(middleClone->GetEffectList().GetHead(), lightClone);
    EXPECT_EQ(clone->GetEffectList().GetHead(), lightClone);
    EXPECT_EQ(lightClone->GetAffectedNodeList().GetSize(), 2u);
    EXPECT_EQ(lightClone->GetAffectedNodeList().FindPos(source), nullptr);

    // A change to the clone makes them differ.
    static_cast<NiAVObject*>(clone->GetObjectByName(NiFixedString("Leaf")))->SetScale(5.0f);
    EXPECT_FALSE(clone->IsEqual(source));
}

struct RelationCase
{
    uint32_t rule;
    bool affectedKept;     // the uncloned node stays affected by the light's clone
    bool clonedNodeLinked; // the cloned node is linked to the light's clone
};

TEST_F(CloningTest, RelationRuleDecidesWhichNodeLinksTheEffectClonesKeep)
{
    const RelationCase cases[] = {
        {NiCloningProcess::RELATIONS_NONE, false, false},
        {NiCloningProcess::RELATIONS_CLONED_ONLY, false, true},
        {2, true, true},
    };
    for (const RelationCase& c : cases)
    {
        NiNodePtr outside = new NiNode; // never cloned
        NiNodePtr root = new NiNode;
        NiPointer<NiPointLight> light = new NiPointLight;
        root->AttachChild(light);
        root->AttachEffect(light);
        outside->AttachEffect(light);
        light->AttachUnaffectedNode(outside);

        NiCloningProcess cloning;
        cloning.SetRelationRule(c.rule);
        NiNodePtr clone = CloneNode(root, cloning);
        auto* lightClone = static_cast<NiDynamicEffect*>(clone->GetAt(0));
        const NiDynamicEffect::NodeList& affected = lightClone->GetAffectedNodeList();
        EXPECT_EQ(affected.FindPos(outside) != nullptr, c.affectedKept) << c.rule;
        EXPECT_EQ(lightClone->IsUnaffectedNode(outside), c.affectedKept) << c.rule;
        EXPECT_EQ(affected.FindPos(clone) != nullptr, c.clonedNodeLinked) << c.rule;
        EXPECT_EQ(clone->GetEffectList().FindPos(lightClone) != nullptr, c.clonedNodeLinked) << c.rule;
        // The uncloned effect's node side mirrors it.
        EXPECT_EQ(outside->GetEffectList().FindPos(lightClone) != nullptr, c.affectedKept) << c.rule;
        EXPECT_EQ(affected.GetSize(), (c.affectedKept ? 1u : 0u) + (c.clonedNodeLinked ? 1u : 0u)) << c.rule;
    }
}

TEST_F(CloningTest, NodeEffectsThatWereNotClonedFollowTheRule)
{
    for (uint32_t rule : {0u, 1u, 2u})
    {
        NiPointer<NiPointLight> light = new NiPointLight; // not part of the cloned graph
        NiNodePtr root = new NiNode;
        root->AttachEffect(light);
        NiCloningProcess cloning;
        cloning.SetRelationRule(rule);
        NiNodePtr clone = CloneNode(root, cloning);
        EXPECT_EQ(clone->GetEffectList().FindPos(light) != nullptr, rule == 2) << rule;
        EXPECT_EQ(light->GetAffectedNodeList().FindPos(clone) != nullptr, rule == 2) << rule;
        clone->DetachAllEffects();
    }
}
} // namespace
