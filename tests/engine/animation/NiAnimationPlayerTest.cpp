// The animation player: a character read from an animation set on disk, its model and sequences
// by event code, the refusal of stored paths that leave the set's folder, and playing by code.
#include "engine/animation/NiAnimationPlayer.h"
#include "AnimationTestSupport.h"
#include "KfmTestSupport.h"
#include "PlayerRig.h"
#include "engine/core/NiNode.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A folder holding "char.nif" (Root with the animated child Bip), "idle.kf" (Idle, Wave),
// "walk.kf" (Walk) and an animation set naming them, plus whatever extra sequences are given.
struct CharacterFolder
{
    explicit CharacterFolder(const std::string& modelPath = "char.nif",
                             const std::vector<std::pair<uint32_t, std::string>>& extra = {})
    {
        NiNodePtr root = new NiNode;
        root->SetName("Root");
        NiNodePtr bip = new NiNode;
        bip->SetName("Bip");
        root->AttachChild(bip);
        EXPECT_TRUE(niftest::WriteScene(m_folder / "char.nif", {root}));
        NiControllerSequencePtr idle = new NiControllerSequence("Idle", 0);
        NiControllerSequencePtr wave = new NiControllerSequence("Wave", 0);
        NiControllerSequencePtr walk = new NiControllerSequence("Walk", 0);
        EXPECT_TRUE(niftest::WriteScene(m_folder / "idle.kf", {idle, wave}));
        EXPECT_TRUE(niftest::WriteScene(m_folder / "walk.kf", {walk}));

        std::vector<std::pair<uint32_t, std::pair<std::string, uint32_t>>> sequences = {
            {0, {"idle.kf", 0}}, {1, {"idle.kf", 1}}, {2, {"walk.kf", 0}}};
        for (const auto& [code, file] : extra)
        {
            sequences.push_back({code, {file, 0}});
        }
        kfmtest::KfmBytes bytes(0x02020000);
        bytes.Header("2.2.0.0").U8(1).Str(modelPath).Str("Bip").U32(1).U32(2).F32(0.25f).F32(0.25f);
        bytes.U32(static_cast<uint32_t>(sequences.size()));
        for (const auto& [code, file] : sequences)
        {
            bytes.U32(code).Str(file.first).U32(file.second).U32(0);
        }
        bytes.U32(0);
        EXPECT_TRUE(m_folder.WriteFile("char.kfm", bytes.Get()));
    }
    std::string SetPath() const { return m_folder / "char.kfm"; }

    ScopedTempFolder m_folder;
};
} // namespace

TEST(NiAnimationPlayerTest, CreateLoadsTheModelAndEverySequenceByCode)
{
    CharacterFolder folder;
    NiAnimationPlayerPtr player = NiAnimationPlayer::Create(folder.SetPath().c_str(), false, true);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->GetModel(), nullptr);
    EXPECT_STREQ(player->GetModel()->GetName(), "Root");
    ASSERT_NE(player->GetControllerManager(), nullptr);
    EXPECT_STREQ(static_cast<NiAVObject*>(player->GetControllerManager()->GetTarget())->GetName(), "Bip");
    EXPECT_EQ(NiAnimationPlayer::FindControllerManager(player->GetModel()), player->GetControllerManager());
    EXPECT_EQ(player->GetSequenceCount(), 3u);
    ASSERT_NE(player->GetSequence(1), nullptr);
    EXPECT_STREQ(player->GetSequence(1)->GetName(), "Wave");
    EXPECT_STREQ(player->GetSequence(2)->GetName(), "Walk");
    EXPECT_EQ(player->GetSequence(1)->GetManager(), player->GetControllerManager());
    EXPECT_EQ(player->FindCodeBySequenceName("Walk"), 2u);
    EXPECT_EQ(player->FindCodeBySequenceName("Run"), NiAnimationPlayer::ANIM_CODE_NONE);
    EXPECT_EQ(player->GetBoneLODController(), nullptr);

    player->UnloadSequence(2);
    EXPECT_EQ(player->GetSequence(2), nullptr);
    EXPECT_EQ(player->GetControllerManager()->GetSequenceByName("Walk"), nullptr);
    EXPECT_TRUE(player->LoadSequence(2, true));
    EXPECT_STREQ(player->GetSequence(2)->GetName(), "Walk");
}

