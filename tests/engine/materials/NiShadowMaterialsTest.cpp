// The shadow-write and blur materials as the shadow manager gets them: made once per light type
// unless a fragment material of that name is registered, and the variance blur passes drawn
// with the blur material.
#include "engine/materials/NiShadowMaterials.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiScreenFillingRenderView.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/materials/shadow/NiShadowFragmentLibraries.h"
#include "engine/materials/shadow/NiShadowWriteMaterials.h"
#include "engine/materials/shadow/NiVSMBlurMaterial.h"
#include "engine/scene/NiMaterialSwapProcessor.h"
#include "engine/scene/NiShadowClickGenerator.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowMap.h"
#include "engine/scene/NiShadowRenderClick.h"
#include "engine/scene/NiVSMShadowTechnique.h"
#include "tests/engine/scene/ShadowTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class ShadowMaterialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        m_renderer = std::make_unique<shadowtest::ShadowRenderer>();
        NiShadowMaterials::Install();
    }
    void TearDown() override
    {
        NiShadowManager::Shutdown();
        NiShadowMaterials::Uninstall();
        m_renderer.reset();
        NiShutdown();
    }

    std::unique_ptr<shadowtest::ShadowRenderer> m_renderer;
};

NiScreenElements* QuadOf(NiRenderClick* click)
{
    auto* viewClick = static_cast<NiViewRenderClick*>(click);
    auto* view = static_cast<NiScreenFillingRenderView*>(
        static_cast<NiRenderView*>(viewClick->GetRenderViews().GetHead()));
    return &view->GetScreenQuad();
}

TEST_F(ShadowMaterialsTest, ManagerMakesOneWriteMaterialPerLightType)
{
    ASSERT_TRUE(NiShadowManager::Initialize());
    const NiRTTI* expected[3] = {&NiDirectionalShadowWriteMaterial::ms_RTTI,
                                 &NiPointShadowWriteMaterial::ms_RTTI, &NiSpotShadowWriteMaterial::ms_RTTI};
    const char* names[3] = {"NiDirShadowWriteMat", "NiPointShadowWriteMat", "NiSpotShadowWriteMat"};
    for (uint32_t light = 0; light < 3; ++light)
    {
        NiMaterial* material = NiShadowManager::GetShadowWriteMaterial(light);
        ASSERT_NE(material, nullptr) << light;
        EXPECT_EQ(material->GetRTTI(), expected[light]);
        EXPECT_STREQ(material->GetName(), names[light]);
        EXPECT_EQ(NiMaterial::GetMaterial(NiFixedString(names[light])), material);
        EXPECT_TRUE(NiFragmentMaterial::IsFragmentMaterial(material));
        NiMaterialNodePtr fragment =
            static_cast<NiFragmentMaterial*>(material)->GetLibraryAt(0)->GetFragmentNode(
                NiFixedString("WriteDepthToColor"));
        ASSERT_NE(fragment, nullptr) << light;
        EXPECT_STREQ(fragment->GetName(), "WriteDepthToColor");
        EXPECT_EQ(NiShadowManager::GetMaterialSwapProcessor(light)->GetMaterial(), material);
    }
}

TEST_F(ShadowMaterialsTest, RegisteredFragmentMaterialIsUsedAndAnotherKindReplaced)
{
    // The manager looks materials up under the class names; a shadow-write material registers
    // under its own short name, so one made earlier is not taken.
    NiMaterialPtr own = new NiDirectionalShadowWriteMaterial(NiCreateDirectionalShadowWriteNodeLibrary());
    NiMaterialPtr plain = new shadowtest::PlainMaterial("NiSpotShadowWriteMaterial");
    ASSERT_TRUE(NiShadowManager::Initialize());
    ASSERT_NE(NiShadowManager::GetShadowWriteMaterial(0), nullptr);
    EXPECT_NE(NiShadowManager::GetShadowWriteMaterial(0), own);
    NiMaterial* spot = NiShadowManager::GetShadowWriteMaterial(2);
    ASSERT_NE(spot, nullptr);
    EXPECT_NE(spot, plain);
    EXPECT_EQ(spot->GetRTTI(), &NiSpotShadowWriteMaterial::ms_RTTI);
}

TEST_F(ShadowMaterialsTest, WithoutServicesTheWriteMaterialsAreMissingAndSwapsPassThrough)
{
    NiShadowMaterials::Uninstall();
    ASSERT_TRUE(NiShadowManager::Initialize());
    for (uint32_t light = 0; light < 3; ++light)
    {
        EXPECT_EQ(NiShadowManager::GetShadowWriteMaterial(light), nullptr);
        ASSERT_NE(NiShadowManager::GetMaterialSwapProcessor(light), nullptr);
        EXPECT_EQ(NiShadowManager::GetMaterialSwapProcessor(light)->GetMaterial(), nullptr);
    }
}

