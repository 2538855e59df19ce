// One small scene drawn end to end with NiDrawScene: on the OpenGL device against its reference
// frame, and on the recording device with its draw calls and counts.
#include "platform/d3d9/GlDevice.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"
#include "tests/engine/dx9/DrawSceneBuilder.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

namespace dx9test
{
namespace
{
constexpr uint32_t kFrame = 64;

void UseImageConverter(bool use)
{
    NiImageConverterBase::SetImageConverter(use ? new NiImageConverter : nullptr);
    NiSourceTexture::SetUsePreloading(!use);
}

class SceneGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        UseImageConverter(true);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, kFrame, kFrame),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_spRenderer->SetBackgroundColor(NiColor(0.125f, 0.125f, 0.125f));
    }
    void TearDown() override
    {
        if (m_spRenderer != nullptr)
        {
            if (auto* device = dynamic_cast<d3d::GlDevice*>(m_spRenderer->GetD3DDevice()))
            {
                std::string messages;
                for (const std::string& message : device->TakeGlMessages())
                {
                    messages += message + "\n";
                }
                EXPECT_EQ(device->GetGlErrorCount(), 0u) << messages;
            }
        }
        m_kScene = drawtest::DrawScene();
        m_spRenderer = nullptr;
        UseImageConverter(false);
        NiShutdown();
    }

    NiDX9RendererPtr m_spRenderer;
    drawtest::DrawScene m_kScene;
};

TEST_F(SceneGlTest, TheSceneMatchesItsReference)
{
    m_kScene.Build(m_spRenderer);
    ASSERT_EQ(m_kScene.Draw(m_spRenderer), 6);
    qm::test::Image frame;
    d3d::Surface* back = nullptr;
    ASSERT_EQ(m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back), d3d::kOk);
    ASSERT_TRUE(qm::test::ReadSurface(back, frame));
    back->Release();
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/engine/dx9/golden"), "drawn_scene", frame));
    EXPECT_TRUE(m_spRenderer->DisplayFrame());
}

class SceneRecordingTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        UseImageConverter(true);
        ASSERT_NE(CreateRenderer(), nullptr);
    }
    void TearDown() override
    {
        m_kScene = drawtest::DrawScene();
        m_spRenderer = nullptr;
        UseImageConverter(false);
        DX9RendererTest::TearDown();
    }
    drawtest::DrawScene m_kScene;
};

TEST_F(SceneRecordingTest, TheFrameMakesOneDrawPerObjectWithItsCounts)
{
    m_kScene.Build(m_spRenderer);
    Log().Clear();
    const int32_t drawnCount = m_kScene.Draw(m_spRenderer);
    const std::vector<std::string> draws = Calls("DrawIndexedPrimitive");
    ASSERT_EQ(drawnCount, 6);
    // Type, then the primitive count, per object in scene order, then the screen-space objects.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {d3d::PT_TRIANGLELIST, 2},  // list square
        {d3d::PT_TRIANGLESTRIP, 2}, // strip band
        {d3d::PT_TRIANGLELIST, 2},  // skinned square, one partition
        {d3d::PT_TRIANGLELIST, 6},  // three points
        {d3d::PT_LINELIST, 2},      // open line
        {d3d::PT_TRIANGLELIST, 2},  // error shader
        {d3d::PT_TRIANGLELIST, 2},  // screen elements
        {d3d::PT_TRIANGLELIST, 2},  // screen texture
    };
    ASSERT_EQ(draws.size(), expected.size());
    for (size_t i = 0; i < draws.size(); ++i)
    {
        const std::string arguments = draws[i].substr(draws[i].find('(') + 1);
        EXPECT_EQ(arguments.substr(0, arguments.find(',')), std::to_string(expected[i].first)) << i;
        const std::string last = arguments.substr(arguments.rfind(' ') + 1);
        EXPECT_EQ(last, std::to_string(expected[i].second) + ")") << i;
    }
    EXPECT_TRUE(Calls("DrawPrimitive").empty());
    // The skinned square's bone went out as world matrix 0 before its draw.
    bool boneMatrix = false;
    for (const std::string& call : Calls("SetTransform"))
    {
        boneMatrix = boneMatrix || call.rfind("SetTransform(256,", 0) == 0;
    }
    EXPECT_TRUE(boneMatrix);
}
} // namespace
} // namespace dx9test
