// A fade's post-process: the frozen picture or the live scene under the fade's colour.
#include "effects/game/QMFadePostProcessEffect.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiTexturingProperty.h"
#include "render/world/QMWorldViewer.h"

QMFadePostProcessEffect::QMFadePostProcessEffect(bool useSnapshot) : m_useSnapshot(useSnapshot)
{
    SetActive(false);
    SetShowDebug(false);
}

QMFadePostProcessEffect::~QMFadePostProcessEffect()
{
    ReleaseResources();
}

void QMFadePostProcessEffect::Render(NiCamera*, NiRenderTargetGroup* destination, NiTexture*)
{
    RenderFilter(destination);
}

void QMFadePostProcessEffect::ReleaseResources()
{
    QMScreenFilterPostProcessEffect::ReleaseResources();
    if (m_snapshot != nullptr && m_renderer != nullptr && m_renderer == NiRenderer::GetRenderer())
    {
        m_renderer->PurgeTexture(m_snapshot);
    }
    m_snapshot = nullptr;
    m_polygon = -1;
}

NiTexture* QMFadePostProcessEffect::GetSnapshot() const
{
    return m_snapshot;
}

void QMFadePostProcessEffect::SetColor(const NiColorA& colour)
{
    NiScreenElements* const quad = GetPassQuad();
    NiScreenElementsData* const data = quad != nullptr ? quad->GetScreenElementsData() : nullptr;
    if (data == nullptr || m_polygon < 0 || data->GetNumVertices(m_polygon) != 4)
    {
        return;
    }
    data->SetColors(m_polygon, colour);
    data->MarkAsChanged(NiGeometryData::COLOR_MASK);
}

void QMFadePostProcessEffect::FitToViewport()
{
    NiScreenElements* const quad = GetPassQuad();
    NiScreenElementsData* const data = quad != nullptr ? quad->GetScreenElementsData() : nullptr;
    if (data == nullptr || m_polygon < 0)
    {
        return;
    }
    float left = 0.0f;
    float right = 1.0f;
    float top = 1.0f;
    float bottom = 0.0f;
    if (const QMWorldViewer* const viewer = QMWorldViewer::GetInstance())
    {
        viewer->GetViewportFractions(left, right, top, bottom);
    }
    data->SetRectangle(m_polygon, left, 1.0f - top, right - left, top - bottom);
    data->UpdateBound();
    data->SetTextures(m_polygon, left, 1.0f - top, right, 1.0f - bottom);
    data->MarkAsChanged(NiGeometryData::VERTEX_MASK | NiGeometryData::TEXTURE_MASK);
}

void QMFadePostProcessEffect::BuildPass()
{
    if (m_useSnapshot && m_snapshot == nullptr)
    {
        TakeSnapshot();
    }
    NiTexture* const picture = m_useSnapshot ? static_cast<NiTexture*>(m_snapshot) : GetRenderTexture();
    if (picture == nullptr)
    {
        return;
    }
    NiScreenElementsPtr quad = MakeFullScreenQuad(NiColorA(0.0f, 0.0f, 0.0f, 0.0f));
    m_polygon = 0;
    quad->AttachProperty(MakeReplaceTexturing(picture));
    m_output.quad = quad;
    FitToViewport();
    FinishPassQuad(*quad, kShaderName);
}

bool QMFadePostProcessEffect::TakeSnapshot()
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    NiRenderTargetGroup* const backBuffer =
        renderer != nullptr ? renderer->GetDefaultRenderTargetGroup() : nullptr;
    if (backBuffer == nullptr)
    {
        return false;
    }
    const NiTexture::FormatPrefs prefs;
    NiRenderedTexturePtr texture =
        NiRenderedTexture::Create(renderer, backBuffer->GetWidth(0), backBuffer->GetHeight(0), prefs, 0);
    if (texture == nullptr)
    {
        return false;
    }
    NiRenderTargetGroupPtr group = NiRenderTargetGroup::Create(renderer, texture->GetBuffer(), true, false);
    if (group == nullptr)
    {
        return false;
    }
    const bool ownFrame = renderer->GetFrameState() == NiRenderer::FRAMESTATE_OUTSIDE_FRAME;
    if (ownFrame)
    {
        renderer->BeginOffScreenFrame();
    }
    if (renderer->BeginUsingRenderTargetGroup(group, NiRenderer::CLEAR_ALL))
    {
        QMWorldViewer* const viewer = QMWorldViewer::GetInstance();
        if (viewer != nullptr && viewer->GetCamera() != nullptr)
        {
            viewer->RenderWorld(viewer->GetCamera());
        }
        renderer->EndUsingRenderTargetGroup();
    }
    if (ownFrame)
    {
        renderer->EndOffScreenFrame();
    }
    m_snapshot = texture;
    return true;
}
