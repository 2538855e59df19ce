// Device loss and reset on the recording device: the scripted loss sequence, the release and
// rebuild order around Reset, notification functions, and the size and mode changes with their
// three-valued results, and the shadow manager's maps drawn again after a reset.
#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiSpotLight.h"
#include "engine/dx9/NiDX92DBufferData.h"
#include "engine/scene/NiShadowManager.h"
#include "engine/scene/NiShadowMap.h"
#include "engine/scene/NiShadowRenderClick.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

namespace
{
using namespace dx9test;
using NiDX9RendererResetTest = DX9RendererTest;

// A device whose Reset refuses back buffers wider than a limit.
class NarrowDevice : public d3d::RecordingDevice
{
public:
    NarrowDevice(std::shared_ptr<d3d::CallLog> log, const d3d::AdapterProfile& profile,
                 const d3d::PresentParameters& parameters, uint32_t widest)
        : RecordingDevice(std::move(log), profile, parameters), m_widest(widest)
    {
    }
    d3d::Result Reset(d3d::PresentParameters& parameters) override
    {
        if (parameters.backBufferWidth > m_widest)
        {
            GetLog().Add("Reset", "refused");
            return d3d::kErrorInvalidCall;
        }
        return RecordingDevice::Reset(parameters);
    }

private:
    uint32_t m_widest;
};

class NarrowDirect3D : public d3d::RecordingDirect3D
{
public:
    NarrowDirect3D(const d3d::AdapterProfile& profile, uint32_t widest)
        : RecordingDirect3D(profile), m_profile(profile), m_widest(widest)
    {
    }
    d3d::Result CreateDevice(uint32_t, d3d::DeviceType, void*, uint32_t, d3d::PresentParameters& parameters,
                             d3d::Device** device) override
    {
        *device = new NarrowDevice(GetSharedLog(), m_profile, parameters, m_widest);
        return d3d::kOk;
    }

private:
    d3d::AdapterProfile m_profile;
    uint32_t m_widest;
};

struct Notifications
{
    int lost = 0;
    int before = 0;
    int after = 0;
    bool answerBefore = true;
};

bool OnLost(void* data)
{
    ++static_cast<Notifications*>(data)->lost;
    return true;
}

bool OnReset(bool beforeReset, void* data)
{
    auto* notifications = static_cast<Notifications*>(data);
    if (beforeReset)
    {
        ++notifications->before;
        return notifications->answerBefore;
    }
    ++notifications->after;
    return true;
}

TEST_F(NiDX9RendererResetTest, ALossSeenByManyFramesNotifiesOnceAndResetsOnce)
{
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    Notifications notifications;
    renderer->AddLostDeviceNotificationFunc(&OnLost, &notifications);
    renderer->AddResetNotificationFunc(&OnReset, &notifications);

    struct Step
    {
        d3d::Result level;
        bool begins;
        bool lostAfter;
    };
    const Step steps[] = {
        {d3d::kOk, true, false},
        {d3d::kErrorDeviceLost, false, true},
        {d3d::kErrorDeviceLost, false, true},
        {d3d::kErrorDeviceNotReset, true, false},
        {d3d::kOk, true, false},
    };
    int index = 0;
    for (const Step& step : steps)
    {
        Device().SetCooperativeLevel(step.level);
        EXPECT_EQ(renderer->BeginFrame(), step.begins) << "step " << index;
        EXPECT_EQ(renderer->IsDeviceLost(), step.lostAfter) << "step " << index;
        if (step.begins)
        {
            ASSERT_TRUE(renderer->BeginUsingRenderTargetGroup(renderer->GetDefaultRenderTargetGroup(),
                                                              NiRenderer::CLEAR_ALL));
            ASSERT_TRUE(renderer->EndUsingRenderTargetGroup());
            ASSERT_TRUE(renderer->EndFrame());
            EXPECT_TRUE(renderer->DisplayFrame()) << "step " << index;
        }
        ++index;
    }
    EXPECT_EQ(notifications.lost, 1);
    EXPECT_EQ(notifications.before, 1);
    EXPECT_EQ(notifications.after, 1);
    EXPECT_EQ(Calls("Reset").size(), 1u);
    EXPECT_EQ(renderer->GetResetCount(), 1u);
    EXPECT_EQ(renderer->GetFrameID(), 3u);
    EXPECT_EQ(Device().GetPresentCount(), 3u);
}

TEST_F(NiDX9RendererResetTest, RecreateReleasesTheDefaultPoolBeforeResetAndRebuildsInOrder)
{
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    int window = 0;
    ASSERT_TRUE(renderer->CreateWindowedFramebuffer(&window, 0x08, 0, 0, 1, 0, 0, 1, 1));
    NiDepthStencilBufferPtr extra = NiDepthStencilBuffer::Create(
        128, 64, renderer->GetDefaultDepthStencilBuffer()->GetPixelFormat(), 0x100);
    ASSERT_NE(extra, nullptr);
    ASSERT_GT(Device().GetLiveDefaultPoolResources(), 0u);
    Log().Clear();

    // The recording device refuses a reset while default-pool objects live.
    ASSERT_TRUE(NiDX9Renderer::Recreate(renderer));
    std::vector<std::string> names;
    for (const std::string& name : Log().GetNames())
    {
        // The state caches' own reset is checked with the render-state manager.
        const bool state = name == "SetRenderState" || name == "SetTextureStageState" ||
                           name == "SetSamplerState" || name == "SetMaterial";
        if (!state &&
            (name.rfind("Get", 0) != 0 || name == "GetRenderTarget" || name == "GetDepthStencilSurface"))
        {
            names.push_back(name);
        }
    }
    // On-screen groups, then the texture defaults (the clipping texture is made and filled), then
    // the additional depth/stencil buffer.
    EXPECT_EQ(names, (std::vector<std::string>{"Reset", "GetRenderTarget", "GetDepthStencilSurface",
                                               "CreateAdditionalSwapChain", "CreateDepthStencilSurface",
                                               "CreateTexture", "Surface::LockRect", "Surface::UnlockRect",
                                               "CreateDepthStencilSurface"}));
    EXPECT_EQ(Log().GetNames().back(), "SetRenderState");
    EXPECT_EQ(renderer->GetResetCount(), 1u);
    EXPECT_NE(dynamic_cast<NiDX92DBufferData*>(extra->GetRendererData())->GetSurface(), nullptr);
    EXPECT_EQ(extra->GetWidth(), 128u);
    NiRenderTargetGroup* windowGroup = renderer->GetSwapChainRenderTargetGroup(&window);
    EXPECT_NE(dynamic_cast<NiDX92DBufferData*>(windowGroup->GetBufferRendererData(0))->GetSurface(), nullptr);
    // Texture defaults are made again.
    EXPECT_NE(renderer->GetDefaultTextureData(0), nullptr);
    EXPECT_NE(renderer->GetClipperTexture(), nullptr);

    // After the reset the targets are bound again with device calls.
    Log().Clear();
    ASSERT_TRUE(renderer->BeginFrame());
    ASSERT_TRUE(renderer->BeginUsingRenderTargetGroup(renderer->GetDefaultRenderTargetGroup(), 0));
    EXPECT_EQ(Calls("SetRenderTarget").size(), 1u);
    EXPECT_EQ(Calls("SetDepthStencilSurface").size(), 1u);
}

TEST_F(NiDX9RendererResetTest, RecreateHasTheActiveShadowMapsDrawnAgain)
{
    ASSERT_TRUE(NiShadowManager::Initialize());
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(NiShadowManager::GetShaderModelSupport());
    NiDynamicEffectPtr light = new NiSpotLight;
    light->SetSwitch(true);
    NiNodePtr lit = new NiNode;
    light->AttachAffectedNode(lit);
    auto* generator = new NiShadowGenerator(light);
    ASSERT_TRUE(NiShadowManager::AddShadowGenerator(generator));
    ASSERT_TRUE(generator->GetActive());
    // A static shadow: drawn once, then only when its maps are marked dirty.
    generator->SetStatic(true);
    NiShadowMap* map = NiShadowManager::CreateShadowMap(64, 64, NiTexture::FormatPrefs());
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(generator->AssignShadowMap(map));
    map->GetRenderClick()->SetRenderNeeded(false);
    ASSERT_FALSE(generator->AreShadowMapsDirty());
    NiRenderTargetGroup* group = map->GetRenderClick()->GetRenderTargetGroup();
    ASSERT_NE(group, nullptr);

    ASSERT_TRUE(NiDX9Renderer::Recreate(renderer));
    EXPECT_TRUE(map->GetRenderClick()->GetRenderNeeded());
    EXPECT_TRUE(generator->AreShadowMapsDirty());
    // Its texture and depth buffer are on the new device: the same group draws into them.
    EXPECT_EQ(map->GetRenderClick()->GetRenderTargetGroup(), group);
    EXPECT_NE(dynamic_cast<NiDX92DBufferData*>(group->GetBufferRendererData(0))->GetSurface(), nullptr);
    EXPECT_NE(
        dynamic_cast<NiDX92DBufferData*>(group->GetDepthStencilBuffer()->GetRendererData())->GetSurface(),
        nullptr);
    ASSERT_TRUE(renderer->BeginFrame());
    EXPECT_TRUE(renderer->BeginUsingRenderTargetGroup(group, NiRenderer::CLEAR_ALL));
    EXPECT_TRUE(renderer->EndUsingRenderTargetGroup());
    EXPECT_TRUE(renderer->EndFrame());

    NiShadowManager::Shutdown();
    light = nullptr;
    lit = nullptr;
}

TEST_F(NiDX9RendererResetTest, ANotificationAnsweringFalseBeforeTheResetStopsIt)
{
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    Notifications first;
    Notifications second;
    first.answerBefore = false;
    const uint32_t index = renderer->AddResetNotificationFunc(&OnReset, &first);
    renderer->AddResetNotificationFunc(&OnReset, &second);

    Device().SetCooperativeLevel(d3d::kErrorDeviceLost);
    EXPECT_FALSE(renderer->BeginFrame());
    Device().SetCooperativeLevel(d3d::kErrorDeviceNotReset);
    EXPECT_FALSE(renderer->BeginFrame());
    EXPECT_TRUE(renderer->IsDeviceLost());
    EXPECT_EQ(renderer->GetResetCount(), 0u);
    EXPECT_EQ(Calls("Reset").size(), 0u);
    EXPECT_EQ(first.before, 1);
    EXPECT_EQ(second.before, 0);

    // Without it the next frame resets; the emptied slot is skipped.
    EXPECT_TRUE(renderer->RemoveResetNotificationFunc(index));
    EXPECT_FALSE(renderer->RemoveResetNotificationFunc(7));
    EXPECT_TRUE(renderer->BeginFrame());
    EXPECT_FALSE(renderer->IsDeviceLost());
    EXPECT_EQ(renderer->GetResetCount(), 1u);
    EXPECT_EQ(first.before, 1);
    EXPECT_EQ(second.before, 1);
    EXPECT_EQ(second.after, 1);
}

TEST_F(NiDX9RendererResetTest, ModeChangesAnswerTwoOneOrZero)
{
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);

