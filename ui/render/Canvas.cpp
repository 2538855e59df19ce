// The canvas and the engine image it holds.
#include "ui/render/Canvas.h"

#include <cstring>

namespace CorvUi
{
Canvas::Canvas() = default;

Canvas::Canvas(uint32_t width, uint32_t height, const NiPixelFormat& format)
{
    NiPixelDataPtr data = new NiPixelData(width, height, format);
    if (data->IsValid())
    {
        std::memset(data->GetPixels(), 0, data->GetTotalSizeInBytes());
        m_spPixelData = data;
    }
}

Canvas::Canvas(NiPixelData* pixelData) : m_spPixelData(pixelData) {}

Canvas::~Canvas() = default;

NiPixelDataPtr Canvas::GetPixelData() const
{
    return m_spPixelData;
}

void Canvas::SetPixelData(NiPixelData* pixelData)
{
    m_spPixelData = pixelData;
}

uint32_t Canvas::GetWidth() const
{
    return m_spPixelData ? m_spPixelData->GetWidth() : 0;
}

uint32_t Canvas::GetHeight() const
{
    return m_spPixelData ? m_spPixelData->GetHeight() : 0;
}

void Canvas::Clear()
{
    if (!m_spPixelData || !m_spPixelData->GetPixels())
        return;
    std::memset(m_spPixelData->GetPixels(), 0, m_spPixelData->GetSizeInBytes());
    m_spPixelData->MarkAsChanged();
}
} // namespace CorvUi
