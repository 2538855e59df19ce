// Bone levels of detail: which bones keep updating and which skins show at each level, the
// refusals, and the file block with its empty lists and bounded counts.
#include "engine/animation/NiBoneLODController.h"
#include "AnimationTestSupport.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A root with three bones (one per level 0-2) and three skins shown at levels {0}, {1, 2}, {3}.
struct Skeleton
{
    Skeleton() : m_root(new NiNode), m_controller(new NiBoneLODController)
    {
        m_controller->SetNumberOfBoneLODs(4);
        for (uint32_t i = 0; i < 3; ++i)
        {
            m_bones.push_back(new NiNode);
            m_root->AttachChild(m_bones.back());
            m_controller->AddBone(i, m_bones.back());
        }
        for (int i = 0; i < 3; ++i)
        {
            m_skins.push_back(
                new NiTriShape(new NiTriShapeData(0, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, nullptr)));
            m_instances.push_back(new NiSkinInstance);
            m_root->AttachChild(m_skins.back());
            m_controller->AddSkinGeometry(m_skins.back());
        }
        m_controller->AddSkin(0, m_skins[0], m_instances[0]);
        m_controller->AddSkin(1, m_skins[1], m_instances[1]);
        m_controller->AddSkin(2, m_skins[1], m_instances[1]);
        m_controller->AddSkin(3, m_skins[2], m_instances[2]);
        m_controller->SetTarget(m_root);
    }
    std::vector<bool> BonesUpdating() const
    {
        std::vector<bool> flags;
        for (const NiNodePtr& bone : m_bones)
        {
            flags.push_back(bone->GetSelectiveUpdate());
        }
        return flags;
    }
    std::vector<bool> SkinsShown() const
    {
        std::vector<bool> shown;
        for (const NiTriShapePtr& skin : m_skins)
        {
            shown.push_back(!skin->GetAppCulled());
        }
        return shown;
    }

    NiNodePtr m_root;
    NiBoneLODControllerPtr m_controller;
    std::vector<NiNodePtr> m_bones;
    std::vector<NiTriShapePtr> m_skins;
    std::vector<NiSkinInstancePtr> m_instances;
};

struct LevelCase
{
    int32_t m_level;
    std::vector<bool> m_bones;
    std::vector<bool> m_skins;
};
} // namespace

class NiBoneLODLevelTest : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(NiBoneLODLevelTest, LevelSetsBonesAndSkins)
{
    Skeleton skeleton;
    // From another level, so that every case is a change.
    ASSERT_TRUE(skeleton.m_controller->ApplyBoneLOD(GetParam().m_level == 2 ? 1 : 2));
    ASSERT_TRUE(skeleton.m_controller->ApplyBoneLOD(GetParam().m_level));
    EXPECT_EQ(skeleton.m_controller->GetBoneLOD(), GetParam().m_level);
    EXPECT_EQ(skeleton.BonesUpdating(), GetParam().m_bones);
    EXPECT_EQ(skeleton.SkinsShown(), GetParam().m_skins);
}

INSTANTIATE_TEST_SUITE_P(Levels, NiBoneLODLevelTest,
                         ::testing::Values(LevelCase{-1, {false, false, false}, {false, false, false}},
                                           LevelCase{0, {true, true, true}, {true, false, false}},
                                           LevelCase{1, {false, true, true}, {false, true, false}},
                                           LevelCase{2, {false, false, true}, {false, true, false}},
                                           LevelCase{3, {false, false, false}, {false, false, true}}));

TEST(NiBoneLODControllerTest, ShownSkinsTakeTheLevelsSkinInstance)
{
    Skeleton skeleton;
    ASSERT_TRUE(skeleton.m_controller->ApplyBoneLOD(3));
    EXPECT_EQ(skeleton.m_skins[2]->GetSkinInstance(), skeleton.m_instances[2]);
    EXPECT_EQ(skeleton.m_skins[0]->GetSkinInstance(), nullptr);
}

TEST(NiBoneLODControllerTest, RefusedLevelsChangeNoFlag)
{
    Skeleton skeleton;
    ASSERT_TRUE(skeleton.m_controller->ApplyBoneLOD(1));
    const std::vector<bool> bones = skeleton.BonesUpdating();
    const std::vector<bool> skins = skeleton.SkinsShown();
    for (int32_t level : {1, 4, -2, 100})
    {
        EXPECT_FALSE(skeleton.m_controller->ApplyBoneLOD(level)) << level;
    }
    EXPECT_EQ(skeleton.BonesUpdating(), bones);
    EXPECT_EQ(skeleton.SkinsShown(), skins);
    NiBoneLODControllerPtr empty = new NiBoneLODController;
    EXPECT_FALSE(empty->ApplyBoneLOD(0));
    EXPECT_FALSE(empty->ApplyBoneLOD(-1));
}