    // A full-screen size the adapter lacks: nothing is reset.
    EXPECT_EQ(NiDX9Renderer::RecreateWithMode(renderer, 1000, 700, 0x2C, Window(), 1),
              NiDX9Renderer::RECREATESTATUS_FAILED);
    EXPECT_EQ(Calls("Reset").size(), 0u);
    EXPECT_EQ(renderer->GetPresentParams()->backBufferWidth, 1024u);
    EXPECT_TRUE(renderer->GetPresentParams()->windowed);

    // Full screen at 800x600: interval two is not offered there and becomes one.
    EXPECT_EQ(NiDX9Renderer::RecreateWithMode(renderer, 800, 600, 0x2C, Window(), 2),
              NiDX9Renderer::RECREATESTATUS_OK);
    const d3d::PresentParameters& sent = Device().GetPresentParameters();
    EXPECT_FALSE(sent.windowed);
    EXPECT_EQ(sent.backBufferWidth, 800u);
    // No rate asked for: the device's default rate.
    EXPECT_EQ(sent.fullScreenRefreshRate, 0u);
    EXPECT_EQ(sent.presentationInterval, d3d::PRESENT_INTERVAL_ONE);
    EXPECT_EQ(renderer->GetDefaultBackBuffer()->GetWidth(), 800u);
    EXPECT_EQ(renderer->GetDefaultBackBuffer()->GetHeight(), 600u);

