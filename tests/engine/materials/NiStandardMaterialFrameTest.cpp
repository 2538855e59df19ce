// A renderer frame on the OpenGL device where the renderer's default material, the standard
// material made at engine start-up, draws a geometry that has no material of its own: its
// programs are generated, compiled and drawn; a second renderer life finds them in the cache files.
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"
#include "engine/materials/NiMaterialsLibrary.h"
#include "engine/materials/NiStandardMaterial.h"
#include "platform/d3d9/GlDevice.h"
#include "platform/d3dx/D3DXShader.h"

#include "tests/engine/dx9/DrawTestScope.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace
{
namespace d3d = plat::d3d9;
constexpr uint32_t kStandardFrame = 64;

class StandardMaterialFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiMaterialsLibrary::StaticSetup();
        NiInit(nullptr);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, kStandardFrame, kStandardFrame),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_spRenderer->SetBackgroundColor(NiColor(0.0f, 0.0f, 0.0f));
        m_folder = std::filesystem::temp_directory_path() /
                   ("standard-frame-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        if (m_spRenderer != nullptr)
        {
            if (auto* device = dynamic_cast<d3d::GlDevice*>(m_spRenderer->GetD3DDevice()))
            {
                EXPECT_EQ(device->GetGlErrorCount(), 0u);
            }
        }
        m_spRoot = nullptr;
        m_spCamera = nullptr;
        m_spMaterial = nullptr;
        m_spRenderer = nullptr;
        NiShutdown();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    NiDX9RendererPtr m_spRenderer;
    NiPointer<NiStandardMaterial> m_spMaterial;
    NiPointer<NiNode> m_spRoot;
    NiPointer<NiCamera> m_spCamera;
    std::filesystem::path m_folder;
};

TEST_F(StandardMaterialFrameTest, AGeometryWithoutMaterialIsDrawnByTheStandardMaterial)
{
    NiMaterial* initial = m_spRenderer->GetDefaultMaterial();
    ASSERT_NE(initial, nullptr);
    EXPECT_EQ(initial, m_spRenderer->GetInitialDefaultMaterial());
    EXPECT_EQ(initial->GetRTTI(), &NiStandardMaterial::ms_RTTI);
    m_spMaterial = static_cast<NiStandardMaterial*>(initial);
    ASSERT_NE(m_spMaterial->GetProgramCache(NiFragmentMaterial::PROGRAM_VERTEX), nullptr);
    ASSERT_NE(m_spMaterial->GetProgramCache(NiFragmentMaterial::PROGRAM_PIXEL), nullptr);
    // The session's caches live in this test's folder.
    m_spMaterial->GetProgramCache(NiFragmentMaterial::PROGRAM_VERTEX)
        ->SetWorkingDirectory(NiFixedString(m_folder.string().c_str()));
    m_spMaterial->GetProgramCache(NiFragmentMaterial::PROGRAM_PIXEL)
        ->SetWorkingDirectory(NiFixedString(m_folder.string().c_str()));

    // A red square over the middle of the frame, its vertex colours its emissive colour.
    m_spRoot = new NiNode;
    auto* vertexColors = new NiVertexColorProperty;
    vertexColors->SetFlags(0x10);
    m_spRoot->AttachProperty(vertexColors);
    const auto at = [](float right, float up) { return NiPoint3(5.0f, up, right); };
    m_spRoot->AttachChild(
        drawtest::Shape({at(-1.0f, 1.0f), at(1.0f, 1.0f), at(-1.0f, -1.0f), at(1.0f, -1.0f)},
                        drawtest::Colors(4, NiColorA(1, 0, 0, 1)), {0, 2, 1, 1, 2, 3}));
    m_spCamera = new NiCamera;
    m_spCamera->SetViewFrustum(NiFrustum(-2.0f, 2.0f, 2.0f, -2.0f, 0.5f, 10.0f, true));
    m_spRoot->AttachChild(m_spCamera);
    m_spRoot->UpdatePropertiesDownward(nullptr);
    m_spRoot->UpdateEffectsDownward(nullptr);
    m_spRoot->Update(0.0f);

    auto* shape = static_cast<NiGeometry*>(m_spRoot->GetAt(0));
    ASSERT_NE(
        m_spMaterial->GetCurrentShader(shape, nullptr, shape->GetPropertyState(), shape->GetEffectState(), 0),
        nullptr);
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    ASSERT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                          NiRenderer::CLEAR_ALL));
    NiVisibleArray visible(16, 16);
    NiCullingProcess culler(&visible);
    EXPECT_EQ(NiDrawScene(m_spCamera, m_spRoot, culler), 1u);
    m_spRenderer->EndUsingRenderTargetGroup();
    ASSERT_TRUE(m_spRenderer->EndFrame());

    qm::test::Image frame;
    d3d::Surface* back = nullptr;
    ASSERT_EQ(m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back), d3d::kOk);
    ASSERT_TRUE(qm::test::ReadSurface(back, frame));
    back->Release();
    // The square covers columns and rows 16-47; the corners stay the background.
    const uint8_t* middle = frame.At(32, 32);
    EXPECT_GE(middle[0], 250);
    EXPECT_LE(middle[1], 5);
    EXPECT_LE(middle[2], 5);
    const uint8_t* corner = frame.At(4, 4);
    EXPECT_LE(corner[0], 5);
}
} // namespace

