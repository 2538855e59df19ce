// Collision data: its block in old and current numbering, byte-exact saving inside a scene file,
// refused volumes, the world volume and vertex caches, triangles, cloning and comparison.
#include "engine/collision/NiCollisionData.h"

#include "engine/collision/NiBoxBV.h"
#include "engine/collision/NiCollisionLibrary.h"
#include "engine/collision/NiSphereBV.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemStream.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiTriStrips.h"
#include "engine/core/NiTriStripsData.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class CollisionDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiCollisionLibrary::StaticSetup();
        NiInit(nullptr);
    }
    void TearDown() override { NiShutdown(); }

    // A collision data block read at the given version; the stream's state in `corrupt`.
    static NiPointer<NiCollisionData> ReadBlock(const std::vector<uint8_t>& bytes, uint32_t version,
                                                bool* corrupt = nullptr)
    {
        NiMemStream memory(bytes.data(), static_cast<uint32_t>(bytes.size()));
        NiStream stream;
        stream.SetFileVersion(version);
        stream.SetInputStream(&memory);
        NiPointer<NiCollisionData> data = new NiCollisionData;
        data->LoadBinary(stream);
        if (corrupt != nullptr)
        {
            *corrupt = stream.IsCorrupt();
        }
        stream.SetInputStream(nullptr);
        return data;
    }

    static std::vector<uint8_t> Block(uint32_t mode, bool withSphere)
    {
        niftest::NifBytes bytes;
        bytes.U32(0).U32(NiCollisionData::PROPAGATE_ALWAYS).U32(mode).U8(withSphere ? 1 : 0);
        if (withSphere)
        {
            bytes.U32(0).F32(0).F32(0).F32(0).F32(1.0f);
        }
        return bytes.Get();
    }
};

constexpr uint32_t kOldVersion = 0x14020007;
constexpr uint32_t kNewVersion = 0x14030009;

TEST_F(CollisionDataTest, ModesOfOlderFilesAreRenumbered)
{
    struct Case
    {
        uint32_t version;
        uint32_t stored;
        NiCollisionData::CollisionMode expected;
    };
    const Case cases[] = {
        {kOldVersion, 0, NiCollisionData::USE_OBB},     {kOldVersion, 1, NiCollisionData::USE_TRI},
        {kOldVersion, 2, NiCollisionData::USE_ABV},     {kOldVersion, 3, NiCollisionData::NOTEST},
        {kOldVersion, 4, NiCollisionData::USE_NIBOUND}, {kOldVersion, 9, NiCollisionData::NOTEST},
        {kNewVersion, 2, NiCollisionData::USE_TRI},     {0x14030005, 4, NiCollisionData::USE_ABV},
    };
    for (const Case& c : cases)
    {
        bool corrupt = true;
        NiPointer<NiCollisionData> data = ReadBlock(Block(c.stored, false), c.version, &corrupt);
        EXPECT_FALSE(corrupt);
        EXPECT_EQ(data->GetCollisionMode(), c.expected) << std::hex << c.version << " " << c.stored;
        EXPECT_EQ(data->GetModelSpaceABV(), nullptr);
    }
}

TEST_F(CollisionDataTest, AVolumeLoadsWithADefaultWorldVolumeOfItsKind)
{
    // Scene link 0, always propagate, old mode 2, a unit sphere at (5, 0, 0).
    niftest::NifBytes block;
    block.U32(0).U32(2).U32(2).U8(1).U32(0).F32(5.0f).F32(0).F32(0).F32(1.0f);
    ASSERT_EQ(block.Size(), 33u);
    bool corrupt = true;
    NiPointer<NiCollisionData> data = ReadBlock(block.Get(), kOldVersion, &corrupt);
    EXPECT_FALSE(corrupt);
    EXPECT_EQ(data->GetCollisionMode(), NiCollisionData::USE_ABV);
    EXPECT_EQ(data->GetPropagationMode(), NiCollisionData::PROPAGATE_ALWAYS);
    ASSERT_NE(data->GetModelSpaceABV(), nullptr);
    ASSERT_NE(data->GetWorldSpaceABV(), nullptr);
    EXPECT_EQ(data->GetWorldSpaceABV()->Type(), NiBoundingVolume::SPHERE_BV);
    EXPECT_EQ(static_cast<NiSphereBV*>(data->GetModelSpaceABV())->GetRadius(), 1.0f);
    // Default contents until the first world update.
    const NiSphereBV fresh;
    EXPECT_TRUE(data->GetWorldSpaceABV()->IsEqual(fresh));
}

