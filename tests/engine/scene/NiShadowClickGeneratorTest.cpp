// Shadow click generation over a running shadow manager: which generators stay active, the
// clicks and shadow cameras of each light type, static generators, directional checksums, the
// size hint with a full texture budget; the shadow click validator and the shadow click's pass.
#include "engine/scene/NiDefaultShadowClickGenerator.h"

#include "engine/core/Ni3DRenderView.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/NiScreenFillingRenderView.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVisibleArray.h"
#include "engine/scene/NiMaterialSwapProcessor.h"
#include "engine/scene/NiShadowClickValidator.h"
#include "engine/scene/NiShadowCubeMap.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowMap.h"
#include "engine/scene/NiShadowMaterialServices.h"
#include "engine/scene/NiShadowRenderClick.h"
#include "engine/scene/NiShadowTechnique.h"
#include "engine/scene/NiVSMShadowTechnique.h"
#include "tests/engine/scene/ShadowTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using shadowtest::MakeSquare;
using shadowtest::PlainMaterial;

// Shadow-write materials of the test's own kind, one per light index.
class TestMaterialServices : public NiShadowMaterialServices
{
public:
    bool IsFragmentMaterial(const NiMaterial*) const override { return false; }
    NiMaterial* CreateShadowWriteMaterial(uint32_t lightIndex) override
    {
        static const char* const kNames[3] = {"TestDirectionalWrite", "TestPointWrite", "TestSpotWrite"};
        return lightIndex < 3 ? new PlainMaterial(kNames[lightIndex]) : nullptr;
    }
    bool CreateVSMBlurMaterial(NiPointer<NiRefObject>&, NiMaterialPtr& material) override
    {
        material = new PlainMaterial("TestBlur");
        return true;
    }
};

bool Near(const NiPoint3& a, const NiPoint3& b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
           std::fabs(a.z - b.z) < tolerance;
}

// The generator's lit scene: one node affected by the light, holding one square caster.
struct LitScene
{
    NiNodePtr root;
    NiTriShapePtr caster;
};

class ShadowClickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        ServiceSlot<NiShadowMaterialServices>::Install(&m_services);
        m_renderer = std::make_unique<shadowtest::ShadowRenderer>();
        ASSERT_TRUE(NiShadowManager::Initialize());
    }
    void TearDown() override
    {
        m_generators.clear();
        m_lights.clear();
        m_scenes.clear();
        NiShadowManager::Shutdown();
        m_renderer.reset();
        ServiceSlot<NiShadowMaterialServices>::Install(nullptr);
        NiShutdown();
    }

    template <class Light> Light* AddLight(const NiPoint3& position, uint16_t sizeHint = 64)
    {
        auto* light = new Light;
        light->SetTranslate(position);
        m_lights.push_back(light);
        LitScene scene;
        scene.root = new NiNode;
        scene.caster = MakeSquare();
        scene.caster->SetTranslate(position + NiPoint3(10.0f, 0.0f, 0.0f));
        scene.root->AttachChild(scene.caster);
        scene.root->Update(0.0f);
        light->AttachAffectedNode(scene.root);
        light->Update(0.0f);
        m_scenes.push_back(scene);
        NiShadowGeneratorPtr generator = new NiShadowGenerator(light);
        generator->SetShadowTechnique(NiShadowManager::GetActiveShadowTechnique(uint16_t(0)));
        generator->SetSizeHint(sizeHint);
        NiShadowManager::AddShadowGenerator(generator);
        m_generators.push_back(generator);
        return light;
    }

    std::vector<NiRenderClick*> Clicks()
    {
        std::vector<NiRenderClick*> clicks;
        const NiShadowManager::RenderClickList* list = NiShadowManager::GetRenderClicks();
        for (NiTListIterator pos = list->GetHeadPos(); pos != nullptr; pos = list->GetNextPos(pos))
        {
            clicks.push_back(list->Get(pos));
        }
        return clicks;
    }

    static NiCamera* ClickCamera(NiRenderClick* click)
    {
        NiRenderView* head = static_cast<NiViewRenderClick*>(click)->GetRenderViews().GetHead();
        auto* view = static_cast<Ni3DRenderView*>(head);
        return view->GetCamera();
    }

    TestMaterialServices m_services;
    std::unique_ptr<shadowtest::ShadowRenderer> m_renderer;
    std::vector<NiPointer<NiDynamicEffect>> m_lights;
    std::vector<LitScene> m_scenes;
    std::vector<NiShadowGeneratorPtr> m_generators;
};