TEST(NiBoneLODControllerTest, RemovedSkinLeavesItsLevelsEmptyAndApplySafe)
{
    Skeleton skeleton;
    skeleton.m_controller->RemoveSkinGeometry(skeleton.m_skins[2]);
    EXPECT_EQ(skeleton.m_controller->GetSkinListCount(), 3u);
    EXPECT_EQ(skeleton.m_controller->GetSkinGeometries().size(), 2u);
    // Level 3 has no skin list any more: every controlled skin is hidden.
    EXPECT_TRUE(skeleton.m_controller->ApplyBoneLOD(3));
    EXPECT_EQ(skeleton.SkinsShown(), (std::vector<bool>{false, false, true}));
    std::vector<NiGeometry*> geometries;
    std::vector<NiSkinInstance*> instances;
    skeleton.m_controller->CollectSkinsAndInstances(geometries, instances);
    EXPECT_EQ(geometries.size(), 3u);
    EXPECT_EQ(instances[2], skeleton.m_instances[1]);
}

TEST(NiBoneLODControllerTest, BlockRoundTripsWithEmptyListsAndReappliesItsLevel)
{
    Skeleton skeleton;
    skeleton.m_controller->AddBone(5, skeleton.m_bones[0]);
    ASSERT_TRUE(skeleton.m_controller->ApplyBoneLOD(1));
    const std::vector<uint8_t> bytes = animtest::SaveBytes(skeleton.m_root);
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    auto* root = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(root, nullptr);
    auto* loaded = NiDynamicCast(NiBoneLODController, root->GetController(&NiBoneLODController::ms_RTTI));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetBoneLOD(), 1);
    EXPECT_EQ(loaded->GetBoneListCount(), 6u);
    ASSERT_NE(loaded->GetBoneList(4), nullptr);
    EXPECT_TRUE(loaded->GetBoneList(4)->empty());
    auto* bone0 = NiDynamicCast(NiNode, root->GetAt(0));
    ASSERT_NE(bone0, nullptr);
    // Bone 0 is listed at levels 0 and 5: level 1 keeps it updating through list 5.
    EXPECT_TRUE(bone0->GetSelectiveUpdate());
    EXPECT_EQ(animtest::SaveBytes(root), bytes);
}

TEST(NiBoneLODControllerTest, ListCountsBeyondTheFileAreRefused)
{
    niftest::NifBytes block;
    block.U32(0xFFFFFFFF).U16(0x4C).F32(1).F32(0).F32(0).F32(1).U32(0xFFFFFFFF);
    block.U32(0).U32(2).U32(0x40000000).U32(0);
    NiStream stream;
    EXPECT_FALSE(
        LoadBytes(stream, animtest::BuildFile(animtest::kV20309, {{"NiBoneLODController", block.Get()}})));
    niftest::NifBytes pairs;
    pairs.U32(0xFFFFFFFF).U16(0x4C).F32(1).F32(0).F32(0).F32(1).U32(0xFFFFFFFF);
    pairs.U32(0).U32(2).U32(0).U32(1).U32(0x10000000).U32(0);
    EXPECT_FALSE(
        LoadBytes(stream, animtest::BuildFile(animtest::kV20309, {{"NiBoneLODController", pairs.Get()}})));
}

TEST(NiBoneLODControllerTest, ClonesFollowTheClonedSkeleton)
{
    Skeleton skeleton;
    ASSERT_TRUE(skeleton.m_controller->ApplyBoneLOD(2));
    NiNodePtr clone = NiDynamicCast(NiNode, skeleton.m_root->Clone());
    ASSERT_NE(clone, nullptr);
    auto* cloned = NiDynamicCast(NiBoneLODController, clone->GetController(&NiBoneLODController::ms_RTTI));
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetBoneLOD(), 2);
    EXPECT_EQ((*cloned->GetBoneList(0))[0], clone->GetAt(0));
    EXPECT_NE((*cloned->GetSkinList(2))[0].m_spSkinInstance, skeleton.m_instances[1]);
    EXPECT_FALSE(static_cast<NiAVObject*>(clone->GetAt(0))->GetSelectiveUpdate());
}