TEST_F(CollisionDataTest, AnUnknownOrTruncatedVolumeFailsTheLoad)
{
    niftest::NifBytes unknown;
    unknown.U32(0).U32(2).U32(2).U8(1).U32(7).F32(1.0f);
    bool corrupt = false;
    NiPointer<NiCollisionData> data = ReadBlock(unknown.Get(), kNewVersion, &corrupt);
    EXPECT_TRUE(corrupt);
    EXPECT_EQ(data->GetModelSpaceABV(), nullptr);

    std::vector<uint8_t> truncated = Block(2, true);
    truncated.resize(truncated.size() - 3);
    corrupt = false;
    data = ReadBlock(truncated, kNewVersion, &corrupt);
    EXPECT_TRUE(corrupt);
}

TEST_F(CollisionDataTest, ASceneFileWithCollisionDataRoundTripsByteForByte)
{
    NiPointer<NiNode> root = new NiNode;
    NiPointer<NiNode> child = new NiNode;
    root->AttachChild(child);
    NiCollisionData* rootData = new NiCollisionData(root);
    rootData->SetPropagationMode(NiCollisionData::PROPAGATE_ON_SUCCESS);
    rootData->SetCollisionMode(NiCollisionData::USE_ABV);
    rootData->SetModelSpaceABV(new NiSphereBV(NiPoint3(1, 2, 3), 4.0f));
    NiCollisionData* childData = new NiCollisionData(child);
    childData->SetCollisionMode(NiCollisionData::USE_NIBOUND);

    const std::vector<uint8_t> first = niftest::SaveScene({root});
    NiStream stream;
    NiMemStream memory(first.data(), static_cast<uint32_t>(first.size()));
    ASSERT_TRUE(stream.Load(&memory));
    ASSERT_EQ(stream.GetObjectCount(), 1u);
    auto* loaded = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    auto* loadedData = NiDynamicCast(NiCollisionData, loaded->GetCollisionObject());
    ASSERT_NE(loadedData, nullptr);
    EXPECT_EQ(loadedData->GetSceneObject(), loaded);
    EXPECT_EQ(loadedData->GetCollisionMode(), NiCollisionData::USE_ABV);
    EXPECT_EQ(loadedData->GetPropagationMode(), NiCollisionData::PROPAGATE_ON_SUCCESS);
    EXPECT_TRUE(loadedData->IsEqual(rootData));
    EXPECT_EQ(niftest::SaveScene({loaded}), first);
}

TEST_F(CollisionDataTest, WorldVolumeFollowsTheSceneObjectAndNullRemovesBoth)
{
    NiPointer<NiNode> node = new NiNode;
    node->SetTranslate(NiPoint3(10, 0, 0));
    node->Update(0.0f);
    NiCollisionData* data = new NiCollisionData(node);
    data->SetModelSpaceABV(new NiSphereBV(NiPoint3(1, 0, 0), 1.0f));
    EXPECT_EQ(static_cast<NiSphereBV*>(data->GetWorldSpaceABV())->GetCenter(), NiPoint3(11, 0, 0));
    node->SetTranslate(NiPoint3(20, 0, 0));
    node->Update(0.0f);
    data->UpdateWorldData();
    EXPECT_EQ(static_cast<NiSphereBV*>(data->GetWorldSpaceABV())->GetCenter(), NiPoint3(21, 0, 0));
    EXPECT_TRUE(data->GetWorldVerticesNeedUpdate());
    data->SetModelSpaceABV(nullptr);
    EXPECT_EQ(data->GetModelSpaceABV(), nullptr);
    EXPECT_EQ(data->GetWorldSpaceABV(), nullptr);
}

TEST_F(CollisionDataTest, EqualityComparesModesAndVolumeKindsOnly)
{
    NiPointer<NiCollisionData> a = new NiCollisionData;
    NiPointer<NiCollisionData> b = new NiCollisionData;
    NiBox small;
    NiBox large;
    large.m_afExtent[0] = 9.0f;
    a->SetModelSpaceABV(new NiBoxBV(small));
    b->SetModelSpaceABV(new NiBoxBV(large));
    EXPECT_TRUE(a->IsEqual(b));
    b->SetModelSpaceABV(new NiSphereBV);
    EXPECT_FALSE(a->IsEqual(b));
    b->SetModelSpaceABV(new NiBoxBV(large));
    b->SetCollisionMode(NiCollisionData::USE_TRI);
    EXPECT_FALSE(a->IsEqual(b));
}

