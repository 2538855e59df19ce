// Shadow generators on their own (no shadow manager): defaults, the single-map callbacks, dirty
// marking, caster and receiver collection, depth-bias defaults, streaming, cloning and the link
// with the light.
#include "engine/core/NiShadowGenerator.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriShape.h"
#include "engine/scene/NiShadowMap.h"
#include "engine/scene/NiShadowRenderClick.h"
#include "engine/scene/NiShadowTechnique.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/GeometryBuilder.h"
#include "tests/support/NifBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using ShadowGeneratorTest = EngineTest;

NiTriShape* MakeCaster()
{
    return new NiTriShape(4, geomtest::EngineArray(geomtest::SquarePositions()), nullptr, nullptr, nullptr, 0,
                          0, 2, geomtest::EngineArray(geomtest::SquareTriangles()));
}

std::vector<NiGeometry*> ToVector(const NiShadowGenerator::GeometryList& list)
{
    std::vector<NiGeometry*> out;
    for (NiTListIterator pos = list.GetHeadPos(); pos != nullptr;)
    {
        out.push_back(list.GetNext(pos));
    }
    return out;
}

// A 2-D map with its click, as the shadow manager makes them, without a texture.
struct BareMap
{
    BareMap()
    {
        click = new NiShadowRenderClick;
        map.SetRenderClick(click);
    }
    NiShadowMap map;
    NiShadowRenderClick* click;
};

NiShadowTechnique* MakeTechnique()
{
    auto* technique = new NiShadowTechnique("Technique", "R0", "R1", "R2", "W0", "W1", "W2");
    const float back[3] = {0.0f, 0.98f, 0.0f};
    const float front[3] = {0.0001f, 0.96f, 0.0001f};
    for (uint32_t i = 0; i < 3; ++i)
    {
        technique->SetDefaultDepthBias(i, true, back[i]);
        technique->SetDefaultDepthBias(i, false, front[i]);
    }
    return technique;
}

TEST_F(ShadowGeneratorTest, NewGeneratorHasDefaultFlagsBiasSizeHintAndNoMaps)
{
    NiShadowGeneratorPtr generator = new NiShadowGenerator;
    EXPECT_EQ(generator->GetFlags(), 0x03DB);
    EXPECT_EQ(generator->GetDepthBias(), 0.0f);
    EXPECT_EQ(generator->GetSizeHint(), 1024);
    EXPECT_EQ(generator->GetNearClippingDist(), 0.0f);
    EXPECT_EQ(generator->GetFarClippingDist(), 0.0f);
    EXPECT_EQ(generator->GetDirLightFrustumWidth(), 0.0f);
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
    EXPECT_EQ(generator->GetShadowMap(), nullptr);
    EXPECT_TRUE(generator->AreShadowMapsDirty());
    EXPECT_TRUE(generator->GetActive());
    EXPECT_FALSE(generator->GetStatic());
    EXPECT_STREQ(generator->GetRTTI()->GetName(), "NiShadowGenerator");
    EXPECT_TRUE(generator->StreamCanSkip());
}

TEST_F(ShadowGeneratorTest, ActiveBitFollowsTheLightSwitchAtConstruction)
{
    NiPointLightPtr on = new NiPointLight;
    NiPointLightPtr off = new NiPointLight;
    off->SetSwitch(false);
    NiShadowGeneratorPtr forOn = new NiShadowGenerator(on);
    NiShadowGeneratorPtr forOff = new NiShadowGenerator(off);
    EXPECT_TRUE(forOn->GetActive());
    EXPECT_FALSE(forOff->GetActive());
    EXPECT_EQ(forOff->GetFlags(), 0x03D3);
    EXPECT_EQ(forOn->GetAssignedDynamicEffect(), on);
}

TEST_F(ShadowGeneratorTest, WithoutLightOrManagerActivationIsRefused)
{
    NiShadowGeneratorPtr lightless = new NiShadowGenerator;
    EXPECT_FALSE(lightless->SetActive(false));
    EXPECT_TRUE(lightless->GetActive());

    NiPointLightPtr light = new NiPointLight;
    NiShadowGeneratorPtr generator = new NiShadowGenerator(light);
    // Already in the asked state: nothing to do, but the light code follows the active bit.
    EXPECT_TRUE(generator->SetActive(true));
    EXPECT_EQ(light->GetEffectType(), NiDynamicEffect::SHADOWPOINT_LIGHT);
    // A change needs the shadow manager.
    EXPECT_FALSE(generator->SetActive(false));
    EXPECT_TRUE(generator->GetActive());
}

