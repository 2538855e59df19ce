#include "tools/assetdb/character/SkinnedGeometryBlock.h"

#include "assetdb/database/Database.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiTriShape.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/SkinBuilder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using geomtest::EngineArray;

uint32_t U32(const uint8_t* block, uint32_t at)
{
    return static_cast<uint32_t>(block[at]) | static_cast<uint32_t>(block[at + 1]) << 8 |
           static_cast<uint32_t>(block[at + 2]) << 16 | static_cast<uint32_t>(block[at + 3]) << 24;
}

uint16_t U16(const uint8_t* block, uint32_t at)
{
    return static_cast<uint16_t>(block[at] | block[at + 1] << 8);
}

float F32(const uint8_t* block, uint32_t at)
{
    return std::bit_cast<float>(U32(block, at));
}

// The block's bytes, after checking its checksum against zlib's.
std::vector<uint8_t> Bytes(const std::unique_ptr<uint8_t[]>& block)
{
    std::vector<uint8_t> bytes(block.get(), block.get() + U32(block.get(), 8));
    std::vector<uint8_t> zeroed = bytes;
    std::memset(zeroed.data() + 12, 0, 4);
    const uLong expected = adler32(adler32(0, nullptr, 0), zeroed.data(), static_cast<uInt>(zeroed.size()));
    EXPECT_EQ(U32(bytes.data(), 12), expected);
    return bytes;
}

NiPointer<NiTriShape> Triangle(const char* name)
{
    NiPointer<NiTriShape> shape =
        new NiTriShape(3, EngineArray(std::vector<NiPoint3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                       EngineArray(std::vector<NiPoint3>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}), nullptr,
                       EngineArray(std::vector<NiPoint2>{{0, 0}, {1, 0}, {0, 1}}), 1, 0, 1,
                       EngineArray(std::vector<uint16_t>{0, 1, 2}));
    shape->SetName(name);
    return shape;
}

uint32_t MeshRecord(const std::vector<uint8_t>& b, uint32_t m)
{
    return U32(b.data(), 28) + tessmor::kSkinnedMeshSize * m;
}

