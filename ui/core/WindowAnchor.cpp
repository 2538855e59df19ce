// Anchor construction and the geometry of the nine anchor points.
#include "ui/core/WindowAnchor.h"

#include "ui/definitions/WindowDef.h"

#include <array>

namespace CorvUi
{
namespace
{
constexpr std::array<std::string_view, 10> kAnchorPointNames = {
    "", "top", "bottom", "left", "right", "center", "topleft", "topright", "bottomleft", "bottomright",
};
}

WindowAnchor::WindowAnchor(const std::string& point, const std::string& relativeTo,
                           const std::string& relativePoint, float x, float y)
    : m_point(AnchorPointFromName(point)), m_relativePoint(AnchorPointFromName(relativePoint)),
      m_relativeTo(relativeTo), m_x(x), m_y(y)
{
}

std::string_view WindowAnchor::GetPointName() const
{
    return AnchorPointName(m_point);
}

std::string_view WindowAnchor::GetRelativePointName() const
{
    return AnchorPointName(m_relativePoint);
}

std::string_view AnchorPointName(int32_t point)
{
    if (point < 0 || point >= static_cast<int32_t>(kAnchorPointNames.size()))
        return {};
    return kAnchorPointNames[static_cast<size_t>(point)];
}

void AnchorPointFractions(int32_t point, float& fx, float& fy)
{
    switch (point)
    {
    case 1:
        fx = 0.5f;
        fy = 0.0f;
        break; // top
    case 2:
        fx = 0.5f;
        fy = 1.0f;
        break; // bottom
    case 3:
        fx = 0.0f;
        fy = 0.5f;
        break; // left
    case 4:
        fx = 1.0f;
        fy = 0.5f;
        break; // right
    case 5:
        fx = 0.5f;
        fy = 0.5f;
        break; // center
    case 7:
        fx = 1.0f;
        fy = 0.0f;
        break; // topright
    case 8:
        fx = 0.0f;
        fy = 1.0f;
        break; // bottomleft
    case 9:
        fx = 1.0f;
        fy = 1.0f;
        break; // bottomright
    default:
        fx = 0.0f;
        fy = 0.0f;
        break; // topleft, and no point at all
    }
}
} // namespace CorvUi