TEST_F(ShadowGeneratorTest, SingleMapCallbacksKeepOneMapAtIndexZero)
{
    NiShadowGeneratorPtr generator = new NiShadowGenerator;
    generator->SetDefaultCallbacks();
    BareMap bare;

    EXPECT_FALSE(NiShadowGenerator::SingleShadowMapAssignShadowMap(generator, 0, &bare.map, 1));
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
    EXPECT_EQ(generator->GetExtraData(), nullptr);

    EXPECT_TRUE(NiShadowGenerator::SingleShadowMapAssignShadowMap(generator, 0, &bare.map, 0));
    EXPECT_EQ(generator->GetShadowMapCount(), 1u);
    EXPECT_EQ(generator->GetShadowMap(0, 0), &bare.map);
    EXPECT_EQ(generator->GetShadowMap(3, NiShadowGenerator::kAnyMapIndex), &bare.map);
    EXPECT_EQ(generator->GetShadowMap(0, 1), nullptr);
    EXPECT_EQ(generator->GetOwnedShadowMap(0), &bare.map);
    EXPECT_EQ(generator->GetOwnedShadowMap(1), nullptr);

    NiShadowGenerator::SingleShadowMapReleaseAllShadowMaps(generator);
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
}

TEST_F(ShadowGeneratorTest, AssigningNeedsAnActiveGenerator)
{
    NiPointLightPtr light = new NiPointLight;
    light->SetSwitch(false);
    NiShadowGeneratorPtr generator = new NiShadowGenerator(light);
    generator->SetDefaultCallbacks();
    BareMap bare;
    EXPECT_FALSE(generator->AssignShadowMap(&bare.map));
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
    EXPECT_EQ(bare.click->GetGenerator(), nullptr);
}

TEST_F(ShadowGeneratorTest, StaticGeneratorIsCleanOnceItsMapRenderedUntilMarkedDirty)
{
    NiPointLightPtr light = new NiPointLight;
    NiShadowGeneratorPtr generator = new NiShadowGenerator(light);
    generator->SetDefaultCallbacks();
    generator->SetStatic(true);
    BareMap bare;
    ASSERT_TRUE(generator->AssignShadowMap(&bare.map));
    EXPECT_EQ(bare.click->GetGenerator(), generator);
    EXPECT_TRUE(bare.click->GetRenderNeeded());
    EXPECT_TRUE(generator->AreShadowMapsDirty());

    // The click has rendered.
    bare.click->SetRenderNeeded(false);
    EXPECT_FALSE(generator->AreShadowMapsDirty());
    EXPECT_EQ(generator->GetFlags() & NiShadowGenerator::DIRTY_SHADOWMAP, 0);
    EXPECT_FALSE(generator->AreShadowMapsDirty());

    generator->MarkShadowMapsDirty();
    EXPECT_TRUE(bare.click->GetRenderNeeded());
    EXPECT_TRUE(generator->AreShadowMapsDirty());

    generator->ReleaseAllShadowMaps();
    EXPECT_EQ(bare.click->GetGenerator(), nullptr);
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
    EXPECT_TRUE(generator->GetRenderViewsDirty());
}

TEST_F(ShadowGeneratorTest, FailedAssignmentLeavesTheMapFree)
{
    NiPointLightPtr light = new NiPointLight;
    NiShadowGeneratorPtr generator = new NiShadowGenerator(light);
    generator->SetDefaultCallbacks();
    BareMap bare;
    EXPECT_FALSE(generator->AssignShadowMap(&bare.map, 0, nullptr, 1));
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
    EXPECT_EQ(bare.click->GetGenerator(), nullptr);
}

