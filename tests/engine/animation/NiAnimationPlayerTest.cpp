// The animation player's loading side: a character read from an animation set on disk, its model
// and sequences by event code, and the refusal of stored paths that leave the set's folder.
#include "engine/animation/NiAnimationPlayer.h"
#include "KfmTestSupport.h"
#include "engine/core/NiNode.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <string>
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
