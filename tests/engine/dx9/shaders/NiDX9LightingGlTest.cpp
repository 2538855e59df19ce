// Fixed-function lighting through the render-state and light managers on the OpenGL back-end:
// directional, point and spot lights, the three vertex-colour material sources and fog, each
// drawn as a finely cut quad in its own tile of one frame and compared with a reference.
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiDX9LightManager.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDirect3D.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;

constexpr uint32_t kTile = 32;
constexpr uint32_t kColumns = 3;
constexpr uint32_t kRows = 2;
constexpr int kCuts = 16; // cells along each side of the quad, so that lighting per vertex shows its shape

struct LitVertex
{
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
};

// A rotation whose first column, the direction lights shine along, is `direction`.
NiMatrix3 Facing(NiPoint3 direction)
{
    direction.Unitize();
    NiPoint3 side = NiPoint3(0, 1, 0).Cross(direction);
    if (side.Length() < 0.001f)
    {
        side = NiPoint3(1, 0, 0);
    }
    side.Unitize();
    return NiMatrix3(direction, direction.Cross(side), side);
}

d3d::Matrix Identity()
{
    d3d::Matrix m;
    for (int i = 0; i < 4; ++i)
    {
        m.m[i][i] = 1.0f;
    }
    return m;
}

// Left-handed perspective, 90 degrees, square, near 1 and far 10.
d3d::Matrix Perspective()
{
    d3d::Matrix m;
    m.m[0][0] = 1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][2] = 10.0f / 9.0f;
    m.m[2][3] = 1.0f;
    m.m[3][2] = -10.0f / 9.0f;
    return m;
}

// Tipped back by `angle` about the x axis (top away from the camera) and moved to depth `z`.
d3d::Matrix TippedBack(float angle, float z)
{
    d3d::Matrix m = Identity();
    m.m[1][1] = std::cos(angle);
    m.m[1][2] = std::sin(angle);
    m.m[2][1] = -std::sin(angle);
    m.m[2][2] = std::cos(angle);
    m.m[3][2] = z;
    return m;
}

class LightingGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, kTile * kColumns, kTile * kRows),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_device = m_spRenderer->GetD3DDevice();
        m_pkState = m_spRenderer->GetRenderState();
        m_pkLights = m_spRenderer->GetLightManager();
        ASSERT_NE(m_pkState, nullptr);
        ASSERT_NE(m_pkLights, nullptr);
        m_spProperties = new NiPropertyState;
        m_spMaterial = new NiMaterialProperty;
        m_spVertexColors = new NiVertexColorProperty;
        m_spFog = new NiFogProperty;
        m_spProperties->SetProperty(m_spMaterial);
        m_spProperties->SetProperty(m_spVertexColors);
        m_spProperties->SetProperty(m_spFog);
    }
    void TearDown() override
    {
        // Engine objects go before the engine shuts down.
        m_kLights.clear();
        m_spProperties = nullptr;
        m_spMaterial = nullptr;
        m_spVertexColors = nullptr;
        m_spFog = nullptr;
        m_spRenderer = nullptr;
        NiShutdown();
    }

    template <class T> T* MakeLight(const NiColor& diffuse, const NiPoint3& at, const NiPoint3& direction)
    {
        NiPointer<T> light = new T;
        light->SetAmbientColor(NiColor(0, 0, 0));
        light->SetDiffuseColor(diffuse);
        light->SetSpecularColor(NiColor(0, 0, 0));
        light->SetTranslate(at);
        light->SetRotate(Facing(direction));
        light->Update(0.0f);
        m_kLights.push_back(NiPointer<NiLight>(light));
        return light;
    }

    // The quad from -1.5 to 1.5 facing the camera, red at the left, green at the right and blue
    // towards the bottom, cut into kCuts x kCuts cells, drawn in its tile through a vertex buffer
    // after the managers set their states.
    void DrawTile(uint32_t column, uint32_t row, NiDynamicEffectState* effects, const d3d::Matrix& world)
    {
        std::vector<LitVertex> vertices;
        auto corner = [](int i, int j)
        {
            const float u = static_cast<float>(i) / kCuts;
            const float v = static_cast<float>(j) / kCuts;
            LitVertex vertex{-1.5f + 3.0f * u, 1.5f - 3.0f * v, 0.0f, 0.0f, 0.0f, -1.0f, 0};
            const auto channel = [](float value) { return static_cast<uint32_t>(value * 255.0f + 0.5f); };
            vertex.color = 0xFF000000u | channel(1.0f - u) << 16 | channel(u) << 8 | channel(v);
            return vertex;
        };
        for (int j = 0; j < kCuts; ++j)
        {
            for (int i = 0; i < kCuts; ++i)
            {
                // Counter-clockwise on the screen: the default draw mode culls clockwise faces.
                for (const auto& [di, dj] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}})
                {
                    vertices.push_back(corner(i + di, j + dj));
                }
            }
        }

        d3d::Viewport viewport;
        viewport.x = column * kTile;
        viewport.y = row * kTile;
        viewport.width = kTile;
        viewport.height = kTile;
        ASSERT_EQ(m_device->SetViewport(viewport), d3d::kOk);
        m_device->SetTransform(d3d::TS_WORLD, world);
        m_device->SetTransform(d3d::TS_VIEW, Identity());
        m_device->SetTransform(d3d::TS_PROJECTION, Perspective());

        m_pkState->SetProperties(m_spProperties);
        m_pkLights->SetState(nullptr, effects, m_spVertexColors);
        // No texture: stage 0 passes the lit colour on.
        m_pkState->SetTextureStageState(0, d3d::TSS_COLOROP, 2);   // SELECTARG1
        m_pkState->SetTextureStageState(0, d3d::TSS_COLORARG1, 0); // DIFFUSE
        m_pkState->SetTextureStageState(0, d3d::TSS_ALPHAOP, 2);
        m_pkState->SetTextureStageState(0, d3d::TSS_ALPHAARG1, 0);
        const uint32_t fvf = d3d::FVF_XYZ | d3d::FVF_NORMAL | d3d::FVF_DIFFUSE;
        m_pkState->SetFVF(fvf);

        const auto bytes = static_cast<uint32_t>(vertices.size() * sizeof(LitVertex));
        d3d::VertexBuffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateVertexBuffer(bytes, 0, fvf, d3d::POOL_MANAGED, &buffer), d3d::kOk);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), d3d::kOk);
        std::memcpy(data, vertices.data(), bytes);
        buffer->Unlock();
        m_device->SetStreamSource(0, buffer, 0, sizeof(LitVertex));
        EXPECT_EQ(
            m_device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, static_cast<uint32_t>(vertices.size() / 3)),
            d3d::kOk);
        m_device->SetStreamSource(0, nullptr, 0, 0);
        buffer->Release();
    }

    qm::test::Image ReadBack()
    {
        qm::test::Image image;
        d3d::Surface* back = nullptr;
        if (m_device->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, image));
            back->Release();
        }
        return image;
    }

    NiDX9RendererPtr m_spRenderer;
    d3d::Device* m_device = nullptr;
    NiDX9RenderState* m_pkState = nullptr;
    NiDX9LightManager* m_pkLights = nullptr;
    NiPointer<NiPropertyState> m_spProperties;
    NiPointer<NiMaterialProperty> m_spMaterial;
    NiPointer<NiVertexColorProperty> m_spVertexColors;
    NiPointer<NiFogProperty> m_spFog;
    std::vector<NiPointer<NiLight>> m_kLights;
};

