// Atlas terrain patches drawn on the OpenGL device: two layers through a partial mask, and a
// second pass blended over the first, checked against the layering formula.
#include "render/shaderlib/ColorSpace.h"
#include "render/shaders/AtlasTerrainShader.h"
#include "render/shaders/TerrainShaderFactory.h"
#include "tests/render/shaderlib/ProgramShaderTestScope.h"
#include "tests/render/shaders/TerrainLayerFakes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace studioterraintest
{
namespace
{

class AtlasTerrainGlTest : public programshadertest::LitSceneGlTest
{
protected:
    void SetUp() override
    {
        LitSceneGlTest::SetUp();
        UseTopDownCamera();
    }

    // Through the factory: materials go by shader name, and its names differ.
    NiShader* Shader(FakeTerrainLayerSet* layers)
    {
        NiPointer<NiShader> shader = CreateTerrainShader(layers, 0);
        if (shader == nullptr)
        {
            return nullptr;
        }
        m_kShaders.emplace_back(shader);
        return shader;
    }
    // White vertex colours; the layers and the masks both span the square once.
    static NiTriShape* Square(float left, float top, float right, float bottom)
    {
        const NiPoint3 corners[4] = {NiPoint3(left, top, 0), NiPoint3(right, top, 0),
                                     NiPoint3(left, bottom, 0), NiPoint3(right, bottom, 0)};
        const NiColorA white(1, 1, 1, 1);
        return programshadertest::MakeQuad(corners, &white, 2);
    }
    NiTexture* Solid(uint32_t texel)
    {
        return Texture(1, 1, [texel](uint32_t, uint32_t) { return texel; });
    }
};

// Mask value 0x60 (weight 96/255) on the left half of the mask, 0xFF on the right; window 255
// keeps the mask as it is. Left square: red under blue, one pass: blue x w + red x (1 - w).
// Right square: seven layers, six red ones in the first pass and a green one with the same mask
// in the second, blended as second + first x (1 - w).
TEST_F(AtlasTerrainGlTest, LayersBlendThroughTheirMaskWithinAndAcrossPasses)
{
    NiTexture* mask = Texture(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFF606060u : 0xFFFFFFFFu; });
    NiTexture* red = Solid(0xFFFF0000u);

    auto* twoLayers = new FakeTerrainLayerSet(2);
    twoLayers->At(0).diffuse = red;
    twoLayers->At(1).diffuse = Solid(0xFF0000FFu);
    twoLayers->At(1).mask = mask;
    NiShader* one = Shader(twoLayers);
    ASSERT_NE(one, nullptr);
    Add(Square(-1.5f, 1.5f, -0.25f, -1.5f), one);

    auto* sevenLayers = new FakeTerrainLayerSet(7);
    for (int32_t i = 0; i < 6; ++i)
    {
        sevenLayers->At(i).diffuse = red;
        sevenLayers->At(i).mask = mask;
        // Only the patch's first layer counts in the first pass: the rest are switched off
        // (mask usage 1 with the transparent-black default contributes nothing).
        sevenLayers->At(i).enabled = i == 0;
    }
    sevenLayers->At(6).diffuse = Solid(0xFF00FF00u);
    sevenLayers->At(6).mask = mask;
    NiShader* two = Shader(sevenLayers);
    ASSERT_NE(two, nullptr);
    Add(Square(0.25f, 1.5f, 1.5f, -1.5f), two);

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    const float w = 96.0f / 255.0f;
    const int mixed = static_cast<int>(std::lround(255.0f * w));
    const int kept = static_cast<int>(std::lround(255.0f * (1.0f - w)));
    EXPECT_TRUE(Near(frame, 4, 32, 31, 31, 31)) << "outside the patches";
    // Left patch: u runs over pixels 8..27; left half of the mask, then right half.
    EXPECT_TRUE(Near(frame, 10, 32, kept, 0, mixed)) << "blue over red by the mask";
    EXPECT_TRUE(Near(frame, 25, 32, 0, 0, 255)) << "blue alone under a full mask";
    // Right patch: pixels 36..55.
    EXPECT_TRUE(Near(frame, 38, 32, kept, mixed, 0)) << "second pass over the first";
    EXPECT_TRUE(Near(frame, 53, 32, 0, 255, 0)) << "second pass covering the first";
}

} // namespace
} // namespace studioterraintest
