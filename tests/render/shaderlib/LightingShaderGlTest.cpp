// The lighting shader's passes drawn on the OpenGL device with the lit test shader: quads facing
// the camera (which looks along +x; a point (depth, up, right) lands at column (right + 2) x 16
// and row (2 - up) x 16 of the 64 x 64 frame), lit by N.L x light colour, the later light passes
// added onto the first.
#include "render/shaderlib/LightingShader.h"

#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/LightingShaderLights.h"
#include "tests/render/shaderlib/ProgramShaderTestScope.h"
#include "tests/render/shaderlib/TestLitShader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace litshadertest
{
namespace
{

class LightingShaderGlTest : public programshadertest::LitSceneGlTest
{
protected:
    void SetUp() override
    {
        LitSceneGlTest::SetUp();
        PutLitSources(m_kSources);
        m_spLibrary->SetShaderFiles(&m_kSources);
        UseFrontCamera();
    }

    // A square of the rectangle at depth 5 with the given normal, in a white material.
    NiTriShape* Square(float left, float top, float right, float bottom, const NiPoint3& normal,
                       NiShader* shader)
    {
        auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
        positions[0] = NiPoint3(5, top, left);
        positions[1] = NiPoint3(5, top, right);
        positions[2] = NiPoint3(5, bottom, left);
        positions[3] = NiPoint3(5, bottom, right);
        auto* normals = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
        for (int i = 0; i < 4; ++i)
        {
            normals[i] = normal;
        }
        auto* triangles = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 6));
        const uint16_t list[6] = {0, 2, 1, 1, 2, 3};
        std::copy(list, list + 6, triangles);
        auto* material = new NiMaterialProperty;
        material->SetAmbientColor(NiColor(1, 1, 1));
        material->SetDiffuseColor(NiColor(1, 1, 1));
        material->SetEmittance(NiColor(0, 0, 0));
        NiTriShape* shape = Add(
            new NiTriShape(new NiTriShapeData(4, positions, normals, nullptr, nullptr, 0, 0, 2, triangles)),
            shader, {material});
        m_spRoot->AttachChild(shape);
        return shape;
    }
    // A directional light of the colour shining along the direction.
    void Directional(const NiColor& colour, const NiPoint3& direction)
    {
        auto* light = new NiDirectionalLight;
        light->SetDiffuseColor(colour);
        const NiPoint3 side = NiPoint3(0, 0, 1).Cross(direction);
        light->SetRotate(NiMatrix3(direction, NiPoint3(0, 0, 1), side));
        Light(light);
    }
    void Connect()
    {
        m_spRoot->Update(0.0f);
        m_spRoot->UpdateEffects();
    }
    static uint8_t Channel(float value)
    {
        return static_cast<uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
    }

    qm::test::MemoryShaderFiles m_kSources;
};

// One light shining along (0.8, 0.6, 0) in (1, 0.5, 0.25). Left: a square facing the camera,
// N.L = 0.8. Right: a square turned to the light, normal (-0.6, -0.8, 0), N.L = 0.96.
TEST_F(LightingShaderGlTest, OneDirectionalLightLightsByNDotL)
{
    NiPointer<TestLitShader> shader = new TestLitShader(LightingShader::kPerPixel, 2);
    ASSERT_TRUE(shader->Initialize());
    m_kShaders.emplace_back(static_cast<NiShader*>(shader));
    Square(-1.5f, 1.5f, -0.5f, -1.5f, NiPoint3(-1, 0, 0), shader);
    Square(0.5f, 1.5f, 1.5f, -1.5f, NiPoint3(-0.6f, -0.8f, 0), shader);
    Directional(NiColor(1.0f, 0.5f, 0.25f), NiPoint3(0.8f, 0.6f, 0));
    Connect();

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/golden"), "studio_lit_one_light",
                                        frame));
    EXPECT_TRUE(Near(frame, 16, 32, Channel(0.8f), Channel(0.4f), Channel(0.2f)));
    EXPECT_TRUE(Near(frame, 48, 32, Channel(0.96f), Channel(0.48f), Channel(0.24f)));
    EXPECT_TRUE(Near(frame, 32, 32, 31, 31, 31)) << "between the squares";
    EXPECT_EQ(shader->GetLightState().GetPassCount(), 1);
}

// Five directional lights and a white ambient 0.1 on a square facing the camera, three lights per
// pass: the first pass draws the ambient and three lights, the second adds the other two. The
// frame is the sum of ambient + colour x N.L over all five.
TEST_F(LightingShaderGlTest, FiveLightsInTwoAdditivePassesSumUp)
{
    NiPointer<TestLitShader> shader = new TestLitShader(LightingShader::kPerPixel, 2);
    ASSERT_TRUE(shader->Initialize());
    m_kShaders.emplace_back(static_cast<NiShader*>(shader));
    Square(-1.5f, 1.5f, 1.5f, -1.5f, NiPoint3(-1, 0, 0), shader);
    struct Lamp
    {
        NiColor colour;
        NiPoint3 direction;
        float nDotL;
    } lamps[] = {{NiColor(0.3f, 0, 0), NiPoint3(1, 0, 0), 1.0f},
                 {NiColor(0, 0.3f, 0), NiPoint3(0.8f, 0.6f, 0), 0.8f},
                 {NiColor(0, 0, 0.3f), NiPoint3(0.6f, 0.8f, 0), 0.6f},
                 {NiColor(0.2f, 0.2f, 0), NiPoint3(1, 0, 0), 1.0f},
                 {NiColor(0, 0.2f, 0.2f), NiPoint3(0.8f, 0, 0.6f), 0.8f}};
    float sum[3] = {0.1f, 0.1f, 0.1f};
    for (const Lamp& lamp : lamps)
    {
        Directional(lamp.colour, lamp.direction);
        sum[0] += lamp.colour.r * lamp.nDotL;
        sum[1] += lamp.colour.g * lamp.nDotL;
        sum[2] += lamp.colour.b * lamp.nDotL;
    }
    auto* ambient = new NiAmbientLight;
    ambient->SetAmbientColor(NiColor(0.1f, 0.1f, 0.1f));
    Light(ambient);
    Connect();

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(shader->GetLastGatherFitted());
    ASSERT_EQ(shader->GetLightState().GetPassCount(), 2);
    EXPECT_EQ(shader->GetLightState().GetPass(0).lightCount, 3);
    EXPECT_EQ(shader->GetLightState().GetPass(1).lightCount, 2);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/golden"),
                                        "studio_lit_five_lights", frame));
    EXPECT_TRUE(Near(frame, 32, 32, Channel(sum[0]), Channel(sum[1]), Channel(sum[2])));
    EXPECT_TRUE(Near(frame, 12, 12, Channel(sum[0]), Channel(sum[1]), Channel(sum[2])));
    EXPECT_TRUE(Near(frame, 4, 4, 31, 31, 31)) << "outside the square";
}

} // namespace
} // namespace litshadertest
