// One anchor of a window: which point of the window sits on which point of which other window,
// and how far from it. The window resolves the relative window by name when it lays out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace CorvUi
{
class Window;

class WindowAnchor
{
public:
    // Points by name ("topleft" ... any letter case; other text is point 0); offsets in layout units.
    WindowAnchor(const std::string& point, const std::string& relativeTo, const std::string& relativePoint,
                 float x, float y);

    int32_t GetPoint() const { return m_point; }
    int32_t GetRelativePoint() const { return m_relativePoint; }
    std::string_view GetPointName() const;
    std::string_view GetRelativePointName() const;
    // As given: empty means the parent, "$parent" stands for the parent's name.
    const std::string& GetRelativeTo() const { return m_relativeTo; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }

private:
    friend class Window;

    int32_t m_point = 0;
    int32_t m_relativePoint = 0;
    std::string m_relativeTo;
    float m_x = 0.0f;
    float m_y = 0.0f;

    // Resolution state, kept by the window: the window last resolved against (it lists this
    // window among its dependents), whether the last resolution found a cycle through it (it then
    // counts as anchored to the parent), and whether the missing name or a cycle was reported.
    Window* m_relativeWindow = nullptr;
    bool m_resolved = false;
    bool m_cycleBroken = false;
    bool m_reportedMissing = false;
    bool m_reportedCycle = false;
};

// "top" 1 ... "bottomright" 9; "" for 0 and any other number.
std::string_view AnchorPointName(int32_t point);

// Where a point lies on a rectangle, as fractions of its width and height (point 0 is the top-left).
void AnchorPointFractions(int32_t point, float& fx, float& fy);
} // namespace CorvUi
