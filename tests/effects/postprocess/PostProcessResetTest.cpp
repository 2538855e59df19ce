// The chain's device-reset callback over the Direct3D 9 renderer on the recording device: a reset
// makes every effect's targets again at the new size, once, and a chain that has gone hears of no
// further reset.
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "tests/effects/postprocess/LoggingPostProcessEffect.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <gtest/gtest.h>

namespace
{
using effecttest::ChainRecord;
using effecttest::LoggingEffect;

class PostProcessResetTest : public dx9test::DX9RendererTest
{
protected:
    NiPointer<LoggingEffect> Make(const char* name)
    {
        NiPointer<LoggingEffect> effect = new LoggingEffect(name, m_record);
        EXPECT_TRUE(effect->Initialize());
        return effect;
    }

    ChainRecord m_record;
};

TEST_F(PostProcessResetTest, AResetMakesEveryEffectsTargetsAgainAtTheNewSize)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 320, 240), NiDX9Renderer::RECREATESTATUS_OK);
    PostProcessEffectsManagerPtr chain = new PostProcessEffectsManager;
    EXPECT_GE(chain->GetResetRegistration(), 0);
    NiPointer<LoggingEffect> active = Make("active");
    active->Start(0.0f, false);
    chain->AddEffect(active);
    // Held beside the chain and inactive: its targets are made again too.
    NiPointer<LoggingEffect> idle = Make("idle");
    chain->AddEffect(idle);
    ASSERT_EQ(active->Target().textures[0]->GetWidth(), 320u);

    ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 400, 300), NiDX9Renderer::RECREATESTATUS_OK);
    EXPECT_EQ(active->resets, 1);
    EXPECT_EQ(idle->resets, 1);
    for (LoggingEffect* effect : {active.operator->(), idle.operator->()})
    {
        SCOPED_TRACE(effect->Name());
        ASSERT_NE(effect->Target().textures[0], nullptr);
        EXPECT_EQ(effect->Target().textures[0]->GetWidth(), 400u);
        EXPECT_EQ(effect->Target().textures[0]->GetHeight(), 300u);
        EXPECT_EQ(effect->GetWidth(), 400u);
    }
    EXPECT_TRUE(active->IsActive());

    chain = nullptr;
    ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 320, 240), NiDX9Renderer::RECREATESTATUS_OK);
    EXPECT_EQ(active->resets, 1);
}

TEST_F(PostProcessResetTest, TheCallbackActsOnlyAfterTheReset)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    PostProcessEffectsManagerPtr chain = new PostProcessEffectsManager;
    NiPointer<LoggingEffect> effect = Make("effect");
    chain->AddEffect(effect);
    EXPECT_TRUE(PostProcessEffectsManager::OnRendererReset(true, chain));
    EXPECT_EQ(effect->resets, 0);
    EXPECT_TRUE(PostProcessEffectsManager::OnRendererReset(false, chain));
    EXPECT_EQ(effect->resets, 1);
    EXPECT_TRUE(PostProcessEffectsManager::OnRendererReset(false, nullptr));
}

TEST_F(PostProcessResetTest, WithoutARendererNoCallbackIsRegistered)
{
    PostProcessEffectsManagerPtr chain = new PostProcessEffectsManager;
    EXPECT_EQ(chain->GetResetRegistration(), -1);
}
} // namespace
