// The earthquake: it shakes the view by pushing the world camera sideways by a sine of the time
// since its start, every update until its duration has passed. It draws nothing.
#pragma once

#include "world/definitions/IQMEffect.h"

class QMEarthquakeEffectDefinition;

class QMEarthquakeEffect final : public IQMEffect
{
public:
    static constexpr int32_t kType = 15;

    // Copies the amplitude, duration and frequency; active from here. True.
    bool Initialize(const QMEarthquakeEffectDefinition& definition);

    bool Start() override;
    bool Stop() override;
    void SetHidden(bool) override {}
    bool IsHidden() const override { return false; }
    bool IsFinished() const override;
    // Adds the shake to the x of the camera the world viewer placed for this frame.
    bool Update(float elapsedSeconds) override;
    bool Shutdown() override { return true; }
    NiPoint3 GetPosition() const override { return NiPoint3(0.0f, 0.0f, 0.0f); }
    void SetPosition(const NiPoint3&) override {}
    int32_t GetType() const override { return kType; }

    // The sideways push at that time since the start.
    double ShakeAt(double seconds) const;
    float GetElapsed() const { return m_elapsed; }

private:
    bool m_active = false;
    float m_elapsed = 0.0f;
    double m_amplitude = 0.0;
    double m_duration = 0.0;
    double m_frequency = 0.0;
};
