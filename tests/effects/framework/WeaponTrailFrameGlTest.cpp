// A weapon trail drawn on the OpenGL device (Mesa llvmpipe): a textured ribbon left behind two
// nodes of a blade swept along an arc, compared with its reference frame.
#include "effects/framework/DynamicEffectsManager.h"
#include "effects/framework/EffectsGlobals.h"
#include "effects/framework/WeaponTrailEffect.h"
#include "effects/framework/WeaponTrailGroup.h"
#include "effects/framework/WeaponTrailTriShape.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/scene/NiSceneLibrary.h"
#include "files/fs/FileSystem.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr uint32_t kTrailFrame = 64;
constexpr float kTrailQuarterTurn = 1.5707964f;

// Along u, from white and opaque at the blade to deep red and clear at the tail.
ArtImage MakeStreakArt()
{
    ArtImage art;
    art.width = 16;
    art.height = 4;
    for (uint32_t y = 0; y < art.height; ++y)
    {
        for (uint32_t x = 0; x < art.width; ++x)
        {
            const uint32_t fade = 17u * x;
            const uint32_t alpha = 255u - fade;
            const uint32_t green = 255u - fade;
            const uint32_t blue = x < 4 ? 255u - 60u * x : 0u;
            art.pixels.push_back(alpha << 24 | 0xFFu << 16 | green << 8 | blue);
        }
    }
    return art;
}

class WeaponTrailFrameGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        // With the scene library's image readers: the texture is a Targa file.
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        m_renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_renderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_renderer, kTrailFrame, kTrailFrame),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_renderer->SetBackgroundColor(NiColor(0.125f, 0.125f, 0.25f));
        // Shapes without a material of their own, as the ribbon, draw with the fixed-function
        // shader and their properties.
        m_renderer->SetDefaultMaterial(m_renderer->GetDefaultShaderMaterial());

        SetEffectsTextureFolder("Data/Effects");
        ASSERT_TRUE(m_working.Folder().WriteFile("Data/Effects/streak.tga", WriteTga32(MakeStreakArt())));
        const std::string trail =
            R"(<Sweep length="120" fadetime="300"><Texture type="base" filename="streak.tga"/></Sweep>)";
        QmpWriter writer;
        writer.Add("Data/Effects/Trails/Sweep.xml", std::vector<uint8_t>(trail.begin(), trail.end()), 0);
        ASSERT_TRUE(writer.WriteFile(m_working.Folder() / "trails.qmp"));
        ASSERT_TRUE(FileSystem::MountArchive("trails.qmp"));
    }
    void TearDown() override
    {
        if (m_renderer != nullptr)
        {
            qm::test::GlDeviceFixture::ExpectNoGlErrorsOn(m_renderer->GetD3DDevice());
        }
        m_effect = nullptr;
        m_manager = nullptr;
        m_scene = nullptr;
        m_camera = nullptr;
        m_renderer = nullptr;
        SetEffectsTextureFolder(nullptr);
        FileSystem::UnmountAllArchives();
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
    }

    qm::test::Image DrawFrame()
    {
        m_scene->UpdateProperties();
        m_scene->UpdateEffects();
        m_scene->Update(0.0f);
        if (!m_renderer->BeginFrame() ||
            !m_renderer->BeginUsingRenderTargetGroup(m_renderer->GetDefaultRenderTargetGroup(),
                                                     NiRenderer::CLEAR_ALL))
        {
            ADD_FAILURE() << "no frame";
            return {};
        }
        NiVisibleArray visible(8, 8);
        NiCullingProcess culler(&visible);
        m_drawn = NiDrawScene(m_camera, m_scene, culler);
        m_renderer->EndUsingRenderTargetGroup();
        EXPECT_TRUE(m_renderer->EndFrame());
        return qm::test::GlDeviceFixture::BackBufferOf(*m_renderer->GetD3DDevice());
    }

    ScopedWorkingFolder m_working;
    NiDX9RendererPtr m_renderer;
    NiPointer<NiNode> m_scene;
    NiPointer<NiCamera> m_camera;
    DynamicEffectsManagerPtr m_manager;
    NiPointer<WeaponTrailEffect> m_effect;
    uint32_t m_drawn = 0;
};

TEST_F(WeaponTrailFrameGlTest, ARibbonSweptAlongAnArcMatchesItsReference)
{
    // Seen along +x with up +y and right +z: a point (50, y, z) lands at column (z + 60) / 120
    // and row (60 - y) / 120 of the frame.
    m_scene = new NiNode;
    m_camera = new NiCamera;
    m_camera->SetViewFrustum(NiFrustum(-60.0f, 60.0f, 60.0f, -60.0f, 1.0f, 100.0f, true));
    m_scene->AttachChild(m_camera);
    m_manager = new DynamicEffectsManager;
    ASSERT_TRUE(m_manager->Initialize());
    m_scene->AttachChild(m_manager->GetRoot());

    // The blade turns about the view axis through the frame's centre: its tip 50 units out, the
    // edge where the trail starts 20 units out.
    NiPointer<NiNode> hilt = new NiNode;
    hilt->SetTranslate(NiPoint3(50.0f, 0.0f, 0.0f));
    NiPointer<NiNode> tip = new NiNode;
    tip->SetTranslate(NiPoint3(0.0f, 50.0f, 0.0f));
    NiPointer<NiNode> edge = new NiNode;
    edge->SetTranslate(NiPoint3(0.0f, 20.0f, 0.0f));
    hilt->AttachChild(tip);
    hilt->AttachChild(edge);
    hilt->Update(0.0f);

    ASSERT_TRUE(m_manager->LoadTrail("Data/Effects/Trails/Sweep.xml"));
    int32_t notFound = 1;
    m_effect = m_manager->CreateTrailEffect("sweep", notFound);
    ASSERT_NE(m_effect, nullptr);
    m_effect->SetTrackedNodes(tip, edge);
    m_effect->Start(1.0f, false);

    // A quarter turn in 15 steps of 1/30 s, from straight up towards the right.
    for (int step = 1; step <= 15; ++step)
    {
        NiMatrix3 turn;
        turn.MakeXRotation(-kTrailQuarterTurn * static_cast<float>(step) / 15.0f);
        hilt->SetRotate(turn);
        hilt->Update(0.0f);
        m_manager->Update(33);
    }
    const WeaponTrailTriShape* const ribbon = m_effect->GetTrailGroup()->GetRibbon(m_effect->GetTrailIndex());
    ASSERT_NE(ribbon, nullptr);
    ASSERT_TRUE(ribbon->IsActive());
    ASSERT_GT(ribbon->GetQuadCount(), 2u);
    // The blade ends pointing right.
    EXPECT_NEAR(tip->GetWorldTranslate().z, 50.0f, 1e-3f);

    const qm::test::Image frame = DrawFrame();
    EXPECT_EQ(m_drawn, 1u);
    ASSERT_EQ(frame.width, kTrailFrame);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/effects/framework/golden"),
                                        "weapon_trail", frame));
    EXPECT_TRUE(m_renderer->DisplayFrame());
}
} // namespace
