// Render clicks and views: target selection and clears with the background-colour rules, the
// callbacks, per-frame reuse of a view's visible set, and the camera data a view hands over.
#include "engine/core/Ni3DRenderView.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiRenderListProcessor.h"
#include "engine/core/NiViewRenderClick.h"

#include "tests/engine/core/SceneTestObjects.h"
#include "tests/support/TestRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using RenderClickTest = EngineTest;

// Distinct addresses a view can report as visible; nothing in these tests draws them.
struct ClickSlots
{
    alignas(NiGeometry) unsigned char storage[8][sizeof(NiGeometry)] = {};
    NiGeometry& operator[](size_t i) { return *reinterpret_cast<NiGeometry*>(&storage[i]); }
};

class CountingView : public NiRenderView
{
public:
    CountingView(ClickSlots& slots, uint32_t objects) : m_slots(slots), m_objects(objects) {}
    void SetCameraData(const NiRect<float>& viewport) override { m_viewports.push_back(viewport); }
    void CalculateVisibleSet() override
    {
        ++m_calculations;
        for (uint32_t i = 0; i < m_objects; ++i)
        {
            m_kCachedPVGeometry.Add(m_slots[i]);
        }
    }

    ClickSlots& m_slots;
    uint32_t m_objects;
    int m_calculations = 0;
    std::vector<NiRect<float>> m_viewports;
};

// Takes each visible set without drawing it, noting what it was given.
class NotingProcessor : public NiRenderListProcessor
{
public:
    void PreRenderProcessList(const NiVisibleArray* input, NiVisibleArray& output, void* data) override
    {
        m_inputs.push_back(input != nullptr ? input->GetCount() : 0);
        m_data = data;
        output.RemoveAll();
    }
    void PostRenderProcessList(NiVisibleArray& output, void*) override
    {
        m_outputs.push_back(output.GetCount());
    }

    std::vector<uint32_t> m_inputs;
    std::vector<uint32_t> m_outputs;
    void* m_data = nullptr;
};

// A click that only counts its passes.
class PassClick : public NiRenderClick
{
public:
    uint32_t GetNumObjectsDrawn() const override { return 0; }
    float GetCullTime() const override { return 0.0f; }
    float GetRenderTime() const override { return 0.0f; }
    void PerformRendering(int32_t frameNumber) override { m_frames.push_back(frameNumber); }

    std::vector<int32_t> m_frames;
};

const NiColorA kRendererColor(0.1f, 0.2f, 0.3f, 1.0f);
const NiColorA kClickColor(0.9f, 0.8f, 0.7f, 0.5f);

TEST_F(RenderClickTest, NewClicksAndViewsCarryTheirDefaults)
{
    PassClick click;
    EXPECT_TRUE(click.GetActive());
    EXPECT_TRUE(click.GetUseRendererBackgroundColor());
    EXPECT_FALSE(click.GetPersistBackgroundColorToRenderer());
    EXPECT_EQ(click.GetViewport(), NiRect<float>(0, 1, 1, 0));
    EXPECT_EQ(click.GetClearMode(), 0u);
    EXPECT_STREQ(click.GetName(), "Render Click");
    EXPECT_STREQ(NiRenderClick::GetRenderStepName(), "Render Step");
    EXPECT_STREQ(NiRenderClick::GetRenderFrameName(), "Render Frame");
    ClickSlots slots;
    CountingView view(slots, 0);
    EXPECT_STREQ(view.GetName(), "Render View");
    EXPECT_EQ(view.GetLastFrameNumber(), -1);
    EXPECT_NE(NiRenderListProcessor::GetDefaultProcessor(), nullptr);
    EXPECT_STREQ(NiViewRenderClick().GetRTTI()->GetBaseRTTI()->GetName(), "NiRenderClick");
}

struct ColorCase
{
    bool useRenderer;
    bool persist;
    NiColorA clearColor;
    NiColorA colorAfter;
};

