// Frame timing of a frame set: per-frame durations in three speed columns and the frame showing
// at a time; uniform tables are cached process-wide and shared between frame sets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class QMAnimationChoreography
{
public:
    static constexpr uint32_t kColumnCount = 3;

    explicit QMAnimationChoreography(int32_t frameCount);

    int32_t GetFrameCount() const { return m_frameCount; }
    float GetTotal() const { return m_total; }
    void SetTotal(float total) { m_total = total; }
    // Column 0 and 1 pick those columns, any other value column 2. 0 for a frame outside the table.
    float GetDuration(int32_t frame, uint32_t column) const;
    void SetDuration(int32_t frame, uint32_t column, float seconds);

    // The frame showing `time` seconds into a pass; at or past the end the last frame.
    uint32_t FrameAt(float time, uint32_t column) const;

private:
    static uint32_t PickColumn(uint32_t column) { return column < 2 ? column : 2; }

    int32_t m_frameCount = 0;
    std::vector<float> m_durations; // frameCount rows of kColumnCount
    float m_total = 0.0f;
};

// A new table whose every frame lasts `duration` in all columns.
std::shared_ptr<QMAnimationChoreography> MakeUniformChoreography(uint32_t frameCount, float duration);
// The cached uniform table for (frameCount, duration), made on first request and kept until exit.
std::shared_ptr<QMAnimationChoreography> GetUniformChoreography(uint32_t frameCount, float duration);
