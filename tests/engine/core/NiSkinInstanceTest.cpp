// Skin instances: software skinning, the skinned bound, cloning, viewer lines and the file form,
// including files that store the partition with the skin data.
#include "engine/core/NiSkinInstance.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShape.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"
#include "tests/support/SkinBuilder.h"

#include <cstring>
#include <string>

namespace
{
using skintest::BoneSpec;
using skintest::MakeSkinData;

using SkinInstanceTest = EngineTest;

void ExpectVertexNear(const NiPoint3& actual, const NiPoint3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// A root with two bone nodes; the skin weights vertex 0 half to each bone and vertex 1 fully
// to bone 1; vertex 2 belongs to no bone. Weights naming vertex 9 lie outside a three-vertex
// mesh.
struct Rig
{
    NiNodePtr m_root = new NiNode;
    NiNode* m_bones[2] = {new NiNode, new NiNode};
    NiSkinInstancePtr m_skin;

    Rig()
    {
        m_root->AttachChild(m_bones[0]);
        m_root->AttachChild(m_bones[1]);
        m_bones[0]->SetName("hip");
        m_bones[1]->SetName("arm");
        NiSkinDataPtr data = MakeSkinData(
            {BoneSpec{{{0, 0.5f}, {9, 1.0f}}, NiTransform()},
             BoneSpec{{{0, 0.5f}, {1, 1.0f}}, NiTransform()}},
            {NiPoint3(0, 0, 0), NiPoint3(0, 0, 0), NiPoint3(0, 0, 0), NiPoint3(0, 0, 0), NiPoint3(0, 0, 0),
             NiPoint3(0, 0, 0), NiPoint3(0, 0, 0), NiPoint3(0, 0, 0), NiPoint3(0, 0, 0), NiPoint3(0, 0, 0)});
        NiAVObject* bones[2] = {m_bones[0], m_bones[1]};
        m_skin = new NiSkinInstance(data, m_root, bones);
    }
};

const NiPoint3 kPositions[3] = {NiPoint3(1, 2, 3), NiPoint3(0, 1, 0), NiPoint3(5, 5, 5)};
// Normals, then binormals, then tangents.
const NiPoint3 kNBT[9] = {NiPoint3(0, 0, 2), NiPoint3(0, 3, 0), NiPoint3(1, 1, 1),
                          NiPoint3(2, 0, 0), NiPoint3(0, 0, 1), NiPoint3(1, 0, 0),
                          NiPoint3(0, 2, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)};

TEST_F(SkinInstanceTest, IdentityBonesGiveBackTheInputWithUnitNormals)
{
    Rig rig;
    rig.m_root->Update(0.0f);
    NiPoint3 positions[3];
    NiPoint3 normals[3];
    NiSkinInstance::DeformVertices(positions, kNBT, rig.m_skin, kPositions, 3, normals, nullptr, nullptr, 12);
    ExpectVertexNear(positions[0], kPositions[0], "blended vertex");
    ExpectVertexNear(normals[0], NiPoint3(0, 0, 1), "blended normal");
    ExpectVertexNear(positions[1], kPositions[1], "single-bone vertex");
    ExpectVertexNear(positions[2], NiPoint3(0, 0, 0), "vertex of no bone");
    ExpectVertexNear(normals[2], NiPoint3(0, 0, 0), "normal of no bone");
}

TEST_F(SkinInstanceTest, BoneScaleMovesPositionsButOnlyRotatesDirections)
{
    Rig rig;
    NiMatrix3 quarterTurn; // z by 90 degrees: x -> y
    quarterTurn.MakeZRotation(1.5707964f);
    for (NiNode* bone : rig.m_bones)
    {
        bone->SetScale(2.0f);
        bone->SetRotate(quarterTurn);
    }
    rig.m_root->SetTranslate(NiPoint3(10, 0, 0)); // the skin lives in the root's space
    rig.m_root->Update(0.0f);
    NiPoint3 positions[3];
    NiPoint3 normals[3];
    NiPoint3 binormals[3];
    NiPoint3 tangents[3];
    NiSkinInstance::DeformVertices(positions, kNBT, rig.m_skin, kPositions, 3, normals, binormals, tangents,
                                   12);
    // The engine's z rotation carries y to x and x to -y.
    ExpectVertexNear(positions[1], NiPoint3(2, 0, 0), "scaled and turned");
    ExpectVertexNear(normals[1], NiPoint3(1, 0, 0), "normal turned only");
    ExpectVertexNear(binormals[1], NiPoint3(0, 0, 1), "binormal turned only");
    ExpectVertexNear(tangents[1], NiPoint3(0, -1, 0), "tangent turned only");
}

TEST_F(SkinInstanceTest, TangentsWithoutBinormalsAreLeftAlone)
{
    Rig rig;
    rig.m_root->Update(0.0f);
    NiPoint3 positions[3];
    NiPoint3 normals[3];
    NiPoint3 tangents[3] = {NiPoint3(7, 7, 7), NiPoint3(7, 7, 7), NiPoint3(7, 7, 7)};
    NiSkinInstance::DeformVertices(positions, kNBT, rig.m_skin, kPositions, 3, normals, nullptr, tangents,
                                   12);
    ExpectVertexNear(normals[1], NiPoint3(0, 1, 0), "normal made");
    for (const NiPoint3& t : tangents)
    {
        ExpectVertexNear(t, NiPoint3(7, 7, 7), "tangent untouched");
    }
}

TEST_F(SkinInstanceTest, InterleavedOutputsKeepTheBytesBetweenVectors)
{
    Rig rig;
    rig.m_root->Update(0.0f);
    unsigned char buffer[3 * 32];
    std::memset(buffer, 0xAB, sizeof(buffer));
    auto* positions = reinterpret_cast<NiPoint3*>(buffer);
    auto* normals = reinterpret_cast<NiPoint3*>(buffer + 12);
    NiSkinInstance::DeformVertices(positions, kNBT, rig.m_skin, kPositions, 3, normals, nullptr, nullptr, 32);
    for (int v = 0; v < 3; ++v)
    {
        for (int b = 24; b < 32; ++b)
        {
            EXPECT_EQ(buffer[v * 32 + b], 0xAB) << v << ":" << b;
        }
    }
    NiPoint3 first;
    std::memcpy(&first, buffer, sizeof(first));
    ExpectVertexNear(first, kPositions[0], "first interleaved position");
    std::memcpy(&first, buffer + 32 + 12, sizeof(first));
    ExpectVertexNear(first, NiPoint3(0, 1, 0), "second interleaved normal");
}

TEST_F(SkinInstanceTest, MissingBonesMoveNothing)
{
    Rig rig;
    rig.m_root->Update(0.0f);
    rig.m_skin->SetBone(1, nullptr);
    NiPoint3 positions[3];
    NiSkinInstance::DeformVertices(positions, nullptr, rig.m_skin, kPositions, 3, nullptr, nullptr, nullptr,
                                   12);
    ExpectVertexNear(positions[0], kPositions[0] * 0.5f, "half from the bone that is there");
    ExpectVertexNear(positions[1], NiPoint3(0, 0, 0), "only the missing bone");
}

TEST_F(SkinInstanceTest, ModelBoundMergesSelectiveBonesInSkinSpace)
{
    Rig rig;
    NiSkinData* data = rig.m_skin->GetSkinData();
    data->GetBoneData()[0].m_kBound = NiBound(NiPoint3(0, 0, 0), 1.0f);
    data->GetBoneData()[1].m_kBound = NiBound(NiPoint3(0, 0, 0), 1.0f);
    rig.m_bones[1]->SetTranslate(NiPoint3(4, 0, 0));
    rig.m_root->SetTranslate(NiPoint3(0, 10, 0));
    rig.m_root->Update(0.0f);
    NiBound bound;
    rig.m_bones[1]->SetSelectiveUpdate(false);
    rig.m_skin->UpdateModelBound(bound);
    EXPECT_EQ(bound, NiBound(NiPoint3(0, 0, 0), 1.0f)) << "bone 1 is skipped without the flag";
    rig.m_bones[1]->SetSelectiveUpdate(true);
    rig.m_skin->UpdateModelBound(bound);
    ExpectVertexNear(bound.GetCenter(), NiPoint3(2, 0, 0), "merged centre");
    EXPECT_NEAR(bound.GetRadius(), 3.0f, 1e-5f);
}

TEST_F(SkinInstanceTest, CloningPointsInnerBonesAtTheirClones)
{
    Rig rig;
    NiNodePtr outside = new NiNode;
    rig.m_skin->SetBone(1, outside);
    NiTriShapePtr shape =
        new NiTriShape(3, geomtest::EngineArray(std::vector<NiPoint3>(3)), nullptr, nullptr, nullptr, 0, 0, 1,
                       geomtest::EngineArray(std::vector<uint16_t>{0, 1, 2}));
    shape->SetSkinInstance(rig.m_skin);
    rig.m_root->AttachChild(shape);
    NiNodePtr clone = static_cast<NiNode*>(rig.m_root->Clone());
    auto* clonedShape = static_cast<NiTriShape*>(clone->GetAt(2));
    NiSkinInstance* clonedSkin = clonedShape->GetSkinInstance();
    ASSERT_NE(clonedSkin, nullptr);
    ASSERT_NE(clonedSkin, rig.m_skin);
    EXPECT_EQ(clonedSkin->GetSkinData(), rig.m_skin->GetSkinData());
    EXPECT_EQ(clonedSkin->GetRootParent(), clone);
    EXPECT_EQ(clonedSkin->GetBones()[0], clone->GetAt(0));
    EXPECT_EQ(clonedSkin->GetBones()[1], outside);
}

TEST_F(SkinInstanceTest, ViewerLinesListBonesByName)
{
    Rig rig;
    rig.m_root->SetName("root");
    rig.m_skin->SetBone(0, nullptr);
    NiViewerStringsArray lines;
    rig.m_skin->GetViewerStrings(&lines);
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < lines.GetSize(); ++i)
    {
        texts.emplace_back(lines.GetAt(i));
        NiFree(lines.GetAt(i));
    }
    ASSERT_GE(texts.size(), 5u);
    const std::vector<std::string> tail(texts.end() - 5, texts.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Root Parent = root", "Hardware partitions = 0",
                                              "Bone Count = 2", "    0 = arm", "    1 = <noname>"}));

    NiSkinInstancePtr bare = new NiSkinInstance;
    bare->SetRootParent(rig.m_root);
    NiViewerStringsArray bareLines;
    bare->GetViewerStrings(&bareLines);
    EXPECT_STREQ(bareLines.GetAt(bareLines.GetSize() - 1), "Root Parent = root");
    for (uint32_t i = 0; i < bareLines.GetSize(); ++i)
    {
        NiFree(bareLines.GetAt(i));
    }
}

