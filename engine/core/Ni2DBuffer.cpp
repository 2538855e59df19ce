// Two-dimensional buffers: creation around renderer data and copies through the renderer.
#include "engine/core/Ni2DBuffer.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(Ni2DBuffer, NiObject);

Ni2DBuffer* Ni2DBuffer::Create(uint32_t width, uint32_t height)
{
    auto* buffer = new Ni2DBuffer;
    buffer->SetWidthHeight(width, height);
    return buffer;
}

Ni2DBuffer* Ni2DBuffer::Create(uint32_t width, uint32_t height, RendererData* data)
{
    if (data == nullptr || data->GetPixelFormat() == nullptr)
    {
        return nullptr;
    }
    auto* buffer = Create(width, height);
    buffer->SetRendererData(data);
    data->SetBuffer(buffer);
    return buffer;
}

bool Ni2DBuffer::FastCopy(Ni2DBuffer* destination, const NiRect<uint32_t>* sourceRect, uint32_t destinationX,
                          uint32_t destinationY) const
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || destination == nullptr || m_spRendererData == nullptr ||
        destination->GetRendererData() == nullptr)
    {
        return false;
    }
    return renderer->FastCopy(this, destination, sourceRect, destinationX, destinationY);
}

bool Ni2DBuffer::Copy(Ni2DBuffer* destination, const NiRect<uint32_t>* sourceRect,
                      const NiRect<uint32_t>* destinationRect, uint32_t filter) const
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || destination == nullptr || m_spRendererData == nullptr ||
        destination->GetRendererData() == nullptr)
    {
        return false;
    }
    return renderer->Copy(this, destination, sourceRect, destinationRect, filter);
}

bool Ni2DBuffer::CreateRendererData(const NiPixelFormat*, uint32_t)
{
    return false;
}

const NiPixelFormat* Ni2DBuffer::GetPixelFormat() const
{
    return m_spRendererData != nullptr ? m_spRendererData->GetPixelFormat() : nullptr;
}

uint32_t Ni2DBuffer::GetMSAAPref() const
{
    return m_spRendererData != nullptr ? m_spRendererData->GetMSAAPref() : MULTISAMPLE_NONE;
}

void Ni2DBuffer::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("Ni2DBuffer"));
}
