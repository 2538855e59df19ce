// Leaving the play state: what the game systems forget as the player leaves the world.
#include "app/shell/PlayState.h"
#include "app/settings/SettingsServices.h"
#include "engine/core/NiInit.h"
#include "game/handlers/HandlerInstance.h"
#include "game/handlers/SkillsMessageHandler.h"
#include "game_ui/actions/MacroSystem.h"
#include "render/components/MobAnimTexture.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/support/ScopedServices.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A logged-in character whose settings go to a temporary folder.
class PlayStateLoginShell final : public ISettingsShell
{
public:
    std::string GetSettingsFolder() override { return folder.Path(); }
    void GetLoginNames(std::string& account, std::string& shard, std::string& character) override
    {
        account = "acct";
        shard = "Shard";
        character = "Wren";
    }
    ScopedTempFolder folder;
};

// Counts the macros the character's save finds.
class PlayStateMacroSave final : public ISettingsUserActions
{
public:
    void WriteMacros(TiXmlElement& /*element*/) override
    {
        savedCounts.push_back(qm_actions::GetMacroSystem()->GetNumMacros());
    }
    std::vector<uint32_t> savedCounts;
};
} // namespace

TEST(PlayStateTest, LeavingThePlayStateFreesEveryTrackedId)
{
    SkillsMessageHandler* skills = HandlerInstance<SkillsMessageHandler>::Create();
    for (uint32_t id = 0; id < SkillsMessageHandler::kMaxTrackingPointers; ++id)
    {
        skills->HandleTrackingPointer(Received(0xBA, Writer().U8(1).U16(1).U16(1).U32(id).bytes, false));
    }
    ASSERT_EQ(skills->GetTrackedCount(), SkillsMessageHandler::kMaxTrackingPointers);

    PlayState().Exit(nullptr);
    EXPECT_EQ(skills->GetTrackedCount(), 0u);
    skills->HandleTrackingPointer(Received(0xBA, Writer().U8(1).U16(1).U16(1).U32(500).bytes, false));
    EXPECT_EQ(skills->GetTrackedCount(), 1u) << "a new world tracks again";
    HandlerInstance<SkillsMessageHandler>::Destroy();
}

TEST(PlayStateTest, LeavingThePlayStateDeletesTheMobileTextureCache)
{
    NiInit(nullptr);
    MobAnimTextureCache::Create();
    ASSERT_NE(MobAnimTextureCache::GetInstance(), nullptr);
    PlayState().Exit(nullptr);
    EXPECT_EQ(MobAnimTextureCache::GetInstance(), nullptr);
    NiShutdown();
}

TEST(PlayStateTest, LeavingThePlayStateSavesTheMacrosThenEmptiesTheList)
{
    PlayStateLoginShell shell;
    PlayStateMacroSave save;
    const ScopedService<ISettingsShell> installedShell(&shell);
    const ScopedService<ISettingsUserActions> installedSave(&save);
    qm_actions::MacroSystem& macros = qm_actions::CreateMacroSystem();
    macros.AddMacro();
    macros.AddMacro();

    PlayState().Exit(nullptr);
    EXPECT_EQ(save.savedCounts, std::vector<uint32_t>{2u});
    EXPECT_EQ(macros.GetNumMacros(), 0u);
    EXPECT_EQ(macros.AddMacro(), 1u) << "the list lives on for the next character";
    qm_actions::DestroyMacroSystem();
}
