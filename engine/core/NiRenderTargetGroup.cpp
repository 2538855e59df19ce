// Render-target groups: creation against the renderer's limits, buffer attachment (which drops
// the group's renderer data) and per-buffer queries.
#include "engine/core/NiRenderTargetGroup.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiRenderTargetGroup, NiObject);

NiRenderTargetGroup::~NiRenderTargetGroup()
{
    delete m_pkRendererData;
}

NiRenderTargetGroup* NiRenderTargetGroup::Create(NiRenderer* renderer, uint32_t count)
{
    if (renderer == nullptr || count > renderer->GetMaxBuffersPerRenderTargetGroup() ||
        count > MAX_RENDER_TARGETS)
    {
        return nullptr;
    }
    auto* group = new NiRenderTargetGroup;
    group->m_uiNumBuffers = count;
    return group;
}

NiRenderTargetGroup* NiRenderTargetGroup::Create(NiRenderer* renderer, NiDepthStencilBuffer* depthBuffer,
                                                 Ni2DBuffer* buffer)
{
    if (renderer == nullptr || buffer == nullptr || renderer->GetMaxBuffersPerRenderTargetGroup() == 0)
    {
        return nullptr;
    }
    if (depthBuffer != nullptr && !renderer->IsDepthBufferCompatible(buffer, depthBuffer))
    {
        return nullptr;
    }
    auto* group = new NiRenderTargetGroup;
    group->m_uiNumBuffers = 1;
    group->AttachBuffer(buffer, 0);
    if (depthBuffer != nullptr)
    {
        group->AttachDepthStencilBuffer(depthBuffer);
    }
    return group;
}

NiRenderTargetGroup* NiRenderTargetGroup::Create(NiRenderer* renderer, Ni2DBuffer* buffer,
                                                 bool useDefaultDepth, bool createDepth)
{
    if (renderer == nullptr || buffer == nullptr)
    {
        return nullptr;
    }
    NiDepthStencilBufferPtr depthBuffer;
    if (useDefaultDepth)
    {
        NiDepthStencilBuffer* defaultDepth = renderer->GetDefaultDepthStencilBuffer();
        if (defaultDepth != nullptr && renderer->IsDepthBufferCompatible(buffer, defaultDepth))
        {
            depthBuffer = defaultDepth;
        }
    }
    if (depthBuffer == nullptr && createDepth)
    {
        depthBuffer = NiDepthStencilBuffer::CreateCompatible(buffer, renderer);
    }
    return Create(renderer, depthBuffer, buffer);
}

uint32_t NiRenderTargetGroup::GetWidth(uint32_t index) const
{
    const Ni2DBuffer* buffer = GetBuffer(index);
    return buffer != nullptr ? buffer->GetWidth() : 0;
}

uint32_t NiRenderTargetGroup::GetHeight(uint32_t index) const
{
    const Ni2DBuffer* buffer = GetBuffer(index);
    return buffer != nullptr ? buffer->GetHeight() : 0;
}

uint32_t NiRenderTargetGroup::GetDepthStencilWidth() const
{
    return m_spDepthStencilBuffer != nullptr ? m_spDepthStencilBuffer->GetWidth() : 0;
}

uint32_t NiRenderTargetGroup::GetDepthStencilHeight() const
{
    return m_spDepthStencilBuffer != nullptr ? m_spDepthStencilBuffer->GetHeight() : 0;
}

const NiPixelFormat* NiRenderTargetGroup::GetPixelFormat(uint32_t index) const
{
    const Ni2DBuffer* buffer = GetBuffer(index);
    return buffer != nullptr ? buffer->GetPixelFormat() : nullptr;
}

const NiPixelFormat* NiRenderTargetGroup::GetDepthStencilPixelFormat() const
{
    return m_spDepthStencilBuffer != nullptr ? m_spDepthStencilBuffer->GetPixelFormat() : nullptr;
}

uint32_t NiRenderTargetGroup::GetBufferCount() const
{
    return m_uiNumBuffers;
}

bool NiRenderTargetGroup::AttachBuffer(Ni2DBuffer* buffer, uint32_t index)
{
    SetRendererData(nullptr);
    if (index >= m_uiNumBuffers)
    {
        return false;
    }
    m_aspBuffers[index] = buffer;
    return true;
}

bool NiRenderTargetGroup::AttachDepthStencilBuffer(NiDepthStencilBuffer* depthBuffer)
{
    SetRendererData(nullptr);
    m_spDepthStencilBuffer = depthBuffer;
    return true;
}

Ni2DBuffer* NiRenderTargetGroup::GetBuffer(uint32_t index) const
{
    return index < m_uiNumBuffers ? static_cast<Ni2DBuffer*>(m_aspBuffers[index]) : nullptr;
}

NiDepthStencilBuffer* NiRenderTargetGroup::GetDepthStencilBuffer() const
{
    return m_spDepthStencilBuffer;
}

NiRenderTargetGroup::RendererData* NiRenderTargetGroup::GetRendererData() const
{
    return m_pkRendererData;
}

void NiRenderTargetGroup::SetRendererData(RendererData* data)
{
    if (data != m_pkRendererData)
    {
        delete m_pkRendererData;
        m_pkRendererData = data;
    }
}

Ni2DBuffer::RendererData* NiRenderTargetGroup::GetBufferRendererData(uint32_t index) const
{
    const Ni2DBuffer* buffer = GetBuffer(index);
    return buffer != nullptr ? buffer->GetRendererData() : nullptr;
}

Ni2DBuffer::RendererData* NiRenderTargetGroup::GetDepthStencilBufferRendererData() const
{
    return m_spDepthStencilBuffer != nullptr ? m_spDepthStencilBuffer->GetRendererData() : nullptr;
}

bool NiRenderTargetGroup::IsValid() const
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    return renderer != nullptr && renderer->ValidateRenderTargetGroup(const_cast<NiRenderTargetGroup*>(this));
}

bool NiRenderTargetGroup::HaveMatchingMultisampling() const
{
    if (m_uiNumBuffers == 0 || m_aspBuffers[0] == nullptr)
    {
        NiRenderer::Warning("NiRenderTargetGroup: no buffer at index 0");
        return false;
    }
    const uint32_t first = m_aspBuffers[0]->GetMSAAPref();
    for (uint32_t i = 1; i < m_uiNumBuffers; ++i)
    {
        if (m_aspBuffers[i] == nullptr)
        {
            NiRenderer::Warning("NiRenderTargetGroup: a buffer is missing");
            return false;
        }
        if (m_aspBuffers[i]->GetMSAAPref() != first)
        {
            NiRenderer::Warning("NiRenderTargetGroup: buffers differ in multisampling");
            return false;
        }
    }
    return true;
}

void NiRenderTargetGroup::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiRenderTargetGroup"));
}
