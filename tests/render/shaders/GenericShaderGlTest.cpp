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
// A grey base (0x80) under one white light with a normal map facing up in the upper half (N.L 0.8)
// and lying along +x in the lower half (N.L 0.6), specular power 8 where the specular mask is
// white (left half); the right half shows the diffuse light alone.
TEST_F(GenericGlTest, NormalAndSpecularMapsUnderOneLight)
{
    GenericShader* shader = MakeGeneric();
    ASSERT_NE(shader, nullptr);
    GenericShaderTexturingProperty* material = BaseMaterial(Solid(0xFF808080u));
    material->SetGenericNormalMap(ShaderMapOf(Rows(0xFF8080FFu, 0xFFFF8080u)));
    material->SetSpecularMaskMap(ShaderMapOf(Halves(0xFFFFFFFFu, 0xFF000000u)));
    material->SetSpecularEnabled(true);
    material->SetShininess(8.0f);
    NiTriShape* quad = LitQuad(-1.5f, 1.5f, 1.5f, -1.5f);
    // Static data keeps its normal map.
    quad->GetModelData()->SetConsistency(NiGeometryData::STATIC);
    Add(quad, shader, {material, White()});
    Sun();
    ConnectLights();

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(qm::test::MatchesGolden(kGoldens, "studio_generic_normal_gloss", frame));
    ASSERT_NE(material->GetGenericNormalMap(), nullptr);
    EXPECT_TRUE(Near(frame, 48, 16, 102, 102, 102)) << "0.8 of the texel, no highlight";
    EXPECT_TRUE(Near(frame, 48, 48, 77, 77, 77)) << "0.6 of the texel, no highlight";
    EXPECT_GT(frame.At(16, 16)[0], 140) << "the highlight where the mask is white";
    EXPECT_GT(frame.At(16, 16)[0], frame.At(16, 48)[0]);
}

// The bloom's glow pass at intensity 0.5: the left square, a red base with a white glow map,
// draws only its glow, halved (128); the right square has no glow map and draws black; the clear
// colour shows around them. Both are lit as usual, which the glow form ignores.
TEST_F(GenericGlTest, TheGlowPassDrawsTheGlowMapAtTheIntensityAndBlackWithoutOne)
{
    GenericShader* shader = MakeGeneric();
    ASSERT_NE(shader, nullptr);
    GenericShaderTexturingProperty* glowing = BaseMaterial(Solid(0xFFFF0000u));
    glowing->SetMap(NTP::GLOW_INDEX,
                    new NTP::Map(Solid(0xFFFFFFFFu), 0, NTP::CLAMP_S_CLAMP_T, NTP::FILTER_NEAREST));
    Add(LitQuad(-1.5f, 1.5f, -0.5f, -1.5f), shader, {glowing, White()});
    Add(LitQuad(0.5f, 1.5f, 1.5f, -1.5f), shader, {BaseMaterial(Solid(0xFFFF0000u)), White()});
    Sun();
    ConnectLights();

    CorvelShaderLibrary::SetGlowPassEnabled(true);
    CorvelShaderLibrary::SetGlowIntensity(0.5f);
    qm::test::Image frame;
    const bool drawn = Draw(frame);
    CorvelShaderLibrary::SetGlowPassEnabled(false);
    CorvelShaderLibrary::SetGlowIntensity(1.0f);
    ASSERT_TRUE(drawn);
    EXPECT_TRUE(qm::test::MatchesGolden(kGoldens, "studio_generic_glow_pass", frame));
    EXPECT_TRUE(Near(frame, 16, 32, 128, 128, 128)) << "half the white glow, no red base";
    EXPECT_TRUE(Near(frame, 48, 32, 0, 0, 0)) << "no glow map: black";
    EXPECT_TRUE(Near(frame, 32, 32, 31, 31, 31)) << "the clear colour between them";

    // With the pass off the same squares draw their lit colours again.
    ASSERT_TRUE(m_spRenderer->DisplayFrame());
    qm::test::Image lit;
    ASSERT_TRUE(Draw(lit));
    EXPECT_TRUE(Near(lit, 48, 32, 204, 0, 0));
}

// A green background, then a red square over its right half whose blend override (mode 1, alpha
// factor 0.5) blends it half over the background; its depth pre-pass writes depth only, so the
// blended colour is drawn once.
TEST_F(GenericGlTest, BlendOverrideModeOneOverABackground)
{
    GenericShader* shader = MakeGeneric();
    ASSERT_NE(shader, nullptr);
    Add(LitQuad(-1.5f, 1.5f, 1.5f, -1.5f, -1.0f), shader, {BaseMaterial(Solid(0xFF00FF00u)), White()});
    GenericShaderTexturingProperty* front = BaseMaterial(Solid(0xFFFF0000u));
    GenericShaderTexturingProperty::BlendOverrideInfoPtr half =
        new GenericShaderTexturingProperty::BlendOverrideInfo;
    half->m_uiBlendMode = 1;
    half->m_fAlphaFactor = 0.5f;
    front->AddBlendOverride(half);
    Add(LitQuad(0.0f, 1.5f, 1.5f, -1.5f), shader, {front, White()});
    Sun();
    ConnectLights();

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(qm::test::MatchesGolden(kGoldens, "studio_generic_blend_override", frame));
    EXPECT_TRUE(Near(frame, 16, 32, 0, 204, 0));
    EXPECT_TRUE(Near(frame, 48, 32, 102, 102, 0));
    EXPECT_TRUE(Near(frame, 2, 2, 31, 31, 31));
}

