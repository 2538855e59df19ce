// The controller manager over a small character: loading a KF file of two sequences, playing,
// cross-fading, blending into a held frame, morphing and pose blending, checked against values
// computed from the keys; and the transitions' edge cases, the multi-target controller and the
// manager's file block.
#include "engine/animation/NiControllerManager.h"
#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiMultiTargetTransformController.h"
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/animation/NiTransformAnimation.h"
#include "engine/core/NiNode.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

using animtest::MakeKeys;

using animtest::TextKeys;

namespace
{
constexpr int kBones = 20;

std::string BoneName(int i)
{
    return "Bone" + std::to_string(i);
}

// A character: a root and a chain of bones below it.
NiNodePtr Character(int bones)
{
    NiNodePtr root = new NiNode;
    root->SetName("Root");
    NiNode* parent = root;
    for (int i = 0; i < bones; ++i)
    {
        NiNodePtr bone = new NiNode;
        bone->SetName(BoneName(i).c_str());
        parent->AttachChild(bone);
        parent = bone;
    }
    return root;
}

// A looping sequence moving every bone linearly from `from` + (i, 0, 0) to `to` + (i, 0, 0)
// over [0, length].
NiControllerSequencePtr Moving(const char* name, int bones, float length, NiPoint3 from, NiPoint3 to,
                               NiTextKeyExtraData* keys)
{
    NiControllerSequencePtr sequence = new NiControllerSequence(name, 0);
    sequence->SetKeyRange(0.0f, length);
    for (int i = 0; i < bones; ++i)
    {
        NiTransformDataPtr data = new NiTransformData;
        const NiPoint3 offset(static_cast<float>(i), 0, 0);
        data->SetTranslationKeys(
            INTERP_LIN,
            MakeKeys<PositionKey>(KEY_POSITION, INTERP_LIN, {{0.0f, from + offset}, {length, to + offset}}),
            2);
        NiControllerSequence::BlockTag tag;
        tag.m_kObjectName = BoneName(i).c_str();
        tag.m_kControllerClass = "NiTransformController";
        sequence->AddBlock(new NiTransformInterpolator(data), tag);
    }
    sequence->SetTextKeys(keys);
    return sequence;
}

NiPoint3 Lerp(const NiPoint3& a, const NiPoint3& b, float t)
{
    return a + (b - a) * t;
}

NiAVObject* Bone(NiNode* root, int i)
{
    NiAVObject* object = root;
    for (int k = 0; k <= i; ++k)
    {
        object = static_cast<NiNode*>(object)->GetAt(0);
    }
    return object;
}

void ExpectBones(NiNode* root, int bones, const NiPoint3& expected, const char* when)
{
    for (int i = 0; i < bones; ++i)
    {
        const NiPoint3 at = Bone(root, i)->GetTranslate();
        const NiPoint3 want = expected + NiPoint3(static_cast<float>(i), 0, 0);
        EXPECT_NEAR(at.x, want.x, 1e-4f) << when << " bone " << i;
        EXPECT_NEAR(at.y, want.y, 1e-4f) << when << " bone " << i;
        EXPECT_NEAR(at.z, want.z, 1e-4f) << when << " bone " << i;
    }
}

const NiPoint3 kWalkFrom(0, 0, 0);
const NiPoint3 kWalkTo(0, 2, 0);
const NiPoint3 kRunFrom(0, 0, 0);
const NiPoint3 kRunTo(0, 0, 4);

NiPoint3 WalkAt(float local)
{
    return Lerp(kWalkFrom, kWalkTo, local / 2.0f);
}
NiPoint3 RunAt(float local)
{
    return Lerp(kRunFrom, kRunTo, local);
}
} // namespace

