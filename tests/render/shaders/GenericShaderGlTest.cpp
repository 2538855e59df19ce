// Frames of the general material shader on the OpenGL device: a base map under one directional
// light in both lighting modes, normal and specular maps, a blend override over a background, a
// texture overlay pass, the depth pre-pass, and the Ironhelm shaders drawing like "CorvelGeneric".
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "render/shaders/IronhelmShaders.h"
#include "tests/render/shaders/GenericShaderTestScope.h"

#include <gtest/gtest.h>

namespace genericshadertest
{
namespace
{
using NTP = NiTexturingProperty;

const std::string kGoldens = qm::test::GoldenFolder("tests/render/golden");

// A white material: the lights reach the texels unscaled.
NiMaterialProperty* White(float alpha = 1.0f)
{
    auto* material = new NiMaterialProperty;
    material->SetAmbientColor(NiColor(1, 1, 1));
    material->SetDiffuseColor(NiColor(1, 1, 1));
    material->SetSpecularColor(NiColor(1, 1, 1));
    material->SetAlpha(alpha);
    return material;
}

GenericShaderTexturingProperty* BaseMaterial(NiTexture* base)
{
    auto* property = new GenericShaderTexturingProperty;
    property->SetMap(NTP::BASE_INDEX, new NTP::Map(base, 0, NTP::CLAMP_S_CLAMP_T, NTP::FILTER_NEAREST));
    return property;
}

// Left: hybrid lighting; right: vertex lighting; each a red | blue base map under one white light
// at N.L = 0.8 and no ambient light: 0.8 of each texel.
TEST_F(GenericGlTest, BaseMapUnderOneDirectionalLightInBothLightingModes)
{
    GenericShader* hybrid = MakeGeneric(LightingShader::kHybrid);
    GenericShader* vertex = MakeGeneric(LightingShader::kPerVertex);
    ASSERT_NE(hybrid, nullptr);
    ASSERT_NE(vertex, nullptr);
    NiTexture* base = Halves(0xFFFF0000u, 0xFF0000FFu);
    Add(LitQuad(-1.5f, 1.5f, -0.5f, -1.5f), hybrid, {BaseMaterial(base), White()});
    Add(LitQuad(0.5f, 1.5f, 1.5f, -1.5f), vertex, {BaseMaterial(base), White()});
    Sun();
    ConnectLights();

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(qm::test::MatchesGolden(kGoldens, "studio_generic_lit", frame));
    EXPECT_TRUE(Near(frame, 4, 4, 31, 31, 31)) << "outside the squares";
    EXPECT_TRUE(Near(frame, 12, 32, 204, 0, 0));
    EXPECT_TRUE(Near(frame, 20, 32, 0, 0, 204));
    EXPECT_TRUE(Near(frame, 44, 32, 204, 0, 0));
    EXPECT_TRUE(Near(frame, 52, 32, 0, 0, 204));
}
} // namespace
} // namespace genericshadertest
