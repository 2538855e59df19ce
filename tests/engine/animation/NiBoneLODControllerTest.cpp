// Bone levels of detail: which bones keep updating and which skins show at each level, the
// refusals, the file block with its empty lists and bounded counts, and the builder from markers.
#include "engine/animation/NiBoneLODController.h"
#include "AnimationTestSupport.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiSystem.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/scene/NiStringExtraData.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/SkinBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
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

namespace
{
std::vector<std::pair<std::string, std::string>> s_reports;

int CaptureReport(const char* text, const char* caption, unsigned int)
{
    s_reports.emplace_back(text, caption);
    return 0;
}

class ReportCapture
{
public:
    ReportCapture() : m_previous(NiGetMessageBoxHook())
    {
        s_reports.clear();
        NiSetMessageBoxHook(&CaptureReport);
    }
    ~ReportCapture() { NiSetMessageBoxHook(m_previous); }

private:
    NiMessageBoxHookFunction m_previous;
};

NiNodePtr Named(const char* name, const char* marker = nullptr)
{
    NiNodePtr node = new NiNode;
    node->SetName(name);
    if (marker != nullptr)
    {
        node->AddExtraData(new NiStringExtraData(marker));
    }
    return node;
}

// scene -> root (bone root) -> Spine (level 0) -> Hand (level 1); a skinned "Body" under the root
// whose bones are given, each weighting one vertex of its own.
struct MarkedSkeleton
{
    explicit MarkedSkeleton(bool rootInSkin, bool outsideBone = false,
                            const char* skinMarker = "NiBoneLOD#Skin#0#1#")
    {
        m_scene = Named("Scene");
        m_root = Named("Root", "NiBoneLOD#BoneRoot#");
        m_spine = Named("Spine", "NiBoneLOD#Bone#0");
        m_hand = Named("Hand", "NiBoneLOD#Bone#1 extra");
        m_outside = Named("Outside");
        m_scene->AttachChild(m_root);
        m_scene->AttachChild(m_outside);
        m_root->AttachChild(m_spine);
        m_spine->AttachChild(m_hand);
        std::vector<NiPoint3> positions = {NiPoint3(0, 0, 0), NiPoint3(0, 1, 0), NiPoint3(0, 2, 0),
                                           NiPoint3(0, 3, 0)};
        m_body = new NiTriShape(new NiTriShapeData(4, geomtest::EngineArray(positions), nullptr, nullptr,
                                                   nullptr, 0, 0, 0, nullptr));
        m_body->SetName("Body");
        if (skinMarker != nullptr)
        {
            m_body->AddExtraData(new NiStringExtraData(skinMarker));
        }
        m_root->AttachChild(m_body);
        std::vector<NiAVObject*> bones;
        if (rootInSkin)
        {
            bones.push_back(m_root);
        }
        bones.push_back(m_spine);
        bones.push_back(m_hand);
        if (outsideBone)
        {
            bones.push_back(m_outside);
        }
        std::vector<skintest::BoneSpec> specs;
        for (size_t b = 0; b < bones.size(); ++b)
        {
            specs.push_back(skintest::BoneSpec{{{static_cast<uint16_t>(b), 1.0f}}, NiTransform()});
        }
        m_skin = new NiSkinInstance(skintest::MakeSkinData(specs, positions), m_root, bones.data());
        m_body->SetSkinInstance(m_skin);
    }
    NiBoneLODController* Controller() const
    {
        return NiDynamicCast(NiBoneLODController, m_root->GetController(&NiBoneLODController::ms_RTTI));
    }

    NiNodePtr m_scene, m_root, m_spine, m_hand, m_outside;
    NiTriShapePtr m_body;
    NiSkinInstancePtr m_skin;
};

std::vector<NiAVObject*> BonesOf(NiSkinInstance* skin)
{
    return std::vector<NiAVObject*>(skin->GetBones(), skin->GetBones() + skin->GetBoneCount());
}
} // namespace

