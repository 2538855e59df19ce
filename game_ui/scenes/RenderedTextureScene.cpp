// Rendered texture scenes: the target and its registration as a UI texture, the rebuild on
// activation and the off-screen draw.
#include "game_ui/scenes/RenderedTextureScene.h"

#include "core/events/BaseProcessorObj.h"
#include "core/events/Event.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiAccumulator.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiVisibleArray.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/scenes/UiTexturePublisher.h"
#include "ui/core/InterfaceServices.h"
#include "ui/render/UiRenderer.h"

namespace qm_scenes
{
namespace
{
constexpr uint32_t kSceneMultisample = 256;
constexpr uint32_t kVisibleArraySize = 128;
// Colour and depth.
constexpr uint32_t kSceneClearMode = NiRenderer::CLEAR_BACKBUFFER | NiRenderer::CLEAR_ZBUFFER;

CorvUi::IUiEventBus* ApplicationEvents()
{
    return GetService<qm_interface::IInterfaceApplication>().GetEventBus();
}

NiTexture::FormatPrefs TargetFormat()
{
    NiTexture::FormatPrefs prefs;
    prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
    prefs.m_eAlphaFmt = NiTexture::FormatPrefs::SMOOTH;
    prefs.m_eMipMapped = NiTexture::FormatPrefs::NO;
    return prefs;
}
} // namespace

// Hears the application-activated event for its scene.
class RenderedTextureProcObject final : public BaseProcessorObj
{
public:
    explicit RenderedTextureProcObject(RenderedTextureScene& scene) : m_scene(scene) {}
    void HandleEvent(Event& event) override
    {
        if (event.GetId() != kApplicationActivatedEvent)
            return;
        m_scene.Refresh();
        m_scene.Update();
    }

private:
    RenderedTextureScene& m_scene;
};

RenderedTextureScene::RenderedTextureScene()
    : m_camera(new NiCamera()), m_uiRenderer(std::make_unique<CorvUi::Renderer>()),
      m_activationHandler(std::make_unique<RenderedTextureProcObject>(*this))
{
    // A second subscription of this scene for the id is refused by the processor.
    if (CorvUi::IUiEventBus* events = ApplicationEvents())
        m_subscribed = events->AddHandler(this, kApplicationActivatedEvent, m_activationHandler.get());
}

RenderedTextureScene::~RenderedTextureScene()
{
    m_targetGroup = nullptr;
    m_texture = nullptr;
    m_camera = nullptr;
    if (m_registered)
        GetUiTexturePublisher().RemoveTexture(m_name);
    if (m_subscribed)
    {
        if (CorvUi::IUiEventBus* events = ApplicationEvents())
            events->RemoveHandler(kApplicationActivatedEvent, this);
    }
    m_activationHandler.reset();
    m_uiRenderer.reset();
}

bool RenderedTextureScene::MakeTargetGroup(NiRenderer& renderer)
{
    // The renderer's default depth buffer where it fits the texture, else a compatible one.
    m_targetGroup = NiRenderTargetGroup::Create(&renderer, m_texture->GetBuffer(), true, true);
    return m_targetGroup != nullptr;
}

bool RenderedTextureScene::CreateRenderTarget(const std::string& name, uint32_t width, uint32_t height)
{
    m_name = name;
    m_width = width;
    m_height = height;
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
        return false;
    m_texture = NiRenderedTexture::Create(renderer, width, height, TargetFormat(), kSceneMultisample);
    if (m_texture == nullptr || !MakeTargetGroup(*renderer))
        return false;
    if (!m_registered)
    {
        GetUiTexturePublisher().AddTexture(m_name, m_texture);
        m_registered = true;
    }
    else
    {
        GetUiTexturePublisher().SetTexture(m_name, m_texture);
    }
    return true;
}

void RenderedTextureScene::Refresh()
{
    if (!m_registered)
        return;
    m_targetGroup = nullptr;
    m_texture = nullptr;
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
        return;
    m_texture = NiRenderedTexture::Create(renderer, m_width, m_height, kSceneMultisample);
    if (m_texture == nullptr)
        return;
    MakeTargetGroup(*renderer);
    GetUiTexturePublisher().SetTexture(m_name, m_texture);
}

void RenderedTextureScene::RenderScene(NiAVObject* node)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || m_texture == nullptr || m_targetGroup == nullptr)
        return;
    renderer->GetBackgroundColor(m_savedBackground);
    renderer->SetBackgroundColor(m_clearColor);
    const bool opened =
        renderer->GetFrameState() == NiRenderer::FRAMESTATE_OUTSIDE_FRAME && renderer->BeginOffScreenFrame();
    if (renderer->BeginUsingRenderTargetGroup(m_targetGroup, kSceneClearMode))
    {
        if (node != nullptr && m_camera != nullptr)
        {
            renderer->SetCameraData(m_camera);
            NiVisibleArray visible(kVisibleArraySize, kVisibleArraySize);
            NiCullingProcess culler(&visible);
            NiCullScene(m_camera, node, culler, visible);
            NiDrawVisibleArray(m_camera, visible);
        }
        renderer->EndUsingRenderTargetGroup();
    }
    if (opened)
        renderer->EndOffScreenFrame();
    renderer->SetBackgroundColor(m_savedBackground);
}
} // namespace qm_scenes
