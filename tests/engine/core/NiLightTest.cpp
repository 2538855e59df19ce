// Lights: revision counters through setters and world updates, world directions, spot cones,
// cloning and comparison.
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSpotLight.h"

#include "tests/engine/core/SceneTestObjects.h"

#include <cmath>

namespace
{
using scenetest::SceneTest;

using LightTest = SceneTest;

TEST_F(LightTest, DefaultsOfEveryLight)
{
    NiPointer<NiSpotLight> spot = new NiSpotLight;
    EXPECT_EQ(spot->GetEffectType(), NiDynamicEffect::SPOT_LIGHT);
    EXPECT_FLOAT_EQ(spot->GetDimmer(), 1.0f);
    EXPECT_EQ(spot->GetDiffuseColor(), NiColor(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(spot->GetConstantAttenuation(), 0.0f);
    EXPECT_FLOAT_EQ(spot->GetLinearAttenuation(), 1.0f);
    EXPECT_FLOAT_EQ(spot->GetSpotExponent(), 1.0f);
    EXPECT_FLOAT_EQ(spot->GetOuterSpotAngleCos(), 1.0f);
    EXPECT_EQ(spot->GetWorldDirection(), NiPoint3(1.0f, 0.0f, 0.0f));
    NiPointer<NiDirectionalLight> directional = new NiDirectionalLight;
    EXPECT_EQ(directional->GetEffectType(), NiDynamicEffect::DIR_LIGHT);
    EXPECT_EQ(directional->GetWorldDirection(), NiPoint3(1.0f, 0.0f, 0.0f));
}

TEST_F(LightTest, RevisionStepsPerWorldUpdate)
{
    struct Case
    {
        NiLight* light;
        uint32_t perUpdate;
    };
    NiPointer<NiAmbientLight> ambient = new NiAmbientLight;
    NiPointer<NiDirectionalLight> directional = new NiDirectionalLight;
    NiPointer<NiPointLight> point = new NiPointLight;
    NiPointer<NiSpotLight> spot = new NiSpotLight;
    const Case cases[] = {{ambient, 0}, {directional, 1}, {point, 1}, {spot, 2}};
    for (const Case& c : cases)
    {
        c.light->Update(0.0f);
        c.light->Update(1.0f);
        EXPECT_EQ(c.light->GetRevisionID(), 1u + 2u * c.perUpdate) << c.light->GetRTTI()->GetName();
    }
}

TEST_F(LightTest, ColourAndDimmerSettersRaiseTheRevision)
{
    NiPointer<NiPointLight> light = new NiPointLight;
    light->SetDimmer(0.5f);
    light->SetAmbientColor(NiColor(0.1f, 0.2f, 0.3f));
    light->SetDiffuseColor(NiColor(0.4f, 0.5f, 0.6f));
    light->SetSpecularColor(NiColor(0.7f, 0.8f, 0.9f));
    EXPECT_EQ(light->GetRevisionID(), 5u);
    EXPECT_EQ(light->GetAmbientColor(), NiColor(0.1f, 0.2f, 0.3f));
}

TEST_F(LightTest, QuarterTurnAboutZPointsTheDirectionAlongY)
{
    NiPointer<NiDirectionalLight> light = new NiDirectionalLight;
    NiNodePtr parent = new NiNode;
    NiMatrix3 rotation;
    rotation.MakeZRotation(1.5707964f);
    parent->SetRotate(rotation);
    parent->AttachChild(light);
    parent->Update(0.0f);
    const NiPoint3 direction = light->GetWorldDirection();
    EXPECT_NEAR(direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(direction.y), 1.0f, 1e-6f);
    EXPECT_EQ(direction, light->GetWorldRotate().GetCol(0));
    EXPECT_NEAR(direction.z, 0.0f, 1e-6f);
}

TEST_F(LightTest, SpotAnglesKeepTheirCosines)
{
    struct Case
    {
        float degrees;
        float cosine;
    };
    const Case cases[] = {{0.0f, 1.0f}, {60.0f, 0.5f}, {90.0f, 0.0f}};
    for (const Case& c : cases)
    {
        NiPointer<NiSpotLight> spot = new NiSpotLight;
        spot->SetOuterSpotAngle(c.degrees);
        EXPECT_NEAR(spot->GetOuterSpotAngleCos(), c.cosine, 1e-6f) << c.degrees;
        EXPECT_EQ(spot->GetRevisionID(), 2u);
        spot->SetInnerSpotAngle(c.degrees);
        EXPECT_NEAR(spot->GetInnerSpotAngleCos(), c.cosine, 1e-6f) << c.degrees;
        EXPECT_EQ(spot->GetRevisionID(), 3u);
    }
}

TEST_F(LightTest, SpotsDifferingOnlyInWorldDirectionCompareEqual)
{
    NiPointer<NiSpotLight> a = new NiSpotLight;
    NiPointer<NiSpotLight> b = new NiSpotLight;
    NiNodePtr turned = new NiNode;
    NiMatrix3 rotation;
    rotation.MakeYRotation(0.7f);
    turned->SetRotate(rotation);
    turned->AttachChild(b);
    turned->Update(0.0f);
    EXPECT_NE(a->GetWorldDirection(), b->GetWorldDirection());
    EXPECT_TRUE(a->IsEqual(b));
    b->SetInnerSpotAngle(10.0f);
    EXPECT_FALSE(a->IsEqual(b));
}

TEST_F(LightTest, CloneCopiesTheLightValuesAndKeepsItsOwnIndex)
{
    NiPointer<NiSpotLight> spot = new NiSpotLight;
    spot->SetDimmer(0.25f);
    spot->SetOuterSpotAngle(45.0f);
    spot->SetConstantAttenuation(2.0f);
    spot->SetSwitch(false);
    NiPointer<NiSpotLight> clone = static_cast<NiSpotLight*>(spot->Clone());
    EXPECT_NE(clone, spot);
    EXPECT_TRUE(clone->IsEqual(spot));
    EXPECT_EQ(clone->GetRevisionID(), spot->GetRevisionID());
    EXPECT_FALSE(clone->GetSwitch());
    EXPECT_EQ(clone->GetEffectType(), NiDynamicEffect::SPOT_LIGHT);
    EXPECT_FLOAT_EQ(clone->GetOuterSpotAngleCos(), spot->GetOuterSpotAngleCos());
    EXPECT_NE(clone->GetIndex(), spot->GetIndex());

    NiPointer<NiPointLight> point = new NiPointLight;
    point->SetQuadraticAttenuation(3.0f);
    NiPointer<NiPointLight> pointClone = static_cast<NiPointLight*>(point->Clone());
    EXPECT_TRUE(pointClone->IsEqual(point));
    pointClone->SetLinearAttenuation(0.0f);
    EXPECT_FALSE(pointClone->IsEqual(point));
}

TEST_F(LightTest, ViewerLinesNameTheLightFields)
{
    NiPointer<NiSpotLight> spot = new NiSpotLight;
    auto lines = scenetest::TakeViewerStrings(spot);
    for (const char* expected :
         {"--- NiLight ---", "m_fDimmer = 1", "m_kAmb = (1.000,1.000,1.000)", "--- NiPointLight ---",
          "m_fAtten1 = 1", "--- NiSpotLight ---", "m_kWorldDir = (1,0,0)", "m_fSpotExponent = 1"})
    {
        EXPECT_TRUE(scenetest::Contains(lines, expected)) << expected;
    }
}
} // namespace
