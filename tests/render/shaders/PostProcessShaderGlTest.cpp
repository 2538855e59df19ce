// The post-process effects drawn with the "CorvelPostProcess" shader on the OpenGL device
// (Mesa llvmpipe), each effect alone in a chain over the same lit scene seen from above: a dark
// blue ground and a bright square in the middle whose generic material has a warm glow map.
// Frames are compared with golden images exactly; the checks beside them say what each shows.
#include "effects/postprocess/BloomPostProcessEffect.h"
#include "effects/postprocess/ColorPostProcessEffect.h"
#include "effects/postprocess/HDRBloomPostProcessEffect.h"
#include "effects/postprocess/MotionBlurPostProcessEffect.h"
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiScreenElements.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiTexturingProperty.h"
#include "render/shaderlib/ColorShader.h"
#include "render/shaders/CorvelPostProcessShader.h"
#include "tests/render/shaders/GenericShaderTestScope.h"

#include <gtest/gtest.h>

namespace genericshadertest
{
namespace
{
using NTP = NiTexturingProperty;

const std::string kGoldens = qm::test::GoldenFolder("tests/render/golden");
constexpr uint32_t kFrameSize = 128;

class PostProcessShaderGlTest : public GenericGlTest
{
protected:
    void SetUp() override
    {
        GenericGlTest::SetUp();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, kFrameSize, kFrameSize),
                  NiDX9Renderer::RECREATESTATUS_OK);
        NiShaderFactory* factory = NiShaderFactory::GetInstance();
        ASSERT_NE(factory, nullptr);
        factory->InsertLibrary(m_spLibrary);
        BuildScene();
    }
    void TearDown() override
    {
        m_spChain = nullptr;
        m_spBright = nullptr;
        GenericGlTest::TearDown();
    }

    // The ground over the whole view and the bright square over the middle quarter, nearer.
    void BuildScene()
    {
        ColorShader* flat = MakeShader<ColorShader>();
        GenericShader* generic = MakeGeneric();
        ASSERT_NE(flat, nullptr);
        ASSERT_NE(generic, nullptr);
        auto* ground = new NiMaterialProperty;
        ground->SetEmittance(NiColor(0.05f, 0.08f, 0.25f));
        Add(LitQuad(-2.0f, 2.0f, 2.0f, -2.0f, 0.0f), flat, {ground});
        auto* material = new GenericShaderTexturingProperty;
        material->SetMap(NTP::BASE_INDEX,
                         new NTP::Map(Solid(0xFF404040u), 0, NTP::CLAMP_S_CLAMP_T, NTP::FILTER_NEAREST));
        material->SetMap(NTP::GLOW_INDEX,
                         new NTP::Map(Solid(0xFFFFD080u), 0, NTP::CLAMP_S_CLAMP_T, NTP::FILTER_NEAREST));
        auto* white = new NiMaterialProperty;
        white->SetAmbientColor(NiColor(1, 1, 1));
        white->SetDiffuseColor(NiColor(1, 1, 1));
        m_spBright = Add(LitQuad(-0.5f, 0.5f, 0.5f, -0.5f, 0.5f), generic, {material, white});
        Sun();
        ConnectLights();
    }

    // The chain holding the effect alone, started; the effect made after the frame's size is set.
    template <class Effect> Effect* Chain()
    {
        NiPointer<Effect> effect = new Effect;
        effect->Initialize();
        effect->Start(0.0f, false);
        m_spChain = new PostProcessEffectsManager;
        m_spChain->AddEffect(effect);
        return effect;
    }

    // One frame: the scene into the chain's first target, the effects into the back buffer, which
    // is read back.
    bool ChainFrame(qm::test::Image& frame)
    {
        if (!m_spRenderer->BeginFrame())
        {
            return false;
        }
        m_spChain->BeginFrame();
        m_spRenderer->SetCameraData(m_spCamera);
        for (NiTriShape* shape : m_kShapes)
        {
            shape->RenderImmediate(m_spRenderer);
        }
        m_spChain->RenderEffects(m_spCamera);
        if (m_spRenderer->IsRenderTargetGroupActive())
        {
            m_spRenderer->EndUsingRenderTargetGroup();
        }
        if (!m_spRenderer->EndFrame())
        {
            return false;
        }
        plat::d3d9::Surface* back = nullptr;
        if (m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) != plat::d3d9::kOk)
        {
            return false;
        }
        const bool read = qm::test::ReadSurface(back, frame);
        back->Release();
        return read && m_spRenderer->DisplayFrame();
    }

    static int Red(const qm::test::Image& frame, uint32_t x, uint32_t y) { return frame.At(x, y)[0]; }
    static int Blue(const qm::test::Image& frame, uint32_t x, uint32_t y) { return frame.At(x, y)[2]; }

    NiPointer<NiTriShape> m_spBright;
    PostProcessEffectsManagerPtr m_spChain;
};