namespace standardcachelife
{
namespace d3d = plat::d3d9;

uint32_t s_compiles = 0;

int32_t CountingCompile(const char* source, uint32_t length, const char* entryPoint, const char* profile,
                        uint32_t flags, plat::d3dx::Buffer** code, plat::d3dx::Buffer** errors,
                        plat::d3dx::ConstantTable** constants)
{
    ++s_compiles;
    return plat::d3dx::D3DXCompileShader(source, length, nullptr, nullptr, entryPoint, profile, flags, code,
                                         errors, constants);
}

// One renderer life: the engine started, a renderer made (its default material gets caches in the
// engine-wide folder at creation), one lit red square drawn by the default material, then all
// of it shut down. The frame's middle pixel.
struct LifeResult
{
    bool drawn = false;
    uint8_t middle[4] = {};
};

LifeResult OneRendererLife()
{
    LifeResult result;
    NiInit(nullptr);
    {
        NiDX9RendererPtr renderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        if (renderer == nullptr ||
            NiDX9Renderer::RecreateWithSize(renderer, 64, 64) != NiDX9Renderer::RECREATESTATUS_OK)
        {
            NiShutdown();
            return result;
        }
        renderer->SetBackgroundColor(NiColor(0.0f, 0.0f, 0.0f));
        NiPointer<NiNode> root = new NiNode;
        auto* vertexColors = new NiVertexColorProperty;
        vertexColors->SetFlags(0x10);
        root->AttachProperty(vertexColors);
        const auto at = [](float right, float up) { return NiPoint3(5.0f, up, right); };
        root->AttachChild(
            drawtest::Shape({at(-1.0f, 1.0f), at(1.0f, 1.0f), at(-1.0f, -1.0f), at(1.0f, -1.0f)},
                            drawtest::Colors(4, NiColorA(1, 0, 0, 1)), {0, 2, 1, 1, 2, 3}));
        NiPointer<NiCamera> camera = new NiCamera;
        camera->SetViewFrustum(NiFrustum(-2.0f, 2.0f, 2.0f, -2.0f, 0.5f, 10.0f, true));
        root->AttachChild(camera);
        root->UpdatePropertiesDownward(nullptr);
        root->UpdateEffectsDownward(nullptr);
        root->Update(0.0f);
        if (renderer->BeginFrame() && renderer->BeginUsingRenderTargetGroup(
                                          renderer->GetDefaultRenderTargetGroup(), NiRenderer::CLEAR_ALL))
        {
            NiVisibleArray visible(16, 16);
            NiCullingProcess culler(&visible);
            result.drawn = NiDrawScene(camera, root, culler) == 1u;
            renderer->EndUsingRenderTargetGroup();
            result.drawn = renderer->EndFrame() && result.drawn;
        }
        qm::test::Image frame;
        d3d::Surface* back = nullptr;
        if (renderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            if (qm::test::ReadSurface(back, frame))
            {
                std::copy(frame.At(32, 32), frame.At(32, 32) + 4, result.middle);
            }
            back->Release();
        }
    }
    NiShutdown();
    return result;
}

TEST(StandardMaterialCacheLifeTest, ASecondRendererLifeLoadsTheProgramsFromTheCacheFileWithoutCompiling)
{
    qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
    NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
    NiMaterialsLibrary::StaticSetup();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("standard-cache-life-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    NiRenderer::ProgramCacheSettings& settings = NiRenderer::GetProgramCacheSettings();
    const NiRenderer::ProgramCacheSettings saved = settings;
    std::snprintf(settings.m_directory, sizeof(settings.m_directory), "%s", folder.string().c_str());
    settings.m_autoSave = true;
    settings.m_loadOnDemand = true;
    settings.m_locked = false;
    NiD3DShaderProgramCreatorHLSL::SetCompileFunctions(&CountingCompile, nullptr);

    s_compiles = 0;
    const LifeResult first = OneRendererLife();
    const uint32_t firstCompiles = s_compiles;
    s_compiles = 0;
    const LifeResult second = OneRendererLife();
    const uint32_t secondCompiles = s_compiles;

    NiD3DShaderProgramCreatorHLSL::SetCompileFunctions(nullptr, nullptr);
    settings = saved;
    bool cacheFiles = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        cacheFiles = cacheFiles || entry.path().extension() == ".cache";
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    // The first life compiles a vertex and a pixel program and writes them to the cache files;
    // the second finds both there and draws the same square.
    EXPECT_TRUE(cacheFiles);
    EXPECT_TRUE(first.drawn);
    EXPECT_EQ(firstCompiles, 2u);
    EXPECT_TRUE(second.drawn);
    EXPECT_EQ(secondCompiles, 0u);
    EXPECT_GE(first.middle[0], 250);
    EXPECT_LE(first.middle[1], 5);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(second.middle[c], first.middle[c]) << "channel " << c;
    }
}
} // namespace standardcachelife
