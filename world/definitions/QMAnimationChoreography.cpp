// Frame timing tables and the process-wide cache of uniform ones.
#include "world/definitions/QMAnimationChoreography.h"

#include <compare>
#include <map>
#include <mutex>
#include <utility>

QMAnimationChoreography::QMAnimationChoreography(int32_t frameCount)
    : m_frameCount(frameCount > 0 ? frameCount : 0),
      m_durations(static_cast<size_t>(m_frameCount) * kColumnCount, 0.0f)
{
}

float QMAnimationChoreography::GetDuration(int32_t frame, uint32_t column) const
{
    if (frame < 0 || frame >= m_frameCount)
        return 0.0f;
    return m_durations[static_cast<size_t>(frame) * kColumnCount + PickColumn(column)];
}

void QMAnimationChoreography::SetDuration(int32_t frame, uint32_t column, float seconds)
{
    if (frame < 0 || frame >= m_frameCount)
        return;
    m_durations[static_cast<size_t>(frame) * kColumnCount + PickColumn(column)] = seconds;
}

uint32_t QMAnimationChoreography::FrameAt(float time, uint32_t column) const
{
    const uint32_t picked = PickColumn(column);
    float remaining = time;
    int32_t frame = 0;
    // A frame whose duration has fully elapsed (remaining exactly 0 included) gives way to the next.
    while (frame < m_frameCount - 1)
    {
        remaining -= m_durations[static_cast<size_t>(frame) * kColumnCount + picked];
        if (remaining < 0.0f)
            break;
        ++frame;
    }
    return static_cast<uint32_t>(frame);
}

std::shared_ptr<QMAnimationChoreography> MakeUniformChoreography(uint32_t frameCount, float duration)
{
    auto table = std::make_shared<QMAnimationChoreography>(static_cast<int32_t>(frameCount));
    for (int32_t frame = 0; frame < table->GetFrameCount(); ++frame)
        for (uint32_t column = 0; column < QMAnimationChoreography::kColumnCount; ++column)
            table->SetDuration(frame, column, duration);
    table->SetTotal(duration * static_cast<float>(frameCount));
    return table;
}

namespace
{

struct UniformKeyLess
{
    bool operator()(const std::pair<uint32_t, float>& a, const std::pair<uint32_t, float>& b) const
    {
        if (a.first != b.first)
            return a.first < b.first;
        // A total order, so a NaN duration read from a record cannot break the map.
        return std::strong_order(a.second, b.second) < 0;
    }
};

struct UniformCache
{
    // Factories on job threads and the renderer on the main thread both ask for tables.
    std::mutex lock;
    std::map<std::pair<uint32_t, float>, std::shared_ptr<QMAnimationChoreography>, UniformKeyLess> tables;
};

UniformCache& GetUniformCache()
{
    static UniformCache cache;
    return cache;
}

} // namespace

std::shared_ptr<QMAnimationChoreography> GetUniformChoreography(uint32_t frameCount, float duration)
{
    UniformCache& cache = GetUniformCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto& slot = cache.tables[{frameCount, duration}];
    if (!slot)
        slot = MakeUniformChoreography(frameCount, duration);
    return slot;
}
