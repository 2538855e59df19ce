// Depth/stencil buffers: creation, compatible buffers for a colour buffer, and renderer data.
#include "engine/core/NiDepthStencilBuffer.h"

#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiDepthStencilBuffer, Ni2DBuffer);

NiDepthStencilBuffer* NiDepthStencilBuffer::Create(uint32_t width, uint32_t height, RendererData* data)
{
    auto* buffer = new NiDepthStencilBuffer;
    buffer->SetWidthHeight(width, height);
    buffer->SetRendererData(data);
    if (data != nullptr)
    {
        data->SetBuffer(buffer);
    }
    return buffer;
}

NiDepthStencilBuffer* NiDepthStencilBuffer::Create(uint32_t width, uint32_t height,
                                                   const NiPixelFormat* format, uint32_t multisample)
{
    auto* buffer = new NiDepthStencilBuffer;
    buffer->SetWidthHeight(width, height);
    if (!buffer->CreateRendererData(format, multisample))
    {
        const NiPointer<NiDepthStencilBuffer> discard = buffer;
        return nullptr;
    }
    return buffer;
}

NiDepthStencilBuffer* NiDepthStencilBuffer::CreateCompatible(Ni2DBuffer* colorBuffer, NiRenderer* renderer)
{
    if (colorBuffer == nullptr || renderer == nullptr)
    {
        return nullptr;
    }
    const NiPixelFormat* format = renderer->GetDefaultDepthStencilFormat(colorBuffer->GetPixelFormat());
    if (format == nullptr || format->GetFormat() != NiPixelFormat::FORMAT_DEPTH_STENCIL)
    {
        return nullptr;
    }
    return Create(colorBuffer->GetWidth(), colorBuffer->GetHeight(), format, colorBuffer->GetMSAAPref());
}

bool NiDepthStencilBuffer::CreateRendererData(const NiPixelFormat* format, uint32_t multisample)
{
    if (m_spRendererData != nullptr)
    {
        return true;
    }
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return true;
    }
    return renderer->CreateDepthStencilRendererData(this, format, multisample);
}

void NiDepthStencilBuffer::GetViewerStrings(NiViewerStringsArray* strings)
{
    Ni2DBuffer::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiDepthStencilBuffer"));
}