TEST(SkinnedGeometryBlock, AnEmptySceneGivesTheBareHeader)
{
    CorvAssets::Database db;
    NiNodePtr root = new NiNode;
    const std::vector<uint8_t> bytes = Bytes(tessmor::BuildSkinnedGeometry(&db, root));
    const std::vector<uint8_t> expected{0x67, 0x73, 0x53, 0x54, 0x04, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00,
                                        0x00, 0xe6, 0x01, 0x9b, 0x33, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(Bytes(tessmor::BuildSkinnedGeometry(&db, nullptr)), expected);
}

TEST(SkinnedGeometryBlock, AnAttachmentBitIsWrittenUnderTheMeshOfItsLocation)
{
    CorvAssets::Database db;
    NiNodePtr root = new NiNode;
    NiNodePtr hand = new NiNode;
    hand->SetName("L Hand");
    hand->SetTranslate(NiPoint3(0, 0, 4));
    NiNodePtr bit = new NiNode;
    bit->SetName("Bit_LHand3");
    bit->SetTranslate(NiPoint3(1, 2, 3));
    hand->AttachChild(bit);
    root->AttachChild(hand);
    root->AttachChild(Triangle("body:7"));
    root->AttachChild(Triangle("cape:3"));
    root->Update(0.0f);

    const std::vector<uint8_t> b = Bytes(tessmor::BuildSkinnedGeometry(&db, root));
    const uint8_t* p = b.data();
    ASSERT_EQ(U32(p, 16), 1u) << "one bone, the bit's parent";
    const uint32_t bone = U32(p, 20);
    EXPECT_STREQ(reinterpret_cast<const char*>(p + bone + U32(p, bone)), "l hand");
    EXPECT_FLOAT_EQ(F32(p, bone + 4 + 44), 4.0f) << "transform A is the node's world transform";
    EXPECT_FLOAT_EQ(F32(p, bone + 56 + 44), -4.0f) << "transform B its inverse";
    ASSERT_EQ(U32(p, 24), 2u);
    const uint32_t body = MeshRecord(b, 0);
    EXPECT_EQ(U16(p, body), 7);
    EXPECT_EQ(U16(p, body + 24), 1) << "one bit under mesh 7";
    const uint32_t record = body + U32(p, body + 28);
    EXPECT_EQ(U16(p, record), 2) << "bit index";
    EXPECT_EQ(U16(p, record + 2), 0) << "bone";
    EXPECT_FLOAT_EQ(F32(p, record + 4 + 36), 1.0f);
    EXPECT_FLOAT_EQ(F32(p, record + 4 + 44), 3.0f);
    EXPECT_EQ(U16(p, MeshRecord(b, 1) + 24), 0) << "mesh 3 has no bits";

    // Without a mesh of id 7 the bit is written nowhere, and its parent is no bone.
    root->DetachChildAt(1);
    const std::vector<uint8_t> none = Bytes(tessmor::BuildSkinnedGeometry(&db, root));
    EXPECT_EQ(U32(none.data(), 16), 0u);
    EXPECT_EQ(U16(none.data(), MeshRecord(none, 0) + 24), 0);
}

TEST(SkinnedGeometryBlock, UnusableBitNamesHideTheirSubtrees)
{
    CorvAssets::Database db;
    for (const char* name : {"bit_cloak", "bit_cloak0", "bit_nowhere1"})
    {
        NiNodePtr root = new NiNode;
        NiNodePtr bit = new NiNode;
        bit->SetName(name);
        bit->AttachChild(Triangle("inside:28"));
        root->AttachChild(bit);
        root->Update(0.0f);
        const std::vector<uint8_t> b = Bytes(tessmor::BuildSkinnedGeometry(&db, root));
        EXPECT_EQ(U32(b.data(), 24), 0u) << name;
    }
    // A usable one is looked into.
    NiNodePtr root = new NiNode;
    NiNodePtr bit = new NiNode;
    bit->SetName("pbit_cloak1");
    bit->AttachChild(Triangle("inside:28"));
    root->AttachChild(bit);
    root->Update(0.0f);
    const std::vector<uint8_t> b = Bytes(tessmor::BuildSkinnedGeometry(&db, root));
    ASSERT_EQ(U32(b.data(), 24), 1u);
    EXPECT_EQ(U16(b.data(), MeshRecord(b, 0) + 24), 1) << "cloak is location 28";
}

TEST(SkinnedGeometryBlock, MeshIdsComeFromDigitsAfterTheLastColon)
{
    CorvAssets::Database db;
    NiNodePtr root = new NiNode;
    for (const char* name : {"arm", "arm:x1", "a:b:12", "hidden:5"})
    {
        root->AttachChild(Triangle(name));
    }
    root->GetAt(3)->SetAppCulled(true);
    root->Update(0.0f);
    const std::vector<uint8_t> b = Bytes(tessmor::BuildSkinnedGeometry(&db, root));
    ASSERT_EQ(U32(b.data(), 24), 3u) << "the hidden shape is skipped";
    EXPECT_EQ(U16(b.data(), MeshRecord(b, 0)), 0xFFFF);
    EXPECT_EQ(U16(b.data(), MeshRecord(b, 1)), 0xFFFF);
    EXPECT_EQ(U16(b.data(), MeshRecord(b, 2)), 12);
}

TEST(SkinnedGeometryBlock, OneTriangleIsPaddedToAWordAndTheAreasFollowInOrder)
{
    CorvAssets::Database db;
    NiNodePtr root = new NiNode;
    root->AttachChild(Triangle("a:1"));
    root->AttachChild(Triangle("b:2"));
    root->Update(0.0f);
    const std::vector<uint8_t> b = Bytes(tessmor::BuildSkinnedGeometry(&db, root));
    const uint8_t* p = b.data();
    const uint32_t first = MeshRecord(b, 0);
    const uint32_t second = MeshRecord(b, 1);
    EXPECT_EQ(first, 32u);
    EXPECT_EQ(U16(p, first + 2), 3);
    EXPECT_EQ(U32(p, first + 8), 1u);
    const uint32_t vertices = first + U32(p, first + 4);
    EXPECT_EQ(vertices, 32u + 2 * 32u) << "right after the mesh table";
    const uint32_t indices = first + U32(p, first + 12);
    EXPECT_EQ(indices, vertices + 3 * 32u);
    EXPECT_EQ(U16(p, indices + 4), 2);
    EXPECT_EQ(U16(p, indices + 6), 0) << "2 padding bytes";
    EXPECT_EQ(second + U32(p, second + 4), indices + 8);
    EXPECT_EQ(b.size(), indices + 8 + 3 * 32u + 8);
    EXPECT_FLOAT_EQ(F32(p, vertices + 32 + 0), 1.0f) << "second vertex x";
    EXPECT_FLOAT_EQ(F32(p, vertices + 32 + 20), 1.0f) << "second vertex normal z";
    EXPECT_FLOAT_EQ(F32(p, vertices + 32 + 24), 1.0f) << "u";
}

NiPointer<NiTriShape> Skinned(const char* name, NiAVObject* bone, float skinOffset)
{
    NiPointer<NiTriShape> shape = Triangle(name);
    NiTransform skinToBone;
    skinToBone.m_Translate = NiPoint3(skinOffset, 0, 0);
    NiSkinDataPtr skinData =
        skintest::MakeSkinData({{{{0, 1.0f}, {1, 0.0f}, {7, 0.5f}, {2, 0.25f}}, skinToBone}}, {});
    NiAVObject* bones[1] = {bone};
    shape->SetSkinInstance(new NiSkinInstance(skinData, nullptr, bones));
    return shape;
}

TEST(SkinnedGeometryBlock, SkinsShareBonesAndKeepOnlyUsableWeights)
{
    CorvAssets::Database db;
    NiNodePtr root = new NiNode;
    NiNodePtr spine = new NiNode;
    spine->SetName("Spine");
    root->AttachChild(spine);
    root->AttachChild(Skinned("torso:0", spine, 1.0f));
    root->AttachChild(Skinned("legs:3", spine, 2.0f));
    root->Update(0.0f);
    const std::vector<uint8_t> b = Bytes(tessmor::BuildSkinnedGeometry(&db, root));
    const uint8_t* p = b.data();
    ASSERT_EQ(U32(p, 16), 1u);
    EXPECT_FLOAT_EQ(F32(p, 32 + 4 + 36), 2.0f) << "the last skin's skin-to-bone transform";
    EXPECT_FLOAT_EQ(F32(p, 32 + 56 + 36), -2.0f);
    const uint32_t mesh = MeshRecord(b, 0);
    ASSERT_EQ(U32(p, mesh + 16), 1u);
    const uint32_t list = mesh + U32(p, mesh + 20);
    EXPECT_EQ(U16(p, list), 0);
    ASSERT_EQ(U16(p, list + 2), 2) << "weight 0 and vertex 7 dropped";
    const uint32_t entries = list + U32(p, list + 4);
    EXPECT_EQ(U32(p, entries), 0u);
    EXPECT_FLOAT_EQ(F32(p, entries + 4), 1.0f);
    EXPECT_EQ(U32(p, entries + 8), 2u);
    EXPECT_FLOAT_EQ(F32(p, entries + 12), 0.25f);
}

TEST(SkinnedGeometryBlock, AHeldNodeMovesUnskinnedMeshesIntoItsSpace)
{
    CorvAssets::Database db;
    NiNodePtr root = new NiNode;
    NiNodePtr held = new NiNode;
    held->SetName("held");
    held->SetTranslate(NiPoint3(1, 0, 0));
    root->AttachChild(held);
    NiPointer<NiTriShape> sword = Triangle("sword:1");
    NiMatrix3 turn;
    turn.MakeZRotation(1.5707964f);
    sword->SetRotate(turn);
    root->AttachChild(sword);
    NiNodePtr bone = new NiNode;
    bone->SetName("Hand");
    root->AttachChild(bone);
    root->AttachChild(Skinned("glove:2", bone, 0.0f));
    root->Update(0.0f);
    const std::vector<uint8_t> b = Bytes(tessmor::BuildSkinnedGeometry(&db, root));
    const uint8_t* p = b.data();
    const uint32_t mesh = MeshRecord(b, 0);
    const uint32_t v = mesh + U32(p, mesh + 4);
    // In the held node's space (world minus (1, 0, 0)): the first vertex, at the world origin,
    // is at (-1, 0, 0); the second, turned a quarter round to (0, +-1, 0), at (-1, +-1, 0).
    EXPECT_NEAR(F32(p, v + 0), -1.0f, 1e-6f);
    EXPECT_NEAR(F32(p, v + 4), 0.0f, 1e-6f);
    EXPECT_NEAR(F32(p, v + 32 + 0), -1.0f, 1e-6f);
    EXPECT_NEAR(std::abs(F32(p, v + 32 + 4)), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(F32(p, v + 20), 1.0f) << "normals stay";
    const uint32_t glove = MeshRecord(b, 1);
    const uint32_t g = glove + U32(p, glove + 4);
    EXPECT_FLOAT_EQ(F32(p, g + 32 + 0), 1.0f) << "a skinned mesh is written as it is";
}

TEST(SkinnedGeometryBlock, SwappingEachRecordTwiceRestoresIt)
{
    uint8_t record[tessmor::kSkinnedBoneSize];
    for (uint32_t i = 0; i < sizeof record; ++i)
    {
        record[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    using Swap = void (*)(uint8_t*);
    struct Case
    {
        Swap swap;
        uint32_t size;
        uint32_t untouchedFrom; // bytes [untouchedFrom, untouchedFrom + 2) stay; size when none
    };
    for (const Case c : {Case{tessmor::SwapSkinnedHeader, 32, 32}, Case{tessmor::SwapSkinnedBone, 108, 108},
                         Case{tessmor::SwapSkinnedMesh, 32, 26}, Case{tessmor::SwapSkinnedWeightList, 8, 8},
                         Case{tessmor::SwapSkinnedWeightEntry, 8, 8},
                         Case{tessmor::SwapSkinnedVertex, 32, 32}, Case{tessmor::SwapSkinnedBit, 56, 56}})
    {
        uint8_t copy[tessmor::kSkinnedBoneSize];
        std::memcpy(copy, record, sizeof copy);
        c.swap(copy);
        EXPECT_NE(std::memcmp(copy, record, 2), 0) << c.size;
        EXPECT_EQ(std::memcmp(copy + c.size, record + c.size, sizeof copy - c.size), 0)
            << "only its own bytes";
        if (c.untouchedFrom < c.size)
        {
            EXPECT_EQ(std::memcmp(copy + c.untouchedFrom, record + c.untouchedFrom, 2), 0);
        }
        c.swap(copy);
        EXPECT_EQ(std::memcmp(copy, record, sizeof copy), 0) << c.size;
    }
}
} // namespace