TEST_F(RenderClickTest, BackgroundColourRulesAroundTheClear)
{
    const ColorCase cases[] = {
        {true, false, kRendererColor, kRendererColor},
        {false, false, kClickColor, kRendererColor},
        {false, true, kClickColor, kClickColor},
    };
    for (const ColorCase& c : cases)
    {
        for (bool sameTarget : {true, false})
        {
            TestRenderer renderer;
            renderer.SetBackgroundColor(kRendererColor);
            ASSERT_TRUE(renderer.BeginFrame());
            ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
            NiRenderTargetGroupPtr other =
                NiRenderTargetGroup::Create(&renderer, nullptr, renderer.CreateColorBuffer(64, 64));
            PassClick click;
            click.SetUseRendererBackgroundColor(c.useRenderer);
            click.SetPersistBackgroundColorToRenderer(c.persist);
            click.SetBackgroundColor(kClickColor);
            click.SetClearMode(NiRenderer::CLEAR_BACKBUFFER);
            if (!sameTarget)
            {
                click.SetRenderTargetGroup(other);
            }
            click.Render(1);
            ASSERT_EQ(renderer.GetClears().size(), 1u);
            EXPECT_EQ(renderer.GetClears()[0].second, c.clearColor);
            NiColorA after;
            renderer.GetBackgroundColor(after);
            EXPECT_EQ(after, c.colorAfter);
            EXPECT_EQ(renderer.GetCurrentRenderTargetGroup(), sameTarget
                                                                  ? renderer.GetDefaultRenderTargetGroup()
                                                                  : static_cast<NiRenderTargetGroup*>(other));
            EXPECT_EQ(click.m_frames, std::vector<int32_t>{1});
            renderer.EndUsingRenderTargetGroup();
        }
    }
}

TEST_F(RenderClickTest, TheCurrentTargetWithoutAClearModeIsLeftAlone)
{
    TestRenderer renderer;
    renderer.SetBackgroundColor(kRendererColor);
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
    renderer.GetLog().Clear();
    PassClick click;
    click.SetUseRendererBackgroundColor(false);
    click.SetPersistBackgroundColorToRenderer(true);
    click.SetBackgroundColor(kClickColor);
    click.Render(3);
    EXPECT_TRUE(renderer.GetClears().empty());
    NiColorA after;
    renderer.GetBackgroundColor(after);
    EXPECT_EQ(after, kRendererColor);
    EXPECT_TRUE(renderer.GetLog().GetCalls().empty());
    EXPECT_EQ(click.m_frames.size(), 1u);
}

TEST_F(RenderClickTest, ClearingTheCurrentTargetUsesTheClickViewport)
{
    TestRenderer renderer(640, 480);
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
    renderer.GetLog().Clear();
    PassClick click;
    click.SetViewport(NiRect<float>(0.5f, 1.0f, 0.5f, 0.0f));
    click.SetClearMode(NiRenderer::CLEAR_BACKBUFFER | NiRenderer::CLEAR_ZBUFFER);
    click.Render(0);
    const std::vector<std::string> clears = renderer.GetLog().Find("Clear");
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0], "Clear(1, {320 240 640 480}, 0x3, 0xFF000000, 1, 0)");
}

TEST_F(RenderClickTest, SwitchingTargetsEndsTheCurrentGroupFirst)
{
    TestRenderer renderer;
    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
    NiRenderTargetGroupPtr other =
        NiRenderTargetGroup::Create(&renderer, nullptr, renderer.CreateColorBuffer(32, 32));
    renderer.GetLog().Clear();
    PassClick click;
    click.SetRenderTargetGroup(other);
    click.Render(0);
    EXPECT_EQ(renderer.GetRendererLockDepth(), 1u);
    EXPECT_EQ(renderer.GetCurrentRenderTargetGroup(), other);
    EXPECT_EQ(renderer.GetLog().GetNames(),
              (std::vector<std::string>{"SetRenderTarget", "SetDepthStencilSurface"}));

    // Back to the default group with no clear: it is begun again, nothing is cleared.
    PassClick back;
    back.Render(0);
    EXPECT_EQ(renderer.GetCurrentRenderTargetGroup(), renderer.GetDefaultRenderTargetGroup());
    EXPECT_TRUE(renderer.GetClears().empty());
    EXPECT_TRUE(renderer.EndUsingRenderTargetGroup());
    EXPECT_EQ(renderer.GetRendererLockDepth(), 0u);
}