// A blue square with one texture overlay: the overlay's material is red and opaque in its left
// half, transparent in its right half, blended by its alpha property over the square.
TEST_F(GenericGlTest, TextureOverlayPassDrawsOverTheMaterial)
{
    GenericShader* shader = MakeGeneric();
    ASSERT_NE(shader, nullptr);
    GenericShaderTexturingProperty* material = BaseMaterial(Solid(0xFF0000FFu));
    GenericShaderTexturingProperty::TextureOverlayInfoPtr overlay =
        new GenericShaderTexturingProperty::TextureOverlayInfo;
    overlay->m_fAlphaWindow = -1.0f;
    GenericShaderTexturingProperty* overlayMaterial = BaseMaterial(Halves(0xFFFF0000u, 0x00000000u));
    overlayMaterial->SetOwningOverlay(overlay);
    auto* blend = new NiAlphaProperty;
    blend->SetAlphaBlending(true);
    blend->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    blend->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    overlay->m_spPropertyState = new NiPropertyState;
    overlay->m_spPropertyState->SetProperty(overlayMaterial);
    overlay->m_spPropertyState->SetProperty(blend);
    overlay->m_spPropertyState->SetProperty(White());
    material->AddTextureOverlay(overlay);
    Add(LitQuad(-1.5f, 1.5f, 1.5f, -1.5f), shader, {material, White()});
    Sun();
    ConnectLights();

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(qm::test::MatchesGolden(kGoldens, "studio_generic_overlay", frame));
    EXPECT_TRUE(Near(frame, 16, 32, 204, 0, 0)) << "the overlay";
    EXPECT_TRUE(Near(frame, 48, 32, 0, 0, 204)) << "the material under the transparent overlay";
}

// A red square near the camera (pre-pass distance 10, 5 units away) whose base is opaque in its
// left half and transparent in its right half, then a green square behind it: the pre-pass wrote
// depth only where the base is opaque, so the green square shows through the right half.
TEST_F(GenericGlTest, DepthPrePassHidesTheQuadBehindWhereTheBaseIsOpaque)
{
    GenericShader* shader = MakeGeneric();
    ASSERT_NE(shader, nullptr);
    GenericShaderTexturingProperty* front = BaseMaterial(Halves(0xFFFF0000u, 0x00FF0000u));
    front->SetDepthPrePassDistance(10.0f);
    Add(LitQuad(-1.5f, 1.5f, 1.5f, -1.5f), shader, {front, White()});
    Add(LitQuad(-1.5f, 1.5f, 1.5f, -1.5f, -1.0f), shader, {BaseMaterial(Solid(0xFF00FF00u)), White()});
    Sun();
    ConnectLights();

    qm::test::Image frame;
    ASSERT_TRUE(Draw(frame));
    EXPECT_TRUE(qm::test::MatchesGolden(kGoldens, "studio_generic_prepass", frame));
    EXPECT_TRUE(Near(frame, 16, 32, 204, 0, 0)) << "in front, with depth";
    EXPECT_TRUE(Near(frame, 48, 32, 0, 204, 0)) << "behind, where the front wrote no depth";
}

// The Ironhelm shaders are the general material shader under other names: one geometry drawn
// by each and by "CorvelGeneric" gives the same frame.
TEST_F(GenericGlTest, IronhelmShadersDrawLikeTheGenericShader)
{
    std::vector<GenericShader*> shaders = {
        MakeGeneric<GenericShader>(), MakeGeneric<IronhelmCharacterShader>(),
        MakeGeneric<IronhelmFixtureShader>(), MakeGeneric<IronhelmFixtureBlendShader>()};
    GenericShaderTexturingProperty* material = BaseMaterial(Halves(0xFFFF0000u, 0xFF0000FFu));
    material->SetSpecularEnabled(true);
    NiTriShape* quad = Add(LitQuad(-1.5f, 1.5f, 1.5f, -1.5f), shaders[0], {material, White()});
    Sun();
    ConnectLights();
    std::vector<qm::test::Image> frames(shaders.size());
    for (size_t i = 0; i < shaders.size(); ++i)
    {
        ASSERT_NE(shaders[i], nullptr);
        quad->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shaders[i], true));
        ASSERT_TRUE(Draw(frames[i])) << "shader " << i;
        ASSERT_TRUE(m_spRenderer->DisplayFrame());
    }
    EXPECT_TRUE(Near(frames[0], 16, 32, 204, 0, 0, 60)) << "a lit frame";
    for (size_t i = 1; i < frames.size(); ++i)
    {
        ASSERT_EQ(frames[i].width, frames[0].width);
        for (uint32_t y = 0; y < frames[0].height; ++y)
        {
            for (uint32_t x = 0; x < frames[0].width; ++x)
            {
                ASSERT_TRUE(Near(frames[i], x, y, frames[0].At(x, y)[0], frames[0].At(x, y)[1],
                                 frames[0].At(x, y)[2], 0))
                    << "shader " << i << " at " << x << ", " << y;
            }
        }
    }
}
} // namespace
} // namespace genericshadertest
