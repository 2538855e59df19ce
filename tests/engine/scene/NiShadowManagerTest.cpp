// The shadow manager started directly (the client never starts it): techniques and their slots,
// activation limits, generators moving in and out of the active list, the shadow-map pool with
// its budget and purge order, and the variance technique's settings.
#include "engine/scene/NiShadowManager.h"

#include "engine/core/Ni3DRenderView.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiStream.h"
#include "engine/scene/NiDefaultShadowClickGenerator.h"
#include "engine/scene/NiMaterialSwapProcessor.h"
#include "engine/scene/NiRenderedCubeMap.h"
#include "engine/scene/NiShadowClickValidator.h"
#include "engine/scene/NiShadowCubeMap.h"
#include "engine/scene/NiShadowMap.h"
#include "engine/scene/NiShadowRenderClick.h"
#include "engine/scene/NiShadowTechnique.h"
#include "engine/scene/NiVSMShadowTechnique.h"
#include "tests/engine/scene/ShadowTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using shadowtest::MakeSquare;

constexpr uint32_t kMiB = 1024 * 1024;

NiTexture::FormatPrefs Prefs(uint32_t layout, uint32_t alpha, uint32_t mip)
{
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = layout;
    prefs.m_eAlphaFmt = alpha;
    prefs.m_eMipMapped = mip;
    return prefs;
}

const NiTexture::FormatPrefs kStandard = Prefs(9, 3, 0);

class ShadowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        m_renderer = std::make_unique<shadowtest::ShadowRenderer>();
        ASSERT_TRUE(NiShadowManager::Initialize());
    }
    void TearDown() override
    {
        NiShadowManager::Shutdown();
        m_lights.clear();
        m_nodes.clear();
        m_renderer.reset();
        NiShutdown();
    }

    // A light over a node with one square, with a registered generator.
    NiShadowGenerator* AddLight(NiDynamicEffect* light, bool on = true)
    {
        light->SetSwitch(on);
        NiNodePtr node = new NiNode;
        node->AttachChild(MakeSquare());
        light->AttachAffectedNode(node);
        m_nodes.push_back(node);
        m_lights.push_back(light);
        auto* generator = new NiShadowGenerator(light);
        NiShadowManager::AddShadowGenerator(generator);
        return generator;
    }

    uint32_t ActiveCount() const { return NiShadowManager::GetActiveShadowGenerators()->GetSize(); }

    std::unique_ptr<shadowtest::ShadowRenderer> m_renderer;
    std::vector<NiNodePtr> m_nodes;
    std::vector<NiDynamicEffectPtr> m_lights;
};

TEST_F(ShadowManagerTest, StartRegistersThreeTechniquesTheDefaultClickGeneratorAndTheLoader)
{
    struct Expected
    {
        const char* name;
        const char* read[3];
        const char* write[3];
        NiTexture::FormatPrefs prefs;
    };
    const Expected expected[] = {
        {"NiStandardShadowTechnique",
         {"ShadowMap", "ShadowCubeMap", "SpotShadowMap"},
         {"WriteDepthToColor", "WriteDepthToColor", "WriteDepthToColor"},
         Prefs(9, 3, 0)},
        {"NiPCFShadowTechnique",
         {"PCFShadowMap", "ShadowCubeMap", "SpotPCFShadowMap"},
         {"WriteDepthToColor", "WriteDepthToColor", "WriteDepthToColor"},
         Prefs(9, 3, 0)},
        {"NiVSMShadowTechnique",
         {"VSMShadowMap", "ShadowCubeMap", "SpotVSMShadowMap"},
         {"WriteVSMDepthToColor", "WriteDepthToColor", "WriteVSMDepthToColor"},
         Prefs(13, 3, 2)},
    };
    for (uint16_t i = 0; i < 3; ++i)
    {
        NiShadowTechnique* technique = NiShadowManager::GetActiveShadowTechnique(i);
        ASSERT_NE(technique, nullptr) << i;
        EXPECT_EQ(NiShadowManager::GetKnownShadowTechnique(i), technique);
        EXPECT_EQ(NiShadowManager::GetActiveShadowTechnique(NiFixedString(expected[i].name)), technique);
        EXPECT_EQ(NiShadowManager::GetKnownShadowTechnique(NiFixedString(expected[i].name)), technique);
        EXPECT_STREQ(technique->GetName(), expected[i].name);
        EXPECT_EQ(technique->GetActiveTechniqueSlot(), i);
        EXPECT_EQ(technique->GetTechniqueID(), i);
        for (uint32_t light = 0; light < 3; ++light)
        {
            EXPECT_STREQ(technique->GetReadFragmentName(light), expected[i].read[light]);
            EXPECT_STREQ(technique->GetWriteFragmentName(light), expected[i].write[light]);
        }
        EXPECT_EQ(technique->GetTextureFormatPrefs(), expected[i].prefs);
        EXPECT_EQ(technique->GetDefaultDepthBias(1, true), 0.98f);
        EXPECT_EQ(technique->GetDefaultDepthBias(1, false), 0.96f);
        EXPECT_EQ(technique->GetDefaultDepthBias(0, false), 0.0001f);
        EXPECT_EQ(technique->GetDefaultDepthBias(2, true), 0.0f);
        EXPECT_TRUE(technique->GetPointLightSupport());
        EXPECT_FALSE(technique->GetUseDescription());
    }
    EXPECT_EQ(NiShadowManager::GetActiveShadowTechnique(uint16_t{3}), nullptr);
    EXPECT_EQ(NiShadowManager::GetActiveShadowTechnique(uint16_t{2})->GetRTTI(),
              &NiVSMShadowTechnique::ms_RTTI);
    ASSERT_NE(NiShadowManager::GetActiveClickGenerator(), nullptr);
    EXPECT_STREQ(NiShadowManager::GetActiveClickGenerator()->GetName(), "NiDefaultShadowClickGenerator");
    NiStream::CreateFunction create = nullptr;
    EXPECT_TRUE(NiStream::GetCreateFunction("NiShadowGenerator", create));
    EXPECT_EQ(NiShadowManager::GetMaxActiveShadowGenerators(), 8u);
    EXPECT_EQ(NiShadowManager::GetMaxTextureMemoryAllocation(), 64u * kMiB);
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 0u);
    EXPECT_TRUE(NiShadowManager::GetActive());
    EXPECT_FALSE(NiShadowManager::GetShaderModelSupport());
    EXPECT_FALSE(NiShadowManager::Initialize());
    for (uint32_t light = 0; light < 3; ++light)
    {
        ASSERT_NE(NiShadowManager::GetMaterialSwapProcessor(light), nullptr);
        EXPECT_EQ(NiShadowManager::GetMaterialSwapProcessor(light)->GetMaterial(),
                  NiShadowManager::GetShadowWriteMaterial(light));
    }
    EXPECT_NE(NiShadowManager::GetShadowClickValidator(), nullptr);

    NiShadowManager::Shutdown();
    EXPECT_EQ(NiShadowManager::GetShadowManager(), nullptr);
    EXPECT_FALSE(NiStream::GetCreateFunction("NiShadowGenerator", create));
    EXPECT_EQ(NiShadowManager::GetActiveShadowTechnique(uint16_t{0}), nullptr);
    EXPECT_EQ(NiShadowManager::CreateShadowMap(64, 64, kStandard), nullptr);
}