TEST(ControllerManagerScene, TwoSequencesFromAFilePlayFadeBlendMorphAndPoseBlend)
{
    ScopedTempFolder folder;
    {
        auto walk = Moving("walk", kBones, 2.0f, kWalkFrom, kWalkTo,
                           TextKeys({{0.0f, "start"}, {1.0f, "morph:step"}, {2.0f, "end"}}));
        auto run =
            Moving("run", kBones, 1.0f, kRunFrom, kRunTo, TextKeys({{0.5f, "morph:step"}, {0.75f, "hit"}}));
        ASSERT_TRUE(niftest::WriteScene(folder / "clips.kf", {walk, run}));
    }
    NiNodePtr root = Character(kBones);
    NiControllerManagerPtr manager = new NiControllerManager(root, false);
    ASSERT_TRUE(manager->LoadAllSequencesFromFile((folder / "clips.kf").c_str()));
    NiControllerSequence* walk = manager->GetSequenceByName("walk");
    NiControllerSequence* run = manager->GetSequenceByName("run");
    ASSERT_NE(walk, nullptr);
    ASSERT_NE(run, nullptr);
    auto* multi = NiDynamicCast(NiMultiTargetTransformController,
                                root->GetController(&NiMultiTargetTransformController::ms_RTTI));
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->InterpolatorCount(), kBones);
    EXPECT_EQ(root->GetControllers(), manager);
    EXPECT_EQ(manager->GetNext(), multi);

    // Play.
    ASSERT_TRUE(manager->StartSequence(walk));
    root->Update(0.0f);
    ExpectBones(root, kBones, WalkAt(0.0f), "start");
    root->Update(0.5f);
    ExpectBones(root, kBones, WalkAt(0.5f), "walking");

    // Cross-fade: at the middle both count half.
    ASSERT_TRUE(manager->FadeBetween(walk, run, 0.5f));
    root->Update(1.0f);
    root->Update(1.25f);
    ExpectBones(root, kBones, (WalkAt(1.25f) + RunAt(0.25f)) * 0.5f, "cross-fade");
    root->Update(1.5f);
    EXPECT_EQ(walk->GetState(), SEQ_STOPPED);
    EXPECT_EQ(run->GetState(), SEQ_RUNNING);
    root->Update(1.75f);
    ExpectBones(root, kBones, RunAt(0.75f), "running");

    // Blend into a held frame of walk; afterwards walk continues from that frame.
    root->Update(2.0f);
    const float runFrame = run->GetLastLocalTime();
    ASSERT_TRUE(manager->BlendInto(run, walk, 0.5f, 0.5f));
    root->Update(2.0f);
    root->Update(2.25f);
    ExpectBones(root, kBones, (RunAt(runFrame) + WalkAt(0.5f)) * 0.5f, "blend");
    root->Update(2.5f);
    EXPECT_EQ(walk->GetState(), SEQ_RUNNING);
    EXPECT_EQ(run->GetState(), SEQ_STOPPED);
    root->Update(2.75f);
    ExpectBones(root, kBones, WalkAt(0.75f), "after blend");

    // Morph through the shared "morph:" key: at the end run plays alone on its own clock.
    ASSERT_TRUE(manager->MorphInto(walk, run, 0.5f));
    EXPECT_EQ(walk->GetState(), SEQ_MORPH_PENDING);
    root->Update(3.0f);
    EXPECT_EQ(walk->GetState(), SEQ_TRANSITION_OUT);
    root->Update(3.5f);
    EXPECT_EQ(walk->GetState(), SEQ_STOPPED);
    EXPECT_EQ(run->GetState(), SEQ_RUNNING);
    root->Update(3.6f);
    ExpectBones(root, kBones, RunAt(run->GetLastLocalTime()), "after morph");

    // Pose blend from whatever the bones show into walk's frame 0.
    const NiPoint3 pose = Bone(root, 0)->GetTranslate();
    ASSERT_TRUE(manager->StopSequence(run));
    ASSERT_TRUE(manager->PoseBlendInto(walk, 0.5f, 0.0f));
    ASSERT_EQ(manager->GetPoseSequenceCount(), 1u);
    root->Update(4.0f);
    root->Update(4.25f);
    ExpectBones(root, kBones, (pose + WalkAt(0.0f)) * 0.5f, "pose blend");
    root->Update(4.5f);
    root->Update(5.0f);
    ExpectBones(root, kBones, WalkAt(0.5f), "after pose blend");
}

namespace
{
struct Rig
{
    NiNodePtr m_spRoot = Character(3);
    NiControllerManagerPtr m_spManager = new NiControllerManager(m_spRoot, false);
    NiControllerSequencePtr m_spA =
        Moving("a", 3, 2.0f, kWalkFrom, kWalkTo, TextKeys({{0.5f, "morph:x"}, {1.0f, "mark"}}));
    NiControllerSequencePtr m_spB = Moving("b", 3, 1.0f, kRunFrom, kRunTo, TextKeys({{0.25f, "morph:x"}}));

