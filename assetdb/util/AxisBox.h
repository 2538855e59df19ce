// Axis-aligned boxes in world units, the measure the database keeps for fixtures, regions and
// their pieces: built from points and spheres, grown, merged, moved, scaled and tested. The
// engine-typed operations (an engine transform, the size on screen from an engine camera) take
// the engine's values as plain floats here, since this library sits beside the engine core; the
// fixture code wraps them for engine objects.
#pragma once

#include <cstdint>

namespace tessmor
{

struct BoxPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct BoxSphere
{
    BoxPoint centre;
    float radius = 0.0f;
};

struct IntPoint
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

struct WeightedIntPoint
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t wx = 0;
    int32_t wy = 0;
    int32_t wz = 0;
};

// Rotation (row-major), translation and uniform scale; B is applied as s * (R x p) + T.
struct BoxTransform
{
    float rotate[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float translate[3] = {0, 0, 0};
    float scale = 1.0f;
};

// What the screen size needs of a camera: its view direction (the first column of its world
// rotation), its world position and its view frustum.
struct BoxCamera
{
    float direction[3] = {1, 0, 0};
    float position[3] = {0, 0, 0};
    float left = -0.5f;
    float right = 0.5f;
    float top = 0.5f;
    float bottom = -0.5f;
};

// Six floats: minimum x, y, z, then maximum x, y, z. Valid when no minimum lies above its maximum
// (a NaN makes it invalid). A new box is the empty box, which is invalid and which growing by a
// point turns into that point's box. Operations marked "valid only" leave an invalid box as it is.
struct AxisBox
{
    static constexpr float kLargest = 3.4028235e38f;

    float min[3] = {kLargest, kLargest, kLargest};
    float max[3] = {-kLargest, -kLargest, -kLargest};

    static AxisBox Empty() { return AxisBox(); }
    static AxisBox FromSphere(const BoxSphere& sphere);
    static AxisBox FromPoint(const BoxPoint& point, float halfSize);

    bool IsValid() const;

    // No validity test: the empty box grows into the point's or the sphere's box.
    void Grow(const BoxPoint& point);
    void Grow(const BoxSphere& sphere);
    // An invalid source changes nothing; an invalid target becomes a copy of the source.
    void Merge(const AxisBox& source);

    // Valid only.
    void Translate(const BoxPoint& offset);
    void Untranslate(const BoxPoint& offset);
    void Scale(const BoxPoint& factors);
    void Divide(const BoxPoint& divisors);
    void Scale(float factor);
    void Divide(float divisor);

    // The box around this one carried through the transform; the empty box for an invalid one.
    AxisBox Transformed(const BoxTransform& transform) const;

    bool Contains(const AxisBox& other) const;
    bool Contains(const BoxPoint& point) const;
    // A sphere of radius 0 or less is never inside.
    bool Contains(const BoxSphere& sphere) const;
    // No validity test.
    bool FitsInCube(float size) const;
    bool FitsInExtents(const BoxPoint& extents) const;

    float SquaredDistance(const BoxPoint& point) const;
    float SquaredDistance(const AxisBox& other) const;

    // The box's size on screen as fractions of the frustum's width and height; both the largest
    // float when the box's centre lies (almost) in the camera's plane. Behind the camera counts
    // as in front.
    void ScreenSize(const BoxCamera& camera, float& width, float& height) const;
};

int32_t SquaredDistance(const IntPoint& a, const IntPoint& b);
int32_t WeightedSquaredDistance(const IntPoint& a, const WeightedIntPoint& b);
// a . (c x b): the negated determinant of the rows a, b, c.
float TripleProduct(const BoxPoint& a, const BoxPoint& b, const BoxPoint& c);

} // namespace tessmor