TEST_F(ShadowManagerTest, TakenSlotOrIdRefusesTheTechniqueWithItsMessage)
{
    auto extra = std::make_unique<NiShadowTechnique>("Extra", "R", "R", "R", "W", "W", "W");
    EXPECT_FALSE(NiShadowManager::RegisterShadowTechnique(extra.get(), 2, 5));
    EXPECT_EQ(std::string(NiShadowManager::GetLastErrorMessage()),
              "Error: The ShadowTechnique [Extra] attempted to register itself to an already used active "
              "ShadowTechnique slot.\n The slot [2] is use by the ShadowTechnique [NiVSMShadowTechnique]\n");
    EXPECT_EQ(NiShadowManager::GetKnownShadowTechnique(uint16_t{5}), nullptr);
    EXPECT_STREQ(NiShadowManager::GetActiveShadowTechnique(uint16_t{2})->GetName(), "NiVSMShadowTechnique");
    EXPECT_EQ(extra->GetActiveTechniqueSlot(), NiShadowTechnique::INVALID_SHADOWTECHNIQUE_ID);

    EXPECT_FALSE(NiShadowManager::RegisterShadowTechnique(extra.get(), 3, 1));
    EXPECT_EQ(std::string(NiShadowManager::GetLastErrorMessage()),
              "Error: The ShadowTechnique [Extra] attempted to register itself to an already used known "
              "ShadowTechnique ID.\n The ID [1] is use by the ShadowTechnique [NiPCFShadowTechnique]\n");
    EXPECT_EQ(NiShadowManager::GetActiveShadowTechnique(uint16_t{3}), nullptr);

    // The manager owns a registered technique.
    ASSERT_TRUE(NiShadowManager::RegisterShadowTechnique(extra.get(), 3, 7));
    NiShadowTechnique* owned = extra.release();
    EXPECT_EQ(owned->GetActiveTechniqueSlot(), 3);
    EXPECT_EQ(owned->GetTechniqueID(), 7);
    EXPECT_EQ(NiShadowManager::GetKnownShadowTechnique(NiFixedString("Extra")), owned);
}

