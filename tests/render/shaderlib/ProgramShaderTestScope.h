// Test scopes for the Corvel program shaders: on the recording device, the Corvel shader library over
// the shader sources of data/shaders copied into memory; on the OpenGL device (Mesa llvmpipe,
// debug context), the library over data/shaders itself and a frame read back after drawing
// geometry straight through the renderer.
#pragma once

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiLight.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/GlDevice.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderDirectorySearch.h"
#include "render/shaders/CorvelShaderRegistry.h"
#include "tests/engine/dx9/OpenGlEntryPoint.h"
#include "tests/render/shaderlib/StudioLibraryTestScope.h"
#include "tests/support/render/ArgbTexture.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace programshadertest
{
namespace d3d = plat::d3d9;

inline const NiTransform kIdentity;
inline const NiBound kBound;

inline std::string ShaderFolder()
{
    return qm::test::GoldenFolder("data/shaders");
}

inline std::string ReadSource(const std::string& name)
{
    std::ifstream in(ShaderFolder() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using qm::test::MakeTexture;

// A two-triangle quad: corners top-left, top-right, bottom-left, bottom-right; one texture set
// from (0, 0) at the top left to (1, 1) at the bottom right; vertex colours and one normal for
// every corner when given.
inline NiTriShape* MakeQuad(const NiPoint3 (&corners)[4], const NiColorA* color, uint16_t textureSets = 1,
                            const NiPoint3* normal = nullptr)
{
    auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
    for (int i = 0; i < 4; ++i)
    {
        positions[i] = corners[i];
    }
    NiPoint3* normals = nullptr;
    if (normal != nullptr)
    {
        normals = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
        for (int i = 0; i < 4; ++i)
        {
            normals[i] = *normal;
        }
    }
    NiColorA* colors = nullptr;
    if (color != nullptr)
    {
        colors = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * 4));
        for (int i = 0; i < 4; ++i)
        {
            colors[i] = *color;
        }
    }
    NiPoint2* uvs = nullptr;
    if (textureSets > 0)
    {
        uvs = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * 4 * textureSets));
        for (uint16_t set = 0; set < textureSets; ++set)
        {
            uvs[set * 4 + 0] = NiPoint2(0, 0);
            uvs[set * 4 + 1] = NiPoint2(1, 0);
            uvs[set * 4 + 2] = NiPoint2(0, 1);
            uvs[set * 4 + 3] = NiPoint2(1, 1);
        }
    }
    auto* triangles = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 6));
    const uint16_t list[6] = {0, 2, 1, 1, 2, 3};
    std::memcpy(triangles, list, sizeof(list));
    return new NiTriShape(
        new NiTriShapeData(4, positions, normals, colors, uvs, textureSets, 0, 2, triangles));
}

// A quad of the pixel rectangle [left, right) x [top, bottom) at depth z, for the UI shader.
inline NiTriShape* MakePixelQuad(float left, float top, float right, float bottom, const NiColorA* color,
                                 float z = 0.0f)
{
    const NiPoint3 corners[4] = {NiPoint3(left, top, z), NiPoint3(right, top, z), NiPoint3(left, bottom, z),
                                 NiPoint3(right, bottom, z)};
    return MakeQuad(corners, color);
}

inline NiTexturingProperty* BaseTexturing(NiTexture* texture, uint32_t clamp = 0, uint32_t filter = 0)
{
    auto* texturing = new NiTexturingProperty;
    texturing->SetMap(NiTexturingProperty::BASE_INDEX,
                      new NiTexturingProperty::Map(texture, 0, clamp, filter));
    return texturing;
}

// The recording device with the Corvel shader library over the sources of data/shaders.
class ProgramShaderTest : public shaderlibtest::StudioLibraryTest
{
protected:
    void SetUp() override
    {
        StudioLibraryTest::SetUp();
        for (const char* name :
             {"UiShader.vsh", "UiShader.psh", "ColorShader.vsh", "ColorShader.psh", "DepthOnlyShader.vsh",
              "DepthOnlyShader.psh", "ShadowMapShader.vsh", "ShadowMapShader.psh", "UIDecalShader.vsh",
              "UIDecalShader.psh", "WaterShader.vsh", "WaterShader.psh", "Skinning.hlsl"})
        {
            const std::string text = ReadSource(name);
            if (!text.empty())
            {
                m_kFiles.Put(name, text);
            }
        }
        ASSERT_NE(StartLibrary(), nullptr);
    }
    void TearDown() override
    {
        m_kShapes.clear();
        StudioLibraryTest::TearDown();
    }

    // A shape whose property state holds the properties given (defaults for the rest).
    NiTriShape* Keep(NiTriShape* shape, std::initializer_list<NiProperty*> properties = {})
    {
        m_kShapes.emplace_back(shape);
        for (NiProperty* property : properties)
        {
            shape->AttachProperty(property);
        }
        shape->UpdateProperties();
        return shape;
    }

    std::vector<NiPointer<NiTriShape>> m_kShapes;
};

