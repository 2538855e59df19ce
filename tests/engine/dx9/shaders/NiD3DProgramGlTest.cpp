// Programs and constant maps on the OpenGL device: an HLSL pair made through the program factory
// draws a quad whose position comes from the world-view-projection constant and whose colour is
// the material's diffuse colour times a directional light's; a device reset releases the
// programs' device objects and makes them again from the kept code.
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiFrustum.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DProgramFactory.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDirect3D.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/TestShaderFactory.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
namespace d3d = plat::d3d9;
using Entry = NiShaderConstantMapEntry;
using Map = NiD3DShaderConstantMap;

const char* const kVertexSource = R"(
float4x4 WorldViewProj;
float4 MaterialDiffuse;
struct Output
{
    float4 position : POSITION;
    float4 color : COLOR0;
};
Output Main(float4 position : POSITION)
{
    Output o;
    o.position = mul(position, WorldViewProj);
    o.color = MaterialDiffuse;
    return o;
}
)";

const char* const kPixelSource = R"(
float4 LightColor;
float4 Main(float4 color : COLOR0) : COLOR
{
    return color * LightColor;
}
)";

std::vector<std::string>& Reports()
{
    static std::vector<std::string> reports;
    return reports;
}

uint32_t Record(const char* text, uint32_t, bool)
{
    Reports().emplace_back(text);
    return 0;
}

struct Programs
{
    NiD3DVertexShader* vertex = nullptr;
    NiD3DPixelShader* pixel = nullptr;
    uint32_t resets = 0;
};

// Before a reset the device objects go; after it they are made again, as the shaders do.
bool ResetPrograms(bool beforeReset, void* userData)
{
    auto* programs = static_cast<Programs*>(userData);
    if (beforeReset)
    {
        programs->vertex->DestroyRendererData();
        programs->pixel->DestroyRendererData();
        return true;
    }
    ++programs->resets;
    return programs->vertex->RecreateRendererData() && programs->pixel->RecreateRendererData();
}

class NiD3DProgramGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        Reports().clear();
        m_spFactory = new TestShaderFactory;
        NiShaderFactory::SetInstance(m_spFactory);
        NiShaderFactory::SetErrorCallback(&Record);
    }
    void TearDown() override
    {
        m_spVertexMap = nullptr;
        m_spPixelMap = nullptr;
        m_spVertex = nullptr;
        m_spPixel = nullptr;
        m_spProperties = nullptr;
        m_spEffects = nullptr;
        if (m_pkVertexBuffer != nullptr)
        {
            m_pkVertexBuffer->Release();
        }
        m_spRenderer = nullptr;
        NiShaderFactory::Shutdown();
        m_spFactory = nullptr;
        NiShutdown();
        NiDX9Renderer::SetDirect3DEntryPoint(nullptr);
    }

    // Draws the quad with the programs and their maps into the back buffer and reads it back.
    qm::test::Image DrawQuad()
    {
        d3d::Device* device = m_spRenderer->GetD3DDevice();
        NiDX9RenderState* renderState = m_spRenderer->GetRenderState();
        if (m_pkVertexBuffer == nullptr)
        {
            const float quad[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
            EXPECT_EQ(device->CreateVertexBuffer(sizeof(quad), 0, d3d::FVF_XYZ, d3d::POOL_MANAGED,
                                                 &m_pkVertexBuffer),
                      d3d::kOk);
            void* data = nullptr;
            m_pkVertexBuffer->Lock(0, 0, &data, 0);
            std::memcpy(data, quad, sizeof(quad));
            m_pkVertexBuffer->Unlock();
        }
        NiTransform world;
        world.m_Rotate.MakeZRotation(0.4f);
        world.m_fScale = 0.6f;
        const NiBound bound;
        NiTriShape geometry;
        EXPECT_EQ(m_spVertexMap->SetShaderConstants(m_spVertex, &geometry, nullptr, nullptr, nullptr,
                                                    m_spProperties, m_spEffects, world, bound, 0),
                  0u);
        EXPECT_EQ(m_spPixelMap->SetShaderConstants(m_spPixel, &geometry, nullptr, nullptr, nullptr,
                                                   m_spProperties, m_spEffects, world, bound, 0),
                  0u);
        renderState->SetVertexShader(m_spVertex->GetShaderHandle());
        renderState->SetPixelShader(m_spPixel->GetShaderHandle());
        renderState->SetFVF(d3d::FVF_XYZ);
        renderState->SetRenderState(d3d::RS_CULLMODE, d3d::CULL_NONE);
        renderState->GetShaderConstantCache()->Commit();
        device->SetStreamSource(0, m_pkVertexBuffer, 0, sizeof(float) * 3);
        device->BeginScene();
        device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
        EXPECT_EQ(device->DrawPrimitive(d3d::PT_TRIANGLESTRIP, 0, 2), d3d::kOk);
        device->EndScene();
        device->SetStreamSource(0, nullptr, 0, 0);
        qm::test::Image image;
        d3d::Surface* back = nullptr;
        if (device->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, image));
            back->Release();
        }
        return image;
    }

    NiShaderFactoryPtr m_spFactory;
    NiDX9RendererPtr m_spRenderer;
    NiD3DVertexShaderPtr m_spVertex;
    NiD3DPixelShaderPtr m_spPixel;
    NiD3DShaderConstantMapPtr m_spVertexMap;
    NiD3DShaderConstantMapPtr m_spPixelMap;
    NiPointer<NiPropertyState> m_spProperties;
    NiPointer<NiDynamicEffectState> m_spEffects;
    d3d::VertexBuffer* m_pkVertexBuffer = nullptr;
};