TEST_F(ShadowClickTest, TheNearestLightsAndDirectionalLightsStayActive)
{
    NiShadowManager::SetMaxActiveShadowGenerators(2);
    AddLight<NiPointLight>(NiPoint3(10, 0, 0));
    AddLight<NiPointLight>(NiPoint3(0, 5, 0));
    AddLight<NiDirectionalLight>(NiPoint3(0, 0, 100));
    ASSERT_TRUE(m_generators[0]->GetActive());
    ASSERT_FALSE(m_generators[2]->GetActive());
    NiCameraPtr camera = new NiCamera;
    camera->Update(0.0f);
    NiShadowManager::SetCamera(camera);

    Clicks();
    EXPECT_FALSE(m_generators[0]->GetActive());
    EXPECT_TRUE(m_generators[1]->GetActive());
    EXPECT_TRUE(m_generators[2]->GetActive());
    EXPECT_EQ(m_lights[0]->GetEffectType(), NiDynamicEffect::POINT_LIGHT);
    EXPECT_EQ(m_lights[1]->GetEffectType(), NiDynamicEffect::SHADOWPOINT_LIGHT);
    EXPECT_EQ(m_lights[2]->GetEffectType(), NiDynamicEffect::SHADOWDIR_LIGHT);
    EXPECT_EQ(NiShadowManager::GetActiveShadowGenerators()->GetSize(), 2u);
    EXPECT_EQ(m_generators[0]->GetShadowMapCount(), 0u);

    // Without a main camera nothing is reordered.
    NiShadowManager::SetCamera(nullptr);
    m_lights[0]->SetTranslate(NiPoint3(1, 0, 0));
    m_lights[0]->Update(0.0f);
    Clicks();
    EXPECT_FALSE(m_generators[0]->GetActive());
}