// The OpenGL device, a 64 x 64 frame (unless the test says otherwise) and the Corvel shader library
// over data/shaders.
class ProgramShaderGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        NiDX9Renderer::SetDirect3DEntryPoint(&dx9test::OpenGlEntryPoint);
        NiInit(nullptr);
        NiImageConverterBase::SetImageConverter(new NiImageConverter);
        NiSourceTexture::SetUsePreloading(false);
        CorvelShaderLibrary::SetForceFlag(false);
        RegisterCorvelShaders();
        m_spRenderer = NiDX9Renderer::Create(0x28, nullptr, nullptr, 0, 1);
        ASSERT_NE(m_spRenderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        ASSERT_EQ(NiDX9Renderer::RecreateWithSize(m_spRenderer, 64, 64), NiDX9Renderer::RECREATESTATUS_OK);
        m_spRenderer->SetBackgroundColor(NiColor(0.125f, 0.125f, 0.125f));
        m_spLibrary = new CorvelShaderLibrary({});
        m_spLibrary->SetShaderFiles(&m_kFolder);
        m_spLibrary->SetRenderer(m_spRenderer);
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
        m_kShapes.clear();
        m_kTextures.clear();
        m_kShaders.clear();
        m_spCamera = nullptr;
        m_spLibrary = nullptr;
        m_spRenderer = nullptr;
        NiImageConverterBase::SetImageConverter(nullptr);
        NiSourceTexture::SetUsePreloading(true);
        NiShutdown();
    }

    // At the origin looking along +x.
    void UseFrontCamera()
    {
        m_spCamera = new NiCamera;
        m_spCamera->SetViewFrustum(NiFrustum(-2.0f, 2.0f, 2.0f, -2.0f, 0.5f, 10.0f, true));
        m_spCamera->Update(0.0f);
    }
    // Looking down on the x-y plane from 5 units above: right is +x, up is +y.
    void UseTopDownCamera()
    {
        m_spCamera = new NiCamera;
        m_spCamera->SetViewFrustum(NiFrustum(-2.0f, 2.0f, 2.0f, -2.0f, 0.5f, 10.0f, true));
        m_spCamera->SetRotate(NiMatrix3(NiPoint3(0, 0, -1), NiPoint3(0, 1, 0), NiPoint3(1, 0, 0)));
        m_spCamera->SetTranslate(NiPoint3(0, 0, 5));
        m_spCamera->Update(0.0f);
    }

    template <class Shader> Shader* MakeShader()
    {
        NiPointer<Shader> shader = new Shader;
        if (!shader->Initialize())
        {
            return nullptr;
        }
        m_kShaders.emplace_back(static_cast<Shader*>(shader));
        return shader;
    }

    NiTexture* Texture(uint32_t width, uint32_t height,
                       const std::function<uint32_t(uint32_t, uint32_t)>& texel)
    {
        m_kTextures.emplace_back(static_cast<NiTexture*>(MakeTexture(width, height, texel)));
        return m_kTextures.back();
    }

    // The shape drawn by the shader, with its properties (defaults for the rest).
    NiTriShape* Add(NiTriShape* shape, NiShader* shader, std::initializer_list<NiProperty*> properties = {})
    {
        m_kShapes.emplace_back(shape);
        for (NiProperty* property : properties)
        {
            shape->AttachProperty(property);
        }
        shape->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
        shape->UpdateProperties();
        shape->UpdateEffects();
        shape->Update(0.0f);
        return shape;
    }

    // Clears, draws the shapes in order (between calls of `between`, when given) and reads the
    // back buffer.
    bool Draw(qm::test::Image& frame, const std::function<void(size_t)>& before = {})
    {
        if (!m_spRenderer->BeginFrame() ||
            !m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                       NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        if (m_spCamera != nullptr)
        {
            m_spRenderer->SetCameraData(m_spCamera);
        }
        for (size_t i = 0; i < m_kShapes.size(); ++i)
        {
            if (before)
            {
                before(i);
            }
            m_kShapes[i]->RenderImmediate(m_spRenderer);
        }
        m_spRenderer->EndUsingRenderTargetGroup();
        if (!m_spRenderer->EndFrame())
        {
            return false;
        }
        d3d::Surface* back = nullptr;
        if (m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) != d3d::kOk)
        {
            return false;
        }
        const bool read = qm::test::ReadSurface(back, frame);
        back->Release();
        return read;
    }

    static bool Near(const qm::test::Image& frame, uint32_t x, uint32_t y, int r, int g, int b,
                     int tolerance = 3)
    {
        const uint8_t* p = frame.At(x, y);
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
               std::abs(p[2] - b) <= tolerance;
    }

    ShaderDirectorySearch m_kFolder{{ShaderFolder()}};
    NiDX9RendererPtr m_spRenderer;
    NiPointer<CorvelShaderLibrary> m_spLibrary;
    NiPointer<NiCamera> m_spCamera;
    std::vector<NiPointer<NiTriShape>> m_kShapes;
    std::vector<NiTexturePtr> m_kTextures;
    std::vector<NiPointer<NiShader>> m_kShaders;
};

// Linear output, so that the frame holds the programs' values as they are, and lights attached
// to one root that the test connects its shapes under; the test picks its camera.
class LitSceneGlTest : public ProgramShaderGlTest
{
protected:
    void SetUp() override
    {
        ProgramShaderGlTest::SetUp();
        SetOutputColorSpace(GetLinearColorSpace());
        m_spRoot = new NiNode;
    }
    void TearDown() override
    {
        SetOutputColorSpace(GetSRGBColorSpace());
        for (NiLight* light : m_kLights)
        {
            m_spRoot->DetachEffect(light);
        }
        m_kLights.clear();
        m_spRoot = nullptr;
        ProgramShaderGlTest::TearDown();
    }
    // The lights reach every shape connected below the root.
    void Light(NiLight* light)
    {
        m_kLights.emplace_back(light);
        light->Update(0.0f);
        m_spRoot->AttachEffect(light);
    }

    NiPointer<NiNode> m_spRoot;
    std::vector<NiPointer<NiLight>> m_kLights;
};

} // namespace programshadertest
