// Game terrain patches drawn on the OpenGL device: the off-screen variant straight in clip space
// and the lit variants under a white ambient light, two layers through the shared mask's channels.
#include "engine/core/NiAmbientLight.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/GameTerrainTexturingProperty.h"
#include "render/shaders/GameTerrainShader.h"
#include "render/shaders/TerrainShaderFactory.h"
#include "tests/render/shaderlib/ProgramShaderTestScope.h"
#include "tests/render/shaders/TerrainLayerFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace studioterraintest
{
namespace
{

class GameTerrainGlTest : public programshadertest::LitSceneGlTest
{
protected:
    void SetUp() override
    {
        LitSceneGlTest::SetUp();
        UseTopDownCamera();
    }
    void TearDown() override
    {
        SetOffscreenTerrainSettings(0.0f, 0.0f, 0.0f, -1);
        CorvelShaderLibrary::SetLightingModeDefault(1);
        LitSceneGlTest::TearDown();
    }

    NiShader* Shader(FakeTerrainLayerSet* layers, int32_t kind)
    {
        NiPointer<NiShader> shader = CreateTerrainShader(layers, kind);
        if (shader == nullptr)
        {
            return nullptr;
        }
        m_kShaders.emplace_back(shader);
        return shader;
    }
    // One texture set from (0, 0) at the top left to (1, 1) at the bottom right; normals up when
    // asked for.
    static NiTriShape* Square(float left, float top, float right, float bottom, bool normals)
    {
        auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
        positions[0] = NiPoint3(left, top, 0);
        positions[1] = NiPoint3(right, top, 0);
        positions[2] = NiPoint3(left, bottom, 0);
        positions[3] = NiPoint3(right, bottom, 0);
        NiPoint3* up = nullptr;
        if (normals)
        {
            up = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
            for (int i = 0; i < 4; ++i)
            {
                up[i] = NiPoint3(0, 0, 1);
            }
        }
        auto* uvs = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * 4));
        uvs[0] = NiPoint2(0, 0);
        uvs[1] = NiPoint2(1, 0);
        uvs[2] = NiPoint2(0, 1);
        uvs[3] = NiPoint2(1, 1);
        auto* triangles = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 6));
        const uint16_t list[6] = {0, 2, 1, 1, 2, 3};
        std::memcpy(triangles, list, sizeof(list));
        return new NiTriShape(new NiTriShapeData(4, positions, up, nullptr, uvs, 1, 0, 2, triangles));
    }
    NiTexture* Solid(uint32_t texel)
    {
        return Texture(1, 1, [texel](uint32_t, uint32_t) { return texel; });
    }
    // Layer 0 red through the mask's red channel (full), layer 1 blue through its green channel:
    // 0x60 on the left half, 0xFF on the right.
    FakeTerrainLayerSet* TwoLayers()
    {
        auto* layers = new FakeTerrainLayerSet(2);
        layers->At(0).diffuse = Solid(0xFFFF0000u);
        layers->At(0).mask =
            Texture(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFF6000u : 0xFFFFFF00u; });
        layers->At(0).maskUsage = 0;
        layers->At(1).diffuse = Solid(0xFF0000FFu);
        layers->At(1).maskUsage = 1;
        return layers;
    }
    void ExpectTwoLayers(const qm::test::Image& frame, uint32_t left, uint32_t right)
    {
        const float w = 96.0f / 255.0f;
        const int mixed = static_cast<int>(std::lround(255.0f * w));
        const int kept = static_cast<int>(std::lround(255.0f * (1.0f - w)));
        EXPECT_TRUE(Near(frame, left, 32, kept, 0, mixed)) << "blue over red by the mask's green channel";
        EXPECT_TRUE(Near(frame, right, 32, 0, 0, 255)) << "blue alone under a full mask";
    }

    // A lit patch across the frame (pixels 8..55) with the lighting mode's programs.
    void DrawLit(int32_t mode)
    {
        CorvelShaderLibrary::SetLightingModeDefault(mode);
        NiShader* shader = Shader(TwoLayers(), 1);
        ASSERT_NE(shader, nullptr);
        NiTriShape* shape = Add(Square(-1.5f, 1.5f, 1.5f, -1.5f, true), shader);
        auto* ambient = new NiAmbientLight;
        ambient->SetAmbientColor(NiColor(1, 1, 1));
        Light(ambient);
        m_spRoot->AttachChild(shape);
        m_spRoot->Update(0.0f);
        m_spRoot->UpdateEffects();
        qm::test::Image frame;
        ASSERT_TRUE(Draw(frame));
        EXPECT_TRUE(Near(frame, 4, 32, 31, 31, 31)) << "outside the patch";
        ExpectTwoLayers(frame, 14, 50);
    }
};

TEST_F(GameTerrainGlTest, OffscreenLayersInClipSpace)
{
    SetOffscreenTerrainSettings(1.0f, 0.0f, 0.0f, -1);
    NiShader* shader = Shader(nullptr, 2);
    ASSERT_NE(shader, nullptr);
    // Clip space: the square spans pixels 16..47 across.
    NiTriShape* shape = Square(-0.5f, 0.5f, 0.5f, -0.5f, false);
    Add(shape, shader, {new GameTerrainTexturingProperty(TwoLayers(), true, GetLinearColorSpace())});
    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(Near(frame, 4, 32, 31, 31, 31)) << "outside the patch";
    ExpectTwoLayers(frame, 20, 44);
}

TEST_F(GameTerrainGlTest, HybridLightingUnderAWhiteAmbientLight)
{
    DrawLit(LightingShader::kHybrid);
}

TEST_F(GameTerrainGlTest, VertexLightingUnderAWhiteAmbientLight)
{
    DrawLit(LightingShader::kPerVertex);
}

} // namespace
} // namespace studioterraintest