TEST_F(ShadowMaterialsTest, VarianceBlurDrawsIntoTheBlurTextureAndBackIntoTheMap)
{
    ASSERT_TRUE(NiShadowManager::Initialize());
    auto* vsm = static_cast<NiVSMShadowTechnique*>(NiShadowManager::GetActiveShadowTechnique(uint16_t{2}));
    NiShadowMap* map = NiShadowManager::CreateShadowMap(256, 128, vsm->GetTextureFormatPrefs());
    ASSERT_NE(map, nullptr);
    NiShadowClickGenerator* clicks = NiShadowManager::GetActiveClickGenerator();

    vsm->SetBlurKernelSize(6);
    vsm->AppendPostProcessRenderClicks(map, clicks);
    const NiShadowManager::RenderClickList& list = *NiShadowManager::GetRenderClickList();
    ASSERT_EQ(list.GetSize(), 2u);
    EXPECT_FALSE(vsm->GetSettingsChanged());
    ASSERT_NE(vsm->GetBlurMaterial(), nullptr);
    EXPECT_EQ(vsm->GetBlurMaterial()->GetRTTI(), &NiVSMBlurMaterial::ms_RTTI);
    EXPECT_EQ(vsm->GetBlurTextureWidth(), 512.0f);

    NiRenderClick* first = list.GetHead();
    NiRenderClick* second = list.GetTail();
    EXPECT_EQ(first->GetRenderTargetGroup(), vsm->GetBlurRenderTargetGroup());
    EXPECT_EQ(second->GetRenderTargetGroup(), map->GetRenderClick()->GetRenderTargetGroup());
    const NiRect<float>& viewport = first->GetViewport();
    EXPECT_EQ(viewport.m_left, 0.0f);
    EXPECT_EQ(viewport.m_right, 0.5f);
    EXPECT_EQ(viewport.m_top, 1.0f);
    EXPECT_EQ(viewport.m_bottom, 0.75f);

    NiScreenElements* firstQuad = QuadOf(first);
    NiScreenElements* secondQuad = QuadOf(second);
    auto* firstTexturing = static_cast<NiTexturingProperty*>(firstQuad->GetProperty(NiProperty::TEXTURING));
    auto* secondTexturing = static_cast<NiTexturingProperty*>(secondQuad->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(firstTexturing, nullptr);
    ASSERT_NE(secondTexturing, nullptr);
    EXPECT_EQ(firstTexturing->GetApplyMode(), NiTexturingProperty::APPLY_REPLACE);
    EXPECT_EQ(secondTexturing->GetApplyMode(), NiTexturingProperty::APPLY_MODULATE);
    EXPECT_EQ(firstTexturing->GetBaseMap()->GetTexture(), map->GetTexture());
    EXPECT_EQ(secondTexturing->GetBaseMap()->GetTexture(), vsm->GetBlurTexture());
    ASSERT_NE(secondTexturing->GetBaseMap()->GetTextureTransform(), nullptr);
    EXPECT_EQ(secondTexturing->GetBaseMap()->GetTextureTransform()->GetScale().x, 0.5f);
    EXPECT_EQ(secondTexturing->GetBaseMap()->GetTextureTransform()->GetScale().y, -0.25f);
    EXPECT_EQ(firstQuad->GetActiveMaterial(), vsm->GetBlurMaterial());

    // A larger map grows the blur target; cube maps and a kernel of 0 add nothing.
    NiShadowMap* large = NiShadowManager::CreateShadowMap(1024, 1024, vsm->GetTextureFormatPrefs());
    ASSERT_NE(large, nullptr);
    NiRenderedTexture* oldBlur = vsm->GetBlurTexture();
    vsm->AppendPostProcessRenderClicks(large, clicks);
    EXPECT_EQ(vsm->GetBlurTextureWidth(), 1024.0f);
    EXPECT_NE(vsm->GetBlurTexture(), oldBlur);
    EXPECT_EQ(list.GetSize(), 4u);
    vsm->SetBlurKernelSize(0);
    vsm->AppendPostProcessRenderClicks(large, clicks);
    EXPECT_EQ(list.GetSize(), 4u);
    vsm->SetBlurKernelSize(4);
    vsm->SetBlurDisabled(true);
    vsm->AppendPostProcessRenderClicks(large, clicks);
    EXPECT_EQ(list.GetSize(), 4u);
}
} // namespace
