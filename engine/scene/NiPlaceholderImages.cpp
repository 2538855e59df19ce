// Placeholder checkerboards: two colours per kind in 16-pixel blocks, packed once through the
// placeholder format's masks.
#include "engine/scene/NiPlaceholderImages.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace
{
struct KindColors
{
    float a[4];
    float b[4];
    uint32_t faces;
};

constexpr KindColors kKinds[NiPlaceholderImages::kKindCount] = {
    {{1, 0, 1, 1}, {1, 0, 1, 1}, 1}, {{0, 0, 1, 1}, {1, 1, 0, 1}, 1}, {{0, 1, 0, 1}, {1, 0, 0, 1}, 6},
    {{0, 1, 1, 1}, {1, 1, 0, 1}, 1}, {{1, 0, 0, 1}, {1, 1, 0, 1}, 1}, {{1, 0, 1, 1}, {1, 0, 1, 1}, 1},
    {{0, 1, 1, 1}, {0, 1, 1, 1}, 1}, {{0, 1, 0, 1}, {1, 1, 0, 1}, 6}, {{0, 1, 0, 1}, {1, 0, 1, 1}, 6},
    {{0, 1, 0, 1}, {0, 1, 1, 1}, 6},
};

std::recursive_mutex s_lock;
NiPixelDataPtr s_cache[NiPlaceholderImages::kKindCount];
NiPixelFormat s_format = NiPixelFormat::RGBA32;
std::atomic<NiPlaceholderImages::PlaceholderFunction> s_function{nullptr};

uint32_t PackColor(const NiPixelFormat& format, const float rgba[4])
{
    static constexpr uint32_t kinds[4] = {NiPixelFormat::COMP_RED, NiPixelFormat::COMP_GREEN,
                                          NiPixelFormat::COMP_BLUE, NiPixelFormat::COMP_ALPHA};
    uint32_t pixel = 0;
    for (int c = 0; c < 4; ++c)
    {
        const uint32_t mask = format.GetMask(kinds[c]);
        const uint32_t shift = format.GetShift(kinds[c]);
        if (mask == 0)
        {
            continue;
        }
        const uint32_t full = mask >> shift;
        pixel |= (static_cast<uint32_t>(rgba[c] * 255.0f) * full / 255u << shift) & mask;
    }
    return pixel;
}
} // namespace

NiPixelData* NiPlaceholderImages::DefaultPlaceholderFunction(uint32_t kind)
{
    const uint32_t slot = kind & 0x7FFFFFFF;
    if (slot >= kKindCount)
    {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (s_cache[slot] != nullptr)
    {
        return s_cache[slot];
    }
    // A value without the high bit is drawn as the plain kind 0 board, in its own slot.
    const KindColors& colors = (kind & 0x80000000) != 0 ? kKinds[slot] : kKinds[0];
    NiPixelDataPtr image = new NiPixelData(kImageSize, kImageSize, s_format, 1, colors.faces);
    if (!image->IsValid() || image->GetPixelStride() == 0 || image->GetPixelStride() > 4)
    {
        return nullptr;
    }
    const uint32_t a = PackColor(s_format, colors.a);
    const uint32_t b = PackColor(s_format, colors.b);
    const uint32_t stride = image->GetPixelStride();
    for (uint32_t face = 0; face < image->GetNumFaces(); ++face)
    {
        uint8_t* pixels = image->GetPixels(0, face);
        for (uint32_t y = 0; y < kImageSize; ++y)
        {
            for (uint32_t x = 0; x < kImageSize; ++x)
            {
                const uint32_t value = ((x >> 4) & 1) == ((y >> 4) & 1) ? a : b;
                uint8_t* p = pixels + (static_cast<size_t>(y) * kImageSize + x) * stride;
                for (uint32_t i = 0; i < stride; ++i)
                {
                    p[i] = static_cast<uint8_t>(value >> (8 * i));
                }
            }
        }
    }
    s_cache[slot] = image;
    return image;
}

NiPixelData* NiPlaceholderImages::GetPlaceholderImage(uint32_t kind)
{
    PlaceholderFunction function = s_function.load();
    if (function == nullptr)
    {
        ResetPlaceholderFunction();
        function = s_function.load();
    }
    return function(kind);
}

void NiPlaceholderImages::SetPlaceholderFunction(PlaceholderFunction function)
{
    s_function = function != nullptr ? function : &DefaultPlaceholderFunction;
}

void NiPlaceholderImages::ResetPlaceholderFunction()
{
    s_function = &DefaultPlaceholderFunction;
}

void NiPlaceholderImages::SetPlaceholderFormat(const NiPixelFormat& format)
{
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    s_format = format;
    ReleasePlaceholderImages();
}

const NiPixelFormat& NiPlaceholderImages::GetPlaceholderFormat()
{
    return s_format;
}

void NiPlaceholderImages::ReleasePlaceholderImages()
{
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    for (NiPixelDataPtr& image : s_cache)
    {
        image = nullptr;
    }
}
