// The fades and the death filter over the recording renderer with the game's effects manager: the
// colour curves along update steps, the frozen picture and the live scene, the post-process let go
// at the stop and the viewport event dropped at the shutdown, the fade to death handing over to
// the death effect only when it ends by itself, and the death filter's shrinking scene target,
// pass and debug thumbnails.
#include "GameEffectsTestKit.h"

#include "core/events/Event.h"
#include "effects/game/QMDeathEffect.h"
#include "effects/game/QMFadeEffect.h"
#include "effects/game/QMFadeEffectDefinition.h"
#include "effects/manager/EffectsManager.h"
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "engine/scene/NiSceneLibrary.h"
#include "render/world/QMPlayerEffectDefinitions.h"
#include "render/world/QMWorldViewer.h"
#include "tests/support/TestRenderer.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace screeneffects
{
using effectkit::GameEffectsTest;

// Refuses render-target textures wider than the limit, as a renderer refuses sizes beyond its own.
class SizeLimitedRenderer final : public TestRenderer
{
public:
    SizeLimitedRenderer(uint32_t width, uint32_t height) : TestRenderer(width, height) {}
    bool CreateRenderedTextureRendererData(NiRenderedTexture* texture, uint32_t option) override
    {
        const bool made = TestRenderer::CreateRenderedTextureRendererData(texture, option);
        return made && texture->GetWidth() <= widthLimit;
    }
    uint32_t widthLimit = 1u << 20;
};

// The event subscriptions the effects make through the world viewer's shell.
class HandlerShell final : public IWorldViewerShell
{
public:
    void AddEventHandler(uint32_t id, BaseProcessorObj* handler) override { handlers.insert({id, handler}); }
    void RemoveEventHandler(uint32_t id, BaseProcessorObj* handler) override
    {
        handlers.erase({id, handler});
    }
    std::set<std::pair<uint32_t, BaseProcessorObj*>> handlers;
};

// The world viewer's player, and the effects it asks for (made by the game's playback).
class PlayerWorld final : public IWorldViewerWorld
{
public:
    std::shared_ptr<IQMObject> GetPlayer() override { return player; }
    std::shared_ptr<IQMObject> player;
};

class RecordingViewerEffects final : public IWorldViewerEffects
{
public:
    bool CreateEffectFromDefinition(const std::shared_ptr<IQMObject>& object,
                                    const std::shared_ptr<IQMEffectDefinition>& definition,
                                    std::shared_ptr<IQMEffect>& effect) override
    {
        kinds.push_back(definition->GetType());
        return CreateAndRegisterEffect(*definition, object.get(), effect);
    }
    std::vector<int32_t> kinds;
};

class QMScreenEffectsTest : public GameEffectsTest
{
protected:
    void SetUp() override
    {
        GameEffectsTest::SetUp();
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        m_renderer = new SizeLimitedRenderer(kWidth, kHeight);
        // Targets of any size, as the OpenGL device takes them.
        m_renderer->SetFlags(NiRenderer::CAPS_NONPOW2_TEXT);
        InitializeEffects();
    }
    void TearDown() override
    {
        GameEffectsTest::TearDown();
        ShutdownEffects();
        m_renderer = nullptr;
        NiShutdown();
    }

    PostProcessEffectsManager* Chain() const
    {
        return GetGameEffectsManager()->GetPostProcessEffectsManager();
    }
    // One frame through the chain: the world's group begun, every active effect drawn.
    void DrawFrame()
    {
        ASSERT_TRUE(m_renderer->BeginFrame());
        Chain()->BeginFrame();
        Chain()->RenderEffects(nullptr);
        if (m_renderer->IsRenderTargetGroupActive())
            m_renderer->EndUsingRenderTargetGroup();
        EXPECT_TRUE(m_renderer->EndFrame());
        EXPECT_TRUE(m_renderer->DisplayFrame());
    }
    // A started fade of the kind, registered, with its pass built by one frame.
    std::shared_ptr<QMFadeEffect> StartedFade(int32_t kind)
    {
        QMFadeEffectDefinition definition(kind);
        std::shared_ptr<IQMEffect> effect;
        EXPECT_TRUE(CreateAndRegisterEffect(definition, nullptr, effect));
        auto fade = std::dynamic_pointer_cast<QMFadeEffect>(effect);
        EXPECT_NE(fade, nullptr);
        if (fade == nullptr)
            return nullptr;
        EXPECT_TRUE(fade->Start());
        DrawFrame();
        return fade;
    }
    static NiColorA QuadColour(const QMScreenFilterPostProcessEffect& effect, int32_t polygon = 0)
    {
        NiColorA corners[4];
        const NiScreenElementsData* data = effect.GetPassQuad()->GetScreenElementsData();
        EXPECT_TRUE(data->GetColors(polygon, corners[0], corners[1], corners[2], corners[3]));
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(corners[i], corners[0]) << "corner " << i;
        return corners[0];
    }

    static constexpr uint32_t kWidth = 256;
    static constexpr uint32_t kHeight = 128;
    HandlerShell m_shell;
    ScopedService<IWorldViewerShell> m_shellSlot{&m_shell};
    NiPointer<SizeLimitedRenderer> m_renderer;
};

NiTexture* BaseTexture(const NiTexturingProperty* texturing)
{
    return texturing->GetBaseMap() != nullptr ? texturing->GetBaseMap()->GetTexture() : nullptr;
}

void ExpectColour(const NiColorA& actual, const NiColorA& expected, const std::string& what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

TEST_F(QMScreenEffectsTest, FadesFollowTheirCurvesAlongTheUpdateSteps)
{
    const struct
    {
        const char* title;
        int32_t kind;
        std::vector<float> steps;
        NiColorA colour;
        bool finished;
    } cases[] = {
        {"to black, half way", 0, {0.4f, 0.4f}, NiColorA(0.0f, 0.0f, 0.0f, 0.5f), false},
        {"to white, half way", 1, {0.8f}, NiColorA(1.0f, 1.0f, 1.0f, 0.5f), false},
        {"flash, a quarter gone", 2, {0.1f}, NiColorA(1.0f, 1.0f, 1.0f, 0.75f), false},
        {"white then black, half way to black", 3, {1.0f, 1.3f}, NiColorA(0.5f, 0.5f, 0.5f, 1.0f), false},
        // The colour is set only once the clock is past the first keyframe.
        {"no time yet", 0, {0.0f}, NiColorA(0.0f, 0.0f, 0.0f, 0.0f), false},
        // Jumping past every keyframe finishes without setting the last colour.
        {"past the end at once", 3, {1.0f, 5.0f}, NiColorA(1.0f, 1.0f, 1.0f, 0.625f), true},
        // The quad's colour starts transparent: a flash passed at once never shows.
        {"flash over at once", 2, {0.5f}, NiColorA(0.0f, 0.0f, 0.0f, 0.0f), true},
    };
    for (const auto& c : cases)
    {
        const std::shared_ptr<QMFadeEffect> fade = StartedFade(c.kind);
        ASSERT_NE(fade, nullptr) << c.title;
        QMFadePostProcessEffect* const post = fade->GetPostProcess();
        ASSERT_NE(post, nullptr) << c.title;
        ASSERT_NE(post->GetPassQuad(), nullptr) << c.title;
        EXPECT_EQ(post->UsesSnapshot(), c.kind != 2) << c.title;
        for (const float step : c.steps)
            EXPECT_TRUE(fade->Update(step));
        EXPECT_EQ(fade->IsFinished(), c.finished) << c.title;
        ExpectColour(QuadColour(*post, post->GetPolygon()), c.colour, c.title);
        ClearActiveEffects();
        Chain()->Update(0);
        EXPECT_EQ(Chain()->GetEffectCount(), 0u) << c.title;
    }
}

TEST_F(QMScreenEffectsTest, AKindOutsideTheCurvesFinishesAtItsFirstUpdate)
{
    for (const int32_t kind : {-1, 4, 255})
    {
        QMFadeEffect fade;
        EXPECT_FALSE(fade.SetKind(kind));
        EXPECT_EQ(fade.GetKind(), 0) << "the old kind stays";
        EXPECT_TRUE(fade.GetKeyframes().empty());
        EXPECT_TRUE(fade.Update(0.001f));
        EXPECT_TRUE(fade.IsFinished()) << kind;
    }
}

TEST_F(QMScreenEffectsTest, WithoutTheEffectsManagerAFadeOnlyRunsItsClock)
{
    ShutdownEffects();
    QMFadeEffect fade;
    ASSERT_TRUE(fade.SetKind(1));
    EXPECT_TRUE(fade.Initialize(QMFadeEffectDefinition(1)));
    EXPECT_EQ(fade.GetPostProcess(), nullptr);
    EXPECT_FALSE(fade.Start());
    EXPECT_FALSE(fade.Stop());
    EXPECT_FALSE(fade.IsFinished());
    EXPECT_TRUE(fade.Update(1.0f));
    EXPECT_FALSE(fade.IsFinished());
    EXPECT_TRUE(fade.Update(1.0f));
    EXPECT_TRUE(fade.IsFinished());
    InitializeEffects();
}

TEST_F(QMScreenEffectsTest, TheStopLetsThePostProcessGoAndTheShutdownDropsTheViewportEvent)
{
    const std::shared_ptr<QMFadeEffect> fade = StartedFade(0);
    ASSERT_NE(fade, nullptr);
    const std::pair<uint32_t, BaseProcessorObj*> subscription{kViewportChangedEventId, fade.get()};
    EXPECT_EQ(m_shell.handlers.count(subscription), 1u);
    EXPECT_EQ(Chain()->GetEffectCount(), 1u);
    EXPECT_TRUE(fade->Stop());
    EXPECT_TRUE(fade->IsFinished());
    EXPECT_EQ(fade->GetPostProcess(), nullptr);
    // The chain destroys the stopped post-process; the fade points at nothing any more, so a
    // viewport change after it (a resized window after a death) touches nothing.
    Chain()->Update(16);
    EXPECT_EQ(Chain()->GetEffectCount(), 0u);
    Event changed(kViewportChangedEventId);
    fade->HandleEvent(changed);
    EXPECT_TRUE(fade->Shutdown() == false) << "nothing left to stop";
    EXPECT_EQ(m_shell.handlers.count(subscription), 0u);
}

TEST_F(QMScreenEffectsTest, TheFrozenPictureIsTakenOnceAndAgainAfterADeviceReset)
{
    const std::shared_ptr<QMFadeEffect> fade = StartedFade(3);
    ASSERT_NE(fade, nullptr);
    QMFadePostProcessEffect* const post = fade->GetPostProcess();
    NiTexture* const first = post->GetSnapshot();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetWidth(), kWidth);
    EXPECT_EQ(first->GetHeight(), kHeight);
    const auto* texturing =
        NiDynamicCast(NiTexturingProperty, post->GetPassQuad()->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(BaseTexture(texturing), first);
    // Over the whole window without a world viewer: the rectangle and its texture coordinates.
    float left = -1.0f;
    float top = -1.0f;
    float width = -1.0f;
    float height = -1.0f;
    ASSERT_TRUE(post->GetPassQuad()->GetScreenElementsData()->GetRectangle(post->GetPolygon(), left, top,
                                                                           width, height));
    EXPECT_EQ(std::make_tuple(left, top, width, height), std::make_tuple(0.0f, 0.0f, 1.0f, 1.0f));
    DrawFrame();
    EXPECT_EQ(post->GetSnapshot(), first) << "frozen at the first drawn frame";

    fade->Update(2.0f);
    Chain()->OnDeviceReset();
    EXPECT_EQ(post->GetSnapshot(), nullptr);
    EXPECT_EQ(post->GetPassQuad(), nullptr);
    DrawFrame();
    ASSERT_NE(post->GetPassQuad(), nullptr) << "the pass is built again";
    EXPECT_NE(post->GetSnapshot(), nullptr);
    fade->Update(0.3f);
    ExpectColour(QuadColour(*post, post->GetPolygon()), NiColorA(0.5f, 0.5f, 0.5f, 1.0f), "after the reset");
}

TEST_F(QMScreenEffectsTest, TheFlashDrawsTheLiveSceneFromItsTarget)
{
    const std::shared_ptr<QMFadeEffect> fade = StartedFade(2);
    ASSERT_NE(fade, nullptr);
    QMFadePostProcessEffect* const post = fade->GetPostProcess();
    EXPECT_EQ(post->GetSnapshot(), nullptr);
    const auto* texturing =
        NiDynamicCast(NiTexturingProperty, post->GetPassQuad()->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(BaseTexture(texturing), post->GetRenderTexture());
    EXPECT_EQ(post->GetSceneDivisor(), 1u);
}

TEST_F(QMScreenEffectsTest, TheFadeToDeathHandsOverOnlyWhenItEndsByItself)
{
    HandlerShell shell;
    PlayerWorld viewerWorld;
    viewerWorld.player = std::make_shared<QMObject>();
    RecordingViewerEffects viewerEffects;
    ScopedService<IWorldViewerWorld> worldSlot(&viewerWorld);
    ScopedService<IWorldViewerEffects> effectsSlot(&viewerEffects);
    QMWorldViewer* const viewer = CreateWorldViewer();
    ASSERT_NE(viewer, nullptr);

    // Stopped early (the player came back to life): no death effect.
    viewer->StartFadeToDeathEffect();
    ASSERT_NE(std::dynamic_pointer_cast<QMFadeToDeathEffect>(viewer->GetFadeToDeathEffect()), nullptr);
    TickActiveEffects(0.5f);
    viewer->StopDeathEffects();
    TickActiveEffects(0.1f);
    EXPECT_EQ(viewerEffects.kinds, (std::vector<int32_t>{kEffectKindFade}));
    EXPECT_EQ(viewer->GetDeathEffect(), nullptr);
    EXPECT_EQ(GetActiveEffectCount(), 0u);

    // Run to its end: the death effect follows, its filter in the chain and running.
    viewer->StartFadeToDeathEffect();
    TickActiveEffects(1.0f);
    TickActiveEffects(0.7f);
    EXPECT_EQ(viewerEffects.kinds,
              (std::vector<int32_t>{kEffectKindFade, kEffectKindFade, kEffectKindDeath}));
    const auto death = std::dynamic_pointer_cast<QMDeathEffect>(viewer->GetDeathEffect());
    ASSERT_NE(death, nullptr);
    ASSERT_NE(death->GetPostProcess(), nullptr);
    EXPECT_TRUE(death->GetPostProcess()->IsActive());
    Chain()->Update(16);
    EXPECT_EQ(Chain()->GetEffectCount(), 1u) << "the fade's post-process went, the death filter's stays";

    // Resurrected: the death filter stops and leaves the chain.
    viewer->StopDeathEffects();
    TickActiveEffects(0.1f);
    Chain()->Update(16);
    EXPECT_EQ(Chain()->GetEffectCount(), 0u);
    DestroyWorldViewer();
}

TEST_F(QMScreenEffectsTest, TheDeathFilterShrinksItsSceneTargetUntilTheRendererTakesIt)
{
    const struct
    {
        uint32_t widthLimit;
        uint32_t divisor;
        uint32_t width;
        uint32_t height;
    } cases[] = {
        {kWidth, 1, kWidth, kHeight},
        {kWidth - 1, 2, kWidth / 2, kHeight / 2},
        {100, 3, kWidth / 3, kHeight / 3},
        // Nothing down to 1 x 1: no target, and the filter draws nothing.
        {0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        m_renderer->widthLimit = c.widthLimit;
        QMDeathPostProcessEffectPtr death = new QMDeathPostProcessEffect;
        EXPECT_TRUE(death->Initialize());
        EXPECT_EQ(death->GetSceneDivisor(), c.divisor) << c.widthLimit;
        EXPECT_EQ(TextureWidth(death->GetSceneTarget()), c.width) << c.widthLimit;
        EXPECT_EQ(TextureHeight(death->GetSceneTarget()), c.height) << c.widthLimit;
        EXPECT_EQ(death->GetRenderTexture(), death->GetSceneTarget().textures[0]);
        death->Start(0.0f, false);
        Chain()->AddEffect(death);
        DrawFrame();
        // The pass covers the whole destination whatever the target's size.
        ASSERT_NE(death->GetPassQuad(), nullptr);
        float left = -1.0f;
        float top = -1.0f;
        float width = -1.0f;
        float height = -1.0f;
        death->GetPassQuad()->GetScreenElementsData()->GetRectangle(0, left, top, width, height);
        EXPECT_EQ(std::make_tuple(left, top, width, height), std::make_tuple(0.0f, 0.0f, 1.0f, 1.0f));
        Chain()->RemoveAllEffects();
    }
}

TEST_F(QMScreenEffectsTest, TheDeathPassCarriesTheGreyWeightsAndTheThumbnailsShowTheTargets)
{
    QMDeathEffect effect;
    EXPECT_TRUE(effect.Initialize(QMDeathEffectDefinition()));
    QMDeathPostProcessEffect* const post = effect.GetPostProcess();
    ASSERT_NE(post, nullptr);
    EXPECT_FALSE(post->IsActive());
    EXPECT_EQ(Chain()->GetEffectCount(), 1u);
    EXPECT_TRUE(effect.Start());
    EXPECT_TRUE(post->IsActive());
    EXPECT_EQ(effect.GetType(), 3);
    post->SetShowDebug(true);
    DrawFrame();

    NiScreenElements* const quad = post->GetPassQuad();
    ASSERT_NE(quad, nullptr);
    ExpectColour(QuadColour(*post), NiColorA(0.2125f, 0.7154f, 0.0721f, 1.0f), "grey weights");
    const auto* colours = NiDynamicCast(NiVertexColorProperty, quad->GetProperty(NiProperty::VERTEX_COLOR));
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetFlags(), 0x10);
    const auto* texturing = NiDynamicCast(NiTexturingProperty, quad->GetProperty(NiProperty::TEXTURING));
    ASSERT_NE(texturing, nullptr);
    EXPECT_EQ(texturing->GetApplyMode(), NiTexturingProperty::APPLY_REPLACE);
    EXPECT_EQ(BaseTexture(texturing), post->GetRenderTexture());
    const auto* technique = NiDynamicCast(NiIntegersExtraData, quad->GetExtraData("Technique"));
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(technique->GetSize(), 3u);
    const auto* tweaks = NiDynamicCast(NiFloatsExtraData, quad->GetExtraData("Tweaks"));
    ASSERT_NE(tweaks, nullptr);
    EXPECT_EQ(tweaks->GetSize(), 5u);
    post->SetTweak(0, 0.5f);
    EXPECT_EQ(tweaks->GetValue(0), 0.0f) << "the death filter ignores tweaks";

    // Two quarter-size thumbnails at the bottom left: the scene target, then the empty output.
    const auto& thumbnails = post->GetDebugQuads();
    ASSERT_EQ(thumbnails.GetSize(), 2u);
    const float lefts[] = {0.01f, 0.26f};
    for (uint32_t i = 0; i < 2; ++i)
    {
        float left = 0.0f;
        float top = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        thumbnails.GetAt(i)->GetScreenElementsData()->GetRectangle(0, left, top, width, height);
        EXPECT_FLOAT_EQ(left, lefts[i]);
        EXPECT_FLOAT_EQ(top, 0.74f);
        EXPECT_FLOAT_EQ(width, 0.25f);
        EXPECT_FLOAT_EQ(height, 0.25f);
        const auto* shown =
            NiDynamicCast(NiTexturingProperty, thumbnails.GetAt(i)->GetProperty(NiProperty::TEXTURING));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(BaseTexture(shown), i == 0 ? post->GetRenderTexture() : nullptr);
    }

    EXPECT_TRUE(effect.Stop());
    EXPECT_TRUE(effect.IsFinished());
    EXPECT_FALSE(post->IsActive());
    EXPECT_TRUE(effect.Shutdown());
    EXPECT_EQ(effect.GetPostProcess(), nullptr);
    Chain()->Update(16);
    EXPECT_EQ(Chain()->GetEffectCount(), 0u);
}

TEST_F(QMScreenEffectsTest, ShuttingTheEffectsDownDuringAFadeLeavesNothingBehind)
{
    HandlerShell shell;
    PlayerWorld viewerWorld;
    viewerWorld.player = std::make_shared<QMObject>();
    RecordingViewerEffects viewerEffects;
    ScopedService<IWorldViewerWorld> worldSlot(&viewerWorld);
    ScopedService<IWorldViewerEffects> effectsSlot(&viewerEffects);
    QMWorldViewer* const viewer = CreateWorldViewer();
    viewer->StartFadeToDeathEffect();
    ASSERT_NE(StartedFade(3), nullptr);
    TickActiveEffects(0.5f);
    ShutdownEffects();
    EXPECT_EQ(GetActiveEffectCount(), 0u);
    EXPECT_EQ(GetGameEffectsManager(), nullptr);
    // The fades held elsewhere stay harmless.
    EXPECT_TRUE(viewer->GetFadeToDeathEffect()->IsFinished());
    viewer->StopDeathEffects();
    Event changed(kViewportChangedEventId);
    for (const auto& [id, handler] : m_shell.handlers)
        handler->HandleEvent(changed);
    DestroyWorldViewer();
    InitializeEffects();
}
} // namespace screeneffects
