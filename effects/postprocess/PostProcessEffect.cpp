// The post-process effect base: its clock, targets, inputs, tweaks and debug quads.
#include "effects/postprocess/PostProcessEffect.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/scene/NiFloatsExtraData.h"

#include <algorithm>
#include <cmath>

namespace
{
// Asked of the renderer for every target texture.
constexpr uint32_t kTargetMultisample = 0x100;
// Vertex colours give the emissive colour, lit emissive only.
constexpr uint16_t kEmissiveVertexColours = 0x10;

// Seconds to milliseconds truncated toward zero, as a signed 32-bit count kept unsigned; values
// beyond that range, which no caller asks for, are clamped to it.
uint32_t DurationMs(float seconds)
{
    const float ms = seconds * 1000.0f;
    if (std::isnan(ms))
    {
        return 0;
    }
    constexpr float kLargest = 2147483520.0f; // the largest float below 2^31
    return static_cast<uint32_t>(static_cast<int32_t>(std::clamp(ms, -kLargest, kLargest)));
}
} // namespace

PostProcessEffect::PostProcessEffect() : m_culler(new NiCullingProcess(&m_visibleSet)) {}

PostProcessEffect::~PostProcessEffect()
{
    ReleaseRenderTarget(m_output);
}

bool PostProcessEffect::Initialize()
{
    m_renderer = NiRenderer::GetRenderer();
    m_width = 0;
    m_height = 0;
    NiRenderTargetGroup* const backBuffer =
        m_renderer != nullptr ? m_renderer->GetDefaultRenderTargetGroup() : nullptr;
    if (backBuffer != nullptr)
    {
        m_width = backBuffer->GetWidth(0);
        m_height = backBuffer->GetHeight(0);
    }
    return true;
}

bool PostProcessEffect::Update(uint32_t elapsedMs)
{
    m_elapsed += elapsedMs;
    if (IsActive() && m_duration != 0 && m_elapsed >= m_duration)
    {
        Stop();
        return false;
    }
    return true;
}

bool PostProcessEffect::Start(float seconds, bool /*flag*/)
{
    m_elapsed = 0;
    m_duration = DurationMs(seconds);
    SetActive(true);
    return false;
}

bool PostProcessEffect::Stop()
{
    SetActive(false);
    return false;
}

void PostProcessEffect::AddInput(NiAVObject* object)
{
    for (uint32_t i = 0; i < m_inputs.GetSize(); ++i)
    {
        if (m_inputs.GetAt(i) == object)
        {
            return;
        }
    }
    m_inputs.AddFirstEmpty(object);
}

void PostProcessEffect::RemoveInput(NiAVObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; i < m_inputs.GetSize(); ++i)
    {
        if (m_inputs.GetAt(i) == object)
        {
            m_inputs.RemoveAt(i);
            return;
        }
    }
}

void PostProcessEffect::RemoveAllInputs()
{
    m_inputs.RemoveAll();
}

bool PostProcessEffect::HasInputs() const
{
    return m_inputs.GetEffectiveSize() != 0;
}

void PostProcessEffect::SetTweak(uint32_t index, float value)
{
    if (index >= kTweakCount)
    {
        return;
    }
    m_tweaks[index] = value;
    SetQuadTweak(m_output.quad, index, value);
}

void PostProcessEffect::SetQuadTweak(NiScreenElements* quad, uint32_t index, float value)
{
    auto* const tweaks =
        quad != nullptr ? NiDynamicCast(NiFloatsExtraData, quad->GetExtraData("Tweaks")) : nullptr;
    if (tweaks != nullptr && tweaks->GetSize() > index)
    {
        tweaks->SetValue(index, value);
    }
}

float PostProcessEffect::GetTweak(uint32_t index) const
{
    return index < kTweakCount ? m_tweaks[index] : 0.0f;
}

void PostProcessEffect::SetShowDebug(bool show)
{
    m_showDebug = show;
}

bool PostProcessEffect::GetShowDebug() const
{
    return m_showDebug;
}