bool Refuse(NiRenderClick*, void* data)
{
    ++*static_cast<int*>(data);
    return false;
}

bool Accept(NiRenderClick*, void* data)
{
    static_cast<std::vector<std::string>*>(data)->push_back("pre");
    return true;
}

void After(NiRenderClick*, void* data)
{
    static_cast<std::vector<std::string>*>(data)->push_back("post");
}

TEST_F(RenderClickTest, ARefusingPreCallbackSkipsTheWholePass)
{
    TestRenderer renderer;
    ASSERT_TRUE(renderer.BeginFrame());
    int refusals = 0;
    std::vector<std::string> order;
    PassClick click;
    click.SetClearMode(NiRenderer::CLEAR_ALL);
    click.SetPreProcessingCallbackFunc(&Refuse, &refusals);
    click.SetPostProcessingCallbackFunc(&After, &order);
    click.Render(0);
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(click.m_frames.empty());
    EXPECT_TRUE(order.empty());
    EXPECT_FALSE(renderer.IsRenderTargetGroupActive());

    click.SetPreProcessingCallbackFunc(&Accept, &order);
    click.Render(4);
    EXPECT_EQ(order, (std::vector<std::string>{"pre", "post"}));
    EXPECT_EQ(click.m_frames, std::vector<int32_t>{4});
    EXPECT_TRUE(renderer.IsRenderTargetGroupActive());
    renderer.EndUsingRenderTargetGroup();
}