    // Back to a window of 1280x720.
    EXPECT_EQ(NiDX9Renderer::RecreateWithMode(renderer, 1280, 720, 0x28, Window(), 0),
              NiDX9Renderer::RECREATESTATUS_OK);
    EXPECT_TRUE(Device().GetPresentParameters().windowed);
    EXPECT_EQ(Device().GetPresentParameters().presentationInterval, d3d::PRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(renderer->GetResetCount(), 2u);
}

TEST_F(NiDX9RendererResetTest, ASizeTheDriverRefusesRestoresTheOldOne)
{
    Factory() = [] { return new NarrowDirect3D(Profile(), 2048); };
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(NiDX9Renderer::RecreateWithSize(renderer, 800, 600), NiDX9Renderer::RECREATESTATUS_OK);
    EXPECT_EQ(renderer->GetDefaultBackBuffer()->GetWidth(), 800u);
    EXPECT_EQ(NiDX9Renderer::RecreateWithSize(renderer, 4096, 600), NiDX9Renderer::RECREATESTATUS_RESTORED);
    EXPECT_EQ(renderer->GetDefaultBackBuffer()->GetWidth(), 800u);
    EXPECT_EQ(renderer->GetPresentParams()->backBufferWidth, 800u);
    EXPECT_EQ(renderer->GetResetCount(), 2u);

    // A frame after the change clears the new size.
    ASSERT_TRUE(renderer->BeginFrame());
    ASSERT_TRUE(renderer->BeginUsingRenderTargetGroup(renderer->GetDefaultRenderTargetGroup(),
                                                      NiRenderer::CLEAR_ALL));
    EXPECT_EQ(Calls("Clear").back(), "Clear(1, {0 0 800 600}, 0x7, 0xFF808080, 1, 0)");
}

TEST_F(NiDX9RendererResetTest, WhenNoResetWorksTheChangeAnswersZero)
{
    Factory() = [] { return new NarrowDirect3D(Profile(), 0); };
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(NiDX9Renderer::RecreateWithSize(renderer, 800, 600), NiDX9Renderer::RECREATESTATUS_FAILED);
    EXPECT_EQ(NiDX9Renderer::RecreateWithMode(renderer, 800, 600, 0x28, nullptr, 1),
              NiDX9Renderer::RECREATESTATUS_FAILED);
    EXPECT_EQ(renderer->GetResetCount(), 0u);
    EXPECT_EQ(renderer->GetPresentParams()->backBufferWidth, 1024u);
}
} // namespace

