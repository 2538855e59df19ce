// The recording-device scope of the terrain shaders' tests: the Corvel shader library with the terrain
// programs of data/shaders, and a draw walked pass by pass the way the engine walks it.
#pragma once

#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "tests/render/shaderlib/ProgramShaderTestScope.h"
#include "tests/render/shaders/TerrainLayerFakes.h"

#include <gtest/gtest.h>

namespace studioterraintest
{

using programshadertest::kBound;
using programshadertest::kIdentity;

class StudioTerrainTest : public programshadertest::ProgramShaderTest
{
protected:
    void SetUp() override
    {
        ProgramShaderTest::SetUp();
        for (const char* name :
             {"AtlasTerrain.vsh", "AtlasTerrain.psh", "GameTerrain_Offscreen.vsh",
              "GameTerrain_Offscreen.psh", "GameTerrain_VertexLighting.vsh", "GameTerrain_VertexLighting.psh",
              "GameTerrain_HybridLighting.vsh", "GameTerrain_HybridLighting.psh", "GameTerrainVertex.hlsl",
              "GameTerrainPixel.hlsl"})
        {
            const std::string text = programshadertest::ReadSource(name);
            if (!text.empty())
            {
                m_kFiles.Put(name, text);
            }
        }
    }

    NiTriShape* Patch(NiProperty* texturing = nullptr)
    {
        const NiPoint3 corners[4] = {NiPoint3(0, 0, 0), NiPoint3(1, 0, 0), NiPoint3(0, 1, 0),
                                     NiPoint3(1, 1, 0)};
        NiTriShape* shape = programshadertest::MakeQuad(corners, nullptr, 2);
        return texturing != nullptr ? Keep(shape, {texturing}) : Keep(shape);
    }

    void TearDown() override
    {
        m_kTextures.clear();
        ProgramShaderTest::TearDown();
    }

    NiTexture* Texture(uint32_t texel)
    {
        NiPointer<NiSourceTexture> texture =
            programshadertest::MakeTexture(2, 2, [texel](uint32_t, uint32_t) { return texel; });
        m_kTextures.emplace_back(static_cast<NiSourceTexture*>(texture));
        return m_kTextures.back();
    }

    uint32_t RenderState(uint32_t state) const
    {
        return m_spRenderer->GetRenderState()->GetRenderState(state);
    }

    static void ExpectSampler(const ShaderConstantBinding* binding, NiTexture* texture, uint8_t clamp,
                              uint8_t filter, uint8_t srgb)
    {
        ASSERT_NE(binding, nullptr);
        const ShaderSamplerValue* value = binding->GetSampler();
        EXPECT_EQ(value->texture, texture) << binding->GetName();
        EXPECT_EQ(value->clampMode, clamp) << binding->GetName();
        EXPECT_EQ(value->filterMode, filter) << binding->GetName();
        EXPECT_EQ(value->srgb, srgb) << binding->GetName();
    }
    static void ExpectFloats(const ShaderConstantBinding* binding, std::initializer_list<float> values)
    {
        ASSERT_NE(binding, nullptr);
        const float* v = binding->GetFloats();
        size_t i = 0;
        for (float value : values)
        {
            EXPECT_FLOAT_EQ(v[i], value) << binding->GetName() << " [" << i << "]";
            ++i;
        }
    }

    std::vector<NiPointer<NiTexture>> m_kTextures;
};

// Walks one draw: slots 6 and 7, then for every engine pass the set-up (slot 8) and a callback.
template <class Shader, class PassCheck>
void WalkTerrainDraw(Shader& shader, NiTriShape* shape, PassCheck&& check)
{
    NiGeometryBufferData buffer;
    shader.PreProcessPipeline(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr, kIdentity, kBound);
    ASSERT_EQ(
        shader.UpdatePipeline(shape, nullptr, &buffer, shape->GetPropertyState(), nullptr, kIdentity, kBound),
        0u);
    uint32_t remaining = shader.FirstPass();
    while (remaining > 0)
    {
        const uint32_t result = shader.SetupRenderingPass(shape, nullptr, &buffer, shape->GetPropertyState(),
                                                          nullptr, kIdentity, kBound);
        check(shader.GetCurrentPassIndex(), result);
        remaining = shader.NextPass();
    }
}

} // namespace studioterraintest
