// Cursor and icon images drawn into SDL surfaces: arrows in eight directions, a target mark,
// a hand, a hollow ring and a plain pointer, each with a dark outline.
#include "platform/window/CursorImages.h"

#include <SDL.h>

#include <cmath>
#include <cstdint>

namespace plat
{
namespace
{

constexpr int kSize = 32;

enum class Shape
{
    Arrow,   // pointer rotated to a direction
    Target,  // cross hair in a ring
    Ring,    // hollow ring
    Hand,    // filled square with a notch
    Busy,    // hour glass
    Pointer, // the plain pointer
};

struct CursorResource
{
    int id;
    Shape shape;
    int direction; // for arrows: 0 up, then clockwise in steps of 45 degrees
    uint32_t colour;
};

// Directional cursors 136, 137, 134, 143, 142, 145, 147, 138 belong to directions 0-7.
constexpr CursorResource kCursors[] = {
    {136, Shape::Arrow, 0, 0xFFE0C060},   {137, Shape::Arrow, 1, 0xFFE0C060},
    {134, Shape::Arrow, 2, 0xFFE0C060},   {143, Shape::Arrow, 3, 0xFFE0C060},
    {142, Shape::Arrow, 4, 0xFFE0C060},   {145, Shape::Arrow, 5, 0xFFE0C060},
    {147, Shape::Arrow, 6, 0xFFE0C060},   {138, Shape::Arrow, 7, 0xFFE0C060},
    {114, Shape::Target, 0, 0xFFE04040},  {230, Shape::Busy, 0, 0xFFC0C0C0},
    {231, Shape::Pointer, 0, 0xFF60A0E0}, {232, Shape::Hand, 0, 0xFFE0C060},
    {234, Shape::Ring, 0, 0xFF60E060},    {235, Shape::Ring, 0, 0xFFE06060},
    {236, Shape::Target, 0, 0xFF60E060},  {238, Shape::Hand, 0, 0xFF60A0E0},
};

const CursorResource* Find(int id)
{
    for (const CursorResource& resource : kCursors)
    {
        if (resource.id == id)
        {
            return &resource;
        }
    }
    return nullptr;
}

// Coverage of the shape at pixel (x, y) relative to the centre: 2 fill, 1 outline, 0 empty.
int Coverage(const CursorResource& resource, float x, float y)
{
    const float r = std::sqrt(x * x + y * y);
    switch (resource.shape)
    {
    case Shape::Arrow:
    {
        // Rotate into the frame of an arrow pointing up.
        const float angle = static_cast<float>(resource.direction) * 0.78539816f;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const float u = x * c + y * s;  // across
        const float v = -x * s + y * c; // along; negative is the tip
        const float halfWidth = (v + 14.0f) * 0.45f;
        if (v < -14.0f || v > 12.0f)
        {
            return 0;
        }
        const float a = std::fabs(u);
        if (v < 0.0f)
        {
            return a <= halfWidth - 1.5f ? 2 : (a <= halfWidth ? 1 : 0);
        }
        return a <= 2.5f ? 2 : (a <= 4.0f ? 1 : 0);
    }
    case Shape::Target:
        if ((std::fabs(x) <= 1.0f || std::fabs(y) <= 1.0f) && r <= 14.0f)
        {
            return 2;
        }
        return (r >= 9.0f && r <= 12.0f) ? 2 : ((r >= 8.0f && r <= 13.0f) ? 1 : 0);
    case Shape::Ring:
        return (r >= 8.0f && r <= 12.0f) ? 2 : ((r >= 7.0f && r <= 13.0f) ? 1 : 0);
    case Shape::Hand:
        if (std::fabs(x) <= 9.0f && std::fabs(y) <= 11.0f && !(y < -4.0f && std::fabs(x) <= 2.0f))
        {
            return (std::fabs(x) <= 8.0f && std::fabs(y) <= 10.0f) ? 2 : 1;
        }
        return 0;
    case Shape::Busy:
    {
        const float w = std::fabs(y) * 0.8f + 1.0f;
        if (std::fabs(y) <= 13.0f && std::fabs(x) <= w)
        {
            return std::fabs(x) <= w - 1.5f ? 2 : 1;
        }
        return 0;
    }
    case Shape::Pointer:
    {
        // Tip at the top-left corner of the image.
        const float px = x + 15.0f;
        const float py = y + 15.0f;
        if (px < 0.0f || py < 0.0f || py > 22.0f || px > py * 0.7f)
        {
            return 0;
        }
        return (px >= 1.0f && px <= py * 0.7f - 1.0f && py <= 21.0f) ? 2 : 1;
    }
    }
    return 0;
}

SDL_Surface* Draw(const CursorResource& resource)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
    {
        return nullptr;
    }
    for (int py = 0; py < kSize; ++py)
    {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + py * surface->pitch);
        for (int px = 0; px < kSize; ++px)
        {
            const int coverage =
                Coverage(resource, static_cast<float>(px) - 15.5f, static_cast<float>(py) - 15.5f);
            row[px] = coverage == 2 ? resource.colour : (coverage == 1 ? 0xFF101010u : 0x00000000u);
        }
    }
    return surface;
}

} // namespace

bool IsKnownCursorResource(int resourceId)
{
    return Find(resourceId) != nullptr;
}

SDL_Surface* CreateCursorImage(int resourceId, int& hotX, int& hotY)
{
    const CursorResource* resource = Find(resourceId);
    if (resource == nullptr)
    {
        return nullptr;
    }
    hotX = kSize / 2;
    hotY = kSize / 2;
    if (resource->shape == Shape::Pointer)
    {
        hotX = 1;
        hotY = 1;
    }
    return Draw(*resource);
}

SDL_Surface* CreateIconImage(int resourceId)
{
    if (resourceId != 102)
    {
        return nullptr;
    }
    constexpr CursorResource kIcon{102, Shape::Ring, 0, 0xFFE0C060};
    return Draw(kIcon);
}

} // namespace plat
