// A generic-material quad on the OpenGL device drawn through the shader's pipeline and then
// replayed from the cached state recorded during that draw: the two frames match.
#include "engine/core/NiMaterialProperty.h"
#include "render/shaders/CachingTriShape.h"
#include "render/shaders/RenderStateSnapshot.h"
#include "tests/render/shaders/GenericShaderTestScope.h"

#include <gtest/gtest.h>

namespace genericshadertest
{
namespace
{
using NTP = NiTexturingProperty;

class CachedStateGlTest : public GenericGlTest
{
protected:
    void TearDown() override
    {
        RenderStateSnapshot::ShutdownCache();
        GenericGlTest::TearDown();
    }

    // One frame with `draw` between the clear and the read-back.
    template <class Draw> bool Frame(qm::test::Image& frame, Draw&& draw)
    {
        if (!m_spRenderer->BeginFrame() ||
            !m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                       NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        m_spRenderer->SetCameraData(m_spCamera);
        const bool drawn = draw();
        m_spRenderer->EndUsingRenderTargetGroup();
        if (!m_spRenderer->EndFrame() || !drawn)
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
};

TEST_F(CachedStateGlTest, AReplayedDrawGivesThePipelinesImage)
{
    GenericShader* shader = MakeGeneric();
    ASSERT_NE(shader, nullptr);
    NiPointer<NiTriShape> quad = LitQuad(-1.5f, 1.5f, 1.5f, -1.5f);
    auto* material = new GenericShaderTexturingProperty;
    material->SetMap(NTP::BASE_INDEX, new NTP::Map(Halves(0xFFFF0000u, 0xFF0000FFu), 0, NTP::CLAMP_S_CLAMP_T,
                                                   NTP::FILTER_NEAREST));
    auto* white = new NiMaterialProperty;
    white->SetAmbientColor(NiColor(1, 1, 1));
    white->SetDiffuseColor(NiColor(1, 1, 1));
    white->SetSpecularColor(NiColor(1, 1, 1));
    auto* shape = static_cast<CachingTriShape*>(Add(
        new CachingTriShape(static_cast<NiTriShapeData*>(quad->GetModelData())), shader, {material, white}));
    Sun();
    ConnectLights();

    qm::test::Image pipeline;
    ASSERT_TRUE(Frame(pipeline, [&] { return shape->RenderAndCache(m_spRenderer); }));
    ASSERT_EQ(shape->GetCacheState(), CachingTriShape::kCacheValid);
    qm::test::Image replayed;
    ASSERT_TRUE(Frame(replayed, [&] { return shape->RenderCached(m_spRenderer); }));

    EXPECT_TRUE(Near(pipeline, 16, 32, 204, 0, 0)) << "the lit red half";
    EXPECT_TRUE(Near(pipeline, 48, 32, 0, 0, 204)) << "the lit blue half";
    ASSERT_EQ(replayed.width, pipeline.width);
    ASSERT_EQ(replayed.height, pipeline.height);
    uint32_t different = 0;
    for (uint32_t y = 0; y < pipeline.height; ++y)
    {
        for (uint32_t x = 0; x < pipeline.width; ++x)
        {
            if (!Near(replayed, x, y, pipeline.At(x, y)[0], pipeline.At(x, y)[1], pipeline.At(x, y)[2], 2))
            {
                ++different;
            }
        }
    }
    EXPECT_EQ(different, 0u);

    // The world matrix goes straight into the record: the replay follows the moved shape.
    shape->SetTranslate(NiPoint3(-1.0f, 0.0f, 0.0f));
    shape->Update(0.0f);
    qm::test::Image moved;
    ASSERT_TRUE(Frame(moved, [&] { return shape->RenderCached(m_spRenderer); }));
    EXPECT_TRUE(Near(moved, 48, 32, 31, 31, 31)) << "the background where the blue half was";
    EXPECT_TRUE(Near(moved, 24, 32, 0, 0, 204)) << "the blue half moved left";
}
} // namespace
} // namespace genericshadertest