TEST_F(RenderClickTest, ClicksSharingAViewInOneFrameCalculateItOnce)
{
    TestRenderer renderer;
    ClickSlots slots;
    NiPointer<CountingView> view = new CountingView(slots, 3);
    NiPointer<NotingProcessor> processor = new NotingProcessor;
    int data = 0;
    NiViewRenderClickPtr first = new NiViewRenderClick;
    NiViewRenderClickPtr second = new NiViewRenderClick;
    for (NiViewRenderClick* click : {first.operator->(), second.operator->()})
    {
        click->AppendRenderView(view);
        click->SetProcessor(processor);
        click->SetProcessorData(&data);
    }
    first->PerformRendering(7);
    second->PerformRendering(7);
    EXPECT_EQ(view->m_calculations, 1);
    EXPECT_EQ(first->GetNumObjectsDrawn(), 3u);
    EXPECT_EQ(second->GetNumObjectsDrawn(), 3u);
    EXPECT_EQ(processor->m_inputs, (std::vector<uint32_t>{3, 3}));
    EXPECT_EQ(processor->m_outputs, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(processor->m_data, &data);
    EXPECT_EQ(view->GetLastFrameNumber(), 7);
    EXPECT_GE(first->GetCullTime(), 0.0f);
    EXPECT_GE(second->GetRenderTime(), 0.0f);

    first->PerformRendering(8);
    EXPECT_EQ(view->m_calculations, 2);
    // The set was emptied before it was calculated again.
    EXPECT_EQ(view->GetVisibleSet().GetCount(), 3u);
}

TEST_F(RenderClickTest, FrameMinusOneRecalculatesEveryTime)
{
    TestRenderer renderer;
    ClickSlots slots;
    NiPointer<CountingView> view = new CountingView(slots, 2);
    NiViewRenderClickPtr click = new NiViewRenderClick;
    click->AppendRenderView(view);
    click->SetProcessor(new NotingProcessor);
    click->PerformRendering(-1);
    click->PerformRendering(-1);
    EXPECT_EQ(view->m_calculations, 2);
    EXPECT_EQ(click->GetNumObjectsDrawn(), 2u);
}

TEST_F(RenderClickTest, AClickWithoutViewsKeepsItsStatistics)
{
    TestRenderer renderer;
    ClickSlots slots;
    NiPointer<CountingView> view = new CountingView(slots, 4);
    NiViewRenderClickPtr click = new NiViewRenderClick;
    click->SetProcessor(new NotingProcessor);
    click->AppendRenderView(view);
    click->PerformRendering(1);
    click->RemoveAllRenderViews();
    click->PerformRendering(2);
    EXPECT_EQ(click->GetNumObjectsDrawn(), 4u);
    EXPECT_EQ(view->m_calculations, 1);
}

TEST_F(RenderClickTest, ViewsGetTheClickViewportInListOrder)
{
    TestRenderer renderer;
    ClickSlots slots;
    NiPointer<CountingView> a = new CountingView(slots, 1);
    NiPointer<CountingView> b = new CountingView(slots, 2);
    NiViewRenderClickPtr click = new NiViewRenderClick;
    click->SetProcessor(new NotingProcessor);
    click->AppendRenderView(b);
    click->PrependRenderView(a);
    const NiRect<float> port(0.25f, 0.75f, 0.75f, 0.25f);
    click->SetViewport(port);
    click->Render(1);
    ASSERT_EQ(a->m_viewports.size(), 1u);
    EXPECT_EQ(a->m_viewports[0], port);
    EXPECT_EQ(b->m_viewports[0], port);
    EXPECT_EQ(click->GetNumObjectsDrawn(), 3u);
}

TEST_F(RenderClickTest, A3DViewPassesTheCameraOrTheClickViewport)
{
    TestRenderer renderer;
    NiCameraPtr camera = new NiCamera;
    camera->SetViewPort(NiRect<float>(0, 0.5f, 0.5f, 0));
    camera->SetTranslate(NiPoint3(0, 0, 5));
    camera->Update(0.0f);
    Ni3DRenderViewPtr view = new Ni3DRenderView(camera, nullptr);
    const NiRect<float> clickPort(0.5f, 1, 1, 0.5f);

    // No frame open: nothing reaches the renderer.
    view->SetCameraData(clickPort);
    EXPECT_TRUE(renderer.GetCameraRecords().empty());

    ASSERT_TRUE(renderer.BeginFrame());
    ASSERT_TRUE(renderer.BeginUsingRenderTargetGroup(renderer.GetDefaultRenderTargetGroup(), 0));
    view->SetCameraData(clickPort);
    view->SetAlwaysUseCameraViewport(false);
    view->SetCameraData(clickPort);
    ASSERT_EQ(renderer.GetCameraRecords().size(), 2u);
    EXPECT_EQ(renderer.GetCameraRecords()[0].viewport, camera->GetViewPort());
    EXPECT_EQ(renderer.GetCameraRecords()[1].viewport, clickPort);
    EXPECT_EQ(renderer.GetCameraRecords()[1].location, NiPoint3(0, 0, 5));

    Ni3DRenderViewPtr screen = new Ni3DRenderView(nullptr, nullptr);
    screen->SetCameraData(clickPort);
    ASSERT_EQ(renderer.GetScreenSpaceViewports().size(), 1u);
    EXPECT_EQ(*renderer.GetScreenSpaceViewports()[0], clickPort);
    renderer.EndUsingRenderTargetGroup();
}

TEST_F(RenderClickTest, A3DViewCullsEachSceneWithItsCamera)
{
    TestRenderer renderer;
    NiCameraPtr camera = new NiCamera;
    camera->SetViewFrustum(NiFrustum(-1, 1, 1, -1, 1, 100));
    camera->Update(0.0f);

    struct CountingCuller : NiCullingProcess
    {
        CountingCuller() : NiCullingProcess(nullptr) {}
        void Cull(NiCamera* cullCamera, NiAVObject* scene, NiVisibleArray* visibleSet) override
        {
            scenes.push_back(scene);
            sets.push_back(visibleSet);
            NiCullingProcess::Cull(cullCamera, scene, visibleSet);
        }
        std::vector<NiAVObject*> scenes;
        std::vector<NiVisibleArray*> sets;
    };
    NiPointer<CountingCuller> culler = new CountingCuller;
    Ni3DRenderViewPtr view = new Ni3DRenderView(camera, culler);
    NiNodePtr first = new NiNode;
    NiNodePtr second = new NiNode;
    view->AppendScene(first);
    view->AppendScene(second);
    view->RemoveScene(first);
    view->PrependScene(first);
    view->CalculateVisibleSet();
    EXPECT_EQ(culler->scenes, (std::vector<NiAVObject*>{first, second}));
    EXPECT_EQ(culler->sets[0], &view->GetVisibleSet());
    view->RemoveAllScenes();
    EXPECT_TRUE(view->GetScenes().IsEmpty());
}
} // namespace
