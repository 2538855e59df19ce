// Screen-filling views: the shared unit quad and its lifetime, one quad drawn per pass with
// screen-space camera data, and the quad's properties and effects brought up to date on request.
#include "engine/core/NiScreenFillingRenderView.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiViewRenderClick.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using ScreenFillingRenderViewTest = EngineTest;

std::vector<NiDynamicEffect*> Lights(const NiDynamicEffectState* state)
{
    std::vector<NiDynamicEffect*> lights;
    for (const NiDynamicEffectState::ListItem* item = state != nullptr ? state->GetLights() : nullptr;
         item != nullptr; item = item->m_pNext)
    {
        lights.push_back(item->m_pkEffect);
    }
    return lights;
}

TEST_F(ScreenFillingRenderViewTest, AClickDrawsTheOneQuadWithScreenSpaceCameraData)
{
    TestRenderer renderer(640, 480);
    NiScreenFillingRenderViewPtr view = new NiScreenFillingRenderView;
    NiViewRenderClickPtr click = new NiViewRenderClick;
    click->AppendRenderView(view);
    click->SetViewport(NiRect<float>(0.25f, 0.75f, 1.0f, 0.5f));
    ASSERT_TRUE(renderer.BeginFrame());
    click->Render(1);
    click->Render(2);

    ASSERT_EQ(renderer.GetDraws().size(), 2u);
    for (const TestRenderer::DrawRecord& draw : renderer.GetDraws())
    {
        EXPECT_EQ(draw.kind, "TriShape");
        EXPECT_EQ(draw.object, &view->GetScreenQuad());
    }
    EXPECT_EQ(click->GetNumObjectsDrawn(), 1u);
    ASSERT_EQ(renderer.GetScreenSpaceViewports().size(), 2u);
    EXPECT_EQ(renderer.GetScreenSpaceViewports()[0], NiRect<float>(0.25f, 0.75f, 1.0f, 0.5f));
    EXPECT_TRUE(renderer.GetCameraRecords().empty());
    EXPECT_EQ(view->GetVisibleSet().GetCount(), 1u);
    EXPECT_STREQ(view->GetRTTI()->GetName(), "NiScreenFillingRenderView");
    renderer.EndUsingRenderTargetGroup();
}

TEST_F(ScreenFillingRenderViewTest, OutsideAFrameNoCameraDataIsPassed)
{
    TestRenderer renderer;
    NiScreenFillingRenderViewPtr view = new NiScreenFillingRenderView;
    view->SetCameraData(NiRect<float>(0, 1, 1, 0));
    EXPECT_TRUE(renderer.GetScreenSpaceViewports().empty());
}

TEST_F(ScreenFillingRenderViewTest, TheSharedQuadCoversTheUnitSquare)
{
    NiScreenFillingRenderViewPtr view = new NiScreenFillingRenderView;
    NiScreenElementsData* data = view->GetScreenQuad().GetScreenElementsData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data, NiScreenFillingRenderView::GetSharedQuadData());
    EXPECT_EQ(data->GetNumPolygons(), 1);
    EXPECT_EQ(data->GetColors(), nullptr);
    EXPECT_EQ(data->GetTextureSets(), 1);
    float left = -1;
    float top = -1;
    float width = -1;
    float height = -1;
    ASSERT_TRUE(data->GetRectangle(0, left, top, width, height));
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(top, 0.0f);
    EXPECT_EQ(width, 1.0f);
    EXPECT_EQ(height, 1.0f);
    NiPoint2 t[4];
    ASSERT_TRUE(data->GetTextures(0, 0, t[0], t[1], t[2], t[3]));
    EXPECT_EQ(t[0], NiPoint2(0, 0));
    EXPECT_EQ(t[1], NiPoint2(0, 1));
    EXPECT_EQ(t[2], NiPoint2(1, 1));
    EXPECT_EQ(t[3], NiPoint2(1, 0));
    EXPECT_EQ(data->GetVertexGrowBy(), 4);
    EXPECT_EQ(data->GetIndexGrowBy(), 6);
    // The quad was updated once: its world bound covers the square.
    EXPECT_EQ(view->GetScreenQuad().GetWorldBound().GetCenter(), NiPoint3(0.5f, 0.5f, 0.0f));
}

