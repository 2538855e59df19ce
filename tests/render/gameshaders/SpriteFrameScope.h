// Sprite shaders drawn on the OpenGL device (Mesa llvmpipe, debug context, 64 x 64 frame): a root
// of sprite quads under an orthographic camera, each quad with its own texturing property and the
// shader under test as its material. A point (5, up, right) lands at column (right + 2) x 16 and
// row (2 - up) x 16.
#pragma once

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/scene/NiSceneLibrary.h"
#include "platform/d3d9/GlDevice.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/gameshaders/QMShaderRegistry.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/support/render/ArgbTexture.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tests/support/render/ShaderFolderHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace spriteframe
{
namespace d3d = plat::d3d9;
constexpr uint32_t kFrame = 64;

using qm::test::MakeTexture;

inline NiTexturingProperty::ShaderMap* MapOf(NiTexture* texture, uint32_t set = 0, uint32_t filter = 0)
{
    auto* map = new NiTexturingProperty::ShaderMap;
    map->SetTexture(texture);
    map->SetTextureIndex(set);
    map->SetClampMode(0);
    map->SetFilterMode(filter);
    return map;
}

inline NiTexturingProperty::Map* BaseMapOf(NiTexture* texture)
{
    return new NiTexturingProperty::Map(texture, 0, 0, 0);
}

struct Quad
{
    float left = -1.0f;
    float top = 1.0f;
    float right = 1.0f;
    float bottom = -1.0f;
    float depth = 5.0f;
    NiColorA color{1.0f, 1.0f, 1.0f, 1.0f};
    // Texture-coordinate sets beyond the first, each the same for all four corners.
    std::vector<NiPoint2> constantSets;
};

class SpriteFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiSceneLibrary::StaticSetup();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, kFrame, kFrame),
                  NiDX9Renderer::RECREATESTATUS_OK);
        m_spRenderer->SetBackgroundColor(NiColor(0.125f, 0.125f, 0.125f));
        m_folder = qm::test::GoldenFolder("data/shaders");
        ServiceSlot<IShaderLibraryHost>::Install(&GoldenShaderFolder());
        InitShaderLibraries();
        m_spRoot = new NiNode;
        m_spCamera = new NiCamera;
        m_spCamera->SetViewFrustum(NiFrustum(-2.0f, 2.0f, 2.0f, -2.0f, 0.5f, 10.0f, true));
        m_spRoot->AttachChild(m_spCamera);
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
        m_spRoot = nullptr;
        m_spCamera = nullptr;
        m_kShaders.clear();
        ServiceSlot<IShaderLibraryHost>::Install(nullptr);
        m_spRenderer = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
    }

    NiShader* Shader(const char* name)
    {
        NiShader* shader = NiShaderFactory::GetInstance()->RetrieveShader(name, 0, false);
        if (shader != nullptr)
        {
            m_kShaders.emplace_back(shader);
        }
        return shader;
    }

    // A quad drawn with the shader and texturing property; alpha blending on.
    NiTriShape* AddQuad(const Quad& quad, NiShader* shader, NiTexturingProperty* texturing,
                        NiProperty* extra = nullptr)
    {
        const auto at = [&](float right, float up) { return NiPoint3(quad.depth, up, right); };
        const uint16_t sets = static_cast<uint16_t>(1 + quad.constantSets.size());
        auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
        positions[0] = at(quad.left, quad.top);
        positions[1] = at(quad.right, quad.top);
        positions[2] = at(quad.left, quad.bottom);
        positions[3] = at(quad.right, quad.bottom);
        auto* colors = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * 4));
        for (int i = 0; i < 4; ++i)
        {
            colors[i] = quad.color;
        }
        auto* uvs = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * 4 * sets));
        uvs[0] = NiPoint2(0, 0);
        uvs[1] = NiPoint2(1, 0);
        uvs[2] = NiPoint2(0, 1);
        uvs[3] = NiPoint2(1, 1);
        for (uint16_t set = 1; set < sets; ++set)
        {
            for (int i = 0; i < 4; ++i)
            {
                uvs[set * 4 + i] = quad.constantSets[set - 1];
            }
        }
        auto* triangles = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 6));
        const uint16_t list[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(triangles, list, sizeof(list));
        auto* shape =
            new NiTriShape(new NiTriShapeData(4, positions, nullptr, colors, uvs, sets, 0, 2, triangles));
        auto* vertexColors = new NiVertexColorProperty;
        vertexColors->SetFlags(0x10);
        shape->AttachProperty(vertexColors);
        auto* alpha = new NiAlphaProperty;
        alpha->SetAlphaBlending(true);
        alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
        alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
        shape->AttachProperty(alpha);
        if (texturing != nullptr)
        {
            shape->AttachProperty(texturing);
        }
        if (extra != nullptr)
        {
            shape->AttachProperty(extra);
        }
        if (shader != nullptr)
        {
            shape->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
        }
        m_spRoot->AttachChild(shape);
        return shape;
    }

    qm::test::Image Draw()
    {
        m_spRoot->UpdatePropertiesDownward(nullptr);
        m_spRoot->UpdateEffectsDownward(nullptr);
        m_spRoot->Update(0.0f);
        qm::test::Image frame;
        EXPECT_TRUE(m_spRenderer->BeginFrame());
        EXPECT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                              NiRenderer::CLEAR_ALL));
        NiVisibleArray visible(16, 16);
        NiCullingProcess culler(&visible);
        NiDrawScene(m_spCamera, m_spRoot, culler);
        m_spRenderer->EndUsingRenderTargetGroup();
        EXPECT_TRUE(m_spRenderer->EndFrame());
        d3d::Surface* back = nullptr;
        if (m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, frame));
            back->Release();
        }
        EXPECT_TRUE(m_spRenderer->DisplayFrame());
        return frame;
    }

    static std::string Golden() { return qm::test::GoldenFolder("tests/render/gameshaders/golden"); }

    NiDX9RendererPtr m_spRenderer;
    NiPointer<NiNode> m_spRoot;
    NiPointer<NiCamera> m_spCamera;
    std::vector<NiShaderPtr> m_kShaders;
    std::string m_folder;
};

// The pixel at a column and row as 0xRRGGBB.
inline uint32_t Rgb(const qm::test::Image& frame, uint32_t x, uint32_t y)
{
    const uint8_t* p = frame.At(x, y);
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}
} // namespace spriteframe