bool PostProcessEffect::CreateRenderTarget(uint32_t width, uint32_t height,
                                           const NiTexture::FormatPrefs& prefs, RenderTargetRecord& record,
                                           uint32_t count)
{
    const uint32_t buffers = std::max<uint32_t>(count, 1);
    if (m_depthStencil == nullptr && m_renderer != nullptr &&
        m_renderer->GetDefaultRenderTargetGroup() != nullptr)
    {
        m_depthStencil = m_renderer->GetDefaultRenderTargetGroup()->GetDepthStencilBuffer();
    }
    if (m_renderer == nullptr || buffers > RenderTargetRecord::kMaxTextures ||
        buffers > m_renderer->GetMaxBuffersPerRenderTargetGroup())
    {
        return false;
    }
    NiRenderTargetGroupPtr group = NiRenderTargetGroup::Create(m_renderer, buffers);
    if (group == nullptr)
    {
        return false;
    }
    record.group = group;
    record.group->AttachDepthStencilBuffer(m_depthStencil);
    bool complete = true;
    for (uint32_t i = 0; i < buffers; ++i)
    {
        record.textures[i] = NiRenderedTexture::Create(m_renderer, width, height, prefs, kTargetMultisample);
        if (record.textures[i] == nullptr)
        {
            complete = false;
            continue;
        }
        record.group->AttachBuffer(record.textures[i]->GetBuffer(), i);
    }
    if (!complete)
    {
        return false;
    }
    if (!m_renderer->ValidateRenderTargetGroup(record.group))
    {
        // The shared depth buffer does not fit a target of this size: one that does.
        m_depthStencil = NiDepthStencilBuffer::CreateCompatible(record.textures[0]->GetBuffer(), m_renderer);
        record.group->AttachDepthStencilBuffer(m_depthStencil);
    }
    return true;
}

uint32_t PostProcessEffect::CreateShrinkingRenderTarget(const NiTexture::FormatPrefs& prefs,
                                                        RenderTargetRecord& record)
{
    const uint32_t largest = std::max(m_width, m_height);
    // Each divisor up to the one that gives 1 x 1: beyond it every size is 1 x 1 again.
    for (uint32_t d = 1; d <= std::max<uint32_t>(largest, 1); ++d)
    {
        const uint32_t width = std::max<uint32_t>(m_width / d, 1);
        const uint32_t height = std::max<uint32_t>(m_height / d, 1);
        if (CreateRenderTarget(width, height, prefs, record, 1))
        {
            return d;
        }
        ReleaseRenderTarget(record);
        if (width == 1 && height == 1)
        {
            break;
        }
    }
    return 0;
}

void PostProcessEffect::ReleaseRenderTarget(RenderTargetRecord& record)
{
    // A renderer that has gone since the targets were made holds no data of them any more.
    NiRenderer* const renderer =
        m_renderer != nullptr && m_renderer == NiRenderer::GetRenderer() ? m_renderer : nullptr;
    for (NiRenderedTexturePtr& texture : record.textures)
    {
        if (texture != nullptr && renderer != nullptr)
        {
            renderer->PurgeTexture(texture);
        }
        texture = nullptr;
    }
    record.group = nullptr;
    record.quad = nullptr;
}

NiScreenElementsPtr PostProcessEffect::MakeScreenQuad(float left, float top, float width, float height,
                                                      const NiColorA* colour)
{
    auto* const data = new NiScreenElementsData(colour != nullptr, 1, 1, 1);
    NiScreenElementsPtr quad = new NiScreenElements(data);
    const int32_t handle = data->Insert();
    data->SetRectangle(handle, left, top, width, height);
    data->UpdateBound();
    data->SetTextures(handle, 0.0f, 0.0f, 1.0f, 1.0f);
    if (colour != nullptr)
    {
        data->SetColors(handle, *colour);
        auto* const vertexColours = new NiVertexColorProperty;
        vertexColours->SetFlags(kEmissiveVertexColours);
        quad->AttachProperty(vertexColours);
    }
    return quad;
}

void PostProcessEffect::AddDebugQuad(float left, float top, float width, float height, NiTexture* texture)
{
    const NiColorA white(1.0f, 1.0f, 1.0f, 1.0f);
    NiScreenElementsPtr quad = MakeScreenQuad(left, top, width, height, &white);
    if (texture != nullptr)
    {
        auto* const texturing = new NiTexturingProperty;
        texturing->SetBaseTexture(texture);
        texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
        quad->AttachProperty(texturing);
    }
    quad->UpdateProperties();
    quad->Update(0.0f);
    m_debugQuads.Add(quad);
}

void PostProcessEffect::DrawDebugQuads()
{
    if (!m_showDebug)
    {
        return;
    }
    for (uint32_t i = 0; i < m_debugQuads.GetSize(); ++i)
    {
        DrawScreenQuad(m_debugQuads.GetAt(i));
    }
}

void PostProcessEffect::DrawScreenQuad(NiScreenElements* quad)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || quad == nullptr)
    {
        return;
    }
    renderer->SetScreenSpaceCameraData();
    quad->RenderImmediate(renderer);
}
