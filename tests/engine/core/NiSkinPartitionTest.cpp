// Skin partitions: the whole-mesh and general builds, joining partitions, and the file form.
#include "engine/core/NiSkinPartition.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiTriStripsData.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"
#include "tests/support/SkinBuilder.h"

#include <gtest/gtest.h>

namespace
{
using geomtest::EngineArray;
using skintest::BoneSpec;
using skintest::MakeSkinData;

class SkinPartitionTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

NiTriShapeDataPtr MakeMesh(const std::vector<NiPoint3>& positions, const std::vector<uint16_t>& triangles)
{
    return new NiTriShapeData(static_cast<uint16_t>(positions.size()), EngineArray(positions), nullptr,
                              nullptr, nullptr, 0, 0, static_cast<uint16_t>(triangles.size() / 3),
                              EngineArray(triangles));
}

std::vector<float> Row(const NiSkinPartition::Partition& p, uint32_t vertex)
{
    return std::vector<float>(p.m_pfWeights + vertex * p.m_usBonesPerVertex,
                              p.m_pfWeights + (vertex + 1) * p.m_usBonesPerVertex);
}

void ExpectRow(const NiSkinPartition::Partition& p, uint32_t vertex, const std::vector<float>& expected)
{
    const std::vector<float> row = Row(p, vertex);
    ASSERT_EQ(row.size(), expected.size());
    for (size_t i = 0; i < row.size(); ++i)
    {
        EXPECT_NEAR(row[i], expected[i], 1e-5f) << "vertex " << vertex << " slot " << i;
    }
}

template <class T> std::vector<T> Span(const T* values, size_t count)
{
    return std::vector<T>(values, values + count);
}

BoneSpec Bone(std::vector<std::pair<uint16_t, float>> weights)
{
    return BoneSpec{std::move(weights), NiTransform()};
}

TEST_F(SkinPartitionTest, FewBonesMakeOneWholeMeshPartition)
{
    NiTriShapeDataPtr mesh = MakeMesh(geomtest::SquarePositions(), geomtest::SquareTriangles());
    NiSkinDataPtr skin =
        MakeSkinData({Bone({{0, 0.5f}, {1, 1.0f}}), Bone({{0, 0.5f}, {2, 1.0f}}), Bone({{3, 0.5f}})},
                     geomtest::SquarePositions());
    NiSkinPartitionPtr partition = new NiSkinPartition;
    ASSERT_TRUE(partition->MakePartitions(mesh, skin, 4, false));
    ASSERT_EQ(partition->GetPartitionCount(), 1u);
    const NiSkinPartition::Partition& p = partition->GetPartitions()[0];
    EXPECT_EQ(Span(p.m_pusBones, p.m_usBones), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(p.m_usBonesPerVertex, 4);
    EXPECT_EQ(p.m_usStrips, 0);
    EXPECT_EQ(Span(p.m_pusVertexMap, 4), (std::vector<uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(Span(p.m_pusTriList, 6), geomtest::SquareTriangles());
    EXPECT_EQ(Row(p, 0), (std::vector<float>{0.5f, 0.5f, 0.0f, 0.0f}));
    EXPECT_EQ(Span(p.m_pucBonePalette, 4), (std::vector<uint8_t>{0, 1, 0, 0}));
    // A lone weight of 0.5 is scaled up to 1.
    EXPECT_EQ(Row(p, 3), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(p.m_pucBonePalette[12], 2);
}

TEST_F(SkinPartitionTest, FiveEqualWeightsKeepFourOfAQuarter)
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)};
    std::vector<BoneSpec> bones;
    for (int b = 0; b < 5; ++b)
    {
        bones.push_back(Bone({{0, 0.2f}, {1, 0.2f}, {2, 0.2f}}));
    }
    NiSkinDataPtr skin = MakeSkinData(bones, positions);
    // As triangle-list data (one whole-mesh partition) and as strips (the general build).
    NiTriBasedGeomDataPtr meshes[] = {
        static_cast<NiTriBasedGeomData*>(MakeMesh(positions, {0, 1, 2})),
        new NiTriStripsData(3, EngineArray(positions), nullptr, nullptr, nullptr, 0, 0, 1, 1,
                            EngineArray(std::vector<uint16_t>{3}),
                            EngineArray(std::vector<uint16_t>{0, 1, 2})),
    };
    for (NiTriBasedGeomData* mesh : meshes)
    {
        NiSkinPartitionPtr partition = new NiSkinPartition;
        ASSERT_TRUE(partition->MakePartitions(mesh, skin, 8, false));
        ASSERT_EQ(partition->GetPartitionCount(), 1u);
        const NiSkinPartition::Partition& p = partition->GetPartitions()[0];
        for (uint32_t v = 0; v < 3; ++v)
        {
            for (float w : Row(p, v))
            {
                EXPECT_FLOAT_EQ(w, 0.25f);
            }
        }
    }
}

TEST_F(SkinPartitionTest, OverfullTriangleDropsItsWeakestBonesOnSamePositionTwins)
{
    // Vertices 3 and 4 share vertex 0's place; 3 has its bones, 4 has other bones and keeps them.
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                             NiPoint3(0, 0, 0), NiPoint3(0, 0, 0)};
    NiTriShapeDataPtr mesh = MakeMesh(positions, {0, 1, 2, 3, 4, 1});
    NiSkinDataPtr skin =
        MakeSkinData({Bone({{0, 0.9f}, {3, 0.9f}, {4, 0.9f}}), Bone({{0, 0.1f}, {3, 0.1f}, {4, 0.05f}}),
                      Bone({{1, 0.8f}, {4, 0.05f}}), Bone({{1, 0.2f}}), Bone({{2, 0.7f}}), Bone({{2, 0.3f}})},
                     positions);
    NiSkinPartitionPtr partition = new NiSkinPartition;
    ASSERT_TRUE(partition->MakePartitions(mesh, skin, 4, false));
    ASSERT_EQ(partition->GetPartitionCount(), 2u);
    const NiSkinPartition::Partition& first = partition->GetPartitions()[0];
    EXPECT_EQ(Span(first.m_pusBones, first.m_usBones), (std::vector<uint16_t>{0, 2, 4, 5}));
    ExpectRow(first, 0, {1.0f, 0.0f, 0.0f, 0.0f});
    ExpectRow(first, 1, {0.0f, 1.0f, 0.0f, 0.0f});
    ExpectRow(first, 2, {0.0f, 0.0f, 0.7f, 0.3f});
    EXPECT_EQ(first.m_pucBonePalette, nullptr);
    const NiSkinPartition::Partition& second = partition->GetPartitions()[1];
    EXPECT_EQ(Span(second.m_pusBones, second.m_usBones), (std::vector<uint16_t>{0, 1, 2, 0}));
    EXPECT_EQ(Span(second.m_pusVertexMap, 3), (std::vector<uint16_t>{3, 4, 1}));
    ExpectRow(second, 0, {1.0f, 0.0f, 0.0f, 0.0f});
    ExpectRow(second, 1, {0.9f, 0.05f, 0.05f, 0.0f});
    ExpectRow(second, 2, {0.0f, 0.0f, 1.0f, 0.0f});
}

TEST_F(SkinPartitionTest, ContainedBoneSetsShareAPartitionNumberedByFirstUse)
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                             NiPoint3(1, 1, 0)};
    NiTriShapeDataPtr mesh = MakeMesh(positions, {2, 0, 1, 1, 3, 0, 3, 3, 1});
    NiSkinDataPtr skin = MakeSkinData(
        {Bone({}), Bone({{0, 1.0f}, {2, 0.5f}}), Bone({{1, 1.0f}, {2, 0.5f}}), Bone({{3, 1.0f}}), Bone({})},
        positions);
    NiSkinPartitionPtr partition = new NiSkinPartition;
    ASSERT_TRUE(partition->MakePartitions(mesh, skin, 4, true));
    ASSERT_EQ(partition->GetPartitionCount(), 1u);
    const NiSkinPartition::Partition& p = partition->GetPartitions()[0];
    EXPECT_EQ(Span(p.m_pusBones, p.m_usBones), (std::vector<uint16_t>{1, 2, 3, 0}));
    EXPECT_EQ(p.m_usTriangles, 2) << "the degenerate third triangle goes nowhere";
    EXPECT_EQ(Span(p.m_pusVertexMap, p.m_usVertices), (std::vector<uint16_t>{2, 0, 1, 3}));
    EXPECT_EQ(Span(p.m_pusTriList, 6), (std::vector<uint16_t>{0, 1, 2, 2, 3, 1}));
    EXPECT_EQ(Row(p, 0), (std::vector<float>{0.5f, 0.5f, 0.0f, 0.0f}));
    EXPECT_EQ(Span(p.m_pucBonePalette, 8), (std::vector<uint8_t>{0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST_F(SkinPartitionTest, AVertexLosingItsLastBoneFailsTheBuild)
{
    const std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)};
    NiTriShapeDataPtr mesh = MakeMesh(positions, {0, 1, 2});
    NiSkinDataPtr skin = MakeSkinData({Bone({{0, 0.0f}}), Bone({{1, 0.25f}}), Bone({{1, 0.25f}}),
                                       Bone({{1, 0.25f}}), Bone({{1, 0.25f}}), Bone({{2, 1.0f}})},
                                      positions);
    NiSkinPartitionPtr partition = new NiSkinPartition;
    EXPECT_FALSE(partition->MakePartitions(mesh, skin, 4, false));
    EXPECT_EQ(partition->GetPartitionCount(), 0u);
}

// A partition of `vertices` vertices on the given bones with one strip over all of them (or a
// list of one triangle) and two weights per vertex.
NiSkinPartition::Partition* FillPartition(NiSkinPartition::Partition& p, std::vector<uint16_t> bones,
                                          uint16_t vertices, bool strip)
{
    p.m_usBones = static_cast<uint16_t>(bones.size());
    p.m_pusBones = new uint16_t[bones.size()];
    std::copy(bones.begin(), bones.end(), p.m_pusBones);
    p.m_usVertices = vertices;
    p.m_usBonesPerVertex = 2;
    p.m_pusVertexMap = new uint16_t[vertices];
    p.m_pfWeights = new float[vertices * 2];
    p.m_pucBonePalette = new uint8_t[vertices * 2];
    for (uint16_t v = 0; v < vertices; ++v)
    {
        p.m_pusVertexMap[v] = v;
        p.m_pfWeights[2 * v] = 0.75f;
        p.m_pfWeights[2 * v + 1] = 0.25f;
        p.m_pucBonePalette[2 * v] = 1;
        p.m_pucBonePalette[2 * v + 1] = 0;
    }
    p.m_pusTriList = new uint16_t[vertices];
    for (uint16_t v = 0; v < vertices; ++v)
    {
        p.m_pusTriList[v] = v;
    }
    p.m_usTriangles = static_cast<uint16_t>(strip ? vertices - 2 : vertices / 3);
    if (strip)
    {
        p.m_usStrips = 1;
        p.m_pusStripLengths = new uint16_t[1]{vertices};
    }
    return &p;
}

TEST_F(SkinPartitionTest, MergeJoinsStripsKeepingWinding)
{
    NiSkinPartitionPtr partition = new NiSkinPartition;
    auto* parts = new NiSkinPartition::Partition[2];
    FillPartition(parts[0], {4, 7}, 3, true);
    FillPartition(parts[1], {7, 9}, 4, true);
    partition->SetPartitions(2, parts);
    ASSERT_TRUE(partition->MergePartitions(4, 3));
    ASSERT_EQ(partition->GetPartitionCount(), 1u);
    const NiSkinPartition::Partition& p = partition->GetPartitions()[0];
    EXPECT_EQ(Span(p.m_pusBones, p.m_usBones), (std::vector<uint16_t>{4, 7, 9}));
    EXPECT_EQ(p.m_usVertices, 7);
    EXPECT_EQ(p.m_usBonesPerVertex, 3);
    EXPECT_EQ(p.m_usStrips, 1);
    EXPECT_EQ(Span(p.m_pusTriList, p.m_pusStripLengths[0]),
              (std::vector<uint16_t>{0, 1, 2, 2, 3, 3, 3, 4, 5, 6}));
    // Bone 9 (index 1 of the second partition) sits at 2 of the union, bone 7 at 1.
    EXPECT_EQ(Span(p.m_pucBonePalette + 9, 3), (std::vector<uint8_t>{2, 1, 0}));
    EXPECT_EQ(Span(p.m_pfWeights + 9, 3), (std::vector<float>{0.75f, 0.25f, 0.0f}));
    EXPECT_EQ(Span(p.m_pusVertexMap, 7), (std::vector<uint16_t>{0, 1, 2, 0, 1, 2, 3}));
}

TEST_F(SkinPartitionTest, MergeRefusesWhatItCannotJoin)
{
    struct Case
    {
        const char* m_name;
        std::vector<std::vector<uint16_t>> m_bones;
        std::vector<bool> m_strips;
        uint16_t m_maxBones;
        uint16_t m_bonesPerVertex;
        bool m_expected;
    };
    const Case cases[] = {
        {"too many bones for half the palette", {{1, 2, 3}, {4}}, {false, false}, 4, 4, false},
        {"weights per vertex above the limit", {{1, 2}, {3, 4}}, {false, false}, 8, 1, false},
        {"strips mixed with lists", {{1, 2}, {3, 4}}, {true, false}, 8, 4, false},
        {"one partition", {{1, 2}}, {false}, 8, 4, true},
    };
    for (const Case& c : cases)
    {
        NiSkinPartitionPtr partition = new NiSkinPartition;
        auto* parts = new NiSkinPartition::Partition[c.m_bones.size()];
        for (size_t i = 0; i < c.m_bones.size(); ++i)
        {
            FillPartition(parts[i], c.m_bones[i], 3, c.m_strips[i]);
        }
        partition->SetPartitions(static_cast<uint32_t>(c.m_bones.size()), parts);
        EXPECT_EQ(partition->MergePartitions(c.m_maxBones, c.m_bonesPerVertex), c.m_expected) << c.m_name;
    }
    NiSkinPartitionPtr empty = new NiSkinPartition;
    EXPECT_FALSE(empty->MergePartitions(8, 4));
}

TEST_F(SkinPartitionTest, RoundTripsAndRefusesIndicesOutsideItsTables)
{
    NiSkinPartitionPtr partition = new NiSkinPartition;
    auto* parts = new NiSkinPartition::Partition[2];
    FillPartition(parts[0], {4, 7}, 3, true);
    FillPartition(parts[1], {7, 9}, 6, false);
    delete[] parts[1].m_pucBonePalette;
    parts[1].m_pucBonePalette = nullptr;
    partition->SetPartitions(2, parts);
    {
        NiStream stream;
        ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({partition})));
        EXPECT_TRUE(partition->IsEqual(stream.GetObjectAt(0)));
    }
    const struct
    {
        const char* m_name;
        uint16_t* m_field;
        uint16_t m_value;
    } faults[] = {
        {"corner beyond the vertices", &parts[1].m_pusTriList[5], 6},
        {"strip corner beyond the vertices", &parts[0].m_pusTriList[0], 3},
    };
    for (const auto& fault : faults)
    {
        const uint16_t kept = *fault.m_field;
        *fault.m_field = fault.m_value;
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, niftest::SaveScene({partition}))) << fault.m_name;
        *fault.m_field = kept;
    }
    parts[0].m_pucBonePalette[0] = 2;
    NiStream stream;
    EXPECT_FALSE(LoadBytes(stream, niftest::SaveScene({partition}))) << "palette index beyond the bones";
}
} // namespace