TEST_F(ShadowManagerTest, NinthActiveGeneratorStaysInactiveWithThePlainLightCode)
{
    std::vector<NiShadowGenerator*> generators;
    for (int i = 0; i < 9; ++i)
    {
        generators.push_back(AddLight(new NiPointLight));
    }
    EXPECT_EQ(ActiveCount(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE(generators[i]->GetActive()) << i;
        EXPECT_EQ(m_lights[i]->GetEffectType(), NiDynamicEffect::SHADOWPOINT_LIGHT) << i;
    }
    EXPECT_FALSE(generators[8]->GetActive());
    EXPECT_EQ(m_lights[8]->GetEffectType(), NiDynamicEffect::POINT_LIGHT);
    EXPECT_EQ(m_lights[8]->GetShadowGenerator(), generators[8]);
    EXPECT_EQ(NiShadowManager::GetShadowGenerators()->GetSize(), 9u);
    // Full: activation is refused.
    EXPECT_FALSE(generators[8]->SetActive(true));
    EXPECT_EQ(m_lights[8]->GetEffectType(), NiDynamicEffect::POINT_LIGHT);
}

TEST_F(ShadowManagerTest, LoweringTheMaximumSwitchesOffTheMostRecentlyActivated)
{
    std::vector<NiShadowGenerator*> generators;
    for (int i = 0; i < 5; ++i)
    {
        generators.push_back(AddLight(i % 2 == 0 ? static_cast<NiDynamicEffect*>(new NiSpotLight)
                                                 : static_cast<NiDynamicEffect*>(new NiDirectionalLight)));
    }
    NiShadowManager::SetMaxActiveShadowGenerators(2);
    EXPECT_EQ(NiShadowManager::GetMaxActiveShadowGenerators(), 2u);
    EXPECT_EQ(ActiveCount(), 2u);
    EXPECT_EQ(NiShadowManager::GetActiveShadowGenerators()->GetHead(), generators[0]);
    EXPECT_EQ(NiShadowManager::GetActiveShadowGenerators()->GetTail(), generators[1]);
    for (int i = 2; i < 5; ++i)
    {
        EXPECT_FALSE(generators[i]->GetActive()) << i;
        EXPECT_LE(m_lights[i]->GetEffectType(), NiDynamicEffect::SPOT_LIGHT) << i;
    }
    EXPECT_EQ(m_lights[0]->GetEffectType(), NiDynamicEffect::SHADOWSPOT_LIGHT);
    // Raising it again activates nobody by itself.
    NiShadowManager::SetMaxActiveShadowGenerators(4);
    EXPECT_EQ(ActiveCount(), 2u);
    EXPECT_TRUE(generators[3]->SetActive(true));
    EXPECT_EQ(m_lights[3]->GetEffectType(), NiDynamicEffect::SHADOWDIR_LIGHT);
}

TEST_F(ShadowManagerTest, SwitchedOffLightCannotBeActivated)
{
    NiShadowGenerator* generator = AddLight(new NiSpotLight, false);
    EXPECT_FALSE(generator->GetActive());
    EXPECT_EQ(m_lights[0]->GetEffectType(), NiDynamicEffect::SPOT_LIGHT);
    EXPECT_FALSE(generator->SetActive(true));
    EXPECT_EQ(m_lights[0]->GetEffectType(), NiDynamicEffect::SPOT_LIGHT);
    EXPECT_EQ(ActiveCount(), 0u);
    m_lights[0]->SetSwitch(true);
    EXPECT_TRUE(generator->SetActive(true));
    EXPECT_EQ(m_lights[0]->GetEffectType(), NiDynamicEffect::SHADOWSPOT_LIGHT);
}

TEST_F(ShadowManagerTest, DeactivatingReturnsTheMapAndMarksTheReceivers)
{
    NiShadowGenerator* generator = AddLight(new NiSpotLight);
    // The default click generator installed the single-map callbacks.
    ASSERT_NE(generator->GetAssignShadowMapFunction(), nullptr);
    NiShadowMap* map = NiShadowManager::CreateShadowMap(256, 256, kStandard);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(generator->AssignShadowMap(map));
    EXPECT_EQ(NiShadowManager::GetFreeShadowMaps()->GetSize(), 0u);
    EXPECT_EQ(map->GetRenderClick()->GetGenerator(), generator);
    EXPECT_TRUE(map->GetRenderClick()->GetRenderNeeded());

    auto* shape = static_cast<NiGeometry*>(m_nodes[0]->GetAt(0));
    NiMaterialPtr material = new shadowtest::PlainMaterial("Receiver");
    shape->ApplyAndSetActiveMaterial(material);
    const_cast<NiMaterialInstance*>(shape->GetMaterialInstanceAt(0))->SetMaterialNeedsUpdate(false);

    EXPECT_TRUE(generator->SetActive(false, true));
    EXPECT_FALSE(generator->GetActive());
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
    EXPECT_EQ(NiShadowManager::GetFreeShadowMaps()->GetHead(), map);
    EXPECT_EQ(map->GetRenderClick()->GetGenerator(), nullptr);
    EXPECT_NE(shape->GetMaterialInstanceAt(0)->GetMaterialNeedsUpdate(), 0u);
    EXPECT_EQ(m_lights[0]->GetEffectType(), NiDynamicEffect::SPOT_LIGHT);
    EXPECT_EQ(ActiveCount(), 0u);
}

TEST_F(ShadowManagerTest, MapTheCallbacksRefuseGoesBackToTheFreePool)
{
    NiShadowGenerator* generator = AddLight(new NiPointLight);
    NiShadowMap* map = NiShadowManager::CreateShadowMap(128, 128, kStandard);
    ASSERT_NE(map, nullptr);
    NiTListIterator entry = nullptr;
    ASSERT_EQ(NiShadowManager::FindShadowMap(128, 128, kStandard, true, &entry), map);
    EXPECT_FALSE(generator->AssignShadowMap(map, 0, entry, 1));
    EXPECT_EQ(NiShadowManager::GetFreeShadowMaps()->GetSize(), 1u);
    EXPECT_EQ(map->GetRenderClick()->GetGenerator(), nullptr);
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
}

TEST_F(ShadowManagerTest, LargeMapsAreCappedAndReckonedByFormat)
{
    NiShadowMap* map = NiShadowManager::CreateShadowMap(4096, 4096, kStandard);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetTexture()->GetWidth(), 2048u);
    EXPECT_EQ(map->GetTexture()->GetHeight(), 2048u);
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 16u * kMiB);
    EXPECT_EQ(map->GetMapType(), NiShadowMap::TYPE_SHADOWMAP);
    EXPECT_EQ(map->GetFilterMode(), NiTexturingProperty::FILTER_NEAREST_MIPNEAREST);
    EXPECT_EQ(map->GetClampMode(), NiTexturingProperty::CLAMP_S_CLAMP_T);
    EXPECT_EQ(map->GetFlags(), 0x0300);
    NiShadowRenderClick* click = map->GetRenderClick();
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->GetClearMode(), 7u);
    EXPECT_EQ(click->GetValidator(), NiShadowManager::GetShadowClickValidator());
    ASSERT_NE(click->GetRenderTargetGroup(), nullptr);
    EXPECT_NE(click->GetRenderTargetGroup()->GetDepthStencilBuffer(), nullptr);
    EXPECT_EQ(click->GetRenderViews().GetSize(), 1u);

    struct Case
    {
        uint32_t width;
        uint32_t height;
        NiTexture::FormatPrefs prefs;
        uint32_t faces;
        uint32_t bytes;
    };
    const Case cases[] = {
        {512, 512, Prefs(0, 3, 0), 1, 256 * 1024},    {512, 512, Prefs(7, 3, 0), 1, 256 * 1024},
        {512, 512, Prefs(1, 3, 0), 1, 512 * 1024},    {512, 512, Prefs(8, 3, 0), 1, 512 * 1024},
        {512, 512, Prefs(5, 3, 0), 1, 128 * 1024},    {512, 512, Prefs(11, 3, 0), 1, 2 * kMiB},
        {512, 512, Prefs(13, 3, 0), 1, 2 * kMiB},     {512, 512, Prefs(14, 3, 0), 1, 4 * kMiB},
        {512, 512, Prefs(2, 3, 0), 1, kMiB},          {512, 512, Prefs(6, 3, 2), 1, 4 * kMiB / 3},
        {512, 512, Prefs(13, 3, 2), 1, 8 * kMiB / 3}, {256, 256, Prefs(9, 3, 0), 6, 6 * 256 * 1024},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NiShadowMap::EstimateTextureSize(c.width, c.height, c.prefs, c.faces), c.bytes)
            << c.prefs.m_ePixelLayout << " " << c.prefs.m_eMipMapped;
    }

    // Same-size maps share their depth buffer.
    NiShadowMap* second = NiShadowManager::CreateShadowMap(2048, 2048, kStandard);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetRenderClick()->GetRenderTargetGroup()->GetDepthStencilBuffer(),
              click->GetRenderTargetGroup()->GetDepthStencilBuffer());
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 32u * kMiB);
    EXPECT_TRUE(NiShadowManager::DeleteShadowMap(map));
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 16u * kMiB);
    NiShadowMap stray;
    EXPECT_FALSE(NiShadowManager::DeleteShadowMap(&stray));
    EXPECT_FALSE(NiShadowManager::DeleteShadowMap(nullptr));
    EXPECT_EQ(NiShadowManager::GetShadowMaps()->GetSize(), 1u);
}