TEST_F(LightingGlTest, LightsMaterialSourcesAndFogMatchTheirReference)
{
    const d3d::Matrix facing = TippedBack(0.0f, 2.0f);
    m_pkState->SetCameraNearAndFar(0.5f, 4.5f);
    m_pkState->SetMaxFogValue(1.0f);

    m_spRenderer->SetBackgroundColor(NiColorA(0.125f, 0.125f, 0.125f, 1.0f));
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    ASSERT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                          NiRenderer::CLEAR_ALL));

    // A white directional light from the upper left onto a quad of an orange material: vertex
    // colours ignored, an even orange.
    m_spMaterial->SetDiffuseColor(NiColor(1.0f, 0.5f, 0.25f));
    m_spMaterial->SetAmbientColor(NiColor(0.0f, 0.0f, 0.0f));
    m_spMaterial->SetEmittance(NiColor(0.0f, 0.0f, 0.0f));
    m_spMaterial->SetRevisionID(m_spMaterial->GetRevisionID() + 1);
    m_spVertexColors->SetLightingMode(NiVertexColorProperty::LIGHTING_E_A_D);
    m_spVertexColors->SetSourceMode(NiVertexColorProperty::SOURCE_IGNORE);
    NiPointer<NiDynamicEffectState> directional = new NiDynamicEffectState;
    directional->AddEffect(
        MakeLight<NiDirectionalLight>(NiColor(1, 1, 1), NiPoint3(0, 0, 0), NiPoint3(0.5f, -0.5f, 1.0f)));
    DrawTile(0, 0, directional, facing);

    // A white point light just in front of the middle, vertex colours as ambient and diffuse: a
    // bright patch in the middle fading towards the corners, red at the left and green at the right.
    m_spVertexColors->SetSourceMode(NiVertexColorProperty::SOURCE_AMB_DIFF);
    NiPointer<NiDynamicEffectState> point = new NiDynamicEffectState;
    NiPointLight* pointLight =
        MakeLight<NiPointLight>(NiColor(1, 1, 1), NiPoint3(0, 0, 1.5f), NiPoint3(0, 0, 1));
    pointLight->SetConstantAttenuation(0.0f);
    pointLight->SetLinearAttenuation(1.0f);
    pointLight->SetQuadraticAttenuation(0.0f);
    point->AddEffect(pointLight);
    DrawTile(1, 0, point, facing);

    // A white spot light from the camera, 30 degrees: a round orange disc, the rest unlit black.
    m_spVertexColors->SetSourceMode(NiVertexColorProperty::SOURCE_IGNORE);
    NiPointer<NiDynamicEffectState> spot = new NiDynamicEffectState;
    NiSpotLight* spotLight = MakeLight<NiSpotLight>(NiColor(1, 1, 1), NiPoint3(0, 0, 0), NiPoint3(0, 0, 1));
    spotLight->SetOuterSpotAngle(30.0f);
    spotLight->SetConstantAttenuation(1.0f);
    spotLight->SetLinearAttenuation(0.0f);
    spot->AddEffect(spotLight);
    DrawTile(2, 0, spot, facing);

    // Vertex colours as emission under a dim blue directional light: the colour gradient,
    // lifted by blue.
    m_spMaterial->SetDiffuseColor(NiColor(0.0f, 0.0f, 0.5f));
    m_spMaterial->SetRevisionID(m_spMaterial->GetRevisionID() + 1);
    m_spVertexColors->SetSourceMode(NiVertexColorProperty::SOURCE_EMISSIVE);
    NiPointer<NiDynamicEffectState> dim = new NiDynamicEffectState;
    dim->AddEffect(MakeLight<NiDirectionalLight>(NiColor(1, 1, 1), NiPoint3(0, 0, 0), NiPoint3(0, 0, 1)));
    DrawTile(0, 1, dim, facing);

    // The orange quad of the first tile tipped back 50 degrees under blue-grey fog from depth 1.5 to 4.5:
    // clear at its near lower edge, fading into the fog colour towards its far upper edge.
    m_spMaterial->SetDiffuseColor(NiColor(1.0f, 0.5f, 0.25f));
    m_spMaterial->SetRevisionID(m_spMaterial->GetRevisionID() + 1);
    m_spVertexColors->SetSourceMode(NiVertexColorProperty::SOURCE_IGNORE);
    m_spFog->SetFog(true);
    m_spFog->SetFogFunction(NiFogProperty::FOG_Z_LINEAR);
    m_spFog->SetDepth(0.75f);
    m_spFog->SetFogColor(NiColor(0.5f, 0.6f, 0.8f));
    DrawTile(1, 1, directional, TippedBack(0.87266463f, 3.0f));
    m_spFog->SetFog(false);

    // Red directional, green point and blue spot light together on a white material.
    m_spMaterial->SetDiffuseColor(NiColor(1.0f, 1.0f, 1.0f));
    m_spMaterial->SetRevisionID(m_spMaterial->GetRevisionID() + 1);
    NiPointer<NiDynamicEffectState> three = new NiDynamicEffectState;
    three->AddEffect(
        MakeLight<NiDirectionalLight>(NiColor(0.6f, 0, 0), NiPoint3(0, 0, 0), NiPoint3(-0.5f, 0.5f, 1.0f)));
    NiPointLight* green =
        MakeLight<NiPointLight>(NiColor(0, 1, 0), NiPoint3(-1.0f, -1.0f, 1.0f), NiPoint3(0, 0, 1));
    green->SetLinearAttenuation(1.0f);
    three->AddEffect(green);
    NiSpotLight* blue =
        MakeLight<NiSpotLight>(NiColor(0, 0, 1), NiPoint3(0.6f, 0.6f, 0.0f), NiPoint3(0, 0, 1));
    blue->SetOuterSpotAngle(25.0f);
    blue->SetConstantAttenuation(1.0f);
    blue->SetLinearAttenuation(0.0f);
    three->AddEffect(blue);
    DrawTile(2, 1, three, facing);

    ASSERT_TRUE(m_spRenderer->EndUsingRenderTargetGroup());
    ASSERT_TRUE(m_spRenderer->EndFrame());
    EXPECT_EQ(m_pkLights->GetEnabledCount(), 3u);

    const qm::test::Image frame = ReadBack();
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/dx9/shaders/golden"),
                                        "fixed_lights", frame));
    m_spRenderer->DisplayFrame();
}
} // namespace
