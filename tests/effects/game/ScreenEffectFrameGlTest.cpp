// The demonstration world drawn through the world viewer and the post-process chain with the
// game's screen effects: the death filter in its HLSL and fixed-function classes (every pixel one
// grey value on its three channels) and a white-then-black fade over the frozen picture, compared
// with their reference frames.
#include "tests/support/render/WorldFrameFixture.h"

#include "effects/game/ActiveEffects.h"
#include "effects/game/GameEffectsWiring.h"
#include "effects/game/QMDeathEffect.h"
#include "effects/game/QMFadeEffect.h"
#include "effects/game/QMFadeEffectDefinition.h"
#include "effects/game/QMScreenEffectShaders.h"
#include "render/gameshaders/QMShaderRegistry.h"
#include "render/world/QMPlayerEffectDefinitions.h"
#include "world/definitions/IQMEffect.h"

#include <gtest/gtest.h>

namespace screenframe
{
class ScreenEffectFrameGlTest : public qm::test::WorldFrameFixture
{
protected:
    void SetUp() override
    {
        InstallGameEffects();
        InstallScreenEffectShaders();
        WorldFrameFixture::SetUp();
    }
    void TearDown() override
    {
        WorldFrameFixture::TearDown();
        RemoveScreenEffectShaders();
        QMShaderRegistry::RestoreOrder();
        RemoveGameEffects();
    }

    // The demo world around the player under the death filter of the preferred class.
    qm::test::Image DeathFrame(const char* shaderClass)
    {
        QMShaderLibrary::PreferShaderClass(shaderClass);
        StreamAroundPlayer();
        std::shared_ptr<IQMEffect> effect;
        EXPECT_TRUE(CreateAndRegisterEffect(*std::make_shared<QMDeathEffectDefinition>(), nullptr, effect));
        EXPECT_NE(effect, nullptr);
        if (effect != nullptr)
            effect->Start();
        return DrawFrame();
    }

    static void ExpectGrey(const qm::test::Image& frame)
    {
        uint32_t coloured = 0;
        for (uint32_t y = 0; y < frame.height; ++y)
        {
            for (uint32_t x = 0; x < frame.width; ++x)
            {
                const uint8_t* pixel = frame.At(x, y);
                coloured += pixel[0] != pixel[1] || pixel[1] != pixel[2] ? 1 : 0;
            }
        }
        EXPECT_EQ(coloured, 0u) << "pixels whose channels differ";
    }
};

TEST_F(ScreenEffectFrameGlTest, TheDemoWorldUnderTheHlslDeathFilter)
{
    const qm::test::Image frame = DeathFrame("QMDeathShaderHLSL");
    ExpectGrey(frame);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"), "death_hlsl", frame));
}

TEST_F(ScreenEffectFrameGlTest, TheDemoWorldUnderTheFixedFunctionDeathFilter)
{
    const qm::test::Image frame = DeathFrame("QMDeathShaderFFP");
    ExpectGrey(frame);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"), "death_ffp", frame));
}

TEST_F(ScreenEffectFrameGlTest, AWhiteThenBlackFadeOverTheFrozenPicture)
{
    StreamAroundPlayer();
    QMFadeEffectDefinition definition(3);
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateAndRegisterEffect(definition, nullptr, effect));
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->Start());
    const auto fade = std::dynamic_pointer_cast<QMFadeEffect>(effect);
    ASSERT_NE(fade, nullptr);
    // The first frame freezes the picture. At 0.8 s (the viewer's step included) the white lies
    // half over it.
    DrawFrame();
    effect->Update(0.8f - 2.0f * kStep);
    const qm::test::Image half = DrawFrame();
    EXPECT_NEAR(fade->GetElapsed(), 0.8f, 1e-4f);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"),
                                        "fade_kind3_half", half));
    // At 2.3 s the overlay is opaque, half way from white to black: one grey over everything.
    effect->Update(1.5f - kStep);
    const qm::test::Image grey = DrawFrame();
    EXPECT_NEAR(fade->GetElapsed(), 2.3f, 1e-4f);
    EXPECT_FALSE(fade->IsFinished());
    uint32_t other = 0;
    for (uint32_t i = 0; i < grey.rgba.size(); i += 4)
        other += grey.rgba[i] != grey.rgba[0] || grey.rgba[i + 1] != grey.rgba[0] ||
                 grey.rgba[i + 2] != grey.rgba[0];
    EXPECT_EQ(other, 0u);
    EXPECT_NEAR(grey.rgba[0], 128, 1) << "0.5 of full scale, rounded either way";
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"), "fade_kind3", grey));
}
} // namespace screenframe