TEST_F(ShadowManagerTest, CubeMapNeedsAPowerOfTwoEdgeAndGetsSixFaceClicks)
{
    EXPECT_EQ(NiShadowManager::CreateShadowCubeMap(600, kStandard), nullptr);
    EXPECT_EQ(NiShadowManager::GetShadowCubeMaps()->GetSize(), 0u);
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 0u);

    // Six 2048 x 2048 faces of four bytes would not fit in the 64 MiB budget.
    EXPECT_EQ(NiShadowManager::CreateShadowCubeMap(3000, kStandard), nullptr);
    const NiTexture::FormatPrefs oneByte = Prefs(7, 3, 0);
    NiShadowCubeMap* cube = NiShadowManager::CreateShadowCubeMap(3000, oneByte);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetTexture()->GetWidth(), 2048u);
    EXPECT_EQ(cube->GetMapType(), NiShadowMap::TYPE_SHADOWMAP_CUBE);
    EXPECT_EQ(cube->GetFilterMode(), NiTexturingProperty::FILTER_NEAREST_MIPNEAREST);
    EXPECT_EQ(cube->GetRenderClick(), nullptr);
    EXPECT_STREQ(cube->GetRTTI()->GetName(), "NiShadowCubeMap");
    EXPECT_STREQ(cube->GetRTTI()->GetBaseRTTI()->GetName(), "NiShadowMap");
    auto* texture = static_cast<NiRenderedCubeMap*>(cube->GetTexture());
    for (uint32_t face = 0; face < 6; ++face)
    {
        NiShadowRenderClick* click = cube->GetFaceRenderClick(face);
        ASSERT_NE(click, nullptr) << face;
        EXPECT_EQ(click->GetClearMode(), 7u);
        EXPECT_EQ(click->GetRenderTargetGroup()->GetBuffer(0), texture->GetFaceBuffer(face));
    }
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 24u * kMiB);
    EXPECT_EQ(NiShadowManager::GetFreeShadowCubeMaps()->GetHead(), cube);
    EXPECT_TRUE(NiShadowManager::DeleteShadowMap(cube));
    EXPECT_FALSE(NiShadowManager::DeleteShadowCubeMap(cube));
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 0u);
    EXPECT_EQ(NiShadowManager::GetShadowCubeMaps()->GetSize(), 0u);
}

TEST_F(ShadowManagerTest, CubeMapWithoutRendererSupportLeavesNoRecord)
{
    m_renderer->m_acceptCubeMaps = false;
    EXPECT_EQ(NiShadowManager::CreateShadowCubeMap(256, kStandard), nullptr);
    EXPECT_EQ(NiShadowManager::GetShadowCubeMaps()->GetSize(), 0u);
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 0u);
}