TEST_F(SkinInstanceTest, SkinnedShapeRoundTripsWithItsBones)
{
    Rig rig;
    NiTriShapePtr shape =
        new NiTriShape(3, geomtest::EngineArray(std::vector<NiPoint3>(3)), nullptr, nullptr, nullptr, 0, 0, 1,
                       geomtest::EngineArray(std::vector<uint16_t>{0, 1, 2}));
    NiSkinPartitionPtr partition = new NiSkinPartition;
    ASSERT_TRUE(partition->MakePartitions(static_cast<NiTriBasedGeomData*>(shape->GetModelData()),
                                          rig.m_skin->GetSkinData(), 4, false));
    rig.m_skin->SetSkinPartition(partition);
    shape->SetSkinInstance(rig.m_skin);
    rig.m_root->AttachChild(shape);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({rig.m_root})));
    auto* root = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(root, nullptr);
    auto* loadedShape = NiDynamicCast(NiTriShape, root->GetAt(2));
    ASSERT_NE(loadedShape, nullptr);
    NiSkinInstance* skin = loadedShape->GetSkinInstance();
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(rig.m_skin->IsEqual(skin));
    EXPECT_EQ(skin->GetRootParent(), root);
    EXPECT_EQ(skin->GetBones()[0], root->GetAt(0));
    EXPECT_EQ(skin->GetBones()[1], root->GetAt(1));
}

