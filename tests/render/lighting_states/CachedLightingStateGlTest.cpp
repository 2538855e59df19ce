// On the OpenGL device: a white quad lit by a directional light and a coloured point light, drawn
// by the general material shader through its pipeline and replayed from the cached state recorded
// during that draw, whose lighting state the factory table made. The replay's light registers are
// refreshed only by that lighting state, so moving the point light must change both frames alike.
#include "engine/core/NiMaterialProperty.h"
#include "render/lighting_states/CachedLightingShaderState.h"
#include "render/shaderlib/CorvelLights.h"
#include "render/shaderlib/LightingShaderStates.h"
#include "render/shaders/CachedShaderState.h"
#include "render/shaders/CachingTriShape.h"
#include "render/shaders/RenderStateSnapshot.h"
#include "tests/render/shaders/GenericShaderTestScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace genericshadertest
{
namespace
{
using NTP = NiTexturingProperty;

class CachedLightingGlTest : public CachedStateGlTest
{
};

TEST_F(CachedLightingGlTest, AReplayLitByTheTablesStateFollowsAMovedPointLight)
{
    GenericShader* shader = MakeGeneric(LightingShader::kHybrid);
    ASSERT_NE(shader, nullptr);
    NiPointer<NiTriShape> quad = LitQuad(-1.5f, 1.5f, 1.5f, -1.5f);
    auto* material = new GenericShaderTexturingProperty;
    material->SetMap(NTP::BASE_INDEX,
                     new NTP::Map(Solid(0xFFFFFFFFu), 0, NTP::CLAMP_S_CLAMP_T, NTP::FILTER_NEAREST));
    auto* white = new NiMaterialProperty;
    white->SetAmbientColor(NiColor(1, 1, 1));
    white->SetDiffuseColor(NiColor(1, 1, 1));
    white->SetSpecularColor(NiColor(0, 0, 0));
    auto* shape = static_cast<CachingTriShape*>(Add(
        new CachingTriShape(static_cast<NiTriShapeData*>(quad->GetModelData())), shader, {material, white}));

    // A dim blue-grey sun at N.L = 0.8 lights the whole quad evenly: (0.2, 0.2, 0.4).
    Sun(NiColor(0.25f, 0.25f, 0.5f));
    // An orange lamp half a unit above the upper-left quarter: (0.8, 0.8, 0.8) through the colour
    // scale (1, 0.6, 0.2), fading as 1 / d beyond one unit.
    auto* lamp = new CorvelPointLight;
    lamp->SetDiffuseColor(NiColor(0.8f, 0.8f, 0.8f));
    lamp->SetSpecularColor(NiColor(0, 0, 0));
    lamp->SetRange(100.0f);
    lamp->SetFalloff(1.0f, 0.0f);
    NiPointer<CorvelLightColourFilter> scale = new CorvelLightColourFilter;
    scale->m_kDiffuse = NiColor(1.0f, 0.6f, 0.2f);
    scale->m_kSpecular = NiColor(1, 1, 1);
    lamp->SetColourScale(scale);
    lamp->SetTranslate(NiPoint3(-0.75f, 0.75f, 0.5f));
    Light(lamp);
    ConnectLights();

    qm::test::Image pipeline;
    ASSERT_TRUE(Frame(pipeline, [&] { return shape->RenderAndCache(m_spRenderer); }));
    ASSERT_EQ(shape->GetCacheState(), CachingTriShape::kCacheValid);
    // The point light fills slot 0 and the sun slot 1: the table's entry 55.
    EXPECT_EQ(GetLightingShaderStateIndex(*shader, shader->GetLightBindings()), 55);
    auto* generic = static_cast<CachedGenericShaderState*>(shape->GetCachedState());
    ASSERT_NE(generic->GetLightingState(), nullptr);
    {
        std::unique_ptr<CachedLightingShaderState> reference(
            LightingStateFactoryTable[55](generic, shape, shader->GetLightBindings(), nullptr));
        ASSERT_NE(reference, nullptr);
        const CachedLightingShaderState& held = *generic->GetLightingState();
        const CachedLightingShaderState& made = *reference;
        EXPECT_EQ(typeid(held), typeid(made));
    }

    qm::test::Image replayed;
    ASSERT_TRUE(Frame(replayed, [&] { return shape->RenderCached(m_spRenderer); }));
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/golden"),
                                        "studio_cached_lighting", pipeline));
    EXPECT_TRUE(qm::test::ImagesMatch(pipeline, replayed)) << "the replay of the first frame";
    EXPECT_GT(pipeline.At(20, 20)[0], pipeline.At(44, 44)[0] + 64) << "brightest beneath the lamp";

    // The lamp moves over the lower-right quarter; the replay keeps its recorded state.
    lamp->SetTranslate(NiPoint3(0.75f, -0.75f, 0.5f));
    lamp->Update(0.0f);
    qm::test::Image pipelineMoved;
    ASSERT_TRUE(Frame(pipelineMoved,
                      [&]
                      {
                          shape->RenderImmediate(m_spRenderer);
                          return true;
                      }));
    qm::test::Image replayedMoved;
    ASSERT_TRUE(Frame(replayedMoved, [&] { return shape->RenderCached(m_spRenderer); }));
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/golden"),
                                        "studio_cached_lighting_moved", pipelineMoved));
    EXPECT_TRUE(qm::test::ImagesMatch(pipelineMoved, replayedMoved)) << "the replay after the move";
    EXPECT_FALSE(qm::test::ImagesMatch(pipeline, replayedMoved)) << "the replay follows the lamp";
    // The scene is symmetric under a half turn about the quad's centre but for the lamp, which
    // the move turned with it: inside the quad the new frame is the first one turned. Pixel
    // centres lie on whole coordinates, so the centre is (32, 32).
    uint32_t unlike = 0;
    for (uint32_t y = 9; y < 56; ++y)
    {
        for (uint32_t x = 9; x < 56; ++x)
        {
            const uint8_t* before = pipeline.At(64 - x, 64 - y);
            unlike += Near(replayedMoved, x, y, before[0], before[1], before[2]) ? 0 : 1;
        }
    }
    EXPECT_EQ(unlike, 0u) << "the lit spot turned with the lamp";
    EXPECT_TRUE(
        Near(replayedMoved, 44, 44, pipeline.At(20, 20)[0], pipeline.At(20, 20)[1], pipeline.At(20, 20)[2]));
}
} // namespace
} // namespace genericshadertest
