// The collision-object base: the two-way link with its scene object, streaming through scene
// files (including files whose link disagrees with the holder), cloning, comparison, the calls a
// geometry makes when its model changes, and viewer lines.
#include "engine/core/NiCollisionObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiExtraData.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"

#include <string>
#include <vector>

namespace
{
class SphereCollision : public NiCollisionObject
{
    NiDeclareRTTI;

public:
    explicit SphereCollision(NiAVObject* sceneObject = nullptr) : NiCollisionObject(sceneObject) {}

    void UpdateWorldData() override { m_calls.push_back("update"); }
    void RecreateWorldData() override { m_calls.push_back("recreate"); }
    void LoadFixup(uint32_t version, uint32_t reserved) override
    {
        m_fixupVersion = version;
        m_fixupReserved = reserved;
        m_calls.push_back("fixup");
    }
    NiObject* CreateClone(NiCloningProcess& cloning) override
    {
        auto* clone = new SphereCollision;
        CopyMembers(clone, cloning);
        return clone;
    }

    std::vector<std::string> m_calls;
    uint32_t m_fixupVersion = 0;
    uint32_t m_fixupReserved = 0xFFFFFFFF;
};
NiImplementRTTI(SphereCollision, NiCollisionObject);

NiObject* CreateSphereCollision()
{
    return new SphereCollision;
}

class CollisionObjectTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        NiStream::RegisterLoader("SphereCollision", &CreateSphereCollision);
    }
    void TearDown() override
    {
        NiStream::UnregisterLoader("SphereCollision");
        EngineTest::TearDown();
    }

    static bool Load(NiStream& stream, const std::vector<uint8_t>& bytes)
    {
        return stream.Load(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    }
};

TEST_F(CollisionObjectTest, ConstructingWithASceneObjectAttachesToIt)
{
    NiNodePtr node = new NiNode;
    NiPointer<SphereCollision> collision = new SphereCollision(node);
    EXPECT_EQ(node->GetCollisionObject(), collision);
    EXPECT_EQ(collision->GetSceneObject(), node);
    EXPECT_EQ(collision->GetRefCount(), 2u);
}

TEST_F(CollisionObjectTest, SettingTheSameSceneObjectAgainChangesNothing)
{
    NiNodePtr node = new NiNode;
    NiPointer<SphereCollision> collision = new SphereCollision;
    node->SetCollisionObject(collision);
    const uint32_t references = collision->GetRefCount();
    collision->SetSceneObject(node);
    EXPECT_EQ(node->GetCollisionObject(), collision);
    EXPECT_EQ(collision->GetRefCount(), references);
    collision->SetSceneObject(nullptr);
    EXPECT_EQ(collision->GetSceneObject(), nullptr) << "detached";
}

TEST_F(CollisionObjectTest, ASceneObjectRoundTripsWithItsCollisionObject)
{
    NiNodePtr node = new NiNode;
    node->SetName("holder");
    new SphereCollision(node);
    NiStream stream;
    ASSERT_TRUE(Load(stream, niftest::SaveScene({node})));
    auto* loaded = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    auto* collision = NiDynamicCast(SphereCollision, loaded->GetCollisionObject());
    ASSERT_NE(collision, nullptr);
    EXPECT_EQ(collision->GetSceneObject(), loaded);
    EXPECT_EQ(collision->m_fixupVersion, NiStream::kCurrentVersion);
    EXPECT_EQ(collision->m_fixupReserved, 0u);
    EXPECT_TRUE(loaded->IsEqual(node));
}

TEST_F(CollisionObjectTest, ACollisionObjectWithoutSceneObjectSavesLinkMinusOne)
{
    NiPointer<SphereCollision> alone = new SphereCollision;
    const std::vector<uint8_t> bytes = niftest::SaveScene({alone});
    // The record is the link alone, just before the top-level count and link.
    ASSERT_GE(bytes.size(), 12u);
    const size_t at = bytes.size() - 12;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 4),
              std::vector<uint8_t>(4, 0xFF));
    NiStream stream;
    ASSERT_TRUE(Load(stream, bytes));
    auto* loaded = NiDynamicCast(SphereCollision, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetSceneObject(), nullptr);
}

