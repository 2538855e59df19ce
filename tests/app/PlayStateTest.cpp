// Leaving the play state: what the game systems forget as the player leaves the world.
#include "app/shell/PlayState.h"
#include "engine/core/NiInit.h"
#include "game/handlers/HandlerInstance.h"
#include "game/handlers/SkillsMessageHandler.h"
#include "render/components/MobAnimTexture.h"
#include "tests/game/handlers/HandlerTestMessages.h"

#include <gtest/gtest.h>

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