TEST(NiAnimationPlayerTest, SequencesOutsideTheSetsFolderAreNotLoaded)
{
    CharacterFolder folder("char.nif", {{5, "..\\escape.kf"}, {6, "sub\\..\\walk.kf"}});
    NiAnimationPlayerPtr player = NiAnimationPlayer::Create(folder.SetPath().c_str(), false, true);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetSequence(5), nullptr);
    // The set keeps the path as stored.
    EXPECT_STREQ(player->GetAnimationSet()->GetSequence(5)->m_kFilename, "..\\escape.kf");
    EXPECT_STREQ(player->GetSequence(6)->GetName(), "Walk");
    EXPECT_FALSE(player->LoadAllSequences());
}

TEST(NiAnimationPlayerTest, AModelOutsideTheSetsFolderGivesNoPlayer)
{
    CharacterFolder folder("..\\char.nif");
    EXPECT_EQ(NiAnimationPlayer::Create(folder.SetPath().c_str(), false, true), nullptr);
    NiAnimationPlayerPtr unloaded = NiAnimationPlayer::Create(folder.SetPath().c_str(), false, false);
    ASSERT_NE(unloaded, nullptr);
    EXPECT_FALSE(unloaded->LoadModel(true));
    EXPECT_STREQ(unloaded->GetAnimationSet()->GetModelPath(), "..\\char.nif");
}

struct PathCase
{
    const char* m_path;
    bool m_inside;
};

class NiAnimationPlayerPathTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(NiAnimationPlayerPathTest, StoredPathStaysInsideTheSetsFolder)
{
    EXPECT_EQ(NiAnimationPlayer::IsPathInsideSet(GetParam().m_path), GetParam().m_inside)
        << GetParam().m_path;
}

INSTANTIATE_TEST_SUITE_P(Paths, NiAnimationPlayerPathTest,
                         ::testing::Values(PathCase{"a.kf", true}, PathCase{"sub\\a.kf", true},
                                           PathCase{".\\sub\\..\\a.kf", true}, PathCase{"sub/a.kf", true},
                                           PathCase{"..\\a.kf", false}, PathCase{"sub\\..\\..\\a.kf", false},
                                           PathCase{"\\abs\\a.kf", false}, PathCase{"/abs/a.kf", false},
                                           PathCase{"c:\\a.kf", false}, PathCase{"c:a.kf", false},
                                           PathCase{"", false}));

TEST(NiAnimationPlayerTest, ARequestWhileIdleStartsAtFullWeightAndNoneStops)
{
    animtest::PlayerRig rig({1, 2});
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.0f);
    EXPECT_EQ(rig.m_player->GetCurrentCode(), 1u);
    NiControllerSequence* playing = rig.m_player->GetSequence(1);
    EXPECT_NE(playing->GetState(), SEQ_STOPPED);
    EXPECT_FLOAT_EQ(playing->GetWeight(), 1.0f);
    EXPECT_EQ(rig.m_player->GetTransitionKind(), NiAnimationPlayer::PLAYER_IDLE);

    rig.m_player->SetRequestedCode(NiAnimationPlayer::ANIM_CODE_NONE);
    rig.m_player->Update(0.1f);
    EXPECT_EQ(rig.m_player->GetCurrentCode(), NiAnimationPlayer::ANIM_CODE_NONE);
    EXPECT_EQ(playing->GetState(), SEQ_STOPPED);
}

TEST(NiAnimationPlayerTest, ARequestWithoutTransitionIsIgnored)
{
    animtest::PlayerRig rig({1, 2});
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.0f);
    rig.m_player->SetRequestedCode(2);
    rig.m_player->Update(0.1f);
    EXPECT_EQ(rig.m_player->GetCurrentCode(), 1u);
    EXPECT_EQ(rig.m_player->GetNextCode(), NiAnimationPlayer::ANIM_CODE_NONE);
}

TEST(NiAnimationPlayerTest, ACrossFadeEndsWithTheDestinationPlaying)
{
    animtest::PlayerRig rig({1, 2});
    rig.m_set->SetTransition(NiAnimationSet::TRANSITION_CROSSFADE, 1, 2, 0.25f);
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.0f);
    rig.m_player->SetRequestedCode(2);
    rig.m_player->Update(0.1f);
    EXPECT_EQ(rig.m_player->GetTransitionKind(), NiAnimationPlayer::PLAYER_CROSSFADING);
    EXPECT_EQ(rig.m_player->GetNextCode(), 2u);
    EXPECT_FLOAT_EQ(rig.m_player->GetTransitionFinish(), 0.35f);
    rig.m_player->Update(0.3f);
    EXPECT_EQ(rig.m_player->GetCurrentCode(), 1u);
    rig.m_player->Update(0.4f);
    EXPECT_EQ(rig.m_player->GetTransitionKind(), NiAnimationPlayer::PLAYER_IDLE);
    EXPECT_EQ(rig.m_player->GetCurrentCode(), 2u);
}