TEST_F(ShadowClickTest, EveryGeneratorIsActiveWhileTheMaximumAllowsIt)
{
    NiShadowManager::SetMaxActiveShadowGenerators(1);
    AddLight<NiSpotLight>(NiPoint3(0, 0, 0));
    AddLight<NiSpotLight>(NiPoint3(0, 0, 0));
    ASSERT_FALSE(m_generators[1]->GetActive());
    NiShadowManager::SetMaxActiveShadowGenerators(2);
    const auto clicks = Clicks();
    EXPECT_TRUE(m_generators[1]->GetActive());
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(ShadowClickTest, EachLightTypeGetsItsClicksAndTheWriteMaterialOfItsType)
{
    struct Case
    {
        const char* what;
        int kind;
        size_t clicks;
        uint32_t lightIndex;
    };
    const Case cases[] = {{"spot", 0, 1, NiShadowGenerator::LIGHT_SPOT},
                          {"point", 1, 6, NiShadowGenerator::LIGHT_POINT},
                          {"directional", 2, 1, NiShadowGenerator::LIGHT_DIRECTIONAL}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        for (const NiShadowGeneratorPtr& generator : m_generators)
        {
            NiShadowManager::RemoveShadowGenerator(generator);
        }
        m_generators.clear();
        const NiPoint3 position(1, 2, 3);
        if (test.kind == 0)
        {
            AddLight<NiSpotLight>(position);
        }
        else if (test.kind == 1)
        {
            AddLight<NiPointLight>(position);
        }
        else
        {
            AddLight<NiDirectionalLight>(position);
        }
        NiShadowGenerator* generator = m_generators.back();
        const auto clicks = Clicks();
        ASSERT_EQ(clicks.size(), test.clicks);
        NiShadowMap* map = generator->GetShadowMap();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetMapType(),
                  test.kind == 1 ? NiShadowMap::TYPE_SHADOWMAP_CUBE : NiShadowMap::TYPE_SHADOWMAP);
        for (size_t i = 0; i < clicks.size(); ++i)
        {
            auto* click = static_cast<NiShadowRenderClick*>(clicks[i]);
            const NiShadowRenderClick* expected =
                test.kind == 1
                    ? static_cast<NiShadowCubeMap*>(map)->GetFaceRenderClick(static_cast<uint32_t>(i))
                    : map->GetRenderClick();
            EXPECT_EQ(click, expected) << i;
            EXPECT_EQ(click->GetGenerator(), generator);
            EXPECT_TRUE(click->GetRenderNeeded());
            auto* processor = static_cast<NiMaterialSwapProcessor*>(click->GetProcessor());
            ASSERT_EQ(processor, NiShadowManager::GetMaterialSwapProcessor(test.lightIndex));
            EXPECT_EQ(processor->GetMaterial(), NiShadowManager::GetShadowWriteMaterial(test.lightIndex));
            ASSERT_NE(processor->GetMaterial(), nullptr);
            // The caster is the view's only scene.
            NiRenderView* head = click->GetRenderViews().GetHead();
            auto* view = static_cast<Ni3DRenderView*>(head);
            ASSERT_EQ(view->GetScenes().GetSize(), 1u);
            EXPECT_EQ(static_cast<NiAVObject*>(view->GetScenes().GetHead()),
                      static_cast<NiAVObject*>(static_cast<NiTriShape*>(m_scenes.back().caster)));
        }
        EXPECT_FALSE(generator->GetRenderViewsDirty());
    }
}

TEST_F(ShadowClickTest, SpotCamerasSitAtTheLightWithAConeSizedFrustum)
{
    auto* light = AddLight<NiSpotLight>(NiPoint3(0, 0, 0));
    light->SetOuterSpotAngle(45.0f);
    // The caster's square lies 10 units along +X: its bound spans about 10 +- 0.7.
    const auto clicks = Clicks();
    ASSERT_EQ(clicks.size(), 1u);
    NiCamera* camera = ClickCamera(clicks[0]);
    const NiFrustum& frustum = camera->GetViewFrustum();
    EXPECT_NEAR(frustum.m_fRight, 1.0f, 1e-5f);
    EXPECT_EQ(frustum.m_fLeft, -frustum.m_fRight);
    EXPECT_EQ(frustum.m_fTop, frustum.m_fRight);
    EXPECT_EQ(frustum.m_fBottom, -frustum.m_fRight);
    EXPECT_FALSE(frustum.m_bOrtho);
    const NiBound& bound = m_scenes.back().caster->GetWorldBound();
    const float distance = bound.GetCenter().Length();
    EXPECT_NEAR(frustum.m_fNear, (distance - bound.GetRadius()) * 0.85f, 1e-4f);
    EXPECT_NEAR(frustum.m_fFar, (distance + bound.GetRadius()) * 1.1f, 1e-4f);
    EXPECT_EQ(m_generators.back()->GetNearClippingDist(), frustum.m_fNear);
    EXPECT_EQ(m_generators.back()->GetFarClippingDist(), frustum.m_fFar);
    EXPECT_TRUE(Near(camera->GetWorldLocation(), light->GetWorldTranslate()));
    EXPECT_TRUE(Near(camera->GetWorldDirection(), light->GetWorldDirection()));
}