namespace
{
bool Refuse(void* data)
{
    ++*static_cast<int*>(data);
    return false;
}

bool Count(void* data)
{
    ++*static_cast<int*>(data);
    return true;
}

bool RefuseAfter(bool beforeReset, void* data)
{
    ++*static_cast<int*>(data);
    return beforeReset;
}

bool CountAfter(bool beforeReset, void* data)
{
    if (!beforeReset)
    {
        ++*static_cast<int*>(data);
    }
    return true;
}

TEST_F(NiDX9RendererResetTest, AFalseAnswerStopsTheLaterNotifications)
{
    NiDX9Renderer* renderer = CreateRenderer();
    ASSERT_NE(renderer, nullptr);
    int removed = 0;
    int refusing = 0;
    int later = 0;
    const uint32_t first = renderer->AddLostDeviceNotificationFunc(&Count, &removed);
    renderer->AddLostDeviceNotificationFunc(&Refuse, &refusing);
    renderer->AddLostDeviceNotificationFunc(&Count, &later);
    EXPECT_TRUE(renderer->RemoveLostDeviceNotificationFunc(first));
    Device().SetCooperativeLevel(d3d::kErrorDeviceLost);
    EXPECT_FALSE(renderer->BeginFrame());
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(refusing, 1);
    EXPECT_EQ(later, 0);

    // After the reset a false answer leaves the device reset but stops the later functions.
    int refusedAfter = 0;
    int countedAfter = 0;
    renderer->AddResetNotificationFunc(&RefuseAfter, &refusedAfter);
    renderer->AddResetNotificationFunc(&CountAfter, &countedAfter);
    Device().SetCooperativeLevel(d3d::kErrorDeviceNotReset);
    EXPECT_FALSE(renderer->BeginFrame());
    EXPECT_EQ(refusedAfter, 2);
    EXPECT_EQ(countedAfter, 0);
    EXPECT_EQ(renderer->GetResetCount(), 1u);
    EXPECT_FALSE(renderer->IsDeviceLost());

    renderer->RemoveAllNotificationFuncs();
    EXPECT_TRUE(NiDX9Renderer::Recreate(renderer));
    EXPECT_EQ(refusedAfter, 2);
}
} // namespace