TEST_F(CollisionDataTest, CachesAndTrianglesOfAShapeAndAStripWithRepeatedVertices)
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                             NiPoint3(1, 1, 0)};
    const std::vector<uint16_t> list = {0, 1, 2, 2, 1, 3};
    NiPointer<NiTriShape> shape =
        new NiTriShape(new NiTriShapeData(4, geomtest::EngineArray(positions), nullptr, nullptr, nullptr, 0,
                                          0, 2, geomtest::EngineArray(list)));
    shape->SetTranslate(NiPoint3(0, 0, 5));
    shape->Update(0.0f);
    NiCollisionData* data = new NiCollisionData(shape);
    data->SetCollisionMode(NiCollisionData::USE_TRI);
    EXPECT_EQ(shape->GetModelData()->GetKeepFlags() & NiCollisionData::kTriangleKeepFlags,
              NiCollisionData::kTriangleKeepFlags);
    NiPoint3* p0 = nullptr;
    NiPoint3* p1 = nullptr;
    NiPoint3* p2 = nullptr;
    EXPECT_FALSE(data->GetWorldTriangle(0, p0, p1, p2));
    data->CreateWorldVertices();
    data->UpdateWorldVertices();
    EXPECT_EQ(data->GetWorldVertexCount(), 4u);
    EXPECT_EQ(data->GetTriangleCount(), 2u);
    ASSERT_TRUE(data->GetWorldTriangle(1, p0, p1, p2));
    EXPECT_EQ(*p0, NiPoint3(0, 1, 5));
    EXPECT_EQ(*p2, NiPoint3(1, 1, 5));
    // No normals in the data: no normal cache.
    data->CreateWorldNormals();
    EXPECT_EQ(data->GetWorldNormals(), nullptr);

    const std::vector<uint16_t> lengths = {5};
    const std::vector<uint16_t> strip = {0, 1, 1, 2, 3};
    NiPointer<NiTriStrips> strips = new NiTriStrips(
        new NiTriStripsData(4, geomtest::EngineArray(positions), nullptr, nullptr, nullptr, 0, 0, 3, 1,
                            geomtest::EngineArray(lengths), geomtest::EngineArray(strip)));
    strips->Update(0.0f);
    NiCollisionData* stripData = new NiCollisionData(strips);
    stripData->CreateWorldVertices();
    stripData->UpdateWorldVertices();
    EXPECT_FALSE(stripData->GetWorldTriangle(0, p0, p1, p2));
    EXPECT_EQ(p0, nullptr);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(p2, nullptr);
    EXPECT_TRUE(stripData->GetWorldTriangle(2, p0, p1, p2));
}

TEST_F(CollisionDataTest, ACloneCopiesModesAndVolumeButNotVelocities)
{
    NiPointer<NiCollisionData> data = new NiCollisionData;
    data->SetCollisionMode(NiCollisionData::USE_ABV);
    data->SetPropagationMode(NiCollisionData::PROPAGATE_NEVER);
    data->SetModelSpaceABV(new NiSphereBV(NiPoint3(1, 1, 1), 2.0f));
    data->SetWorldVelocity(NiPoint3(3, 0, 0));
    NiCloningProcess cloning;
    NiPointer<NiObject> clone = data->CreateClone(cloning);
    auto* copy = NiDynamicCast(NiCollisionData, clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEqual(data));
    EXPECT_NE(copy->GetModelSpaceABV(), data->GetModelSpaceABV());
    EXPECT_EQ(copy->GetWorldVelocity(), NiPoint3::ZERO);
}

TEST_F(CollisionDataTest, TheNearestCollidingAncestor)
{
    NiPointer<NiNode> top = new NiNode;
    NiPointer<NiNode> middle = new NiNode;
    NiPointer<NiNode> leaf = new NiNode;
    top->AttachChild(middle);
    middle->AttachChild(leaf);
    EXPECT_EQ(NiCollisionData::FindCollidingAncestor(leaf), nullptr);
    new NiCollisionData(top);
    EXPECT_EQ(NiCollisionData::FindCollidingAncestor(leaf), top);
    EXPECT_EQ(NiCollisionData::FindCollidingAncestor(nullptr), nullptr);
}
} // namespace
