// Axis-aligned box operations.
#include "assetdb/util/AxisBox.h"

#include <cmath>

namespace tessmor
{

namespace
{
float BoxComponent(const BoxPoint& p, int axis)
{
    return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

// Wrapping 32-bit arithmetic, as the integer distances are defined.
int32_t WrapMul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

float Gap(float value, float low, float high)
{
    if (value < low)
    {
        return low - value;
    }
    if (value > high)
    {
        return value - high;
    }
    return 0.0f;
}
} // namespace

AxisBox AxisBox::FromSphere(const BoxSphere& sphere)
{
    return FromPoint(sphere.centre, sphere.radius);
}

AxisBox AxisBox::FromPoint(const BoxPoint& point, float halfSize)
{
    AxisBox box;
    for (int axis = 0; axis < 3; ++axis)
    {
        box.min[axis] = BoxComponent(point, axis) - halfSize;
        box.max[axis] = BoxComponent(point, axis) + halfSize;
    }
    return box;
}

bool AxisBox::IsValid() const
{
    // Written so that a NaN fails.
    return min[0] <= max[0] && min[1] <= max[1] && min[2] <= max[2];
}

void AxisBox::Grow(const BoxPoint& point)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float value = BoxComponent(point, axis);
        if (value < min[axis])
        {
            min[axis] = value;
        }
        if (value > max[axis])
        {
            max[axis] = value;
        }
    }
}

void AxisBox::Grow(const BoxSphere& sphere)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = BoxComponent(sphere.centre, axis) - sphere.radius;
        const float high = BoxComponent(sphere.centre, axis) + sphere.radius;
        if (low < min[axis])
        {
            min[axis] = low;
        }
        if (high > max[axis])
        {
            max[axis] = high;
        }
    }
}

void AxisBox::Merge(const AxisBox& source)
{
    if (!source.IsValid())
    {
        return;
    }
    if (!IsValid())
    {
        *this = source;
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        if (source.min[axis] < min[axis])
        {
            min[axis] = source.min[axis];
        }
        if (source.max[axis] > max[axis])
        {
            max[axis] = source.max[axis];
        }
    }
}

void AxisBox::Translate(const BoxPoint& offset)
{
    if (!IsValid())
    {
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        min[axis] += BoxComponent(offset, axis);
        max[axis] += BoxComponent(offset, axis);
    }
}

void AxisBox::Untranslate(const BoxPoint& offset)
{
    if (!IsValid())
    {
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        min[axis] -= BoxComponent(offset, axis);
        max[axis] -= BoxComponent(offset, axis);
    }
}

void AxisBox::Scale(const BoxPoint& factors)
{
    if (!IsValid())
    {
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        min[axis] *= BoxComponent(factors, axis);
        max[axis] *= BoxComponent(factors, axis);
    }
}

void AxisBox::Divide(const BoxPoint& divisors)
{
    if (!IsValid())
    {
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        min[axis] /= BoxComponent(divisors, axis);
        max[axis] /= BoxComponent(divisors, axis);
    }
}

void AxisBox::Scale(float factor)
{
    if (!IsValid())
    {
        return;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        min[axis] *= factor;
        max[axis] *= factor;
    }
}

void AxisBox::Divide(float divisor)
{
    Scale(1.0f / divisor);
}

AxisBox AxisBox::Transformed(const BoxTransform& transform) const
{
    if (!IsValid())
    {
        return Empty();
    }
    float centre[3];
    float half[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        centre[axis] = (min[axis] + max[axis]) * 0.5f;
        half[axis] = (max[axis] - min[axis]) * 0.5f;
    }
    AxisBox result;
    for (int i = 0; i < 3; ++i)
    {
        float rotated = 0.0f;
        float extent = 0.0f;
        for (int j = 0; j < 3; ++j)
        {
            rotated += transform.rotate[i][j] * centre[j];
            extent += std::fabs(transform.rotate[i][j] * transform.scale * half[j]);
        }
        const float c = transform.scale * rotated + transform.translate[i];
        result.min[i] = c - extent;
        result.max[i] = c + extent;
    }
    return result;
}

