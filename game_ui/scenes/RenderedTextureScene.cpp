// Rendered texture scenes: the target, its publication and the off-screen draw.
#include "game_ui/scenes/RenderedTextureScene.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiAccumulator.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiVisibleArray.h"

namespace qm_scenes
{
namespace
{
constexpr uint32_t kSceneMultisample = 256;
constexpr uint32_t kVisibleArraySize = 128;
} // namespace

RenderedTextureScene::RenderedTextureScene() : m_camera(new NiCamera()) {}

RenderedTextureScene::~RenderedTextureScene()
{
    m_targetGroup = nullptr;
    m_texture = nullptr;
    m_camera = nullptr;
    IUiTexturePublisher* const publisher = ServiceSlot<IUiTexturePublisher>::GetInstalled();
    if (m_published && publisher != nullptr)
        publisher->RemoveTexture(m_name);
}

bool RenderedTextureScene::CreateRenderTarget(const std::string& name, uint32_t width, uint32_t height)
{
    m_name = name;
    m_width = width;
    m_height = height;
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
        return false;
    m_texture = NiRenderedTexture::Create(renderer, width, height, kSceneMultisample);
    if (m_texture == nullptr)
        return false;
    m_targetGroup = NiRenderTargetGroup::Create(renderer, m_texture->GetBuffer(), true, true);
    if (m_targetGroup == nullptr)
        return false;
    if (IUiTexturePublisher* const publisher = ServiceSlot<IUiTexturePublisher>::GetInstalled())
    {
        publisher->AddTexture(m_name, m_texture);
        m_published = true;
    }
    return true;
}

void RenderedTextureScene::RenderScene(NiAVObject* node)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || m_texture == nullptr || m_targetGroup == nullptr)
        return;
    NiColorA saved;
    renderer->GetBackgroundColor(saved);
    renderer->SetBackgroundColor(m_clearColor);
    const bool opened =
        renderer->GetFrameState() == NiRenderer::FRAMESTATE_OUTSIDE_FRAME && renderer->BeginOffScreenFrame();
    if (renderer->BeginUsingRenderTargetGroup(m_targetGroup, NiRenderer::CLEAR_ALL))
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
    renderer->SetBackgroundColor(saved);
}
} // namespace qm_scenes