TEST_F(ShadowClickTest, PointLightFacesLookAlongTheCubeAxes)
{
    AddLight<NiPointLight>(NiPoint3(5, 5, 5));
    const auto clicks = Clicks();
    ASSERT_EQ(clicks.size(), 6u);
    const NiPoint3 axes[6] = {NiPoint3(1, 0, 0),  NiPoint3(-1, 0, 0), NiPoint3(0, 1, 0),
                              NiPoint3(0, -1, 0), NiPoint3(0, 0, -1), NiPoint3(0, 0, 1)};
    const NiPoint3 ups[6] = {NiPoint3(0, 1, 0),  NiPoint3(0, 1, 0), NiPoint3(0, 0, 1),
                             NiPoint3(0, 0, -1), NiPoint3(0, 1, 0), NiPoint3(0, 1, 0)};
    const NiBound& bound = m_scenes.back().caster->GetWorldBound();
    const float reach = ((bound.GetCenter() - NiPoint3(5, 5, 5)).Length() + bound.GetRadius()) * 1.1f;
    for (size_t face = 0; face < 6; ++face)
    {
        NiCamera* camera = ClickCamera(clicks[face]);
        EXPECT_TRUE(Near(camera->GetWorldLocation(), NiPoint3(5, 5, 5))) << face;
        EXPECT_TRUE(Near(camera->GetWorldDirection(), axes[face])) << face;
        EXPECT_TRUE(Near(camera->GetWorldUpVector(), ups[face])) << face;
        const NiFrustum& frustum = camera->GetViewFrustum();
        EXPECT_EQ(frustum.m_fLeft, -1.0f);
        EXPECT_EQ(frustum.m_fRight, 1.0f);
        EXPECT_EQ(frustum.m_fNear, 1.0f);
        EXPECT_NEAR(frustum.m_fFar, reach, 1e-4f);
        const NiColorA& background = clicks[face]->GetBackgroundColor();
        EXPECT_EQ(background.a, 0.0f);
    }
}

TEST_F(ShadowClickTest, AStaticGeneratorWithRenderedMapsAndCleanViewsMakesNoClick)
{
    AddLight<NiSpotLight>(NiPoint3(0, 0, 0));
    NiShadowGenerator* generator = m_generators.back();
    generator->SetStatic(true);
    auto clicks = Clicks();
    ASSERT_EQ(clicks.size(), 1u);
    clicks[0]->PerformRendering(1);
    EXPECT_TRUE(Clicks().empty());
    generator->MarkShadowMapsDirty();
    clicks = Clicks();
    ASSERT_EQ(clicks.size(), 1u);
    // A moving generator renders every frame.
    clicks[0]->PerformRendering(2);
    generator->SetStatic(false);
    EXPECT_EQ(Clicks().size(), 1u);
}

