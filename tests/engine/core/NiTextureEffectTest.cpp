// Texture effects: world projection and clipping plane per coordinate mode, the type names,
// comparison, cloning and viewer lines.
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiSourceTexture.h"

#include "tests/engine/core/SceneTestObjects.h"

namespace
{
using scenetest::SceneTest;

using TextureEffectTest = SceneTest;

void ExpectMatrix(const NiMatrix3& m, const float (&rows)[3][3])
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(m.GetEntry(r, c), rows[r][c], 1e-6f) << r << "," << c;
        }
    }
}

TEST_F(TextureEffectTest, IdentityTransformGivesTheModeProjections)
{
    for (uint32_t mode : {NiTextureEffect::WORLD_PARALLEL, NiTextureEffect::WORLD_PERSPECTIVE})
    {
        NiPointer<NiTextureEffect> effect = new NiTextureEffect;
        effect->SetTextureCoordGen(mode);
        effect->Update(0.0f);
        ExpectMatrix(effect->GetWorldProjectionMatrix(), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        EXPECT_EQ(effect->GetWorldProjectionTranslation(), NiPoint3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(effect->GetRevisionID(), 2u);
    }
    NiPointer<NiTextureEffect> sphere = new NiTextureEffect;
    sphere->SetTextureCoordGen(NiTextureEffect::SPHERE_MAP);
    sphere->Update(0.0f);
    ExpectMatrix(sphere->GetWorldProjectionMatrix(), {{0, 0, 0.5f}, {0, -0.5f, 0}, {0, 0, 0}});
    EXPECT_EQ(sphere->GetWorldProjectionTranslation(), NiPoint3(0.5f, 0.5f, 0.0f));
}

TEST_F(TextureEffectTest, WorldScaleHalvesOnlyTheParallelAndPerspectiveProjections)
{
    struct Case
    {
        uint32_t mode;
        float diagonal;
    };
    const Case cases[] = {{NiTextureEffect::WORLD_PARALLEL, 0.5f},
                          {NiTextureEffect::WORLD_PERSPECTIVE, 0.5f},
                          {NiTextureEffect::SPECULAR_CUBE_MAP, 1.0f},
                          {NiTextureEffect::DIFFUSE_CUBE_MAP, 1.0f}};
    for (const Case& c : cases)
    {
        NiPointer<NiTextureEffect> effect = new NiTextureEffect;
        effect->SetTextureCoordGen(c.mode);
        effect->SetScale(2.0f);
        effect->SetTranslate(NiPoint3(4.0f, 0.0f, 0.0f));
        effect->Update(0.0f);
        ExpectMatrix(effect->GetWorldProjectionMatrix(),
                     {{c.diagonal, 0, 0}, {0, c.diagonal, 0}, {0, 0, c.diagonal}});
        const NiPoint3 expected = c.diagonal == 1.0f ? NiPoint3(0, 0, 0) : NiPoint3(-2.0f, 0.0f, 0.0f);
        EXPECT_EQ(effect->GetWorldProjectionTranslation(), expected) << c.mode;
    }
}

TEST_F(TextureEffectTest, WorldPlaneFollowsTheTransform)
{
    NiPointer<NiTextureEffect> effect = new NiTextureEffect;
    effect->SetModelClippingPlane(NiPlane(NiPoint3(0.0f, 0.0f, 1.0f), 5.0f));
    effect->SetTranslate(NiPoint3(0.0f, 0.0f, 10.0f));
    effect->Update(0.0f);
    EXPECT_EQ(effect->GetWorldClippingPlane().GetNormal(), NiPoint3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(effect->GetWorldClippingPlane().GetConstant(), 15.0f);
}

TEST_F(TextureEffectTest, TextureTypeNamesMatchIgnoringCase)
{
    struct Case
    {
        const char* name;
        bool found;
        uint32_t type;
    };
    const Case cases[] = {{"ProjectedLight", true, 0}, {"PROJECTEDSHADOW", true, 1},
                          {"environmentmap", true, 2}, {"fogmap", true, 3},
                          {"Fog", false, 0},           {"", false, 0}};
    for (const Case& c : cases)
    {
        uint32_t type = 99;
        EXPECT_EQ(NiTextureEffect::GetTextureTypeFromName(NiFixedString(c.name), type), c.found) << c.name;
        if (c.found)
        {
            EXPECT_EQ(type, c.type) << c.name;
        }
    }
    uint32_t type = 99;
    EXPECT_FALSE(NiTextureEffect::GetTextureTypeFromName(NiFixedString(), type));
    EXPECT_STREQ(NiTextureEffect::GetTextureTypeName(3), "FogMap");
}

TEST_F(TextureEffectTest, TextureIsSharedByClonesAndIgnoredByEquality)
{
    NiPointer<NiTextureEffect> a = new NiTextureEffect;
    NiPointer<NiTextureEffect> b = new NiTextureEffect;
    NiTexturePtr texture = new NiSourceTexture;
    a->SetEffectTexture(texture);
    EXPECT_TRUE(a->IsEqual(b));
    b->SetTextureClamp(0);
    EXPECT_FALSE(a->IsEqual(b));

    a->SetTextureType(NiTextureEffect::FOG_MAP);
    a->SetClippingPlaneEnable(true);
    NiPointer<NiTextureEffect> clone = static_cast<NiTextureEffect*>(a->Clone());
    EXPECT_EQ(clone->GetEffectTexture(), texture);
    EXPECT_TRUE(clone->IsEqual(a));
    EXPECT_EQ(clone->GetEffectType(), NiDynamicEffect::TEXTURE_EFFECT);
}

TEST_F(TextureEffectTest, ViewerLinesNameTheModes)
{
    NiPointer<NiTextureEffect> effect = new NiTextureEffect;
    effect->SetTextureType(NiTextureEffect::ENVIRONMENT_MAP);
    effect->SetTextureCoordGen(7);
    auto lines = scenetest::TakeViewerStrings(effect);
    for (const char* expected :
         {"--- NiTextureEffect ---", "m_eTextureMode = ENVIRONMENT_MAP", "m_eFilter = FILTER_NEAREST",
          "m_eClamp = WRAP_S_WRAP_T", "m_eCoordMode = UNKNOWN!!!", "m_bPlaneEnable = false", "(1,0,0), 0"})
    {
        EXPECT_TRUE(scenetest::Contains(lines, expected)) << expected;
    }
}
} // namespace
