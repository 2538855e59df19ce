// A UI pixel surface: one counted reference to an engine image (level 0 is what the UI draws
// and copies). Glyph pages, rendered characters and icon grids are canvases.
#pragma once

#include "engine/core/NiPixelData.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

namespace CorvUi
{
class Canvas : public NiRefObject
{
public:
    // No pixel data.
    Canvas();
    // New pixel data of that size and format, every byte 0 (no pixel data when the size or
    // format cannot be laid out).
    Canvas(uint32_t width, uint32_t height, const NiPixelFormat& format);
    // Takes a reference to existing pixel data (may be null).
    explicit Canvas(NiPixelData* pixelData);
    ~Canvas() override;

    // The pixel data with a new reference added; null (and no reference) when there is none.
    NiPixelDataPtr GetPixelData() const;
    bool HasPixelData() const { return m_spPixelData != nullptr; }
    void SetPixelData(NiPixelData* pixelData);

    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    // Sets every byte of level 0 to 0 and marks the pixel data changed.
    void Clear();

private:
    NiPixelDataPtr m_spPixelData;
};

using CanvasPtr = NiPointer<Canvas>;
} // namespace CorvUi