TEST_F(ShadowClickTest, ADirectionalShadowBoxFollowsTheLightOnlyWhenItsDirectionChanges)
{
    auto* light = AddLight<NiDirectionalLight>(NiPoint3(0, 0, 0));
    NiShadowGenerator* generator = m_generators.back();
    auto clicks = Clicks();
    ASSERT_EQ(clicks.size(), 1u);
    NiCamera* camera = ClickCamera(clicks[0]);
    const NiBound first = m_scenes.back().caster->GetWorldBound();
    const float radius = first.GetRadius();
    const NiFrustum frustum = camera->GetViewFrustum();
    EXPECT_TRUE(frustum.m_bOrtho);
    EXPECT_NEAR(frustum.m_fNear, radius * 0.5f, 1e-5f);
    EXPECT_NEAR(frustum.m_fFar, radius * 48.0f, 1e-4f);
    EXPECT_NEAR(frustum.m_fRight, radius, 1e-5f);
    EXPECT_TRUE(
        Near(camera->GetWorldLocation(), first.GetCenter() - light->GetWorldDirection() * (2.0f * radius)));
    EXPECT_EQ(generator->GetDirLightFrustumWidth(), frustum.m_fRight);

    // The first frame without new views records the light's direction and boxes the same casters.
    ASSERT_EQ(Clicks().size(), 1u);
    EXPECT_TRUE(camera->GetViewFrustum() == frustum);

    // The caster grows; a turn of the light too small to change the checksum keeps the box.
    m_scenes.back().caster->SetScale(3.0f);
    m_scenes.back().root->Update(0.0f);
    NiMatrix3 turn;
    turn.MakeZRotation(1e-8f);
    light->SetRotate(turn);
    light->Update(0.0f);
    clicks = Clicks();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_TRUE(camera->GetViewFrustum() == frustum);

    turn.MakeZRotation(0.1f);
    light->SetRotate(turn);
    light->Update(0.0f);
    Clicks();
    const float grown = m_scenes.back().caster->GetWorldBound().GetRadius();
    EXPECT_NEAR(camera->GetViewFrustum().m_fRight, grown, 1e-4f);
    EXPECT_NEAR(camera->GetViewFrustum().m_fFar, grown * 48.0f, 1e-3f);
    EXPECT_TRUE(Near(camera->GetWorldDirection(), light->GetWorldDirection()));
}

// Fills the budget with maps of another layout of the same size per texel, leaving less room than
// a map of the hint needs.
void FillTextureBudget(const NiTexture::FormatPrefs& standard)
{
    NiTexture::FormatPrefs other = standard;
    other.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    for (uint32_t edge = 2048; edge >= 128; edge /= 2)
    {
        while (NiShadowManager::CreateShadowMap(edge, edge, other) != nullptr)
        {
        }
    }
}

bool KeepEverything(uint32_t, NiShadowManager::GeneratorList&, NiShadowManager::ShadowMapList&,
                    NiShadowManager::ShadowCubeMapList&, bool)
{
    return false;
}

TEST_F(ShadowClickTest, AStrictSizeHintWithoutRoomLeavesTheGeneratorInactive)
{
    NiShadowManager::SetPurgeShadowMapsCallback(&KeepEverything);
    const NiTexture::FormatPrefs standard =
        NiShadowManager::GetActiveShadowTechnique(uint16_t(0))->GetTextureFormatPrefs();
    NiShadowMap* small = NiShadowManager::CreateShadowMap(64, 64, standard);
    ASSERT_NE(small, nullptr);
    FillTextureBudget(standard);

    AddLight<NiSpotLight>(NiPoint3(0, 0, 0), 128);
    NiShadowGenerator* strict = m_generators.back();
    strict->SetStrictlyObserveSizeHint(true);
    EXPECT_TRUE(Clicks().empty());
    EXPECT_FALSE(strict->GetActive());
    EXPECT_EQ(strict->GetShadowMap(), nullptr);
    EXPECT_EQ(m_lights.back()->GetEffectType(), NiDynamicEffect::SPOT_LIGHT);

    // Without the strict bit the closest free map serves.
    AddLight<NiSpotLight>(NiPoint3(0, 0, 0), 128);
    NiShadowGenerator* lenient = m_generators.back();
    EXPECT_EQ(Clicks().size(), 1u);
    EXPECT_TRUE(lenient->GetActive());
    EXPECT_EQ(lenient->GetShadowMap(), small);
}