struct CasterScene
{
    CasterScene()
    {
        root = new NiNode;
        excluded = new NiNode;
        nested = new NiNode;
        a = MakeCaster();
        b = MakeCaster();
        c = MakeCaster();
        d = MakeCaster();
        root->AttachChild(a);
        root->AttachChild(excluded);
        root->AttachChild(nested);
        excluded->AttachChild(b);
        nested->AttachChild(c);
        nested->AttachChild(d);
        light = new NiDirectionalLight;
        light->AttachAffectedNode(root);
        generator = new NiShadowGenerator(light);
    }
    NiNodePtr root;
    NiNode* excluded;
    NiNode* nested;
    NiTriShape* a;
    NiTriShape* b;
    NiTriShape* c;
    NiTriShape* d;
    NiDirectionalLightPtr light;
    NiShadowGeneratorPtr generator;
};

TEST_F(ShadowGeneratorTest, CasterListLeavesOutGeometryBelowUnaffectedCasterNodes)
{
    CasterScene scene;
    NiShadowGenerator::GeometryList list;
    EXPECT_EQ(ToVector(scene.generator->GetCasterGeometryList(list)),
              (std::vector<NiGeometry*>{scene.a, scene.b, scene.c, scene.d}));

    scene.generator->AttachUnaffectedCasterNode(scene.excluded);
    scene.generator->AttachUnaffectedCasterNode(scene.excluded);
    EXPECT_EQ(scene.generator->GetUnaffectedCasterNodeList().GetSize(), 1u);
    EXPECT_EQ(ToVector(scene.generator->GetCasterGeometryList(list)),
              (std::vector<NiGeometry*>{scene.a, scene.c, scene.d}));
    // Receivers are not touched by caster exclusions.
    EXPECT_EQ(ToVector(scene.generator->GetReceiverGeometryList(list)).size(), 4u);

    // The light's own unaffected nodes drop out of both lists.
    scene.light->AttachUnaffectedNode(scene.nested);
    EXPECT_EQ(ToVector(scene.generator->GetCasterGeometryList(list)), (std::vector<NiGeometry*>{scene.a}));
    EXPECT_EQ(ToVector(scene.generator->GetReceiverGeometryList(list)),
              (std::vector<NiGeometry*>{scene.a, scene.b}));
}

TEST_F(ShadowGeneratorTest, ReceiverExclusionsAreFoundThroughNestedNodes)
{
    CasterScene scene;
    scene.generator->AttachUnaffectedReceiverNode(scene.root);
    NiShadowGenerator::GeometryList list;
    EXPECT_TRUE(ToVector(scene.generator->GetReceiverGeometryList(list)).empty());
    EXPECT_EQ(ToVector(scene.generator->GetCasterGeometryList(list)).size(), 4u);

    EXPECT_TRUE(scene.generator->IsUnaffectedReceiverNode(scene.root));
    EXPECT_TRUE(scene.generator->IsUnaffectedReceiverNode(scene.nested));
    EXPECT_TRUE(scene.generator->IsUnaffectedReceiverGeometry(scene.d));
    EXPECT_FALSE(scene.generator->IsUnaffectedReceiverNode(nullptr));
    EXPECT_FALSE(scene.generator->IsUnaffectedReceiverGeometry(nullptr));

    scene.generator->DetachAllUnaffectedReceiverNodes();
    scene.generator->AttachUnaffectedReceiverNode(scene.nested);
    EXPECT_FALSE(scene.generator->IsUnaffectedReceiverNode(scene.root));
    EXPECT_FALSE(scene.generator->IsUnaffectedReceiverGeometry(scene.a));
    EXPECT_TRUE(scene.generator->IsUnaffectedReceiverGeometry(scene.c));
}

TEST_F(ShadowGeneratorTest, WithoutLightTheGeometryListsAreEmptied)
{
    CasterScene scene;
    NiShadowGenerator::GeometryList list;
    scene.generator->GetCasterGeometryList(list);
    ASSERT_FALSE(list.IsEmpty());
    NiShadowGeneratorPtr lightless = new NiShadowGenerator;
    EXPECT_TRUE(lightless->GetCasterGeometryList(list).IsEmpty());
}