TEST(NiAnimationPlayerTest, ABlendBeginsAtTheNearestReachableSourceKey)
{
    animtest::PlayerRig rig({1, 2});
    rig.m_set->SetTransition(NiAnimationSet::TRANSITION_BLEND, 1, 2, 0.2f);
    rig.m_set->AddKeyPair(1, 2, "end", "start");
    rig.m_set->AddKeyPair(1, 2, "hit", "start");
    rig.m_set->AddKeyPair(1, 2, "missing", "start");
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.0f);
    rig.m_player->SetRequestedCode(2);
    rig.m_player->Update(0.1f);
    EXPECT_EQ(rig.m_player->GetTransitionKind(), NiAnimationPlayer::PLAYER_BLENDING);
    // "hit" at 0.5 comes before "end" at 1; the key the sequence lacks is never chosen.
    EXPECT_FLOAT_EQ(rig.m_player->GetTransitionBegin(), 0.5f);
    EXPECT_FLOAT_EQ(rig.m_player->GetTransitionFinish(), 0.7f);
    rig.m_player->Update(0.6f);
    EXPECT_FLOAT_EQ(rig.m_player->GetTransitionBegin(), 0.6f);
    rig.m_player->Update(0.85f);
    EXPECT_EQ(rig.m_player->GetCurrentCode(), 2u);
}

TEST(NiAnimationPlayerTest, ABlendWithNoReachableKeyBeginsAtOnce)
{
    animtest::PlayerRig rig({1, 2});
    rig.m_set->SetTransition(NiAnimationSet::TRANSITION_BLEND, 1, 2, 0.2f);
    rig.m_set->AddKeyPair(1, 2, "missing", "start");
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.0f);
    rig.m_player->SetRequestedCode(2);
    rig.m_player->Update(0.1f);
    EXPECT_FLOAT_EQ(rig.m_player->GetTransitionBegin(), 0.1f);
    rig.m_player->Update(0.35f);
    EXPECT_EQ(rig.m_player->GetCurrentCode(), 2u);
}

TEST(NiAnimationPlayerTest, AChainHoldsEachStepBeforeMovingOn)
{
    animtest::PlayerRig rig({1, 11, 12, 2});
    for (auto [from, to] : {std::pair<uint32_t, uint32_t>{1, 11}, {11, 12}, {12, 2}})
    {
        rig.m_set->SetTransition(NiAnimationSet::TRANSITION_CROSSFADE, from, to, 0.1f);
    }
    rig.m_set->SetTransition(NiAnimationSet::TRANSITION_CHAIN, 1, 2, 0.0f);
    rig.m_set->AddChainStep(1, 2, 11);
    rig.m_set->AddChainStep(1, 2, 12);
    rig.m_set->GetTransition(1, 2)->m_kChain[0].m_fDuration = 0.5f;
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.0f);
    rig.m_player->SetRequestedCode(2);

    // The scene and the player run every 10 ms; each change of (playing, next) is recorded when
    // it is first seen: A -> S1 over 0.1 s, S1 held 0.5 s, S1 -> S2, S2 held until 0.0333 s before
    // its "end" (1 s after it began), S2 -> B.
    struct Change
    {
        float m_time;
        uint32_t m_current;
        uint32_t m_next;
    };
    const uint32_t none = NiAnimationPlayer::ANIM_CODE_NONE;
    std::vector<Change> seen;
    for (int frame = 5; frame <= 220; ++frame)
    {
        const float time = static_cast<float>(frame) * 0.01f;
        rig.m_model->Update(time);
        rig.m_player->Update(time);
        if (seen.empty() || seen.back().m_current != rig.m_player->GetCurrentCode() ||
            seen.back().m_next != rig.m_player->GetNextCode())
        {
            seen.push_back({time, rig.m_player->GetCurrentCode(), rig.m_player->GetNextCode()});
        }
    }
    const Change expected[] = {{0.05f, 1, 11},    {0.16f, 11, none}, {0.68f, 11, 12},
                               {0.79f, 12, none}, {1.66f, 12, 2},    {1.77f, 2, none}};
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_NEAR(seen[i].m_time, expected[i].m_time, 0.015f) << i;
        EXPECT_EQ(seen[i].m_current, expected[i].m_current) << i;
        EXPECT_EQ(seen[i].m_next, expected[i].m_next) << i;
    }
    EXPECT_FALSE(rig.m_player->IsChainRunning());
}