TEST_F(ShadowClickTest, AShadowPassDrawsCastersWithTheWriteMaterialAndRestoresTheirOwn)
{
    AddLight<NiSpotLight>(NiPoint3(0, 0, 0));
    NiTriShape* caster = m_scenes.back().caster;
    NiMaterialPtr own = new PlainMaterial("CasterOwn");
    caster->ApplyAndSetActiveMaterial(own);
    NiShadowGenerator* generator = m_generators.back();
    generator->SetRenderBackfaces(false);
    NiMaterial* write = NiShadowManager::GetShadowWriteMaterial(NiShadowGenerator::LIGHT_SPOT);
    for (int frame = 1; frame <= 2; ++frame)
    {
        const auto clicks = Clicks();
        ASSERT_EQ(clicks.size(), 1u);
        m_renderer->m_shapeDraws.clear();
        clicks[0]->PerformRendering(frame);
        ASSERT_EQ(m_renderer->m_shapeDraws.size(), 1u);
        EXPECT_EQ(m_renderer->m_shapeDraws[0].shape, caster);
        EXPECT_EQ(m_renderer->m_shapeDraws[0].material, write);
        EXPECT_EQ(caster->GetActiveMaterial(), own);
        EXPECT_EQ(caster->GetMaterialCount(), 2u);
        EXPECT_FALSE(static_cast<NiShadowRenderClick*>(clicks[0])->GetRenderNeeded());
    }
    ASSERT_EQ(m_renderer->m_backfaceCalls.size(), 2u);
    EXPECT_FALSE(m_renderer->m_backfaceCalls[1]);
    generator->SetRenderBackfaces(true);
    Clicks()[0]->PerformRendering(3);
    EXPECT_TRUE(m_renderer->m_backfaceCalls.back());
}

// The validator on its own: a camera at the origin looking along +X.
class ShadowValidatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        m_camera = new NiCamera;
        m_camera->SetViewFrustum(NiFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 100.0f));
        m_camera->Update(0.0f);
        m_culler = new NiCullingProcess(nullptr);
        m_light = new NiPointLight;
        m_generator = new NiShadowGenerator(m_light);
        m_click = new NiShadowRenderClick;
        m_click->SetGenerator(m_generator);
        m_validator = new NiShadowClickValidator;
        m_validator->SetCamera(m_camera);
        m_validator->SetCullingProcess(m_culler);
    }
    void TearDown() override
    {
        m_validator = nullptr;
        m_click = nullptr;
        m_generator = nullptr;
        m_light = nullptr;
        m_nodes.clear();
        m_culler = nullptr;
        m_camera = nullptr;
        NiShutdown();
    }

    void AffectNodeAt(const NiPoint3& position)
    {
        NiNodePtr node = new NiNode;
        NiTriShape* shape = MakeSquare();
        shape->SetTranslate(position);
        node->AttachChild(shape);
        node->Update(0.0f);
        m_light->AttachAffectedNode(node);
        m_nodes.push_back(node);
    }

    NiCameraPtr m_camera;
    NiCullingProcessPtr m_culler;
    NiPointer<NiPointLight> m_light;
    NiShadowGeneratorPtr m_generator;
    NiShadowRenderClickPtr m_click;
    NiShadowClickValidatorPtr m_validator;
    std::vector<NiNodePtr> m_nodes;
};

TEST_F(ShadowValidatorTest, ANewClickClearsToWhiteWithItsOwnColour)
{
    // A map cleared to the farthest depth shadows nothing where no caster was drawn.
    EXPECT_FALSE(m_click->GetUseRendererBackgroundColor());
    const NiColorA& background = m_click->GetBackgroundColor();
    EXPECT_EQ(background.r, 1.0f);
    EXPECT_EQ(background.g, 1.0f);
    EXPECT_EQ(background.b, 1.0f);
    EXPECT_EQ(background.a, 1.0f);
    EXPECT_EQ(m_click->GetShadowFlags(), NiShadowRenderClick::RENDER_NEEDED_MASK);
}

TEST_F(ShadowValidatorTest, AClickIsRejectedWhenNothingItsLightAffectsIsInView)
{
    AffectNodeAt(NiPoint3(-20, 0, 0));
    AffectNodeAt(NiPoint3(0, 50, 0));
    // A new click needs a draw; a rejected one is left as the last draw left it.
    EXPECT_TRUE(m_click->GetRenderNeeded());
    m_click->SetRenderNeeded(false);
    EXPECT_FALSE(m_validator->ValidateClick(m_click, 1));
    EXPECT_FALSE(m_click->GetRenderNeeded());

    m_click->SetAlwaysRender(true);
    EXPECT_TRUE(m_validator->ValidateClick(m_click, 1));
    EXPECT_TRUE(m_click->GetRenderNeeded());
}