    Rig()
    {
        EXPECT_TRUE(m_spManager->AttachSequence(m_spA));
        EXPECT_TRUE(m_spManager->AttachSequence(m_spB));
    }
};
} // namespace

TEST(ControllerManager, FadeBetweenToAPlayingSequenceFailsAndChangesNothing)
{
    Rig rig;
    ASSERT_TRUE(rig.m_spManager->StartSequence(rig.m_spA));
    ASSERT_TRUE(rig.m_spManager->StartSequence(rig.m_spB));
    EXPECT_FALSE(rig.m_spManager->FadeBetween(rig.m_spA, rig.m_spB, 0.5f));
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_RUNNING);
    EXPECT_FALSE(rig.m_spManager->FadeBetween("a", "missing", 0.5f));
}

TEST(ControllerManager, BlendIntoWithoutDurationTakesATenThousandthAndUnknownKeysUseFrameZero)
{
    Rig rig;
    ASSERT_TRUE(rig.m_spManager->StartSequence(rig.m_spA));
    rig.m_spRoot->Update(1.0f);
    ASSERT_TRUE(rig.m_spManager->BlendIntoAtTextKey(rig.m_spA, rig.m_spB, 0.0f, "nowhere"));
    EXPECT_EQ(rig.m_spB->GetHoldTime(), 0.0f);
    EXPECT_EQ(rig.m_spB->GetState(), SEQ_TRANSITION_IN);
    rig.m_spRoot->Update(2.0f);
    EXPECT_EQ(rig.m_spB->GetState(), SEQ_TRANSITION_IN);
    rig.m_spRoot->Update(2.00005f);
    EXPECT_EQ(rig.m_spB->GetState(), SEQ_TRANSITION_IN);
    rig.m_spRoot->Update(2.0002f);
    EXPECT_EQ(rig.m_spB->GetState(), SEQ_RUNNING);
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_STOPPED);
}

TEST(ControllerManager, PairWeightsAreComplementaryAndNeverNegative)
{
    Rig rig;
    EXPECT_TRUE(rig.m_spManager->SetPairWeight(rig.m_spA, rig.m_spB, 1.5f));
    EXPECT_EQ(rig.m_spA->GetWeight(), 1.5f);
    EXPECT_EQ(rig.m_spB->GetWeight(), 0.0f);
}

TEST(ControllerManager, MorphIntoWithoutSharedKeysFailsAfterStoppingTheSource)
{
    Rig rig;
    NiControllerSequencePtr plain = Moving("c", 3, 1.0f, kRunFrom, kRunTo, TextKeys({{0.25f, "hit"}}));
    ASSERT_TRUE(rig.m_spManager->AttachSequence(plain));
    ASSERT_TRUE(rig.m_spManager->StartSequence(rig.m_spA));
    EXPECT_FALSE(rig.m_spManager->MorphInto(rig.m_spA, plain, 0.5f));
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_STOPPED);
}

TEST(ControllerManager, PoseSequencesAreAddedWhileBusyAndTheLargerIsReused)
{
    Rig rig;
    NiControllerSequencePtr small = Moving("small", 1, 1.0f, kRunFrom, kRunTo, nullptr);
    small->ResizeBlocks(1);
    rig.m_spB->ResizeBlocks(3);
    ASSERT_TRUE(rig.m_spManager->AttachSequence(small));
    ASSERT_TRUE(rig.m_spManager->StartSequence(rig.m_spA));
    rig.m_spRoot->Update(0.0f);
    ASSERT_TRUE(rig.m_spManager->PoseBlendInto(small, 0.5f, 0.0f));
    rig.m_spRoot->Update(0.1f);
    ASSERT_TRUE(rig.m_spManager->StopSequence(small));
    ASSERT_TRUE(rig.m_spManager->PoseBlendInto(rig.m_spB, 0.5f, 0.0f));
    ASSERT_EQ(rig.m_spManager->GetPoseSequenceCount(), 2u);
    NiControllerSequence* larger = rig.m_spManager->GetPoseSequenceAt(1);
    EXPECT_EQ(larger->GetBlockCount(), 3u);
    rig.m_spRoot->Update(0.2f);
    rig.m_spRoot->Update(1.0f);
    EXPECT_EQ(rig.m_spManager->GetPoseSequenceAt(0)->GetState(), SEQ_STOPPED);
    EXPECT_EQ(larger->GetState(), SEQ_STOPPED);
    ASSERT_TRUE(rig.m_spManager->StopSequence(rig.m_spA));
    ASSERT_TRUE(rig.m_spManager->StopSequence(rig.m_spB));
    rig.m_spA->ResizeBlocks(3);
    ASSERT_TRUE(rig.m_spManager->PoseBlendInto(rig.m_spA, 0.5f, 0.0f));
    ASSERT_EQ(rig.m_spManager->GetPoseSequenceCount(), 1u);
    EXPECT_EQ(rig.m_spManager->GetPoseSequenceAt(0), larger);
}