TEST(NiAnimationPlayerTest, LayersStartAndStopBesideTheMainTrack)
{
    animtest::PlayerRig rig({1, 2, 3});
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.0f);
    ASSERT_TRUE(rig.m_player->ActivateLayer(2, 5, true, 0.5f, 0.0f));
    EXPECT_TRUE(rig.m_player->IsLayerActive(2));
    EXPECT_NE(rig.m_player->GetSequence(2)->GetState(), SEQ_STOPPED);
    EXPECT_FLOAT_EQ(rig.m_player->GetSequence(2)->GetWeight(), 0.5f);
    EXPECT_EQ(rig.m_player->GetCurrentCode(), 1u);
    ASSERT_TRUE(rig.m_player->DeactivateLayer(2, 0.0f));
    EXPECT_FALSE(rig.m_player->IsLayerActive(2));
    EXPECT_EQ(rig.m_player->GetSequence(2)->GetState(), SEQ_STOPPED);

    // A layer still fading in cannot be stopped; unknown codes and sync codes are refused.
    ASSERT_TRUE(rig.m_player->ActivateLayer(3, 0, true, 1.0f, 0.5f));
    EXPECT_EQ(rig.m_player->GetSequence(3)->GetState(), SEQ_FADING_IN);
    EXPECT_FALSE(rig.m_player->DeactivateLayer(3, 0.0f));
    EXPECT_FALSE(rig.m_player->ActivateLayer(9, 0, true, 1.0f, 0.0f));
    EXPECT_FALSE(rig.m_player->ActivateLayer(2, 0, true, 1.0f, 0.0f, 9));
    // Unloading a layered sequence resets the player.
    rig.m_player->UnloadSequence(3);
    EXPECT_FALSE(rig.m_player->IsLayerActive(3));
    EXPECT_EQ(rig.m_player->GetCurrentCode(), NiAnimationPlayer::ANIM_CODE_NONE);
}

TEST(NiAnimationPlayerTest, ChangingACodeIsFollowedEverywhere)
{
    animtest::PlayerRig rig({1, 2});
    rig.m_set->SetTransition(NiAnimationSet::TRANSITION_MORPH, 1, 2, 0.25f);
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.0f);
    NiControllerSequence* playing = rig.m_player->GetSequence(1);
    EXPECT_EQ(rig.m_player->ChangeSequenceCode(1, 7), NiAnimationSet::KFM_OK);
    EXPECT_EQ(rig.m_player->GetCurrentCode(), 7u);
    EXPECT_EQ(rig.m_player->GetRequestedCode(), 7u);
    EXPECT_EQ(rig.m_player->GetSequence(7), playing);
    EXPECT_EQ(rig.m_player->GetSequence(1), nullptr);
    rig.m_player->SetRequestedCode(2);
    rig.m_player->Update(0.1f);
    EXPECT_EQ(rig.m_player->GetTransitionKind(), NiAnimationPlayer::PLAYER_MORPHING);
}

TEST(NiAnimationPlayerTest, ACloneFindsItsSequencesInTheClonedModel)
{
    animtest::PlayerRig rig({1, 2});
    rig.m_player->SetRequestedCode(1);
    rig.m_player->Update(0.0f);
    NiAnimationPlayerPtr clone = rig.m_player->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetAnimationSet(), rig.m_player->GetAnimationSet());
    ASSERT_NE(clone->GetModel(), nullptr);
    EXPECT_NE(clone->GetModel(), rig.m_player->GetModel());
    EXPECT_STREQ(clone->GetModel()->GetName(), "Root");
    ASSERT_NE(clone->GetControllerManager(), nullptr);
    EXPECT_NE(clone->GetControllerManager(), rig.m_player->GetControllerManager());
    ASSERT_NE(clone->GetSequence(2), nullptr);
    EXPECT_NE(clone->GetSequence(2), rig.m_player->GetSequence(2));
    EXPECT_STREQ(clone->GetSequence(2)->GetName(), "Seq2");
    EXPECT_EQ(clone->GetCurrentCode(), NiAnimationPlayer::ANIM_CODE_NONE);
}