TEST_F(ShadowGeneratorTest, UpdatingReceiversMarksOnlyTheReceiversMaterialsForUpdate)
{
    CasterScene scene;
    NiMaterialPtr material = NiCreateStandardMaterial();
    for (NiTriShape* shape : {scene.a, scene.b, scene.c})
    {
        shape->ApplyAndSetActiveMaterial(material);
        const_cast<NiMaterialInstance*>(shape->GetMaterialInstanceAt(0))->SetMaterialNeedsUpdate(false);
    }
    scene.generator->AttachUnaffectedReceiverNode(scene.excluded);
    scene.generator->UpdateReceivers();
    EXPECT_NE(scene.a->GetMaterialInstanceAt(0)->GetMaterialNeedsUpdate(), 0u);
    EXPECT_EQ(scene.b->GetMaterialInstanceAt(0)->GetMaterialNeedsUpdate(), 0u);
    EXPECT_NE(scene.c->GetMaterialInstanceAt(0)->GetMaterialNeedsUpdate(), 0u);
}

TEST_F(ShadowGeneratorTest, DefaultDepthBiasIsTheTechniqueRowForTheFaceSetting)
{
    struct Case
    {
        NiDynamicEffect* light;
        bool backfaces;
        float bias;
        bool expected;
    };
    NiDirectionalLightPtr directional = new NiDirectionalLight;
    NiPointLightPtr point = new NiPointLight;
    NiSpotLightPtr spot = new NiSpotLight;
    const Case cases[] = {
        {directional, true, 0.0f, true},   {directional, false, 0.0001f, true},
        {directional, false, 0.0f, false}, {point, true, 0.98f, true},
        {point, false, 0.96f, true},       {point, true, 0.96f, false},
        {spot, false, 0.0001f, true},      {spot, true, 0.5f, false},
    };
    std::unique_ptr<NiShadowTechnique> technique(MakeTechnique());
    for (const Case& c : cases)
    {
        NiShadowGeneratorPtr generator = new NiShadowGenerator(c.light);
        generator->SetShadowTechnique(technique.get());
        generator->SetRenderBackfaces(c.backfaces);
        generator->SetDepthBias(c.bias);
        EXPECT_EQ(generator->UsingDefaultDepthBias(), c.expected) << c.light->GetRTTI()->GetName() << c.bias;
    }
    NiShadowGeneratorPtr noTechnique = new NiShadowGenerator(point);
    EXPECT_FALSE(noTechnique->UsingDefaultDepthBias());
}