TEST_F(ShadowManagerTest, MapWithoutDepthBufferIsNotCreated)
{
    m_renderer->SetRenderedTextureResult(false);
    EXPECT_EQ(NiShadowManager::CreateShadowMap(256, 256, kStandard), nullptr);
    m_renderer->SetRenderedTextureResult(true);
    m_renderer->SetDepthCompatible(false);
    EXPECT_EQ(NiShadowManager::CreateShadowMap(256, 256, kStandard), nullptr);
    EXPECT_EQ(NiShadowManager::GetShadowMaps()->GetSize(), 0u);
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 0u);
}

TEST_F(ShadowManagerTest, PurgeDeletesFreeCubeMapsBeforeFreeTwoDimensionalMaps)
{
    // 3 x 16 + 6 + 2 x 4 = 62 MiB of 64.
    std::vector<NiShadowMap*> large;
    for (int i = 0; i < 3; ++i)
    {
        large.push_back(NiShadowManager::CreateShadowMap(2048, 2048, kStandard));
        ASSERT_NE(large.back(), nullptr);
    }
    NiShadowCubeMap* cube = NiShadowManager::CreateShadowCubeMap(512, kStandard);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(NiShadowManager::CreateShadowMap(1024, 1024, kStandard), nullptr);
    ASSERT_NE(NiShadowManager::CreateShadowMap(1024, 1024, kStandard), nullptr);
    ASSERT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 62u * kMiB);

    NiShadowMap* extra = NiShadowManager::CreateShadowMap(1024, 1024, kStandard);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(NiShadowManager::GetShadowCubeMaps()->GetSize(), 0u);
    EXPECT_EQ(NiShadowManager::GetShadowMaps()->GetSize(), 6u);
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 60u * kMiB);

    // Next the oldest free 2-D map goes, and only as many as the need.
    const NiTexture* second = large[1]->GetTexture();
    NiShadowMap* more = NiShadowManager::CreateShadowMap(2048, 2048, kStandard);
    ASSERT_NE(more, nullptr);
    const NiShadowManager::ShadowMapList& maps = *NiShadowManager::GetShadowMaps();
    EXPECT_EQ(maps.GetSize(), 6u);
    EXPECT_EQ(maps.GetHead()->GetTexture(), second);
    EXPECT_EQ(maps.GetTail(), more);
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 60u * kMiB);
}

TEST_F(ShadowManagerTest, AssignedMapsAreNotPurgedAndTheBudgetHolds)
{
    std::vector<NiShadowGenerator*> generators;
    for (int i = 0; i < 4; ++i)
    {
        generators.push_back(AddLight(new NiSpotLight));
        NiShadowMap* map = NiShadowManager::CreateShadowMap(2048, 2048, kStandard);
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(generators.back()->AssignShadowMap(map));
    }
    EXPECT_EQ(NiShadowManager::CreateShadowMap(256, 256, kStandard), nullptr);
    EXPECT_EQ(NiShadowManager::GetShadowMaps()->GetSize(), 4u);
    EXPECT_EQ(ActiveCount(), 4u);

    // A purge that may deactivate frees the generators' maps, oldest generator first.
    NiShadowManager::GeneratorList& active =
        const_cast<NiShadowManager::GeneratorList&>(*NiShadowManager::GetActiveShadowGenerators());
    EXPECT_TRUE(NiShadowManager::DefaultPurgeShadowMaps(
        kMiB, active, const_cast<NiShadowManager::ShadowMapList&>(*NiShadowManager::GetFreeShadowMaps()),
        const_cast<NiShadowManager::ShadowCubeMapList&>(*NiShadowManager::GetFreeShadowCubeMaps()), true));
    EXPECT_FALSE(generators[0]->GetActive());
    EXPECT_TRUE(generators[1]->GetActive());
    EXPECT_EQ(ActiveCount(), 3u);
    EXPECT_EQ(NiShadowManager::GetShadowMaps()->GetSize(), 3u);
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 48u * kMiB);
    EXPECT_EQ(m_lights[0]->GetEffectType(), NiDynamicEffect::SPOT_LIGHT);
}

TEST_F(ShadowManagerTest, FindingAMapPrefersTheExactSizeThenTheClosest)
{
    NiShadowMap* small = NiShadowManager::CreateShadowMap(512, 512, kStandard);
    NiShadowMap* big = NiShadowManager::CreateShadowMap(1024, 1024, kStandard);
    NiShadowMap* otherFormat = NiShadowManager::CreateShadowMap(512, 512, Prefs(13, 3, 2));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(otherFormat, nullptr);
    EXPECT_EQ(NiShadowManager::FindShadowMap(600, 600, kStandard, false), small);
    EXPECT_EQ(NiShadowManager::FindShadowMap(600, 600, kStandard, true), nullptr);
    EXPECT_EQ(NiShadowManager::FindShadowMap(1024, 1024, kStandard, true), big);
    EXPECT_EQ(NiShadowManager::FindShadowMap(900, 900, kStandard, false), big);
    EXPECT_EQ(NiShadowManager::FindShadowMap(600, 600, Prefs(13, 3, 2), true), nullptr);
    EXPECT_EQ(NiShadowManager::FindShadowMap(600, 600, Prefs(13, 3, 2), false), otherFormat);
    EXPECT_EQ(NiShadowManager::FindShadowMap(600, 600, Prefs(9, 3, 2), false), nullptr);

    NiShadowCubeMap* cube = NiShadowManager::CreateShadowCubeMap(256, kStandard);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(NiShadowManager::FindShadowCubeMap(200, kStandard, false), cube);
    EXPECT_EQ(NiShadowManager::FindShadowCubeMap(200, kStandard, true), nullptr);
    EXPECT_EQ(NiShadowManager::FindShadowCubeMap(256, kStandard, true), cube);
}