TEST_F(ShadowValidatorTest, OneAffectedNodeInViewIsEnough)
{
    AffectNodeAt(NiPoint3(-20, 0, 0));
    AffectNodeAt(NiPoint3(20, 0, 0));
    EXPECT_TRUE(m_validator->ValidateClick(m_click, 1));
    EXPECT_TRUE(m_click->GetRenderNeeded());
}

TEST_F(ShadowValidatorTest, OtherClicksAndMissingCullingPassUntested)
{
    AffectNodeAt(NiPoint3(-20, 0, 0));
    NiViewRenderClickPtr plain = new NiViewRenderClick;
    EXPECT_TRUE(m_validator->ValidateClick(plain, 1));
    EXPECT_TRUE(m_validator->ValidateClick(nullptr, 1));

    m_validator->SetCullingProcess(nullptr);
    EXPECT_TRUE(m_validator->ValidateClick(m_click, 1));
    EXPECT_TRUE(m_click->GetRenderNeeded());
    m_click->SetRenderNeeded(false);
    m_validator->SetCullingProcess(m_culler);
    m_validator->SetCamera(nullptr);
    EXPECT_TRUE(m_validator->ValidateClick(m_click, 1));
    EXPECT_TRUE(m_click->GetRenderNeeded());

    // A click of a free map has no light to test.
    m_validator->SetCamera(m_camera);
    m_click->SetGenerator(nullptr);
    m_click->SetRenderNeeded(false);
    EXPECT_FALSE(m_validator->ValidateClick(m_click, 1));
}
} // namespace