TEST_F(CollisionObjectTest, SavingTheCollisionObjectAloneBringsItsSceneObject)
{
    NiNodePtr node = new NiNode;
    NiPointer<SphereCollision> collision = new SphereCollision(node);
    NiStream stream;
    ASSERT_TRUE(Load(stream, niftest::SaveScene({collision})));
    auto* loaded = NiDynamicCast(SphereCollision, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    // The scene object was read and linked, but nothing keeps it once the load is over; its
    // collision object is then detached rather than left pointing at it.
    EXPECT_EQ(loaded->m_calls, (std::vector<std::string>{"fixup"}));
    EXPECT_EQ(loaded->GetSceneObject(), nullptr);
}

TEST_F(CollisionObjectTest, ASceneObjectGoingAwayOrReplacingItDetachesTheCollisionObject)
{
    NiPointer<SphereCollision> first = new SphereCollision;
    NiPointer<SphereCollision> second = new SphereCollision;
    NiNodePtr node = new NiNode;
    node->SetCollisionObject(first);
    node->SetCollisionObject(second);
    EXPECT_EQ(first->GetSceneObject(), nullptr);
    EXPECT_EQ(second->GetSceneObject(), node);
    node->SetCollisionObject(second);
    EXPECT_EQ(second->GetSceneObject(), node);
    node = nullptr;
    EXPECT_EQ(second->GetSceneObject(), nullptr);
    EXPECT_EQ(second->GetRefCount(), 1u);
}

TEST_F(CollisionObjectTest, AFileLinkNamingAnObjectThatDoesNotHoldItIsNotKept)
{
    // Two nodes; the first saved holds the collision object, whose back link in the file is then
    // changed to name the other node.
    for (bool holderFirst : {true, false})
    {
        SCOPED_TRACE(holderFirst);
        NiNodePtr holder = new NiNode;
        NiNodePtr other = new NiNode;
        holder->SetName("holder");
        other->SetName("other");
        new SphereCollision(holder);
        const std::vector<NiObject*> order =
            holderFirst ? std::vector<NiObject*>{holder, other} : std::vector<NiObject*>{other, holder};
        std::vector<uint8_t> bytes = niftest::SaveScene(order);
        // Records: [holder, collision, other] or [other, holder, collision], then the top-level
        // count and two links.
        const uint32_t holderIndex = holderFirst ? 0 : 1;
        const uint32_t otherIndex = holderFirst ? 2 : 0;
        const size_t at = bytes.size() - 12 - 4 - (holderFirst ? niftest::kEmptyNodeRecordSize : 0);
        ASSERT_EQ(bytes[at], holderIndex);
        bytes[at] = static_cast<uint8_t>(otherIndex);

        NiStream stream;
        ASSERT_TRUE(Load(stream, bytes));
        auto* loadedHolder = static_cast<NiNode*>(stream.GetObjectAt(holderFirst ? 0 : 1));
        auto* loadedOther = static_cast<NiNode*>(stream.GetObjectAt(holderFirst ? 1 : 0));
        ASSERT_EQ(loadedHolder->GetName(), NiFixedString("holder"));
        NiCollisionObject* loaded = loadedHolder->GetCollisionObject();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetSceneObject(), loadedHolder);
        EXPECT_EQ(loadedOther->GetCollisionObject(), nullptr);
    }
}

TEST_F(CollisionObjectTest, CloningGivesTheCloneOfTheSceneObjectANewCollisionObject)
{
    NiNodePtr node = new NiNode;
    NiPointer<SphereCollision> collision = new SphereCollision(node);
    NiCloningProcess cloning;
    NiNodePtr clone = static_cast<NiNode*>(node->Clone(cloning));
    ASSERT_NE(clone, nullptr);
    NiCollisionObject* cloned = clone->GetCollisionObject();
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, collision);
    EXPECT_EQ(cloned->GetSceneObject(), clone);
    EXPECT_EQ(collision->GetSceneObject(), node) << "the source keeps its own link";
    EXPECT_EQ(cloning.FindClone(collision), cloned);
    EXPECT_TRUE(cloned->IsEqual(collision));
}

TEST_F(CollisionObjectTest, EqualOnlyWhenBothOrNeitherHaveASceneObject)
{
    NiNodePtr a = new NiNode;
    NiNodePtr b = new NiNode;
    NiPointer<SphereCollision> withA = new SphereCollision(a);
    NiPointer<SphereCollision> withB = new SphereCollision(b);
    NiPointer<SphereCollision> none1 = new SphereCollision;
    NiPointer<SphereCollision> none2 = new SphereCollision;
    EXPECT_TRUE(withA->IsEqual(withB)) << "the scene objects themselves are not compared";
    EXPECT_TRUE(none1->IsEqual(none2));
    EXPECT_FALSE(withA->IsEqual(none1));
    EXPECT_FALSE(none1->IsEqual(withA));
    NiPointer<NiExtraData> otherClass = new NiExtraData;
    EXPECT_FALSE(none1->IsEqual(otherClass));
}

TEST_F(CollisionObjectTest, ANewModelRebuildsThenUpdatesTheCollisionData)
{
    NiPointer<NiTriShapeData> data = new NiTriShapeData(
        3, geomtest::EngineArray<NiPoint3>({NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)}),
        nullptr, nullptr, nullptr, 0, 0, 1, geomtest::EngineArray<uint16_t>({0, 1, 2}));
    NiPointer<NiTriShape> shape = new NiTriShape;
    NiPointer<SphereCollision> collision = new SphereCollision(shape);
    shape->SetModelData(data);
    EXPECT_EQ(collision->m_calls, (std::vector<std::string>{"recreate", "update"}));
    shape->SetModelData(nullptr);
    EXPECT_EQ(collision->m_calls.size(), 2u) << "null is ignored";
}

TEST_F(CollisionObjectTest, ViewerLinesNameTheClassAndTheSceneObject)
{
    NiPointer<SphereCollision> collision = new SphereCollision;
    NiViewerStringsArray strings;
    collision->GetViewerStrings(&strings);
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < strings.GetSize(); ++i)
    {
        lines.emplace_back(strings.GetAt(i));
        NiFree(strings.GetAt(i));
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "--- NiCollisionObject ---");
    EXPECT_EQ(lines.back().rfind("m_pkSceneObject = ", 0), 0u);
}
} // namespace