TEST_F(ShadowGeneratorTest, ShaderConstantsGiveTheBiasAndTheVarianceSettings)
{
    NiPointLightPtr light = new NiPointLight;
    std::unique_ptr<NiShadowTechnique> technique(MakeTechnique());
    NiShadowGeneratorPtr generator = new NiShadowGenerator(light);
    generator->SetDefaultCallbacks();
    generator->SetShadowTechnique(technique.get());
    generator->SetDepthBias(0.98f); // the back-face default for point lights

    NiPropertyState plain;
    float out[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    ASSERT_TRUE(generator->GetShaderConstantData(out, NiShadowGenerator::kDepthBiasConstant, &plain));
    EXPECT_EQ(out[0], 0.98f);
    EXPECT_EQ(out[1], 0.0f);

    // Two-sided receivers get the front-face default.
    NiPropertyState twoSided;
    NiStencilProperty* stencil = new NiStencilProperty;
    stencil->SetDrawMode(NiStencilProperty::DRAW_BOTH);
    twoSided.SetProperty(stencil);
    ASSERT_TRUE(generator->GetShaderConstantData(out, NiShadowGenerator::kDepthBiasConstant, &twoSided));
    EXPECT_EQ(out[0], 0.96f);
    // ...but only while the generator uses the default bias.
    generator->SetDepthBias(0.5f);
    ASSERT_TRUE(generator->GetShaderConstantData(out, NiShadowGenerator::kDepthBiasConstant, &twoSided));
    EXPECT_EQ(out[0], 0.5f);

    ASSERT_TRUE(generator->GetShaderConstantData(out, NiShadowGenerator::kVSMPowerEpsilonConstant, &plain));
    EXPECT_EQ(out[0], 10.0f);
    EXPECT_EQ(out[1], 0.001f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_FALSE(generator->GetShaderConstantData(out, 30, &plain));
}

TEST_F(ShadowGeneratorTest, DestructionDropsTheLightBackToItsPlainCode)
{
    NiSpotLightPtr light = new NiSpotLight;
    NiShadowGenerator* generator = new NiShadowGenerator(light);
    generator->IncRefCount();
    light->SetShadowGenerator(generator);
    EXPECT_EQ(light->GetEffectType(), NiDynamicEffect::SHADOWSPOT_LIGHT);
    generator->DecRefCount();
    EXPECT_EQ(light->GetShadowGenerator(), nullptr);
    EXPECT_EQ(light->GetEffectType(), NiDynamicEffect::SPOT_LIGHT);
}

TEST_F(ShadowGeneratorTest, LightsIndexShadowTablesByType)
{
    EXPECT_EQ(NiShadowGenerator::GetLightIndex(3), NiShadowGenerator::LIGHT_DIRECTIONAL);
    EXPECT_EQ(NiShadowGenerator::GetLightIndex(6), NiShadowGenerator::LIGHT_DIRECTIONAL);
    EXPECT_EQ(NiShadowGenerator::GetLightIndex(2), NiShadowGenerator::LIGHT_POINT);
    EXPECT_EQ(NiShadowGenerator::GetLightIndex(5), NiShadowGenerator::LIGHT_POINT);
    EXPECT_EQ(NiShadowGenerator::GetLightIndex(4), NiShadowGenerator::LIGHT_SPOT);
    EXPECT_EQ(NiShadowGenerator::GetLightIndex(7), NiShadowGenerator::LIGHT_SPOT);
    EXPECT_EQ(NiShadowGenerator::GetLightIndex(0), NiShadowGenerator::LIGHT_NONE);
    EXPECT_EQ(NiShadowGenerator::GetLightIndex(8), NiShadowGenerator::LIGHT_NONE);
}

TEST_F(ShadowGeneratorTest, CloneCopiesSettingsAndRelinksNodeListsByTheRelationRule)
{
    CasterScene scene;
    NiNodePtr outside = new NiNode;
    scene.generator->AttachUnaffectedCasterNode(outside);
    scene.generator->AttachUnaffectedCasterNode(scene.excluded);
    scene.generator->AttachUnaffectedReceiverNode(scene.nested);
    scene.generator->SetDepthBias(0.25f);
    scene.generator->SetSizeHint(512);
    scene.generator->SetNearClippingDist(2.0f);
    scene.generator->SetFarClippingDist(90.0f);
    scene.generator->SetDirLightFrustumWidth(30.0f);
    scene.generator->SetStatic(true);

    for (uint32_t rule : {0u, 1u, 2u})
    {
        NiCloningProcess cloning;
        cloning.SetRelationRule(rule);
        // The scene below the root is cloned with the generator, the outside node is not.
        auto* rootClone = static_cast<NiNode*>(scene.root->Clone(cloning));
        NiNodePtr keepRoot = rootClone;
        auto* clone = static_cast<NiShadowGenerator*>(scene.generator->Clone(cloning));
        NiShadowGeneratorPtr keep = clone;
        scene.root->ProcessClone(cloning);
        scene.generator->ProcessClone(cloning);

        EXPECT_EQ(clone->GetFlags(), scene.generator->GetFlags());
        EXPECT_EQ(clone->GetDepthBias(), 0.25f);
        EXPECT_EQ(clone->GetSizeHint(), 512);
        EXPECT_EQ(clone->GetNearClippingDist(), 2.0f);
        EXPECT_EQ(clone->GetFarClippingDist(), 90.0f);
        EXPECT_EQ(clone->GetDirLightFrustumWidth(), 30.0f);
        EXPECT_EQ(clone->GetAssignedDynamicEffect(), nullptr);
        EXPECT_EQ(clone->GetGetShadowMapFunction(), nullptr);

        const NiShadowGenerator::NodeList& casters = clone->GetUnaffectedCasterNodeList();
        const NiShadowGenerator::NodeList& receivers = clone->GetUnaffectedReceiverNodeList();
        NiNode* excludedClone = static_cast<NiNode*>(cloning.FindClone(scene.excluded));
        NiNode* nestedClone = static_cast<NiNode*>(cloning.FindClone(scene.nested));
        switch (rule)
        {
        case 0:
            EXPECT_EQ(casters.GetSize(), 0u);
            EXPECT_EQ(receivers.GetSize(), 0u);
            break;
        case 1:
            ASSERT_EQ(casters.GetSize(), 1u);
            EXPECT_EQ(casters.GetHead(), excludedClone);
            EXPECT_EQ(receivers.GetHead(), nestedClone);
            break;
        default:
            ASSERT_EQ(casters.GetSize(), 2u);
            // Same order as the source: the last attached first.
            EXPECT_EQ(casters.GetHead(), excludedClone);
            EXPECT_EQ(casters.GetTail(), outside);
            break;
        }
    }
}

TEST_F(ShadowGeneratorTest, FileBeforeTheClippingFieldsLeavesThemZero)
{
    NiStream::RegisterLoader("NiShadowGenerator", &NiShadowGenerator::CreateObject);
    niftest::NifBytes b;
    b.Header(0x14030006, 1).U16(1).Text("NiShadowGenerator").U16(0).U32(24).U32(0).U32(0).U32(0);
    b.U32(0xFFFFFFFF).U16(0x0063).U32(0).U32(0).U32(0xFFFFFFFF).F32(0.5f).U16(512);
    b.U32(1).U32(0);
    NiStream reader;
    ASSERT_TRUE(reader.Load(reinterpret_cast<const char*>(b.Get().data()), static_cast<uint32_t>(b.Size())));
    auto* generator = NiDynamicCast(NiShadowGenerator, reader.GetObjectAt(0));
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->GetFlags(), 0x0063);
    EXPECT_EQ(generator->GetDepthBias(), 0.5f);
    EXPECT_EQ(generator->GetSizeHint(), 512);
    EXPECT_EQ(generator->GetNearClippingDist(), 0.0f);
    EXPECT_EQ(generator->GetFarClippingDist(), 0.0f);
    EXPECT_EQ(generator->GetDirLightFrustumWidth(), 0.0f);
    EXPECT_EQ(generator->GetShadowTechnique(), nullptr);
    EXPECT_EQ(generator->GetAssignedDynamicEffect(), nullptr);
}
TEST_F(ShadowGeneratorTest, EffectPassBelowTheLightMarksItsGeneratorDirty)
{
    CasterScene scene;
    scene.light->SetShadowGenerator(scene.generator);
    scene.generator->SetDefaultCallbacks();
    BareMap bare;
    ASSERT_TRUE(scene.generator->AssignShadowMap(&bare.map));
    struct Case
    {
        bool isStatic;
        bool renderNeeded;
    };
    for (const Case c : {Case{false, true}, Case{true, false}})
    {
        scene.generator->SetStatic(c.isStatic);
        scene.generator->SetRenderViewsDirty(false);
        bare.click->SetRenderNeeded(false);
        scene.root->UpdateEffects();
        EXPECT_TRUE(scene.generator->GetRenderViewsDirty()) << c.isStatic;
        EXPECT_EQ(bare.click->GetRenderNeeded(), c.renderNeeded) << c.isStatic;
    }
    scene.generator->ReleaseAllShadowMaps();
    scene.light->SetShadowGenerator(nullptr);
}

TEST_F(ShadowGeneratorTest, CloneWithoutManagerKeepsItsOwnGeneratorUntilItGoes)
{
    NiSpotLightPtr light = new NiSpotLight;
    NiShadowGeneratorPtr generator = new NiShadowGenerator(light);
    generator->SetDepthBias(0.5f);
    light->SetShadowGenerator(generator);
    NiSpotLightPtr clone = static_cast<NiSpotLight*>(light->Clone());
    NiShadowGenerator* cloneGenerator = clone->GetShadowGenerator();
    ASSERT_NE(cloneGenerator, nullptr);
    EXPECT_NE(cloneGenerator, generator);
    EXPECT_EQ(cloneGenerator->GetAssignedDynamicEffect(), clone);
    EXPECT_EQ(cloneGenerator->GetDepthBias(), 0.5f);
    // Only stored: without a manager nothing registers it, so the code stays plain.
    EXPECT_EQ(clone->GetEffectType(), NiDynamicEffect::SPOT_LIGHT);
    // The clone's generator goes with it; the source keeps its own.
    clone = nullptr;
    EXPECT_EQ(light->GetShadowGenerator(), generator);
    light->SetShadowGenerator(nullptr);
}

} // namespace
