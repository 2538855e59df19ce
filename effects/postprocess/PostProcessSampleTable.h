// A table of sample offsets or weights that an effect rewrites before each of its passes and the
// post-process shader reads while drawing the pass. A pass quad's "Technique" list holds 32-bit
// integers, too narrow for an address, so every table registers itself under a 32-bit handle
// for its lifetime and the lists carry the handles. Also the generators shared by the bloom and
// HDR bloom tables. Main thread only.
#pragma once

#include <array>
#include <cstdint>

class PostProcessSampleTable
{
public:
    // Sixteen quadruples at most.
    static constexpr uint32_t kMaxValues = 64;

    // Registers the table; its `count` values (at most kMaxValues) start at 0.0.
    explicit PostProcessSampleTable(uint32_t count);
    ~PostProcessSampleTable();
    PostProcessSampleTable(const PostProcessSampleTable&) = delete;
    PostProcessSampleTable& operator=(const PostProcessSampleTable&) = delete;

    // The handle the table is found by; never 0.
    int32_t GetHandle() const { return m_handle; }
    uint32_t GetCount() const { return m_count; }
    float* GetValues() { return m_values.data(); }
    const float* GetValues() const { return m_values.data(); }
    float& operator[](uint32_t index) { return m_values[index]; }
    float operator[](uint32_t index) const { return m_values[index]; }

    // The live table registered under the handle; null for 0 or a handle no table holds.
    static const PostProcessSampleTable* Find(int32_t handle);

private:
    std::array<float, kMaxValues> m_values{};
    uint32_t m_count;
    int32_t m_handle;
};

// 1 / size; 0 for a size of 0.
float TexelSize(uint32_t size);
// Offsets of a grid x grid down-scale around the texel centre, (x - (grid - 1) / 2, y - ...) in
// texels of a width x height texture, row by row: sample i's u and v go to values[i * stride] and
// values[i * stride + 1].
void WriteDownScaleOffsets(uint32_t grid, uint32_t width, uint32_t height, float* values, uint32_t stride);
// exp(-(x^2 + y^2) / (2 rho^2)) / sqrt(2 pi rho^2), in single precision.
float GaussianDistribution(float x, float y, float rho);