TEST_F(SkinInstanceTest, ABoneThatOnlyAStrayNodeHoldsIsLetGo)
{
    // The second bone hangs under a node outside the scene: both go when the load ends.
    Rig rig;
    NiTriShapePtr shape =
        new NiTriShape(3, geomtest::EngineArray(std::vector<NiPoint3>(3)), nullptr, nullptr, nullptr, 0, 0, 1,
                       geomtest::EngineArray(std::vector<uint16_t>{0, 1, 2}));
    shape->SetSkinInstance(rig.m_skin);
    rig.m_root->AttachChild(shape);
    NiNodePtr stray = new NiNode;
    stray->AttachChild(rig.m_bones[1]);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({rig.m_root})));
    auto* root = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(root, nullptr);
    auto* loadedShape = NiDynamicCast(NiTriShape, root->GetAt(2));
    ASSERT_NE(loadedShape, nullptr);
    NiSkinInstance* skin = loadedShape->GetSkinInstance();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetRootParent(), root);
    EXPECT_EQ(skin->GetBones()[0], root->GetAt(0));
    EXPECT_EQ(skin->GetBones()[1], nullptr);
    root->Update(0.0f);
    NiBound bound;
    skin->UpdateModelBound(bound);
}

// A file of the given version holding a skin instance, its skin data and a partition; the
// partition link sits with the data up to 10.1.0.100 and with the instance after it.
std::vector<uint8_t> OldStyleFile(uint32_t version, uint32_t dataBones, uint32_t instanceBones,
                                  uint32_t boneLink)
{
    const bool oldLayout = version <= NiSkinData::kLastVersionWithDataPartition;
    const bool groups = version <= NiObject::kLastVersionWithGroupIndex;
    auto group = [&](niftest::NifBytes& bytes)
    {
        if (groups)
        {
            bytes.U32(0);
        }
    };
    niftest::NifBytes b;
    b.Header(version, 4);
    b.U16(4).Text("NiSkinInstance").Text("NiSkinData").Text("NiSkinPartition").Text("NiNode");
    b.U16(0).U16(1).U16(2).U16(3);
    b.U32(0); // groups
    // Skin instance: [group], data, [partition], root parent, bones.
    group(b);
    b.U32(1);
    if (!oldLayout)
    {
        b.U32(2);
    }
    b.U32(0xFFFFFFFF).U32(instanceBones);
    for (uint32_t i = 0; i < instanceBones; ++i)
    {
        b.U32(boneLink);
    }
    // Skin data: [group], overall transform, bones, [partition], no weights, bone records.
    group(b);
    for (int i = 0; i < 12; ++i)
    {
        b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    }
    b.F32(1.0f).U32(dataBones);
    if (oldLayout)
    {
        b.U32(2);
    }
    b.U8(0);
    for (uint32_t bone = 0; bone < dataBones; ++bone)
    {
        for (int i = 0; i < 12; ++i)
        {
            b.F32(i % 4 == 0 ? 1.0f : 0.0f);
        }
        b.F32(1.0f).F32(0).F32(0).F32(0).F32(0).U16(0);
    }
    // Partition: [group], one empty partition naming bone 0.
    group(b);
    b.U32(1).U16(0).U16(0).U16(1).U16(0).U16(0).U16(0).U8(0).U8(0).U8(0).U8(0);
    // A node of the old layout: [group], name, no extra data, no controller, flags, transform, no
    // properties, no collision object, no children, no effects.
    group(b);
    b.Text("bone").U32(0).U32(0xFFFFFFFF).U16(0x0110).F32(0).F32(0).F32(0);
    for (int i = 0; i < 9; ++i)
    {
        b.F32(i % 4 == 0 ? 1.0f : 0.0f);
    }
    b.F32(1.0f).U32(0).U32(0xFFFFFFFF).U32(0).U32(0);
    b.U32(1).U32(0);
    return b.Get();
}