TEST_F(ShadowManagerTest, DeletingAnAssignedMapReleasesItFromItsGenerator)
{
    NiShadowGenerator* generator = AddLight(new NiSpotLight);
    NiShadowMap* map = NiShadowManager::CreateShadowMap(256, 256, kStandard);
    ASSERT_TRUE(generator->AssignShadowMap(map));
    EXPECT_TRUE(NiShadowManager::DeleteShadowMap(map));
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
    EXPECT_EQ(generator->GetShadowMap(), nullptr);
    EXPECT_EQ(NiShadowManager::GetFreeShadowMaps()->GetSize(), 0u);
    EXPECT_EQ(NiShadowManager::GetCurrentTextureMemoryAllocation(), 0u);
}

TEST_F(ShadowManagerTest, ChangingTheClickGeneratorReturnsEveryMapToThePool)
{
    NiShadowGenerator* generator = AddLight(new NiSpotLight);
    NiShadowMap* map = NiShadowManager::CreateShadowMap(256, 256, kStandard);
    ASSERT_TRUE(generator->AssignShadowMap(map));

    NiPointer<NiShadowClickGenerator> another = new NiDefaultShadowClickGenerator;
    EXPECT_FALSE(NiShadowManager::RegisterClickGenerator(another));
    EXPECT_FALSE(NiShadowManager::SetActiveClickGenerator(NiFixedString("NoSuchGenerator")));
    EXPECT_FALSE(NiShadowManager::SetActiveClickGenerator(another));
    EXPECT_TRUE(NiShadowManager::SetActiveClickGenerator(NiShadowManager::GetActiveClickGenerator()));
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
    EXPECT_EQ(NiShadowManager::GetFreeShadowMaps()->GetHead(), map);
    EXPECT_EQ(map->GetRenderClick()->GetGenerator(), nullptr);
    EXPECT_NE(generator->GetGetShadowMapFunction(), nullptr);
}

TEST_F(ShadowManagerTest, ShaderModelBelowTwoDeactivatesTheManagerAndEveryGenerator)
{
    NiShadowGenerator* first = AddLight(new NiSpotLight);
    NiShadowGenerator* second = AddLight(new NiDirectionalLight);
    EXPECT_TRUE(NiShadowManager::SetShaderModelSupport(2, 2));
    EXPECT_TRUE(NiShadowManager::GetShaderModelSupport());
    EXPECT_TRUE(NiShadowManager::GetActive());

    EXPECT_FALSE(NiShadowManager::SetShaderModelSupport(1, 3));
    EXPECT_FALSE(NiShadowManager::GetShaderModelSupport());
    EXPECT_FALSE(NiShadowManager::GetActive());
    EXPECT_FALSE(first->GetActive());
    EXPECT_FALSE(second->GetActive());
    EXPECT_EQ(ActiveCount(), 0u);
    EXPECT_EQ(m_lights[1]->GetEffectType(), NiDynamicEffect::DIR_LIGHT);
    // An inactive manager makes no clicks.
    EXPECT_EQ(NiShadowManager::GetRenderClicks()->GetSize(), 0u);
}

TEST_F(ShadowManagerTest, CullingProcessReachesEveryShadowView)
{
    NiShadowMap* map = NiShadowManager::CreateShadowMap(256, 256, kStandard);
    NiShadowCubeMap* cube = NiShadowManager::CreateShadowCubeMap(128, kStandard);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(cube, nullptr);
    NiCullingProcessPtr culler = new NiCullingProcess(nullptr);
    NiCameraPtr camera = new NiCamera;
    NiShadowManager::SetCullingProcess(culler);
    NiShadowManager::SetCamera(camera);
    EXPECT_EQ(NiShadowManager::GetCullingProcess(), culler);
    EXPECT_EQ(NiShadowManager::GetCamera(), camera);
    EXPECT_EQ(NiShadowManager::GetShadowClickValidator()->GetCullingProcess(), culler);
    EXPECT_EQ(NiShadowManager::GetShadowClickValidator()->GetCamera(), camera);
    auto viewCuller = [](NiShadowRenderClick* click)
    {
        return static_cast<Ni3DRenderView*>(static_cast<NiRenderView*>(click->GetRenderViews().GetHead()))
            ->GetCullingProcess();
    };
    EXPECT_EQ(viewCuller(map->GetRenderClick()), culler);
    for (uint32_t face = 0; face < 6; ++face)
    {
        EXPECT_EQ(viewCuller(cube->GetFaceRenderClick(face)), culler) << face;
    }
}

TEST_F(ShadowManagerTest, DestroyedLightTakesItsGeneratorOutOfTheManager)
{
    NiShadowGenerator* generator = AddLight(new NiSpotLight);
    NiShadowGeneratorPtr watch = generator;
    NiShadowMap* map = NiShadowManager::CreateShadowMap(256, 256, kStandard);
    ASSERT_TRUE(generator->AssignShadowMap(map));
    m_lights.clear();
    EXPECT_EQ(NiShadowManager::GetShadowGenerators()->GetSize(), 0u);
    EXPECT_EQ(ActiveCount(), 0u);
    EXPECT_EQ(generator->GetAssignedDynamicEffect(), nullptr);
    EXPECT_EQ(NiShadowManager::GetFreeShadowMaps()->GetHead(), map);
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
}