TEST_F(ScreenFillingRenderViewTest, TheLastViewDestroyedEmptiesTheSharedSlot)
{
    NiScreenFillingRenderViewPtr first = new NiScreenFillingRenderView;
    NiScreenFillingRenderViewPtr second = new NiScreenFillingRenderView;
    EXPECT_EQ(NiScreenFillingRenderView::GetLiveViewCount(), 2);
    EXPECT_EQ(first->GetScreenQuad().GetModelData(), second->GetScreenQuad().GetModelData());
    EXPECT_NE(&first->GetScreenQuad(), &second->GetScreenQuad());

    // A quad kept elsewhere keeps the data alive after the slot is emptied.
    NiScreenElementsPtr kept = &second->GetScreenQuad();
    first = nullptr;
    EXPECT_NE(NiScreenFillingRenderView::GetSharedQuadData(), nullptr);
    second = nullptr;
    EXPECT_EQ(NiScreenFillingRenderView::GetSharedQuadData(), nullptr);
    EXPECT_EQ(NiScreenFillingRenderView::GetLiveViewCount(), 0);
    ASSERT_NE(kept->GetScreenElementsData(), nullptr);
    EXPECT_TRUE(kept->GetScreenElementsData()->IsValid(0));

    NiScreenFillingRenderViewPtr third = new NiScreenFillingRenderView;
    EXPECT_NE(NiScreenFillingRenderView::GetSharedQuadData(), nullptr);
    EXPECT_NE(third->GetScreenQuad().GetModelData(), kept->GetModelData());
}

TEST_F(ScreenFillingRenderViewTest, PropertiesReachTheQuadWhenMarkedChanged)
{
    NiScreenFillingRenderViewPtr view = new NiScreenFillingRenderView;
    NiPointer<NiAlphaProperty> alpha = new NiAlphaProperty;
    view->GetScreenQuad().AttachProperty(alpha);
    view->CalculateVisibleSet();
    NiPropertyStatePtr before = view->GetScreenQuad().GetPropertyState();
    EXPECT_TRUE(before == nullptr || before->GetProperty(NiProperty::ALPHA) != alpha);

    view->SetPropertiesChanged(true);
    view->CalculateVisibleSet();
    EXPECT_FALSE(view->GetPropertiesChanged());
    NiPropertyStatePtr after = view->GetScreenQuad().GetPropertyState();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetProperty(NiProperty::ALPHA), alpha);
    // Each pass appends the quad once more to the set the click empties between frames.
    EXPECT_EQ(view->GetVisibleSet().GetCount(), 2u);
}

TEST_F(ScreenFillingRenderViewTest, TheEffectListReplacesTheQuadEffects)
{
    NiScreenFillingRenderViewPtr view = new NiScreenFillingRenderView;
    NiPointer<NiPointLight> a = new NiPointLight;
    NiPointer<NiPointLight> b = new NiPointLight;
    view->AppendEffect(a);
    view->AppendEffect(b);
    view->CalculateVisibleSet();
    EXPECT_EQ(view->GetScreenQuad().GetEffectState(), nullptr);

    view->SetEffectsChanged(true);
    view->CalculateVisibleSet();
    EXPECT_FALSE(view->GetEffectsChanged());
    EXPECT_EQ(view->GetScreenQuad().GetEffectState(), view->GetEffectState());
    std::vector<NiDynamicEffect*> lights = Lights(view->GetScreenQuad().GetEffectState());
    EXPECT_EQ(lights.size(), 2u);

    // An effect taken off the list stops reaching the quad.
    view->RemoveEffect(a);
    view->SetEffectsChanged(true);
    view->CalculateVisibleSet();
    EXPECT_EQ(Lights(view->GetScreenQuad().GetEffectState()), std::vector<NiDynamicEffect*>{b});

    view->RemoveAllEffects();
    view->SetEffectsChanged(true);
    view->CalculateVisibleSet();
    EXPECT_EQ(view->GetScreenQuad().GetEffectState(), nullptr);
}

TEST_F(ScreenFillingRenderViewTest, ViewsMadeAndDroppedOnTwoThreadsAlwaysHoldLiveData)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
    {
        threads.emplace_back(
            []
            {
                for (int i = 0; i < 300; ++i)
                {
                    NiScreenFillingRenderViewPtr view = new NiScreenFillingRenderView;
                    NiScreenElementsData* data = view->GetScreenQuad().GetScreenElementsData();
                    ASSERT_NE(data, nullptr);
                    ASSERT_TRUE(data->IsValid(0));
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(NiScreenFillingRenderView::GetLiveViewCount(), 0);
    EXPECT_EQ(NiScreenFillingRenderView::GetSharedQuadData(), nullptr);
}
} // namespace