TEST(ControllerManager, DetachingAMiddleSlotLeavesItEmptyAndSavingWritesPresentSequences)
{
    Rig rig;
    NiControllerSequencePtr third = Moving("c", 3, 1.0f, kRunFrom, kRunTo, nullptr);
    ASSERT_TRUE(rig.m_spManager->AttachSequence(third));
    NiControllerSequencePtr detached = rig.m_spManager->DetachSequence("b");
    ASSERT_EQ(detached, rig.m_spB);
    EXPECT_EQ(detached->GetManager(), nullptr);
    EXPECT_EQ(rig.m_spManager->GetSequenceCount(), 3u);
    EXPECT_EQ(rig.m_spManager->GetSequenceAt(1), nullptr);
    EXPECT_EQ(rig.m_spManager->GetSequenceByName("b"), nullptr);

    const auto saved = niftest::SaveScene({rig.m_spRoot});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, saved));
    auto* root = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(root, nullptr);
    auto* manager = NiDynamicCast(NiControllerManager, root->GetController(&NiControllerManager::ms_RTTI));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetSequenceCount(), 2u);
    EXPECT_NE(manager->GetSequenceByName("a"), nullptr);
    ASSERT_NE(manager->GetSequenceByName("c"), nullptr);
    // Loading binds every sequence to the loaded scene.
    NiControllerSequence* loaded = manager->GetSequenceByName("c");
    uint32_t bound = 0;
    for (uint32_t i = 0; i < loaded->GetBlockCount(); ++i)
    {
        bound += loaded->GetBlock(i).m_pkBlend != nullptr ? 1 : 0;
    }
    EXPECT_EQ(bound, 3u);
}

TEST(ControllerManager, DestroyingTheManagerClearsItsSequencesOwner)
{
    NiControllerSequencePtr kept;
    {
        Rig rig;
        kept = rig.m_spA;
        EXPECT_EQ(kept->GetManager(), rig.m_spManager);
        rig.m_spRoot->RemoveAllControllers();
    }
    EXPECT_EQ(kept->GetManager(), nullptr);
}

TEST(MultiTargetTransform, AnUnboundBlockLeavesAnEmptySlotThatLookUpsSkip)
{
    NiNodePtr root = Character(2);
    NiControllerManagerPtr manager = new NiControllerManager(root, false);
    NiControllerSequencePtr sequence = Moving("a", 2, 1.0f, kRunFrom, kRunTo, nullptr);
    NiControllerSequence::BlockTag missing;
    missing.m_kObjectName = "Nobody";
    missing.m_kControllerClass = "NiTransformController";
    sequence->AddBlock(new NiTransformInterpolator(NiQuatTransform::Identity()), missing);
    ASSERT_TRUE(manager->AttachSequence(sequence));
    auto* multi = NiDynamicCast(NiMultiTargetTransformController,
                                root->GetController(&NiMultiTargetTransformController::ms_RTTI));
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->InterpolatorCount(), 3);
    EXPECT_EQ(multi->GetTargetNode(2), nullptr);
    EXPECT_FALSE(multi->GetInterpolatorName(2).Exists());
    EXPECT_EQ(multi->FindInterpolatorIndex("Bone1"), 1);
    EXPECT_EQ(multi->FindInterpolatorIndex("Nobody"), NiMultiTargetTransformController::kInvalidIndex);
    EXPECT_EQ(multi->FindInterpolatorIndex(NiFixedString()), NiMultiTargetTransformController::kInvalidIndex);
    EXPECT_NE(Bone(root, 0)->GetFlags() & NiMultiTargetTransformController::kTargetNodeFlag, 0);
}

