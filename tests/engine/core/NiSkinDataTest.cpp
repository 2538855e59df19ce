// Skin data: weight sorting and merging, vertex remapping, bone bounds and the file form.
#include "engine/core/NiSkinData.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiStream.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/NifLoad.h"
#include "tests/support/SkinBuilder.h"

#include <gtest/gtest.h>

namespace
{
using skintest::BoneSpec;
using skintest::MakeSkinData;
using skintest::Pairs;
using Pairs_t = std::vector<std::pair<uint16_t, float>>;

class SkinDataTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

TEST_F(SkinDataTest, SortAndMergeFoldsRepeatedVerticesAndSortsTheRest)
{
    struct Case
    {
        Pairs_t m_in;
        Pairs_t m_out;
        bool m_sameArray;
    };
    const Case cases[] = {
        {{{5, 0.25f}, {2, 0.5f}, {5, 0.25f}}, {{2, 0.5f}, {5, 0.5f}}, false},
        {{{7, 1.0f}, {3, 0.5f}}, {{3, 0.5f}, {7, 1.0f}}, true},
        {{}, {}, true},
    };
    for (const Case& c : cases)
    {
        NiSkinDataPtr data = MakeSkinData({BoneSpec{c.m_in, NiTransform()}}, {});
        NiSkinData::BoneVertData* before = data->GetBoneData()[0].m_pkBoneVertData;
        data->SortAndMergeWeights();
        EXPECT_EQ(Pairs(data->GetBoneData()[0]), c.m_out);
        EXPECT_EQ(data->GetBoneData()[0].m_usVerts, c.m_out.size());
        EXPECT_EQ(data->GetBoneData()[0].m_pkBoneVertData == before, c.m_sameArray);
    }
}

TEST_F(SkinDataTest, RemapVerticesDropsNegativeEntriesAndAlwaysReplacesTheArray)
{
    NiSkinDataPtr data =
        MakeSkinData({BoneSpec{{{4, 0.5f}, {1, 0.5f}}, NiTransform()}, BoneSpec{{{4, 1.0f}}, NiTransform()},
                      BoneSpec{{{2, 1.0f}}, NiTransform()}},
                     {});
    const int32_t table[] = {0, 3, 2, 1, -1};
    NiSkinData::BoneVertData* before = data->GetBoneData()[2].m_pkBoneVertData;
    data->RemapVertices(table);
    EXPECT_EQ(Pairs(data->GetBoneData()[0]), (Pairs_t{{3, 0.5f}}));
    EXPECT_EQ(data->GetBoneData()[1].m_usVerts, 0);
    EXPECT_NE(data->GetBoneData()[1].m_pkBoneVertData, nullptr);
    EXPECT_EQ(Pairs(data->GetBoneData()[2]), (Pairs_t{{2, 1.0f}}));
    EXPECT_NE(data->GetBoneData()[2].m_pkBoneVertData, before);
}

TEST_F(SkinDataTest, BoneBoundsAreCarriedIntoBoneSpace)
{
    NiTransform moved;
    moved.m_fScale = 2.0f;
    moved.m_Translate = NiPoint3(1, 0, 0);
    NiTransform shifted;
    shifted.m_Translate = NiPoint3(0, 5, 0);
    NiTransform scaled;
    scaled.m_fScale = 3.0f;
    const std::vector<NiPoint3> vertices = {NiPoint3(0, 0, 0), NiPoint3(2, 0, 0), NiPoint3(0, 0, 0)};
    NiSkinDataPtr data = MakeSkinData({BoneSpec{{{0, 1.0f}}, moved}, BoneSpec{{}, shifted, false},
                                       BoneSpec{{{0, 1.0f}, {1, 1.0f}}, scaled}},
                                      vertices);
    const NiSkinData::BoneData* bones = data->GetBoneData();
    EXPECT_EQ(bones[0].m_kBound, NiBound(NiPoint3(1, 0, 0), 0.0f));
    EXPECT_EQ(bones[1].m_kBound, NiBound(NiPoint3(0, 5, 0), 0.0f));
    EXPECT_EQ(bones[2].m_kBound, NiBound(NiPoint3(3, 0, 0), 3.0f));
}

TEST_F(SkinDataTest, RoundTripsThroughAFile)
{
    NiTransform overall;
    overall.m_Translate = NiPoint3(1, 2, 3);
    overall.m_fScale = 0.5f;
    NiSkinDataPtr data =
        MakeSkinData({BoneSpec{{{0, 0.25f}, {1, 0.75f}}, NiTransform()}, BoneSpec{{{2, 1.0f}}, overall}},
                     {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0)}, overall);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, niftest::SaveScene({data})));
    ASSERT_EQ(stream.GetObjectCount(), 1u);
    EXPECT_TRUE(data->IsEqual(stream.GetObjectAt(0)));
}

TEST_F(SkinDataTest, BoneAndWeightCountsBeyondTheFileFailTheLoad)
{
    NiSkinDataPtr data = MakeSkinData({BoneSpec{{{0, 1.0f}}, NiTransform()}}, {NiPoint3(0, 0, 0)});
    std::vector<uint8_t> bytes = niftest::SaveScene({data});
    // The record is the last before the top-level list; its bone count follows the 52-byte
    // overall transform and its one bone's weight count sits 8 bytes before the record's end.
    const size_t recordSize = 52 + 4 + 1 + 52 + 16 + 2 + 6;
    const size_t recordStart = bytes.size() - 8 - recordSize;
    for (const size_t field : {recordStart + 52, recordStart + recordSize - 8})
    {
        std::vector<uint8_t> corrupt = bytes;
        corrupt[field] = 0xFF;
        corrupt[field + 1] = 0xFF;
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, corrupt)) << field;
    }
}
} // namespace
