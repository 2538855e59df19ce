// Test scopes for the general material shader: quads with normals and texture coordinates, lit
// scenes on the OpenGL device, and the recording device with the generic sources in memory.
#pragma once

#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaders/GenericShader.h"
#include "render/shaders/GenericShaderTexturingProperty.h"
#include "render/shaders/RenderStateSnapshot.h"
#include "tests/render/shaderlib/ProgramShaderTestScope.h"

namespace genericshadertest
{
using programshadertest::ReadSource;

inline const char* const kGenericSources[] = {
    "GenericShader_HybridLight.vsh", "GenericShader_HybridLight.psh", "GenericShader_VertexLight.vsh",
    "GenericShader_VertexLight.psh", "GenericShaderVertex.hlsl",      "GenericShaderMaterial.hlsl"};

// A quad facing +z: corners top-left, top-right, bottom-left, bottom-right, texture sets from
// (0, 0) at the top left, optional vertex colours.
inline NiTriShape* LitQuad(float left, float top, float right, float bottom, float z = 0.0f,
                           uint16_t sets = 1, const NiColorA* colour = nullptr)
{
    const NiPoint3 corners[4] = {NiPoint3(left, top, z), NiPoint3(right, top, z), NiPoint3(left, bottom, z),
                                 NiPoint3(right, bottom, z)};
    const NiPoint3 up(0, 0, 1);
    return programshadertest::MakeQuad(corners, colour, sets, &up);
}

inline NiTexturingProperty::ShaderMap* ShaderMapOf(NiTexture* texture, uint32_t set = 0,
                                                   uint32_t clamp = NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                   uint32_t filter = NiTexturingProperty::FILTER_NEAREST)
{
    auto* map = new NiTexturingProperty::ShaderMap;
    map->SetTexture(texture);
    map->SetTextureIndex(set);
    map->SetClampMode(clamp);
    map->SetFilterMode(filter);
    return map;
}

// A lit scene seen from above with generic shaders, quads and small textures.
class GenericGlTest : public programshadertest::LitSceneGlTest
{
protected:
    void SetUp() override
    {
        LitSceneGlTest::SetUp();
        UseTopDownCamera();
    }
    // A generic shader (or a derived one) in the lighting mode given, initialised.
    template <class Shader = GenericShader> Shader* MakeGeneric(int32_t mode = LightingShader::kHybrid)
    {
        NiPointer<Shader> shader = new Shader;
        shader->SetLightingMode(mode);
        if (!shader->Initialize())
        {
            return nullptr;
        }
        m_kShaders.emplace_back(static_cast<Shader*>(shader));
        return shader;
    }
    // A white light along (-0.6, 0, -0.8): N.L = 0.8 for the quads' normal.
    void Sun(const NiColor& colour = NiColor(1, 1, 1))
    {
        auto* sun = new NiDirectionalLight;
        sun->SetDiffuseColor(colour);
        sun->SetSpecularColor(NiColor(1, 1, 1));
        sun->SetRotate(NiMatrix3(NiPoint3(-0.6f, 0, -0.8f), NiPoint3(0, 1, 0), NiPoint3(0.8f, 0, -0.6f)));
        Light(sun);
    }
    void ConnectLights()
    {
        for (NiTriShape* shape : m_kShapes)
        {
            m_spRoot->AttachChild(shape);
        }
        m_spRoot->Update(0.0f);
        m_spRoot->UpdateProperties();
        m_spRoot->UpdateEffects();
    }
    NiTexture* Halves(uint32_t left, uint32_t right)
    {
        return Texture(2, 1, [=](uint32_t x, uint32_t) { return x == 0 ? left : right; });
    }
    NiTexture* Rows(uint32_t top, uint32_t bottom)
    {
        return Texture(1, 2, [=](uint32_t, uint32_t y) { return y == 0 ? top : bottom; });
    }
    NiTexture* Solid(uint32_t argb)
    {
        return Texture(1, 1, [=](uint32_t, uint32_t) { return argb; });
    }
};

// Frames of the cached-state replays: each draw between a clear and the back buffer's read-back.
class CachedStateGlTest : public GenericGlTest
{
protected:
    void TearDown() override
    {
        RenderStateSnapshot::ShutdownCache();
        GenericGlTest::TearDown();
    }

    // One frame with `draw` between the clear and the read-back.
    template <class Draw> bool Frame(qm::test::Image& frame, Draw&& draw)
    {
        if (!m_spRenderer->BeginFrame() ||
            !m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                       NiRenderer::CLEAR_ALL))
        {
            return false;
        }
        m_spRenderer->SetCameraData(m_spCamera);
        const bool drawn = draw();
        m_spRenderer->EndUsingRenderTargetGroup();
        if (!m_spRenderer->EndFrame() || !drawn)
        {
            return false;
        }
        plat::d3d9::Surface* back = nullptr;
        if (m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) != plat::d3d9::kOk)
        {
            return false;
        }
        const bool read = qm::test::ReadSurface(back, frame);
        back->Release();
        return read && m_spRenderer->DisplayFrame();
    }
};
} // namespace genericshadertest