TEST(MultiTargetTransform, ARotationOnlyBlendKeepsTranslationAndScaleAndScaleIsWrittenPositive)
{
    NiNodePtr root = Character(1);
    NiAVObject* bone = Bone(root, 0);
    bone->SetTranslate(NiPoint3(1, 2, 3));
    bone->SetScale(2.0f);
    bone->SetSelectiveUpdate(true);
    NiMultiTargetTransformControllerPtr multi = new NiMultiTargetTransformController(1);
    ASSERT_EQ(multi->AddTarget(bone), 0);
    EXPECT_EQ(multi->AddTarget(bone), NiMultiTargetTransformController::kInvalidIndex);
    NiQuatTransform rotation;
    rotation.SetRotate(NiQuaternion(0.70710678f, 0, 0, 0.70710678f));
    multi->GetTargetBlend(0)->AddSource(new NiTransformInterpolator(rotation), 1.0f, 0, 1.0f);
    multi->Update(1.0f);
    EXPECT_EQ(bone->GetTranslate(), NiPoint3(1, 2, 3));
    EXPECT_EQ(bone->GetScale(), 2.0f);
    NiQuaternion written;
    written.FromRotation(bone->GetRotate());
    EXPECT_NEAR(std::fabs(written.m_fZ), 0.70710678f, 1e-5f);

    NiQuatTransform negative;
    negative.SetScale(-3.0f);
    multi->GetTargetBlend(0)->RemoveSource(0);
    multi->GetTargetBlend(0)->AddSource(new NiTransformInterpolator(negative), 1.0f, 0, 1.0f);
    multi->Update(2.0f);
    EXPECT_EQ(bone->GetScale(), 3.0f);
}

TEST(ControllerManagerFile, AManagedOneBoneCharacterRoundTripsByteForByte)
{
    NiNodePtr root = Character(1);
    NiControllerManagerPtr manager = new NiControllerManager(root, true);
    ASSERT_TRUE(
        manager->AttachSequence(Moving("a", 1, 2.0f, kWalkFrom, kWalkTo, TextKeys({{0.5f, "morph:x"}}))));
    ASSERT_TRUE(manager->AttachSequence(Moving("b", 1, 1.0f, kRunFrom, kRunTo, nullptr)));
    const auto saved = niftest::SaveScene({root});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, saved));
    auto* loaded = NiDynamicCast(NiNode, stream.GetObjectAt(0));
    ASSERT_NE(loaded, nullptr);
    auto* loadedManager =
        NiDynamicCast(NiControllerManager, loaded->GetController(&NiControllerManager::ms_RTTI));
    ASSERT_NE(loadedManager, nullptr);
    EXPECT_TRUE(loadedManager->GetCumulativeAnimations());
    EXPECT_TRUE(loadedManager->IsEqual(manager));
    EXPECT_EQ(niftest::SaveScene({loaded}), saved);
}

TEST(ControllerManager, ACloneAnimatesItsOwnBonesWithItsOwnSequences)
{
    Rig rig;
    NiNodePtr copy = NiDynamicCast(NiNode, rig.m_spRoot->Clone());
    ASSERT_NE(copy, nullptr);
    auto* manager = NiDynamicCast(NiControllerManager, copy->GetControllers());
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager, static_cast<NiControllerManager*>(rig.m_spManager));
    ASSERT_EQ(manager->GetSequenceCount(), 2u);
    NiControllerSequence* walk = manager->GetSequenceByName("a");
    ASSERT_NE(walk, nullptr);
    EXPECT_NE(walk, static_cast<NiControllerSequence*>(rig.m_spA));
    EXPECT_EQ(walk->GetManager(), manager);

    ASSERT_TRUE(manager->StartSequence(walk));
    copy->Update(0.0f);
    copy->Update(1.0f);
    ExpectBones(copy, 3, WalkAt(1.0f), "the clone");
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Bone(rig.m_spRoot, i)->GetTranslate(), NiPoint3(0, 0, 0))
            << "the source character's bone " << i;
    }
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_STOPPED);
}

namespace
{
struct StateRecorder : NiSequenceStateListener
{
    std::vector<SequenceState> m_kStates;
    void OnStateChange(NiControllerSequence*, SequenceState state) override { m_kStates.push_back(state); }
};
} // namespace

