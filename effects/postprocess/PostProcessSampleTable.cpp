// The registry of post-process sample tables by handle and the generators the effects share.
#include "effects/postprocess/PostProcessSampleTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Slot i holds the table of handle i + 1; a freed slot is taken again by the next table.
std::vector<const PostProcessSampleTable*>& TableSlots()
{
    static std::vector<const PostProcessSampleTable*> slots;
    return slots;
}
} // namespace

PostProcessSampleTable::PostProcessSampleTable(uint32_t count) : m_count(std::min(count, kMaxValues))
{
    std::vector<const PostProcessSampleTable*>& slots = TableSlots();
    const auto free = std::find(slots.begin(), slots.end(), nullptr);
    if (free != slots.end())
    {
        *free = this;
        m_handle = static_cast<int32_t>(free - slots.begin()) + 1;
        return;
    }
    slots.push_back(this);
    m_handle = static_cast<int32_t>(slots.size());
}

PostProcessSampleTable::~PostProcessSampleTable()
{
    TableSlots()[static_cast<size_t>(m_handle) - 1] = nullptr;
}

const PostProcessSampleTable* PostProcessSampleTable::Find(int32_t handle)
{
    const std::vector<const PostProcessSampleTable*>& slots = TableSlots();
    if (handle <= 0 || static_cast<size_t>(handle) > slots.size())
    {
        return nullptr;
    }
    return slots[static_cast<size_t>(handle) - 1];
}

float TexelSize(uint32_t size)
{
    // A target that was not made has no size: its offsets collapse onto the centre.
    return size != 0 ? 1.0f / static_cast<float>(size) : 0.0f;
}

void WriteDownScaleOffsets(uint32_t grid, uint32_t width, uint32_t height, float* values, uint32_t stride)
{
    const float texelU = TexelSize(width);
    const float texelV = TexelSize(height);
    const float centre = static_cast<float>(grid - 1) * 0.5f;
    uint32_t sample = 0;
    for (uint32_t y = 0; y < grid; ++y)
    {
        for (uint32_t x = 0; x < grid; ++x)
        {
            values[sample * stride] = (static_cast<float>(x) - centre) * texelU;
            values[sample * stride + 1] = (static_cast<float>(y) - centre) * texelV;
            ++sample;
        }
    }
}

float GaussianDistribution(float x, float y, float rho)
{
    constexpr float kPi = 3.14159265f;
    return std::exp(-(x * x + y * y) / (2.0f * rho * rho)) / std::sqrt(2.0f * kPi * rho * rho);
}
