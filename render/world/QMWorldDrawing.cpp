// The world viewer's drawing of its scene layers, with the depth pre-pass of the circle of
// transparency.
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiVisibleArray.h"
#include "render/world/QMDrawPass.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"

namespace
{
constexpr uint32_t kVisibleArraySize = 1024;
constexpr uint32_t kVisibleArrayGrowth = 1024;

// Culls and draws one layer under its shared lock; the lock is let go before the next layer.
void DrawLayer(int32_t layer, NiCamera* camera, NiCullingProcess& culler, NiVisibleArray& visible)
{
    const QMSceneGraph::DrawPass pass(layer);
    const NiPointer<NiNode> root = QMSceneGraph::GetLayer(layer);
    if (root == nullptr)
    {
        return;
    }
    NiCullScene(camera, root, culler, visible);
    NiDrawVisibleArray(camera, visible);
}

// The depth clear is only allowed where camera data may be set: inside a frame with a target
// group in use, or in an internal frame.
void ClearDepth(NiRenderer& renderer)
{
    const uint32_t state = renderer.GetFrameState();
    const bool inFrame = state == NiRenderer::FRAMESTATE_INSIDE_FRAME ||
                         state == NiRenderer::FRAMESTATE_INSIDE_OFFSCREEN_FRAME ||
                         state == NiRenderer::FRAMESTATE_INTERNAL_FRAME;
    if (inFrame && (renderer.IsRenderTargetGroupActive() || state == NiRenderer::FRAMESTATE_INTERNAL_FRAME))
    {
        renderer.ClearBuffer(nullptr, NiRenderer::CLEAR_ZBUFFER);
    }
}
} // namespace

bool QMWorldViewer::RenderWorld(NiCamera* camera)
{
    NiVisibleArray visible(kVisibleArraySize, kVisibleArrayGrowth);
    const NiCullingProcessPtr culler = new NiCullingProcess(&visible);
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || renderer->IsDeviceLost())
    {
        return false;
    }

    if (m_circleOfTransparency)
    {
        const NiAccumulatorPtr kept = renderer->GetSorter();
        renderer->SetSorter(m_spOverrideSorter);
        DrawLayer(QMSceneGraph::kLayerDrawKind0, camera, *culler, visible);
        DrawLayer(QMSceneGraph::kLayerStencil, camera, *culler, visible);
        ClearDepth(*renderer);
        renderer->SetSorter(kept);
    }

    for (const int32_t layer :
         {QMSceneGraph::kLayerTerrain, QMSceneGraph::kLayerDrawKind0, QMSceneGraph::kLayerDrawKind1,
          QMSceneGraph::kLayerDrawKind2, QMSceneGraph::kLayerDrawKind4, QMSceneGraph::kLayerMobiles,
          QMSceneGraph::kLayerDrawKind5})
    {
        DrawLayer(layer, camera, *culler, visible);
    }
    if (GetService<IWorldViewerShell>().GetDisplayFoliage())
    {
        DrawLayer(QMSceneGraph::kLayerFoliage, camera, *culler, visible);
    }
    return true;
}
