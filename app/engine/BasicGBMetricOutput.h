// A metrics output that keeps, per registered name, the running sum, count, minimum and maximum
// of the values added and closes a period every given number of frames. No path of the client
// installs it.
#pragma once

#include "engine/core/NiMetricsOutputModule.h"
#include "engine/core/NiTStringMap.h"

#include <cstdint>

class BasicGBMetricOutput : public NiMetricsOutputModule
{
public:
    class MetricContainer : public NiRefObject
    {
    public:
        explicit MetricContainer(const char* name) : m_name(name) {}

        void Add(float value);
        // Closes the period over framesPerUpdate frames and starts the next.
        void ClosePeriod(int32_t framesPerUpdate);

        const char* m_name; // the caller's text, not owned
        float m_sum = 0.0f;
        int32_t m_count = 0;
        float m_min = 0.0f;
        float m_max = 0.0f;
        float m_periodMin = 0.0f;
        float m_periodMax = 0.0f;
        float m_periodSum = 0.0f;
        float m_averagePerFrame = 0.0f;
        float m_averagePerSample = 0.0f;
        float m_periodCount = 0.0f;
        float m_lastValue = 0.0f;
    };

    BasicGBMetricOutput(uint32_t buckets, int32_t framesPerUpdate);
    ~BasicGBMetricOutput() override;

    void AddValue(const char* name, float value) override;
    void Update() override; // the end of a frame

    // The container of a name, made on first use; each call takes one reference.
    MetricContainer* AcquireContainer(const char* name);
    // Drops one reference; the last one deletes the container and forgets the name.
    void ReleaseContainer(const char* name);
    MetricContainer* FindContainer(const char* name) const;

    int32_t GetFrameCounter() const { return m_frameCounter; }
    int32_t GetFramesPerUpdate() const { return m_framesPerUpdate; }

private:
    NiTStringMap<MetricContainer*> m_containers;
    int32_t m_frameCounter = 0;
    int32_t m_framesPerUpdate;
};