TEST_F(SkinInstanceTest, OldFilesHandThePartitionFromTheDataToTheInstance)
{
    for (const uint32_t version : {0x0A010064u, 0x0A020000u})
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, OldStyleFile(version, 1, 1, 3)))
            << std::hex << version << " " << stream.GetLastError() << (stream.IsCorrupt() ? " corrupt" : "");
        auto* skin = NiDynamicCast(NiSkinInstance, stream.GetObjectAt(0));
        ASSERT_NE(skin, nullptr);
        EXPECT_NE(skin->GetSkinPartition(), nullptr) << std::hex << version;
        EXPECT_EQ(skin->GetSkinData()->GetSkinPartition(), nullptr);
        EXPECT_EQ(skin->GetBones()[0], nullptr) << "a bone nothing in the file holds is not kept";
    }
}

TEST_F(SkinInstanceTest, BoneLinksAreCheckedAgainstTheData)
{
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, OldStyleFile(0x0A020000u, 1, 1, 0xFFFFFFFF)));
        auto* skin = NiDynamicCast(NiSkinInstance, stream.GetObjectAt(0));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->GetBones()[0], nullptr) << "a null bone link leaves a null bone";
    }
    {
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, OldStyleFile(0x0A020000u, 2, 1, 3))) << "fewer bones than the data";
    }
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, OldStyleFile(0x0A020000u, 0, 0, 3)));
        auto* skin = NiDynamicCast(NiSkinInstance, stream.GetObjectAt(0));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->GetSkinPartition(), nullptr) << "a partition naming bones the data lacks is dropped";
    }
}
} // namespace