TEST_F(PostProcessShaderGlTest, ThePostProcessShaderIsFoundForThePassesAndTheMotionBlur)
{
    for (const int32_t implementation : {0, -1})
    {
        // Held, as a material holds it: the library hands out a new shader without a reference.
        const NiPointer<NiShader> shader = PostProcessEffect::FindPostProcessShader(implementation);
        ASSERT_NE(static_cast<NiShader*>(shader), nullptr) << implementation;
        EXPECT_NE(dynamic_cast<CorvelPostProcessShader*>(static_cast<NiShader*>(shader)), nullptr);
    }
}

// The bloom with the bright square as its glow input: the square's glow form (its glow map) is
// shrunk, blurred and added onto the frame, so a halo spreads over the dark ground around it.
TEST_F(PostProcessShaderGlTest, TheBloomSpreadsAHaloAroundTheGlowInput)
{
    qm::test::Image plain;
    m_spChain = new PostProcessEffectsManager;
    ASSERT_TRUE(ChainFrame(plain));

    BloomPostProcessEffect* bloom = Chain<BloomPostProcessEffect>();
    bloom->AddGlowInput(m_spBright, 1.0f, false);
    qm::test::Image frame;
    ASSERT_TRUE(ChainFrame(frame));
    EXPECT_TRUE(qm::test::MatchesGolden(kGoldens, "postprocess_bloom", frame));
    // Beside the square, where the ground alone was, the halo adds the glow's warm colour.
    EXPECT_GT(Red(frame, 40, 64), Red(plain, 40, 64) + 16);
    // Far in the corner, the halo has faded out.
    EXPECT_LE(Red(frame, 2, 2), Red(plain, 2, 2) + 2);
}

// The HDR bloom of the same scene: the scene plus its blurred copy, so the ground keeps its
// colour and the bright square's light bleeds onto the ground beside it.
TEST_F(PostProcessShaderGlTest, TheHdrBloomAddsTheBlurredSceneToTheScene)
{
    qm::test::Image plain;
    m_spChain = new PostProcessEffectsManager;
    ASSERT_TRUE(ChainFrame(plain));

    Chain<HDRBloomPostProcessEffect>();
    qm::test::Image frame;
    ASSERT_TRUE(ChainFrame(frame));
    EXPECT_TRUE(qm::test::MatchesGolden(kGoldens, "postprocess_hdr_bloom", frame));
    EXPECT_GT(Red(frame, 40, 64), Red(plain, 40, 64) + 16);
    EXPECT_GE(Blue(frame, 2, 2), Blue(plain, 2, 2));
}

// Colour technique 5 turns the scene grey: every pixel's channels are equal.
TEST_F(PostProcessShaderGlTest, ColourTechniqueFiveDrawsTheSceneInGrey)
{
    ColorPostProcessEffect* colour = Chain<ColorPostProcessEffect>();
    colour->SetColorTechnique(5);
    qm::test::Image frame;
    ASSERT_TRUE(ChainFrame(frame));
    EXPECT_TRUE(qm::test::MatchesGolden(kGoldens, "postprocess_colour_grey", frame));
    for (const auto& [x, y] : {std::pair{2u, 2u}, std::pair{64u, 64u}})
    {
        const uint8_t* p = frame.At(x, y);
        EXPECT_NEAR(p[0], p[1], 1) << x << "," << y;
        EXPECT_NEAR(p[1], p[2], 1) << x << "," << y;
    }
    EXPECT_GT(Red(frame, 64, 64), Red(frame, 2, 2)) << "the bright square stays brighter than the ground";
}

// The motion blur through an even mask (half of the history everywhere): the first frame shows
// the scene; after the square moved, the second shows it half at its new place and half at its
// old one.
TEST_F(PostProcessShaderGlTest, TheMotionBlurMixesTheMovedSquareWithItsLastPlace)
{
    MotionBlurPostProcessEffect* blur = Chain<MotionBlurPostProcessEffect>();
    auto* texturing = NiDynamicCast(NTP, blur->GetQuad()->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    ASSERT_NE(texturing->GetShaderMap(1), nullptr);
    texturing->GetShaderMap(1)->SetTexture(Solid(0xFF808080u));

    qm::test::Image first;
    ASSERT_TRUE(ChainFrame(first));
    m_spBright->SetTranslate(NiPoint3(1.0f, 0.0f, 0.0f));
    m_spRoot->Update(0.0f);
    qm::test::Image second;
    ASSERT_TRUE(ChainFrame(second));
    EXPECT_TRUE(qm::test::MatchesGolden(kGoldens, "postprocess_motion_blur", second));
    // Where the square was and no longer is: between the square and the ground.
    const int was = Red(first, 56, 64);
    const int ground = Red(first, 8, 64);
    EXPECT_GT(Red(second, 60, 64), ground + 8);
    EXPECT_LT(Red(second, 60, 64), was - 8);
    // Where it now is alone: between the ground and the square as well.
    EXPECT_GT(Red(second, 96, 64), ground + 8);
    EXPECT_LT(Red(second, 96, 64), was - 8);
}
} // namespace
} // namespace genericshadertest
