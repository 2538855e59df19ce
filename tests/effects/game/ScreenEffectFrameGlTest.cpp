// The demonstration world drawn through the world viewer and the post-process chain with the
// game's screen effects: the death filter in its HLSL and fixed-function classes (every pixel one
// grey value on its three channels), a white-then-black fade over the frozen picture, and the test
// shard's death step (the view fades to black, then shows the world in grey), compared with their
// reference frames.
#include "tests/support/render/WorldFrameFixture.h"

#include "effects/game/ActiveEffects.h"
#include "effects/game/GameEffectsWiring.h"
#include "effects/game/QMDeathEffect.h"
#include "effects/game/QMFadeEffect.h"
#include "effects/game/QMFadeEffectDefinition.h"
#include "effects/game/QMScreenEffectShaders.h"
#include "effects/game/QMStencilEffect.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "render/gameshaders/QMShaderRegistry.h"
#include "render/world/QMPlayerEffectDefinitions.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/QMObject.h"
#include "world/objects/WorldStateServices.h"

#include <gtest/gtest.h>

#include <optional>

namespace screenframe
{
// The world state's death screen reaches the world viewer, as the shell installs it.
class ViewerWorldState final : public IWorldStateViewer
{
public:
    void StartFadeToDeath(const std::shared_ptr<IQMObject>&) override
    {
        if (QMWorldViewer* const viewer = QMWorldViewer::GetInstance())
            viewer->StartFadeToDeathEffect();
    }
};

// The world as the viewer reads it, with a player object to own the death effects (the scripted
// world's steps come after the login road that makes the real one).
class WorldWithPlayer final : public IWorldViewerWorld
{
public:
    std::shared_ptr<IQMObject> GetPlayer() override { return player; }
    std::shared_ptr<IQMObject> player = std::make_shared<QMObject>();
};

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
TEST_F(ScreenEffectFrameGlTest, TheShardsDeathStepFadesToBlackThenShowsTheWorldInGrey)
{
    ViewerWorldState worldState;
    ScopedService<IWorldStateViewer> worldStateSlot(&worldState);
    WorldWithPlayer world;
    // The player owns the death effects; it is known to the viewer only while they are made, as
    // the frames are drawn around the streamed cells without a player object's surroundings.
    std::optional<ScopedService<IWorldViewerWorld>> withPlayer(std::in_place, &world);
    StreamAroundPlayer();
    ShardConfig config;
    const char* arguments[] = {"testshard", "--death", "1"};
    std::string error;
    ASSERT_TRUE(ParseShardArguments(3, arguments, config, error)) << error;
    const std::vector<ScriptedWorldStep> steps = BuildScriptedWorld(config);
    ASSERT_FALSE(steps.empty());
    ASSERT_EQ(steps.back().name, "player death");
    // The object manager's handler of the death screen, as the game connection hands it over.
    ASSERT_EQ(steps.back().messages.size(), 1u);
    const MessageBytes& message = steps.back().messages[0];
    ASSERT_EQ(message[0], 0x2C);
    m_world.manager->HandleDeathScreen(ReceiveBuilt(message, false, false));
    const auto fade = std::dynamic_pointer_cast<QMFadeToDeathEffect>(m_viewer->GetFadeToDeathEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(m_viewer->GetDeathEffect(), nullptr);
    withPlayer.reset();

    // Half way to black over the picture frozen at the first frame after the message.
    DrawFrame();
    while (fade->GetElapsed() + kStep < 0.8f - 1e-4f)
        m_viewer->Update(kStep);
    const qm::test::Image half = DrawFrame();
    EXPECT_NEAR(fade->GetElapsed(), 0.8f, 1e-4f);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"),
                                        "death_step_half", half));

    // Past 1.6 s the fade ends and hands over to the death filter: the live world in grey.
    withPlayer.emplace(&world);
    for (int step = 0; step < 30 && !fade->IsFinished(); ++step)
        m_viewer->Update(kStep);
    EXPECT_TRUE(fade->IsFinished());
    ASSERT_NE(m_viewer->GetDeathEffect(), nullptr);
    withPlayer.reset();
    const qm::test::Image grey = DrawFrame();
    ExpectGrey(grey);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/game/golden"),
                                        "death_step_grey", grey));
}
// The circle of transparency takes its texture from the demonstration data, by the number of its
// name, as the sprites' art is taken.
TEST_F(ScreenEffectFrameGlTest, TheCircleOfTransparencyFindsItsTextureInTheDemoData)
{
    std::shared_ptr<IQMEffect> effect;
    ASSERT_TRUE(CreateAndRegisterEffect(*std::make_shared<QMStencilEffectDefinition>(), nullptr, effect));
    const auto circle = std::dynamic_pointer_cast<QMStencilEffect>(effect);
    ASSERT_NE(circle, nullptr);
    auto* const shape = NiDynamicCast(NiTriShape, circle->GetCircleNode()->GetAt(0));
    ASSERT_NE(shape, nullptr);
    const auto* texturing = NiDynamicCast(NiTexturingProperty, shape->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    ASSERT_NE(texturing->GetShaderMap(0), nullptr);
    const NiTexture* const texture = texturing->GetShaderMap(0)->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), demo_effects::kCircleTextureSize);
    circle->Shutdown();
}
} // namespace screenframe
