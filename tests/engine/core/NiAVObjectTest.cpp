// Scene objects: world transforms, properties and their list order, selective-update flags of
// leaves, bound observers, collision objects, equality and viewer lines.
#include "engine/core/NiAVObject.h"
#include "engine/core/NiCollisionObject.h"

#include "tests/engine/core/SceneTestObjects.h"

namespace
{
using scenetest::SceneTest;
using scenetest::TestController;
using scenetest::TestLeaf;
using scenetest::TestProperty;

using AVObjectTest = SceneTest;

TEST_F(AVObjectTest, RootWorldTransformEqualsItsLocalOne)
{
    NiPointer<TestLeaf> leaf = new TestLeaf;
    EXPECT_EQ(leaf->GetFlags(), 0x0010);
    NiMatrix3 rotation;
    rotation.MakeZRotation(0.5f);
    leaf->SetRotate(rotation);
    leaf->SetTranslate(NiPoint3(1.0f, 2.0f, 3.0f));
    leaf->SetScale(4.0f);
    leaf->Update(0.0f);
    EXPECT_EQ(leaf->GetWorldTransform(), leaf->GetLocalTransform());
}

TEST_F(AVObjectTest, ChildWorldTransformComposesWithItsParent)
{
    NiNodePtr parent = new NiNode;
    parent->SetScale(3.0f);
    parent->SetTranslate(NiPoint3(1.0f, 0.0f, 0.0f));
    NiPointer<TestLeaf> child = new TestLeaf;
    child->SetScale(2.0f);
    child->SetTranslate(NiPoint3(1.0f, 0.0f, 0.0f));
    parent->AttachChild(child);
    parent->Update(0.0f);
    EXPECT_EQ(child->GetWorldTranslate(), NiPoint3(4.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(child->GetWorldScale(), 6.0f);
}

TEST_F(AVObjectTest, GetObjectByNameNeedsANonNullMatchingName)
{
    NiPointer<TestLeaf> unnamed = new TestLeaf;
    EXPECT_EQ(unnamed->GetObjectByName(NiFixedString()), nullptr);
    unnamed->SetName("leaf");
    EXPECT_EQ(unnamed->GetObjectByName(NiFixedString("leaf")), unnamed);
    EXPECT_EQ(unnamed->GetObjectByName(NiFixedString("other")), nullptr);
}

TEST_F(AVObjectTest, PropertiesAttachAtTheHeadAndDetachByObjectOrType)
{
    NiPointer<TestLeaf> leaf = new TestLeaf;
    NiPropertyPtr first = new TestProperty(NiProperty::ALPHA, 1);
    NiPropertyPtr second = new TestProperty(NiProperty::ALPHA, 2);
    NiPropertyPtr zbuffer = new TestProperty(NiProperty::ZBUFFER);
    leaf->AttachProperty(first);
    leaf->AttachProperty(second);
    leaf->AttachProperty(nullptr);
    EXPECT_EQ(leaf->GetPropertyList().GetSize(), 2u);
    EXPECT_EQ(leaf->GetPropertyList().GetTail(), first);
    EXPECT_EQ(leaf->GetProperty(NiProperty::ALPHA), second);
    EXPECT_EQ(leaf->GetProperty(NiProperty::FOG), nullptr);

    leaf->AttachProperty(zbuffer);
    EXPECT_EQ(leaf->RemoveProperty(NiProperty::ALPHA), second);
    EXPECT_EQ(leaf->RemoveProperty(NiProperty::FOG), nullptr);
    EXPECT_EQ(leaf->DetachProperty(zbuffer), zbuffer);
    EXPECT_EQ(leaf->DetachProperty(zbuffer), nullptr);
    EXPECT_EQ(leaf->GetPropertyList().GetSize(), 1u);
    leaf->DetachAllProperties();
    EXPECT_TRUE(leaf->GetPropertyList().IsEmpty());
    EXPECT_EQ(first->GetRefCount(), 1u);
}

struct LeafFlagsCase
{
    bool propertyController;
    bool ownController;
    bool transformController;
    bool transformsIn;
    bool alwaysUpdate;
    bool expectedReturn;
    bool expectedSelective;
    bool expectedRigid;
    uint16_t expectedBits; // bits 1 to 4
};

TEST_F(AVObjectTest, LeafSelectiveUpdateFlags)
{
    const LeafFlagsCase cases[] = {
        {true, false, false, false, false, true, true, true, 0x02 | 0x08 | 0x10},
        {false, false, false, false, false, false, false, true, 0x10},
        {false, false, false, true, false, false, true, true, 0x02 | 0x04 | 0x10},
        {false, true, false, false, false, false, true, true, 0x02 | 0x10},
        {false, true, true, false, false, false, true, false, 0x02 | 0x04 | 0x10},
        {false, false, false, false, true, false, true, false, 0x02 | 0x04 | 0x10},
    };
    for (const LeafFlagsCase& c : cases)
    {
        NiPointer<TestLeaf> leaf = new TestLeaf;
        if (c.alwaysUpdate)
        {
            leaf->SetSelectiveUpdateTransformsOverride(true);
        }
        if (c.propertyController)
        {
            NiPropertyPtr property = new TestProperty(NiProperty::MATERIAL);
            leaf->AttachProperty(property);
            (new TestController)->SetTarget(property);
        }
        if (c.ownController)
        {
            (new TestController(c.transformController))->SetTarget(leaf);
        }
        leaf->SetFlags(static_cast<uint16_t>(leaf->GetFlags() | 0x0E)); // stale bits are rewritten
        bool selective = !c.expectedSelective;
        bool rigid = !c.expectedRigid;
        EXPECT_EQ(leaf->SetSelectiveUpdateFlags(selective, c.transformsIn, rigid), c.expectedReturn);
        EXPECT_EQ(selective, c.expectedSelective);
        EXPECT_EQ(rigid, c.expectedRigid);
        EXPECT_EQ(leaf->GetFlags() & 0x1E, c.expectedBits)
            << c.propertyController << c.ownController << c.transformController << c.transformsIn;
    }
}

TEST_F(AVObjectTest, EqualityIgnoresEveryFlagButAppCulled)
{
    NiPointer<TestLeaf> a = new TestLeaf;
    NiPointer<TestLeaf> b = new TestLeaf;
    b->SetFlags(static_cast<uint16_t>(0xFFFE));
    EXPECT_TRUE(a->IsEqual(b));
    b->SetAppCulled(true);
    EXPECT_FALSE(a->IsEqual(b));
    b->SetAppCulled(false);
    b->SetTranslate(NiPoint3(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(a->IsEqual(b));
    b->SetTranslate(NiPoint3(0.0f, 0.0f, 0.0f));
    a->AttachProperty(new TestProperty(NiProperty::ALPHA, 1));
    EXPECT_FALSE(a->IsEqual(b));
    b->AttachProperty(new TestProperty(NiProperty::ALPHA, 1));
    EXPECT_TRUE(a->IsEqual(b));
}

class CountingObserver : public NiAVObject::BoundObserver
{
public:
    explicit CountingObserver(int* count, int* deleted) : m_count(count), m_deleted(deleted) {}
    ~CountingObserver() override { ++*m_deleted; }
    void OnBoundChanged(NiAVObject*) override { ++*m_count; }

private:
    int* m_count;
    int* m_deleted;
};

TEST_F(AVObjectTest, BoundObserversAreToldOfChangesAndDeletedWithTheirObject)
{
    int notified = 0;
    int deleted = 0;
    {
        NiNodePtr node = new NiNode;
        NiPointer<TestLeaf> leaf = new TestLeaf(1.0f);
        node->AttachChild(leaf);
        auto* observer = new CountingObserver(&notified, &deleted);
        node->AddBoundObserver(observer);
        EXPECT_EQ(observer->GetOwner(), node);

        node->Update(0.0f);
        EXPECT_EQ(notified, 1);
        node->Update(0.0f); // unchanged bound
        EXPECT_EQ(notified, 1);
        leaf->SetTranslate(NiPoint3(5.0f, 0.0f, 0.0f));
        leaf->Update(0.0f); // upward pass through the node
        EXPECT_EQ(notified, 2);

        auto* removed = new CountingObserver(&notified, &deleted);
        node->AddBoundObserver(removed);
        node->RemoveBoundObserver(removed);
        EXPECT_EQ(removed->GetOwner(), nullptr);
        delete removed;
        EXPECT_EQ(deleted, 1);
    }
    EXPECT_EQ(deleted, 2);
}

class TestCollision : public NiCollisionObject
{
    NiDeclareRTTI;

public:
    void UpdateWorldData() override { ++m_worldUpdates; }
    void RecreateWorldData() override {}
    int m_worldUpdates = 0;
};
NiImplementRTTI(TestCollision, NiCollisionObject);

TEST_F(AVObjectTest, CollisionObjectLinksBothWaysAndFollowsWorldUpdates)
{
    NiPointer<TestLeaf> leaf = new TestLeaf;
    NiPointer<TestCollision> collision = new TestCollision;
    leaf->SetCollisionObject(collision);
    EXPECT_EQ(collision->GetSceneObject(), leaf);
    collision->SetSceneObject(leaf); // consistent already: nothing more
    EXPECT_EQ(leaf->GetCollisionObject(), collision);
    EXPECT_EQ(collision->GetRefCount(), 2u);
    leaf->Update(0.0f);
    EXPECT_EQ(collision->m_worldUpdates, 1);

    NiPointer<TestCollision> other = new TestCollision;
    EXPECT_FALSE(collision->IsEqual(other));
    NiPointer<TestLeaf> otherLeaf = new TestLeaf;
    other->SetSceneObject(otherLeaf);
    EXPECT_EQ(otherLeaf->GetCollisionObject(), other);
    EXPECT_TRUE(collision->IsEqual(other));
}

TEST_F(AVObjectTest, ViewerLinesListFlagsAndProperties)
{
    NiPointer<TestLeaf> leaf = new TestLeaf;
    leaf->AttachProperty(new TestProperty(NiProperty::ALPHA));
    auto lines = scenetest::TakeViewerStrings(leaf);
    EXPECT_TRUE(scenetest::Contains(lines, "--- NiAVObject ---"));
    EXPECT_TRUE(scenetest::Contains(lines, "m_bAppCulled = false"));
    EXPECT_TRUE(scenetest::Contains(lines, "m_localTranslate = (0,0,0)"));
    EXPECT_TRUE(scenetest::Contains(lines, "m_localRotate = ((1,0,0),(0,1,0),(0,0,1))"));
    EXPECT_TRUE(scenetest::Contains(lines, "m_kWorldBound = (0, 0, 0) , 0"));
    EXPECT_TRUE(scenetest::Contains(lines, "SelUpdateRigid = true"));
    bool propertyLine = false;
    for (const std::string& line : lines)
    {
        propertyLine = propertyLine || line.rfind("TestProperty = 0x", 0) == 0;
    }
    EXPECT_TRUE(propertyLine);
}
} // namespace