TEST_F(ShadowManagerTest, GeneratorThatOutlivesTheManagerHoldsNoMap)
{
    NiShadowGeneratorPtr generator = AddLight(new NiSpotLight);
    ASSERT_TRUE(generator->AssignShadowMap(NiShadowManager::CreateShadowMap(256, 256, kStandard)));
    NiShadowManager::Shutdown();
    EXPECT_EQ(generator->GetShadowMapCount(), 0u);
    EXPECT_EQ(generator->GetShadowMap(), nullptr);
    m_lights.clear();
}

TEST_F(ShadowManagerTest, VarianceKernelSizeIsEvenAndMarksTheSettingsChanged)
{
    auto* vsm = static_cast<NiVSMShadowTechnique*>(NiShadowManager::GetActiveShadowTechnique(uint16_t{2}));
    EXPECT_EQ(vsm->GetBlurKernelSize(), 4);
    EXPECT_FALSE(vsm->GetSettingsChanged());
    vsm->SetBlurKernelSize(5);
    EXPECT_EQ(vsm->GetBlurKernelSize(), 4);
    EXPECT_FALSE(vsm->GetSettingsChanged());
    vsm->SetBlurKernelSize(3);
    EXPECT_EQ(vsm->GetBlurKernelSize(), 2);
    EXPECT_TRUE(vsm->GetSettingsChanged());
    EXPECT_EQ(vsm->GetBlurTextureWidth(), 512.0f);

    NiShadowMap map;
    vsm->PrepareShadowMap(&map);
    EXPECT_EQ(map.GetFilterMode(), NiTexturingProperty::FILTER_BILERP);
    NiShadowManager::GetActiveShadowTechnique(uint16_t{0})->PrepareShadowMap(&map);
    EXPECT_EQ(map.GetFilterMode(), NiTexturingProperty::FILTER_NEAREST);
}

TEST_F(ShadowManagerTest, VarianceBlurWithoutMaterialsMakesNoClicks)
{
    auto* vsm = static_cast<NiVSMShadowTechnique*>(NiShadowManager::GetActiveShadowTechnique(uint16_t{2}));
    NiShadowMap* map = NiShadowManager::CreateShadowMap(1024, 1024, vsm->GetTextureFormatPrefs());
    ASSERT_NE(map, nullptr);
    vsm->AppendPostProcessRenderClicks(map, NiShadowManager::GetActiveClickGenerator());
    EXPECT_EQ(NiShadowManager::GetRenderClickList()->GetSize(), 0u);
    // The blur target grew to the map.
    EXPECT_EQ(vsm->GetBlurTextureWidth(), 1024.0f);
    EXPECT_NE(vsm->GetBlurRenderTargetGroup(), nullptr);
    EXPECT_EQ(vsm->GetBlurMaterial(), nullptr);
}

TEST_F(ShadowManagerTest, SavedLightAndGeneratorReadBackLinked)
{
    NiNodePtr root = new NiNode;
    NiNodePtr excluded = new NiNode;
    root->AttachChild(excluded);
    NiSpotLightPtr light = new NiSpotLight;
    root->AttachChild(light);
    light->AttachAffectedNode(root);
    NiShadowGeneratorPtr generator = new NiShadowGenerator(light);
    generator->SetShadowTechnique(NiShadowManager::GetActiveShadowTechnique(uint16_t{1}));
    generator->AttachUnaffectedCasterNode(excluded);
    generator->AttachUnaffectedReceiverNode(root);
    generator->AttachUnaffectedReceiverNode(excluded);
    generator->SetDepthBias(0.125f);
    generator->SetSizeHint(256);
    generator->SetNearClippingDist(1.5f);
    generator->SetFarClippingDist(75.0f);
    generator->SetDirLightFrustumWidth(12.0f);
    generator->SetStrictlyObserveSizeHint(true);
    NiShadowManager::AddShadowGenerator(generator);
    const uint16_t flags = generator->GetFlags();

    NiStream writer;
    writer.InsertObject(root);
    char* buffer = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(writer.Save(buffer, size));
    NiStream reader;
    const bool loaded = reader.Load(buffer, size);
    NiFree(buffer);
    ASSERT_TRUE(loaded);

    auto* rootCopy = NiDynamicCast(NiNode, reader.GetObjectAt(0));
    ASSERT_NE(rootCopy, nullptr);
    auto* excludedCopy = NiDynamicCast(NiNode, rootCopy->GetAt(0));
    auto* lightCopy = NiDynamicCast(NiSpotLight, rootCopy->GetAt(1));
    ASSERT_NE(lightCopy, nullptr);
    NiShadowGenerator* copy = lightCopy->GetShadowGenerator();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, generator);
    EXPECT_EQ(copy->GetAssignedDynamicEffect(), lightCopy);
    EXPECT_EQ(copy->GetShadowTechnique(), NiShadowManager::GetActiveShadowTechnique(uint16_t{1}));
    EXPECT_EQ(copy->GetFlags(), flags);
    EXPECT_EQ(copy->GetDepthBias(), 0.125f);
    EXPECT_EQ(copy->GetSizeHint(), 256);
    EXPECT_EQ(copy->GetNearClippingDist(), 1.5f);
    EXPECT_EQ(copy->GetFarClippingDist(), 75.0f);
    EXPECT_EQ(copy->GetDirLightFrustumWidth(), 12.0f);
    ASSERT_EQ(copy->GetUnaffectedCasterNodeList().GetSize(), 1u);
    EXPECT_EQ(copy->GetUnaffectedCasterNodeList().GetHead(), excludedCopy);
    ASSERT_EQ(copy->GetUnaffectedReceiverNodeList().GetSize(), 2u);
    // Same order as the source's lists.
    EXPECT_EQ(copy->GetUnaffectedReceiverNodeList().GetHead(), excludedCopy);
    EXPECT_EQ(copy->GetUnaffectedReceiverNodeList().GetTail(), rootCopy);
    EXPECT_EQ(lightCopy->GetEffectType(), NiDynamicEffect::SHADOWSPOT_LIGHT);
    EXPECT_EQ(NiShadowManager::GetShadowGenerators()->GetSize(), 2u);
    light->DetachAllAffectedNodes();
    lightCopy->DetachAllAffectedNodes();
}

