// The post-process effect base: targets, inputs, tweaks and debug quads.
#include "effects/postprocess/PostProcessEffect.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/scene/NiFloatsExtraData.h"

#include <algorithm>

namespace
{
// A texture's colour buffer is attached to a group when the texture is made for a target.
constexpr uint32_t kTargetMultisample = 0x100;
// Vertex colours give the emissive colour, lit emissive only.
constexpr uint16_t kEmissiveVertexColours = 0x10;
} // namespace

PostProcessEffect::PostProcessEffect() = default;

PostProcessEffect::~PostProcessEffect()
{
    ReleaseRenderTarget(m_output);
    m_debugQuads.clear();
    m_inputs.clear();
}

bool PostProcessEffect::Initialize()
{
    m_renderer = NiRenderer::GetRenderer();
    m_width = 0;
    m_height = 0;
    if (m_renderer == nullptr)
    {
        return false;
    }
    NiRenderTargetGroup* const backBuffer = m_renderer->GetDefaultRenderTargetGroup();
    if (backBuffer != nullptr)
    {
        m_width = backBuffer->GetWidth(0);
        m_height = backBuffer->GetHeight(0);
    }
    return true;
}

void PostProcessEffect::SetTweak(uint32_t index, float value)
{
    if (index >= kTweakCount)
    {
        return;
    }
    m_tweaks[index] = value;
    if (m_output.quad == nullptr)
    {
        return;
    }
    auto* const tweaks = NiDynamicCast(NiFloatsExtraData, m_output.quad->GetExtraData("Tweaks"));
    if (tweaks != nullptr && tweaks->GetSize() > index)
    {
        tweaks->SetValue(index, value);
    }
}

bool PostProcessEffect::CreateRenderTarget(uint32_t width, uint32_t height,
                                           const NiTexture::FormatPrefs& prefs, RenderTargetRecord& record,
                                           uint32_t count)
{
    const uint32_t buffers = std::max<uint32_t>(count, 1);
    if (m_renderer == nullptr || buffers > RenderTargetRecord::kMaxTextures ||
        buffers > m_renderer->GetMaxBuffersPerRenderTargetGroup())
    {
        return false;
    }
    if (m_depthStencil == nullptr && m_renderer->GetDefaultRenderTargetGroup() != nullptr)
    {
        m_depthStencil = m_renderer->GetDefaultRenderTargetGroup()->GetDepthStencilBuffer();
    }
    record.group = NiRenderTargetGroup::Create(m_renderer, buffers);
    if (record.group == nullptr)
    {
        return false;
    }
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
        // The back buffer's depth buffer does not fit a smaller target: one of its own size.
        m_depthStencil = NiDepthStencilBuffer::CreateCompatible(record.textures[0]->GetBuffer(), m_renderer);
        record.group->AttachDepthStencilBuffer(m_depthStencil);
    }
    return true;
}

void PostProcessEffect::ReleaseRenderTarget(RenderTargetRecord& record)
{
    for (NiRenderedTexturePtr& texture : record.textures)
    {
        if (texture != nullptr && m_renderer != nullptr && m_renderer == NiRenderer::GetRenderer())
        {
            m_renderer->PurgeTexture(texture);
        }
        texture = nullptr;
    }
    record.group = nullptr;
    record.quad = nullptr;
}

void PostProcessEffect::AddInput(NiAVObject* object)
{
    if (object == nullptr)
    {
        return;
    }
    for (const NiPointer<NiAVObject>& input : m_inputs)
    {
        if (input == object)
        {
            return;
        }
    }
    m_inputs.emplace_back(object);
}

bool PostProcessEffect::Start(float /*seconds*/, bool /*flag*/)
{
    m_active = HasTargets();
    return false;
}

bool PostProcessEffect::Stop()
{
    m_active = false;
    return false;
}

void PostProcessEffect::AddDebugQuad(float left, float top, float width, float height, NiTexture* texture)
{
    auto* const data = new NiScreenElementsData(true, 1, 1, 1);
    NiScreenElementsPtr quad = new NiScreenElements(data);
    const int32_t handle = data->Insert();
    data->SetRectangle(handle, left, top, width, height);
    data->SetTextures(handle, 0.0f, 0.0f, 1.0f, 1.0f);
    data->SetColors(handle, NiColorA(1.0f, 1.0f, 1.0f, 1.0f));
    data->UpdateBound();
    auto* const vertexColours = new NiVertexColorProperty;
    vertexColours->SetFlags(kEmissiveVertexColours);
    quad->AttachProperty(vertexColours);
    if (texture != nullptr)
    {
        auto* const texturing = new NiTexturingProperty;
        texturing->SetBaseTexture(texture);
        texturing->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
        quad->AttachProperty(texturing);
    }
    quad->UpdateProperties();
    quad->Update(0.0f);
    m_debugQuads.push_back(quad);
}

void PostProcessEffect::DrawDebugQuads()
{
    for (const NiScreenElementsPtr& quad : m_debugQuads)
    {
        DrawScreenQuad(quad);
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