bool AxisBox::Contains(const AxisBox& other) const
{
    if (!IsValid() || !other.IsValid())
    {
        return false;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        if (min[axis] > other.min[axis] || max[axis] < other.max[axis])
        {
            return false;
        }
    }
    return true;
}

bool AxisBox::Contains(const BoxPoint& point) const
{
    if (!IsValid())
    {
        return false;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        const float value = BoxComponent(point, axis);
        if (!(min[axis] <= value && value <= max[axis]))
        {
            return false;
        }
    }
    return true;
}

bool AxisBox::Contains(const BoxSphere& sphere) const
{
    if (!IsValid() || !(sphere.radius > 0.0f))
    {
        return false;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        const float centre = BoxComponent(sphere.centre, axis);
        if (!(min[axis] <= centre - sphere.radius && centre + sphere.radius <= max[axis]))
        {
            return false;
        }
    }
    return true;
}

bool AxisBox::FitsInCube(float size) const
{
    return max[0] - min[0] <= size && max[1] - min[1] <= size && max[2] - min[2] <= size;
}

bool AxisBox::FitsInExtents(const BoxPoint& extents) const
{
    return max[0] - min[0] <= extents.x && max[1] - min[1] <= extents.y && max[2] - min[2] <= extents.z;
}

float AxisBox::SquaredDistance(const BoxPoint& point) const
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float gap = Gap(BoxComponent(point, axis), min[axis], max[axis]);
        sum += gap * gap;
    }
    return sum;
}

float AxisBox::SquaredDistance(const AxisBox& other) const
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        float gap = 0.0f;
        if (other.max[axis] < min[axis])
        {
            gap = min[axis] - other.max[axis];
        }
        else if (other.min[axis] > max[axis])
        {
            gap = other.min[axis] - max[axis];
        }
        sum += gap * gap;
    }
    return sum;
}

void AxisBox::ScreenSize(const BoxCamera& camera, float& width, float& height) const
{
    float d = 0.0f;
    float diagonal = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float centre = (min[axis] + max[axis]) * 0.5f;
        d += (centre - camera.position[axis]) * camera.direction[axis];
        const float extent = max[axis] - min[axis];
        diagonal += extent * extent;
    }
    if (d > -1e-5f && d < 1e-5f)
    {
        width = kLargest;
        height = kLargest;
        return;
    }
    if (d < 0.0f)
    {
        d = -d;
    }
    const float r = 0.5f * std::sqrt(diagonal) / d;
    width = 2.0f * r / (camera.right - camera.left);
    height = 2.0f * r / (camera.top - camera.bottom);
}

int32_t SquaredDistance(const IntPoint& a, const IntPoint& b)
{
    const int32_t dx = WrapSub(a.x, b.x);
    const int32_t dy = WrapSub(a.y, b.y);
    const int32_t dz = WrapSub(a.z, b.z);
    return WrapAdd(WrapAdd(WrapMul(dx, dx), WrapMul(dy, dy)), WrapMul(dz, dz));
}

int32_t WeightedSquaredDistance(const IntPoint& a, const WeightedIntPoint& b)
{
    const int32_t dx = WrapSub(a.x, b.x);
    const int32_t dy = WrapSub(a.y, b.y);
    const int32_t dz = WrapSub(a.z, b.z);
    return WrapAdd(WrapAdd(WrapMul(b.wx, WrapMul(dx, dx)), WrapMul(b.wy, WrapMul(dy, dy))),
                   WrapMul(b.wz, WrapMul(dz, dz)));
}

float TripleProduct(const BoxPoint& a, const BoxPoint& b, const BoxPoint& c)
{
    // c x b
    const float x = c.y * b.z - c.z * b.y;
    const float y = c.z * b.x - c.x * b.z;
    const float z = c.x * b.y - c.y * b.x;
    return a.x * x + a.y * y + a.z * z;
}

} // namespace tessmor