TEST_F(ShadowManagerTest, FileNamingAnUnknownTechniqueGetsTheFirstRegistered)
{
    NiPointLightPtr light = new NiPointLight;
    NiShadowGeneratorPtr generator = new NiShadowGenerator(light);
    auto* unknown = new NiShadowTechnique("NotRegistered", "R", "R", "R", "W", "W", "W");
    std::unique_ptr<NiShadowTechnique> owner(unknown);
    generator->SetShadowTechnique(unknown);
    NiShadowManager::AddShadowGenerator(generator);

    NiStream writer;
    writer.InsertObject(light);
    char* buffer = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(writer.Save(buffer, size));
    NiStream reader;
    const bool loaded = reader.Load(buffer, size);
    NiFree(buffer);
    ASSERT_TRUE(loaded);
    auto* lightCopy = NiDynamicCast(NiPointLight, reader.GetObjectAt(0));
    ASSERT_NE(lightCopy, nullptr);
    ASSERT_NE(lightCopy->GetShadowGenerator(), nullptr);
    EXPECT_STREQ(lightCopy->GetShadowGenerator()->GetShadowTechnique()->GetName(),
                 "NiStandardShadowTechnique");
    generator->SetShadowTechnique(nullptr);
}

TEST_F(ShadowManagerTest, ClonedLightGetsARegisteredGeneratorOfItsOwn)
{
    NiShadowGenerator* generator = AddLight(new NiPointLight);
    generator->SetDepthBias(0.75f);
    NiDynamicEffectPtr clone = static_cast<NiDynamicEffect*>(m_lights[0]->Clone());
    ASSERT_NE(clone, nullptr);
    NiShadowGenerator* cloneGenerator = clone->GetShadowGenerator();
    ASSERT_NE(cloneGenerator, nullptr);
    EXPECT_NE(cloneGenerator, generator);
    EXPECT_EQ(cloneGenerator->GetAssignedDynamicEffect(), clone);
    EXPECT_EQ(cloneGenerator->GetDepthBias(), 0.75f);
    EXPECT_EQ(clone->GetEffectType(), NiDynamicEffect::SHADOWPOINT_LIGHT);
    EXPECT_EQ(NiShadowManager::GetShadowGenerators()->GetSize(), 2u);
    EXPECT_EQ(ActiveCount(), 2u);

    // A switched-off light's clone gets an inactive generator.
    m_lights[0]->SetSwitch(false);
    NiDynamicEffectPtr darkClone = static_cast<NiDynamicEffect*>(m_lights[0]->Clone());
    ASSERT_NE(darkClone->GetShadowGenerator(), nullptr);
    EXPECT_FALSE(darkClone->GetShadowGenerator()->GetActive());
    EXPECT_EQ(darkClone->GetEffectType(), NiDynamicEffect::POINT_LIGHT);
    clone->DetachAllAffectedNodes();
    darkClone->DetachAllAffectedNodes();
}

} // namespace

namespace
{
TEST(ShadowSharedNamesTest, CoreLibraryInternsThemWithoutTheManager)
{
    NiInit(nullptr);
    EXPECT_STREQ(NiShadowManager::GetShadowCubeMapName(), "ShadowCubeMap");
    EXPECT_STREQ(NiShadowManager::GetLightShadowName(0), "DirShadow");
    EXPECT_STREQ(NiShadowManager::GetLightShadowName(1), "PointShadow");
    EXPECT_STREQ(NiShadowManager::GetLightShadowName(2), "SpotShadow");
    EXPECT_FALSE(NiShadowManager::GetLightShadowName(3).Exists());
    EXPECT_EQ(NiShadowManager::GetShadowManager(), nullptr);
    NiShutdown();
    EXPECT_FALSE(NiShadowManager::GetShadowCubeMapName().Exists());
}
} // namespace

namespace
{
TEST_F(ShadowManagerTest, SecondGeneratorForALightReplacesTheFirst)
{
    NiShadowGenerator* first = AddLight(new NiSpotLight);
    NiShadowGeneratorPtr keepFirst = first;
    NiShadowGeneratorPtr second = new NiShadowGenerator(m_lights[0]);
    NiShadowManager::AddShadowGenerator(second);
    EXPECT_EQ(m_lights[0]->GetShadowGenerator(), second);
    EXPECT_EQ(first->GetAssignedDynamicEffect(), nullptr);
    EXPECT_EQ(NiShadowManager::GetShadowGenerators()->GetSize(), 1u);
    EXPECT_EQ(ActiveCount(), 1u);
    EXPECT_EQ(m_lights[0]->GetEffectType(), NiDynamicEffect::SHADOWSPOT_LIGHT);
    // The light goes; the first generator no longer points at it.
    m_lights.clear();
    EXPECT_EQ(NiShadowManager::GetShadowGenerators()->GetSize(), 0u);
    EXPECT_FALSE(first->SetActive(true));
}
} // namespace
