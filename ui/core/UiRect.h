// A rectangle in screen pixels (left and top inclusive, right and bottom exclusive).
#pragma once

#include <algorithm>

namespace CorvUi
{
struct UiRect
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    bool Contains(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
    UiRect Intersect(const UiRect& other) const
    {
        UiRect result{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                      std::min(bottom, other.bottom)};
        result.right = std::max(result.right, result.left);
        result.bottom = std::max(result.bottom, result.top);
        return result;
    }
    bool operator==(const UiRect&) const = default;
};
} // namespace CorvUi