TEST_F(NiD3DProgramGlTest, AnHlslPairWithConstantMapsDrawsTheLitQuadBeforeAndAfterAReset)
{
    m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
    ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
    ASSERT_NE(NiDX9Renderer::RecreateWithSize(m_spRenderer, 64, 64), 0u);

    m_spVertex = NiD3DProgramFactory::CreateVertexShaderFromBuffer(
        "LitQuadV", kVertexSource, static_cast<uint32_t>(std::strlen(kVertexSource)), "LitQuad-V.hlsl",
        "vs_2_0");
    m_spPixel = NiD3DProgramFactory::CreatePixelShaderFromBuffer(
        "LitQuadP", kPixelSource, static_cast<uint32_t>(std::strlen(kPixelSource)), "LitQuad-P.hlsl",
        "ps_2_0");
    ASSERT_NE(m_spVertex, nullptr) << (Reports().empty() ? "" : Reports()[0]);
    ASSERT_NE(m_spPixel, nullptr) << (Reports().empty() ? "" : Reports()[0]);

    // A camera 5 units in front of the quad, looking at it.
    const NiFrustum frustum(-0.25f, 0.25f, 0.25f, -0.25f, 1.0f, 10.0f, false);
    m_spRenderer->Do_SetCameraData({0, 0, 5}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, frustum,
                                   NiRect<float>(0, 1, 1, 0));
    m_spProperties = new NiPropertyState;
    NiMaterialProperty* material = new NiMaterialProperty;
    material->SetDiffuseColor({1.0f, 0.8f, 0.4f});
    material->SetAlpha(1.0f);
    m_spProperties->SetProperty(material);
    m_spEffects = new NiDynamicEffectState;
    const NiPointer<NiDirectionalLight> light = new NiDirectionalLight;
    light->SetDiffuseColor({0.5f, 1.0f, 0.75f});
    light->SetDimmer(1.0f);
    m_spEffects->AddEffect(light);

    m_spVertexMap = new Map(NiD3DShaderProgram::PROGRAM_VERTEX);
    m_spPixelMap = new Map(NiD3DShaderProgram::PROGRAM_PIXEL);
    ASSERT_EQ(m_spVertexMap->AddPredefinedEntry("WorldViewProj", 0, Entry::kNoRegister, "WorldViewProj"),
              Map::SCM_OK);
    ASSERT_EQ(m_spVertexMap->AddPredefinedEntry("MaterialDiffuse", 0, Entry::kNoRegister, "MaterialDiffuse"),
              Map::SCM_OK);
    ASSERT_EQ(m_spPixelMap->AddObjectEntry("Diffuse", Entry::kNoRegister, "LightColor", 0, 3), Map::SCM_OK);

    const qm::test::Image before = DrawQuad();
    ASSERT_EQ(before.width, 64u);
    // Diffuse (1, 0.8, 0.4) times the light's (0.5, 1, 0.75) in the middle; the clear colour in a corner.
    EXPECT_NEAR(before.At(32, 32)[0], 128, 2);
    EXPECT_NEAR(before.At(32, 32)[1], 204, 2);
    EXPECT_NEAR(before.At(32, 32)[2], 77, 2);
    EXPECT_EQ(before.At(1, 1)[0], 0x20);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/dx9/shaders/golden"), "lit_quad",
                                        before));

    Programs programs{m_spVertex, m_spPixel};
    m_spRenderer->AddResetNotificationFunc(&ResetPrograms, &programs);
    ASSERT_TRUE(NiDX9Renderer::Recreate(m_spRenderer));
    EXPECT_EQ(programs.resets, 1u);
    EXPECT_NE(m_spVertex->GetShaderHandle(), nullptr);
    EXPECT_NE(m_spPixel->GetShaderHandle(), nullptr);
    const qm::test::Image after = DrawQuad();
    EXPECT_TRUE(qm::test::ImagesMatch(before, after, {0, 0.0}));
    EXPECT_TRUE(Reports().empty()) << Reports()[0];
}

} // namespace
