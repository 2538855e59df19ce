// The frame half of the widget drawing tests: the engine restarted around the test, a renderer on
// the OpenGL device (Mesa llvmpipe) with the shader libraries started, textures made from texel
// functions for the templates to name, and one frame of the interface drawn and read back.
#pragma once

#include "tests/ui/render/UiRenderTestSupport.h"
#include "ui/core/CorvelInterface.h"
#include "ui/definitions/ResourceFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class Base> class WidgetFrameFixture : public Base
{
protected:
    // In place of the base's SetUp: the base's interface comes up between the engine's start and the
    // renderer's.
    void StartFrames(uint32_t width, uint32_t height)
    {
        uidraw::RestartEngine();
        Base::SetUp();
        m_renderer = uidraw::MakeRenderer(true, width, height);
        ASSERT_NE(m_renderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        uidraw::StartShaderLibraries();
    }

    void TearDown() override
    {
        if (m_renderer != nullptr)
        {
            if (auto* device = dynamic_cast<plat::d3d9::GlDevice*>(m_renderer->GetD3DDevice()))
            {
                EXPECT_EQ(device->GetGlErrorCount(), 0u);
            }
        }
        Base::TearDown();
        ReleaseAfterInterface();
        m_textures.clear();
        uidraw::StopShaderLibraries();
        m_renderer = nullptr;
        uidraw::RestartEngine(false);
    }

    // What the derived fixture frees once the interface is gone and before the textures go.
    virtual void ReleaseAfterInterface() {}

    void AddTexture(CorvUi::ResourceFactory& factory, const char* name, uint32_t width, uint32_t height,
                    const std::function<uint32_t(uint32_t, uint32_t)>& texel)
    {
        m_textures.push_back(uidraw::MakeTexture(width, height, texel));
        factory.AddTexture(name, m_textures.back());
    }

    // 8 x 8 textures of one colour each.
    template <class Solids> void AddSolids(CorvUi::ResourceFactory& factory, const Solids& solids)
    {
        for (const auto& [name, colour] : solids)
        {
            const uint32_t argb = colour;
            AddTexture(factory, name, 8, 8, [argb](uint32_t, uint32_t) { return argb; });
        }
    }

    qm::test::Image Frame()
    {
        this->ui->GetRootWindow()->ProcessLayout();
        qm::test::Image frame;
        EXPECT_TRUE(uidraw::DrawFrame(
            *m_renderer, [&] { EXPECT_TRUE(this->ui->RenderInto(*m_renderer)); }, &frame));
        return frame;
    }

    NiDX9RendererPtr m_renderer;
    std::vector<NiPointer<NiSourceTexture>> m_textures;
};
