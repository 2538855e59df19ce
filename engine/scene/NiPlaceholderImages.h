// Small recognisable checkerboards that the renderer draws instead of a texture it cannot make,
// one per placeholder kind, built on first request in a settable pixel format and cached.
#pragma once

#include "engine/core/NiPixelData.h"

#include <cstdint>

class NiPlaceholderImages
{
public:
    using PlaceholderFunction = NiPixelData* (*)(uint32_t kind);

    static constexpr uint32_t kKindCount = 10;
    static constexpr uint32_t kImageSize = 32;

    // The image for a kind (0x80000000 to 0x80000009; the high bit is ignored); null for others.
    static NiPixelData* GetPlaceholderImage(uint32_t kind);
    static void SetPlaceholderFunction(PlaceholderFunction function);
    static void ResetPlaceholderFunction();
    // Copies the format and drops every cached image.
    static void SetPlaceholderFormat(const NiPixelFormat& format);
    static const NiPixelFormat& GetPlaceholderFormat();
    static void ReleasePlaceholderImages();

    static NiPixelData* DefaultPlaceholderFunction(uint32_t kind);
};
