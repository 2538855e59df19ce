// The chain's device reset on the OpenGL device (Mesa llvmpipe): resizing the back buffer resets
// the device, each effect makes its targets again once, at the new size, and the next frame draws
// into them without an OpenGL error.
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiInit.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/GlDevice.h"
#include "tests/effects/postprocess/LoggingPostProcessEffect.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/GlDeviceFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using effecttest::ChainRecord;
using effecttest::LoggingEffect;

class PostProcessResetGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 64, 64), NiDX9Renderer::RECREATESTATUS_OK);
    }
    void TearDown() override
    {
        if (m_spRenderer != nullptr)
        {
            if (auto* device = dynamic_cast<plat::d3d9::GlDevice*>(m_spRenderer->GetD3DDevice()))
            {
                std::string messages;
                for (const std::string& message : device->TakeGlMessages())
                    messages += message + "\n";
                EXPECT_EQ(device->GetGlErrorCount(), 0u) << messages;
            }
        }
        m_chain = nullptr;
        m_spRenderer = nullptr;
        NiShutdown();
    }

    LoggingEffect* Add(const char* name)
    {
        auto* effect = new LoggingEffect(name, m_record);
        EXPECT_TRUE(effect->Initialize());
        effect->Start(0.0f, false);
        m_chain->AddEffect(effect);
        return effect;
    }

    // A frame of the chain; false when the world's group could not be begun.
    bool DrawFrame(NiRenderTargetGroup* expectedWorldTarget)
    {
        if (!m_spRenderer->BeginFrame())
            return false;
        m_chain->BeginFrame();
        const bool begun = m_spRenderer->GetCurrentRenderTargetGroup() == expectedWorldTarget;
        m_chain->RenderEffects(nullptr);
        if (m_spRenderer->IsRenderTargetGroupActive())
            m_spRenderer->EndUsingRenderTargetGroup();
        return m_spRenderer->EndFrame() && m_spRenderer->DisplayFrame() && begun;
    }

    NiDX9RendererPtr m_spRenderer;
    ChainRecord m_record;
    PostProcessEffectsManagerPtr m_chain;
};

TEST_F(PostProcessResetGlTest, ResizingTheBackBufferMakesEveryTargetAgainAtTheNewSize)
{
    m_chain = new PostProcessEffectsManager;
    ASSERT_GE(m_chain->GetResetRegistration(), 0);
    LoggingEffect* first = Add("first");
    LoggingEffect* second = Add("second");
    EXPECT_TRUE(DrawFrame(first->GetRenderTarget()));

    ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 96, 48), NiDX9Renderer::RECREATESTATUS_OK);
    for (LoggingEffect* effect : {first, second})
    {
        SCOPED_TRACE(effect->Name());
        EXPECT_EQ(effect->resets, 1);
        ASSERT_NE(effect->Target().textures[0], nullptr);
        EXPECT_EQ(effect->Target().textures[0]->GetWidth(), 96u);
        EXPECT_EQ(effect->Target().textures[0]->GetHeight(), 48u);
        EXPECT_TRUE(effect->GetRenderTarget()->IsValid());
    }
    m_record.renders.clear();
    EXPECT_TRUE(DrawFrame(first->GetRenderTarget()));
    ASSERT_EQ(m_record.renders.size(), 2u);
    EXPECT_EQ(m_record.renders[0].destination, second->GetRenderTarget());
    EXPECT_EQ(m_record.renders[1].destination, m_spRenderer->GetDefaultRenderTargetGroup());
}
} // namespace