TEST(ControllerManager, PlayPairRunsTheFirstInStepWithTheSecondAndSplitsTheWeight)
{
    Rig rig;
    StateRecorder second;
    rig.m_spB->AddStateListener(&second);
    ASSERT_TRUE(rig.m_spManager->PlayPair(rig.m_spA, rig.m_spB, 2, 0.25f, 0.5f));
    EXPECT_EQ(rig.m_spA->GetSyncSource(), rig.m_spB);
    EXPECT_EQ(rig.m_spB->GetSyncSource(), nullptr);
    EXPECT_EQ(rig.m_spA->GetWeight(), 0.25f);
    EXPECT_EQ(rig.m_spB->GetWeight(), 0.75f);
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_FADING_IN);
    EXPECT_EQ(rig.m_spB->GetState(), SEQ_FADING_IN);
    ASSERT_FALSE(second.m_kStates.empty());
    EXPECT_EQ(second.m_kStates.front(), SEQ_FADING_IN);

    rig.m_spRoot->Update(0.0f);
    rig.m_spRoot->Update(0.6f);
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_RUNNING);
    EXPECT_EQ(rig.m_spB->GetState(), SEQ_RUNNING);

    // Stopping the pair fades both out as plain stops.
    ASSERT_TRUE(rig.m_spManager->StopPair(rig.m_spA, rig.m_spB, 0.5f));
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_FADING_OUT);
    EXPECT_EQ(rig.m_spB->GetState(), SEQ_FADING_OUT);
    rig.m_spRoot->Update(0.7f);
    rig.m_spRoot->Update(1.3f);
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_STOPPED);
    EXPECT_EQ(rig.m_spB->GetState(), SEQ_STOPPED);
    EXPECT_EQ(second.m_kStates.back(), SEQ_STOPPED);
}

TEST(ControllerManager, PlayPairWithABusySecondFailsAndLeavesTheFirstStarted)
{
    Rig rig;
    ASSERT_TRUE(rig.m_spManager->StartSequence(rig.m_spB));
    EXPECT_FALSE(rig.m_spManager->PlayPair(rig.m_spA, rig.m_spB, 0, 0.5f, 0.0f));
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_RUNNING);
    EXPECT_EQ(rig.m_spB->GetWeight(), 1.0f);
}

TEST(ControllerManager, EndTransitionPairFadesBothOutAsTransitionSources)
{
    Rig rig;
    ASSERT_TRUE(rig.m_spManager->PlayPair(rig.m_spA, rig.m_spB, 0, 0.5f, 0.0f));
    rig.m_spRoot->Update(0.0f);
    ASSERT_TRUE(rig.m_spManager->EndTransitionPair(rig.m_spA, rig.m_spB, 0.5f));
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_TRANSITION_OUT);
    EXPECT_EQ(rig.m_spB->GetState(), SEQ_TRANSITION_OUT);
    rig.m_spRoot->Update(0.1f);
    rig.m_spRoot->Update(0.7f);
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_STOPPED);
    EXPECT_EQ(rig.m_spB->GetState(), SEQ_STOPPED);
}

TEST(ControllerManager, ARemovedListenerHearsNoMoreChanges)
{
    Rig rig;
    StateRecorder recorder;
    rig.m_spA->AddStateListener(&recorder);
    ASSERT_TRUE(rig.m_spManager->StartSequence(rig.m_spA));
    ASSERT_EQ(recorder.m_kStates.size(), 1u);
    EXPECT_EQ(recorder.m_kStates[0], SEQ_RUNNING);
    rig.m_spA->RemoveStateListener(&recorder);
    ASSERT_TRUE(rig.m_spManager->StopSequence(rig.m_spA));
    EXPECT_EQ(rig.m_spA->GetState(), SEQ_STOPPED);
    EXPECT_EQ(recorder.m_kStates.size(), 1u);
}