namespace
{
NiScreenFillingRenderView* FillingView(NiViewRenderClick* click)
{
    NiRenderView* head = click->GetRenderViews().GetHead();
    return static_cast<NiScreenFillingRenderView*>(head);
}

NiTexturingProperty* QuadTexturing(NiViewRenderClick* click)
{
    return static_cast<NiTexturingProperty*>(
        FillingView(click)->GetScreenQuad().GetProperty(NiProperty::TEXTURING));
}

TEST_F(ShadowClickTest, ScreenFillingClicksAreReusedInOrderFromFrameToFrame)
{
    NiDefaultShadowClickGenerator generator;
    NiMaterialPtr blur = new PlainMaterial("Blur");
    NiRenderedTexturePtr texture = NiRenderedTexture::Create(m_renderer.get(), 32, 32, 0u);
    NiRenderedTexturePtr target = NiRenderedTexture::Create(m_renderer.get(), 32, 32, 0u);
    NiRenderTargetGroupPtr group =
        NiRenderTargetGroup::Create(m_renderer.get(), target->GetBuffer(), false, false);
    ASSERT_NE(group, nullptr);

    NiViewRenderClick* first = generator.GetScreenFillingClick(texture, group, blur);
    NiViewRenderClick* second = generator.GetScreenFillingClick(target, nullptr, blur);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(generator.GetScreenFillingClickCount(), 2u);
    EXPECT_EQ(first->GetClearMode(), NiRenderer::CLEAR_ALL);
    EXPECT_EQ(first->GetRenderTargetGroup(), group);
    ASSERT_EQ(first->GetRenderViews().GetSize(), 1u);
    NiScreenFillingRenderView* view = FillingView(first);
    EXPECT_EQ(view->GetRTTI(), &NiScreenFillingRenderView::ms_RTTI);
    EXPECT_TRUE(view->GetPropertiesChanged());
    EXPECT_EQ(view->GetScreenQuad().GetActiveMaterial(), blur);
    NiTexturingProperty* texturing = QuadTexturing(first);
    ASSERT_NE(texturing, nullptr);
    ASSERT_NE(texturing->GetBaseMap(), nullptr);
    EXPECT_EQ(texturing->GetBaseMap()->GetFlags(), 0x3100);
    EXPECT_EQ(texturing->GetBaseMap()->GetTexture(), texture);
    EXPECT_EQ(QuadTexturing(second)->GetBaseMap()->GetTexture(), target);
    // The quad draws whichever way the material culls.
    const auto* stencil =
        static_cast<const NiStencilProperty*>(view->GetScreenQuad().GetProperty(NiProperty::STENCIL));
    ASSERT_NE(stencil, nullptr);
    EXPECT_EQ(stencil->GetDrawMode(), static_cast<uint32_t>(NiStencilProperty::DRAW_BOTH));

    // Drawn, the click's quad carries the material it was given.
    first->PerformRendering(1);
    ASSERT_EQ(m_renderer->m_shapeDraws.size(), 1u);
    EXPECT_EQ(m_renderer->m_shapeDraws[0].shape, &view->GetScreenQuad());
    EXPECT_EQ(m_renderer->m_shapeDraws[0].material, blur);

    // The next frame hands out the same clicks again, with what this frame asks for.
    generator.GenerateRenderClicks(*NiShadowManager::GetActiveShadowGenerators());
    EXPECT_EQ(generator.GetScreenFillingClick(target, nullptr, blur), first);
    EXPECT_EQ(QuadTexturing(first)->GetBaseMap()->GetTexture(), target);
    EXPECT_EQ(first->GetRenderTargetGroup(), nullptr);
    EXPECT_EQ(generator.GetScreenFillingClick(texture, group, blur), second);
    EXPECT_EQ(generator.GetScreenFillingClickCount(), 2u);

    generator.ReleaseScreenFillingClicks();
    EXPECT_EQ(second->GetRenderTargetGroup(), nullptr);
    EXPECT_EQ(generator.GetScreenFillingClick(texture, group, blur), first);
    EXPECT_EQ(generator.GetScreenFillingClickCount(), 2u);
}

TEST_F(ShadowClickTest, VarianceShadowMapsAreFollowedByTheirTwoBlurPasses)
{
    AddLight<NiSpotLight>(NiPoint3(0, 0, 0));
    auto* technique = static_cast<NiVSMShadowTechnique*>(
        NiShadowManager::GetActiveShadowTechnique(NiFixedString("NiVSMShadowTechnique")));
    ASSERT_NE(technique, nullptr);
    NiShadowGenerator* generator = m_generators.back();
    generator->SetShadowTechnique(technique);
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        const auto clicks = Clicks();
        ASSERT_EQ(clicks.size(), 3u);
        NiShadowMap* map = generator->GetShadowMap();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(clicks[0], map->GetRenderClick());
        auto* toBlur = static_cast<NiViewRenderClick*>(clicks[1]);
        auto* back = static_cast<NiViewRenderClick*>(clicks[2]);
        EXPECT_EQ(toBlur->GetRenderTargetGroup(), technique->GetBlurRenderTargetGroup());
        EXPECT_EQ(QuadTexturing(toBlur)->GetBaseMap()->GetTexture(), map->GetTexture());
        EXPECT_EQ(back->GetRenderTargetGroup(), map->GetRenderClick()->GetRenderTargetGroup());
        EXPECT_EQ(QuadTexturing(back)->GetBaseMap()->GetTexture(), technique->GetBlurTexture());
        EXPECT_EQ(FillingView(toBlur)->GetScreenQuad().GetActiveMaterial(), technique->GetBlurMaterial());
        EXPECT_NE(technique->GetBlurMaterial(), nullptr);
    }
    // A kernel of 0 turns the blur off.
    technique->SetBlurKernelSize(0);
    EXPECT_EQ(Clicks().size(), 1u);
}
} // namespace