TEST(NiBoneLODBuilderTest, MarkedSkeletonGetsItsLevelsAndReducedSkins)
{
    ReportCapture capture;
    MarkedSkeleton skeleton(true);
    ASSERT_TRUE(NiBoneLODController::BuildFromScene(skeleton.m_scene));
    EXPECT_TRUE(s_reports.empty());
    NiBoneLODController* controller = skeleton.Controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetNumberOfBoneLODs(), 2u);
    EXPECT_EQ(controller->GetBoneLOD(), 0);
    EXPECT_EQ(*controller->GetBoneList(0), (std::vector<NiNode*>{skeleton.m_spine}));
    EXPECT_EQ(*controller->GetBoneList(1), (std::vector<NiNode*>{skeleton.m_hand}));
    // The exact markers went; the bone marker with extra text stays.
    EXPECT_EQ(skeleton.m_root->GetExtraDataSize(), 0u);
    EXPECT_EQ(skeleton.m_body->GetExtraDataSize(), 0u);
    EXPECT_EQ(skeleton.m_hand->GetExtraDataSize(), 1u);

    NiSkinInstance* full = (*controller->GetSkinList(0))[0].m_spSkinInstance;
    EXPECT_EQ(BonesOf(full), (std::vector<NiAVObject*>{skeleton.m_root, skeleton.m_spine, skeleton.m_hand}));
    NiSkinInstance* reduced = (*controller->GetSkinList(1))[0].m_spSkinInstance;
    ASSERT_EQ(BonesOf(reduced), (std::vector<NiAVObject*>{skeleton.m_root, skeleton.m_hand}));
    // The spine's vertex went to the root, the nearest active bone above it.
    EXPECT_EQ(skintest::Pairs(reduced->GetSkinData()->GetBoneData()[0]),
              (std::vector<std::pair<uint16_t, float>>{{0, 1.0f}, {1, 1.0f}}));
    EXPECT_EQ(skeleton.m_body->GetSkinInstance(), full);
    ASSERT_TRUE(controller->ApplyBoneLOD(1));
    EXPECT_EQ(skeleton.m_body->GetSkinInstance(), reduced);
    EXPECT_FALSE(skeleton.m_spine->GetSelectiveUpdate());
    EXPECT_TRUE(skeleton.m_hand->GetSelectiveUpdate());
}

struct BuilderFaultCase
{
    const char* m_name;
    bool m_rootInSkin;
    bool m_outsideBone;
    const char* m_skinMarker;
    const char* m_message;
};

class NiBoneLODBuilderFaultTest : public ::testing::TestWithParam<BuilderFaultCase>
{
};

TEST_P(NiBoneLODBuilderFaultTest, FaultIsReportedAndNoControllerStays)
{
    ReportCapture capture;
    MarkedSkeleton skeleton(GetParam().m_rootInSkin, GetParam().m_outsideBone, GetParam().m_skinMarker);
    EXPECT_FALSE(NiBoneLODController::BuildFromScene(skeleton.m_scene));
    ASSERT_EQ(s_reports.size(), 1u);
    EXPECT_EQ(s_reports[0].first, GetParam().m_message);
    EXPECT_EQ(s_reports[0].second, "Bone LOD Creation Error");
    EXPECT_EQ(skeleton.Controller(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, NiBoneLODBuilderFaultTest,
    ::testing::Values(
        BuilderFaultCase{
            "NoSkin", true, false, nullptr,
            "No skin geometry has been defined for use with Bone LOD.\n\nFix this problem in the art "
            "package and export again. No Bone\nLODs will be created at this time."},
        BuilderFaultCase{
            "BoneOutsideRoot", true, true, "NiBoneLOD#Skin#0#1#",
            "Bone \"Outside\" affecting skin \"Body\" is outside of the root bone hierarchy.\n\nFix "
            "this problem in the art package and export again. No Bone LODs will be \ncreated at this "
            "time."},
        BuilderFaultCase{
            "NoActiveBoneAbove", false, false, "NiBoneLOD#Skin#0#1#",
            "\"Spine\" is not active at Bone LOD 1. It must have a bone above it that\nis active at Bone "
            "LOD 1 and that controls at least one vertex in a skin that is\nactive at Bone LOD 1.\n\n"
            "Fix this problem in the art package and export again. No Bone LODs will be\ncreated at "
            "this time."}),
    [](const ::testing::TestParamInfo<BuilderFaultCase>& info) { return std::string(info.param.m_name); });