TEST(ControllerManagerFile, OneSequenceIsTakenByIndexRenamedAndBound)
{
    ScopedTempFolder folder;
    {
        NiNodePtr stray = new NiNode;
        auto walk = Moving("walk", 3, 2.0f, kWalkFrom, kWalkTo, nullptr);
        auto run = Moving("run", 3, 1.0f, kRunFrom, kRunTo, nullptr);
        ASSERT_TRUE(niftest::WriteScene(folder / "clips.kf", {walk, stray, run}));
    }
    NiNodePtr root = Character(3);
    NiControllerManagerPtr manager = new NiControllerManager(root, false);
    const std::string path = folder / "clips.kf";

    NiControllerSequence* run = manager->LoadSequenceFromFile(path.c_str(), 2, "sprint");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(manager->GetSequenceByName("sprint"), run);
    EXPECT_EQ(run->GetManager(), manager);
    uint32_t bound = 0;
    for (uint32_t i = 0; i < run->GetBlockCount(); ++i)
    {
        bound += run->GetBlock(i).m_pkBlend != nullptr ? 1 : 0;
    }
    EXPECT_EQ(bound, 3u);
    ASSERT_TRUE(manager->StartSequence(run));
    root->Update(0.0f);
    root->Update(0.5f);
    ExpectBones(root, 3, RunAt(0.5f), "loaded by index");

    // Not a sequence, past the end, no such file.
    EXPECT_EQ(manager->LoadSequenceFromFile(path.c_str(), 1), nullptr);
    EXPECT_EQ(manager->LoadSequenceFromFile(path.c_str(), 3), nullptr);
    EXPECT_EQ(manager->LoadSequenceFromFile((folder / "missing.kf").c_str(), 0), nullptr);
    EXPECT_EQ(manager->GetSequenceCount(), 1u);
}

TEST(ControllerManagerFile, ASequenceTakenFromAStreamCannotBeTakenTwice)
{
    const auto bytes = niftest::SaveScene({Moving("walk", 3, 2.0f, kWalkFrom, kWalkTo, nullptr)});
    NiStream stream;
    ASSERT_TRUE(LoadBytes(stream, bytes));
    NiNodePtr root = Character(3);
    NiControllerManagerPtr manager = new NiControllerManager(root, false);
    NiControllerSequence* walk = manager->TakeSequenceFromStream(stream, 0);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(manager->GetSequenceByName("walk"), walk);
    // Already attached: a second slot would advance it twice a frame.
    EXPECT_EQ(manager->TakeSequenceFromStream(stream, 0, "again"), nullptr);
    EXPECT_FALSE(manager->AttachSequence(walk));
    EXPECT_EQ(manager->GetSequenceCount(), 1u);
    EXPECT_EQ(walk->GetName(), NiFixedString("walk"));
}

TEST(ControllerManager, AccumulationReachesTheRootsAccumulatingBlend)
{
    NiNodePtr root = Character(1);
    NiTransformControllerPtr own = new NiTransformController;
    own->SetTarget(root);
    NiControllerManagerPtr manager = new NiControllerManager(root, true);
    NiControllerSequencePtr sequence = Moving("a", 1, 1.0f, kRunFrom, kRunTo, nullptr);
    NiTransformDataPtr data = new NiTransformData;
    data->SetTranslationKeys(INTERP_LIN,
                             MakeKeys<PositionKey>(KEY_POSITION, INTERP_LIN,
                                                   {{0.0f, NiPoint3(0, 0, 0)}, {1.0f, NiPoint3(2, 0, 0)}}),
                             2);
    NiControllerSequence::BlockTag tag;
    tag.m_kObjectName = "Root";
    tag.m_kControllerClass = "NiTransformController";
    sequence->AddBlock(new NiTransformInterpolator(data), tag);
    ASSERT_TRUE(manager->AttachSequence(sequence));
    ASSERT_EQ(manager->GetAccumNode(), root);
    ASSERT_NE(NiDynamicCast(NiBlendAccumTransformInterpolator, own->InterpolatorAt(0)), nullptr);

    ASSERT_TRUE(manager->StartSequence(sequence));
    root->Update(0.0f);
    root->Update(0.5f);

    NiQuatTransform written;
    written.SetTranslate(NiPoint3(10, 20, 30));
    manager->WriteAccumulatedTransform(written);
    NiQuatTransform read;
    ASSERT_TRUE(manager->ReadAccumulatedTransform(read));
    EXPECT_TRUE(read.IsTranslateValid());

    // One source: a restart forgets what was accumulated.
    manager->ResetAccumulation();
    EXPECT_FALSE(manager->ReadAccumulatedTransform(read));

    // A manager that does not accumulate has no accumulation node.
    NiNodePtr other = Character(1);
    NiControllerManagerPtr plain = new NiControllerManager(other, false);
    ASSERT_TRUE(plain->AttachSequence(Moving("b", 1, 1.0f, kRunFrom, kRunTo, nullptr)));
    EXPECT_EQ(plain->GetAccumNode(), nullptr);
    EXPECT_FALSE(plain->ReadAccumulatedTransform(read));
}
