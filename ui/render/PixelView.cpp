// Taking a pixel view of a canvas's first level.
#include "ui/render/PixelView.h"

#include "engine/core/NiPixelData.h"
#include "ui/render/Canvas.h"

namespace CorvUi
{
PixelView::PixelView(const Canvas& canvas)
{
    // The counted reference lives only for the span of the constructor.
    const NiPixelDataPtr data = canvas.GetPixelData();
    Fill(data);
}

PixelView::PixelView(const NiPixelData* pixelData)
{
    Fill(pixelData);
}

void PixelView::Fill(const NiPixelData* pixelData)
{
    PixelData = const_cast<NiPixelData*>(pixelData);
    if (!pixelData || !pixelData->IsValid())
        return;
    Base = pixelData->GetPixelAddress(0, 0);
    Start = Base;
    const bool compressed = pixelData->GetPixelFormat().IsCompressed();
    BytesPerPixel = compressed ? 0 : pixelData->GetPixelStride();
    Width = pixelData->GetWidth(0);
    Height = pixelData->GetHeight(0);
    Pitch = Width * BytesPerPixel;
    Format = static_cast<int32_t>(pixelData->GetPixelFormat().GetFormat());
}
} // namespace CorvUi
