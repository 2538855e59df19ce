// The shadow-map generator on the recording device: the map and its bordered viewport, the
// light camera around a bound, filing generators on a light, clear-only renders and lights that
// point below the horizontal.
#include "render/shaders/CorvelShadowMapGenerator.h"
#include "engine/core/NiDirectionalLight.h"
#include "tests/render/shaders/GenericShaderTestScope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace genericshadertest
{
namespace
{
class ShadowMapGeneratorTest : public programshadertest::ProgramShaderTest
{
protected:
    void TearDown() override
    {
        m_spLight = nullptr;
        m_spScene = nullptr;
        ProgramShaderTest::TearDown();
    }

    // A light whose direction (the rotation's first column) is `direction`.
    NiDirectionalLight* Light(const NiPoint3& direction)
    {
        m_spLight = new NiDirectionalLight;
        NiPoint3 d = direction;
        d.Unitize();
        NiPoint3 side = std::fabs(d.z) < 0.9f ? NiPoint3(0, 0, 1) : NiPoint3(1, 0, 0);
        const NiPoint3 b = NiPoint3::UnitCross(d, side);
        const NiPoint3 c = NiPoint3::UnitCross(d, b);
        m_spLight->SetRotate(NiMatrix3(d, b, c));
        m_spLight->Update(0.0f);
        return m_spLight;
    }
    // A node whose bound has the radius, at the origin.
    NiNode* Scene(float radius)
    {
        m_spScene = new NiNode;
        m_spScene->AttachChild(Keep(LitQuad(-radius * 0.70710678f, radius * 0.70710678f, radius * 0.70710678f,
                                            -radius * 0.70710678f)));
        m_spScene->Update(0.0f);
        return m_spScene;
    }
    template <class Draw> bool InFrame(Draw&& draw)
    {
        if (!m_spRenderer->BeginFrame())
        {
            return false;
        }
        draw();
        return m_spRenderer->EndFrame() && m_spRenderer->DisplayFrame();
    }

    NiPointer<NiDirectionalLight> m_spLight;
    NiPointer<NiNode> m_spScene;
};

TEST_F(ShadowMapGeneratorTest, TheMapHasAOneTexelBorder)
{
    NiPointer<CorvelShadowMapGenerator> generator = CorvelShadowMapGenerator::Create(512);
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->GetKind(), CorvelShadowGenerator::kKindShadowMap);
    const NiRect<float>& port = generator->GetCamera()->GetViewPort();
    EXPECT_FLOAT_EQ(port.m_left, 1.0f / 512);
    EXPECT_FLOAT_EQ(port.m_right, 1.0f - 1.0f / 512);
    EXPECT_FLOAT_EQ(port.m_top, 1.0f - 1.0f / 512);
    EXPECT_FLOAT_EQ(port.m_bottom, 1.0f / 512);
    ASSERT_NE(generator->GetShadowMapTexture(), nullptr);
    EXPECT_EQ(generator->GetShadowMapTexture()->GetWidth(), 512u);
    EXPECT_EQ(generator->GetShadowMap(), generator->GetShadowMapTexture()) << "what light gathering samples";
    EXPECT_NE(generator->GetRenderTargetGroup(), nullptr);
    EXPECT_EQ(CorvelShadowMapGenerator::Create(0), nullptr);
}

TEST_F(ShadowMapGeneratorTest, TheLightCameraStandsTwoRadiiBackFromTheFocus)
{
    NiPointer<CorvelShadowMapGenerator> generator = CorvelShadowMapGenerator::Create(256);
    ASSERT_NE(generator, nullptr);
    NiDirectionalLight* light = Light(NiPoint3(0.6f, 0.0f, 0.8f));
    CorvelShadowGenerator::AttachToLight(generator, light);
    NiNode* scene = Scene(10.0f);
    ASSERT_NEAR(scene->GetWorldBound().GetRadius(), 10.0f, 1e-3f);
    const NiPoint3 focus(1, 2, 3);
    ASSERT_TRUE(InFrame([&] { generator->Render(focus, scene, nullptr, false); }));
    const NiPoint3 d = light->GetWorldDirection();
    const NiPoint3 at = generator->GetCamera()->GetWorldLocation();
    const NiPoint3 expected = focus - d * (2.0f * scene->GetWorldBound().GetRadius());
    EXPECT_NEAR(at.x, expected.x, 1e-3f);
    EXPECT_NEAR(at.y, expected.y, 1e-3f);
    EXPECT_NEAR(at.z, expected.z, 1e-3f);
    const NiFrustum& frustum = generator->GetCamera()->GetViewFrustum();
    EXPECT_NEAR(frustum.m_fNear, 4.000001f, 1e-4f);
    EXPECT_NEAR(frustum.m_fFar, 44.0f, 1e-2f);
    EXPECT_TRUE(frustum.m_bOrtho);
    EXPECT_NEAR(frustum.m_fRight, 10.0f, 1e-3f);
    const float* matrix = generator->GetWorldToLightMatrix();
    EXPECT_NE(matrix[0] * matrix[0] + matrix[1] * matrix[1] + matrix[2] * matrix[2], 0.0f)
        << "a matrix was stored";
}

struct UpCase
{
    NiPoint3 direction;
    NiPoint3 up;
};

TEST_F(ShadowMapGeneratorTest, TheUpAxisAvoidsTheLightDirection)
{
    const UpCase cases[] = {
        {NiPoint3(0.1f, 0.9f, 0.3f), NiPoint3(1, 0, 0)}, {NiPoint3(0.5f, 0.9f, 0.1f), NiPoint3(0, 0, 1)},
        {NiPoint3(0.9f, 0.1f, 0.3f), NiPoint3(0, 1, 0)}, {NiPoint3(0.5f, 0.4f, 0.3f), NiPoint3(0, 0, 1)},
        {NiPoint3(0.0f, 0.0f, 1.0f), NiPoint3(0, 1, 0)},
    };
    for (const UpCase& c : cases)
    {
        const NiPoint3 up = CorvelShadowMapGenerator::ChooseUpAxis(c.direction);
        EXPECT_EQ(up.x, c.up.x);
        EXPECT_EQ(up.y, c.up.y);
        EXPECT_EQ(up.z, c.up.z);
    }
}

TEST_F(ShadowMapGeneratorTest, ALightKeepsOneGeneratorAndANewOneReplacesIt)
{
    NiDirectionalLight* light = Light(NiPoint3(0, 0, 1));
    NiPointer<CorvelShadowMapGenerator> first = CorvelShadowMapGenerator::Create(64);
    NiPointer<CorvelShadowMapGenerator> second = CorvelShadowMapGenerator::Create(64);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CorvelShadowGenerator::AttachToLight(first, light);
    CorvelShadowGenerator::AttachToLight(first, light);
    EXPECT_EQ(light->GetExtraDataSize(), 1u);
    EXPECT_EQ(CorvelShadowGenerator::FindOnLight(light), first);
    CorvelShadowGenerator::AttachToLight(second, light);
    EXPECT_EQ(light->GetExtraDataSize(), 1u);
    EXPECT_EQ(CorvelShadowGenerator::FindOnLight(light), second);
    EXPECT_EQ(second->GetLight(), light);
}

// Neither a clear-only render nor a light pointing below the horizontal moves the matrix or
// draws a caster.
TEST_F(ShadowMapGeneratorTest, ClearOnlyAndALightBelowTheHorizonKeepTheMatrix)
{
    NiPointer<CorvelShadowMapGenerator> generator = CorvelShadowMapGenerator::Create(64);
    ASSERT_NE(generator, nullptr);
    NiDirectionalLight* light = Light(NiPoint3(0.0f, 0.6f, 0.8f));
    CorvelShadowGenerator::AttachToLight(generator, light);
    NiNode* scene = Scene(2.0f);
    ASSERT_TRUE(InFrame([&] { generator->Render(NiPoint3(0, 0, 0), scene, nullptr, false); }));
    float before[16];
    std::copy(generator->GetWorldToLightMatrix(), generator->GetWorldToLightMatrix() + 16, before);
    const NiPoint3 cameraBefore = generator->GetCamera()->GetWorldLocation();

    ASSERT_TRUE(InFrame([&] { generator->Render(NiPoint3(5, 5, 5), scene, nullptr, true); }));
    EXPECT_TRUE(std::equal(before, before + 16, generator->GetWorldToLightMatrix())) << "clear only";

    Light(NiPoint3(0.0f, 0.6f, -0.8f));
    CorvelShadowGenerator::AttachToLight(generator, m_spLight);
    Log().Clear();
    ASSERT_TRUE(InFrame([&] { generator->Render(NiPoint3(5, 5, 5), scene, nullptr, false); }));
    EXPECT_TRUE(std::equal(before, before + 16, generator->GetWorldToLightMatrix())) << "below the horizon";
    EXPECT_TRUE(Calls("DrawIndexedPrimitive").empty());
    EXPECT_TRUE(Calls("Clear").empty()) << "not even the map is touched";
    EXPECT_EQ(generator->GetCamera()->GetWorldLocation().x, cameraBefore.x);
}
} // namespace
} // namespace genericshadertest
