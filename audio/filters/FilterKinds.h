// The filter kinds over the sound library's providers, stage properties, reverb, room types and
// occlusion. Each kind holds one process-wide provider handle, found and opened on the driver by
// OpenProvider and forgotten by CloseProvider; a step that needs the provider or a stage does
// nothing while either is missing, so a filter without a stage is inert.
#pragma once

#include "audio/filters/Filter.h"
#include "platform/sound/SoundCalls.h"

#include <string>

// The process-wide provider of one kind: found by name and opened on the driver once.
struct FilterProviderSlot
{
    const char* name;
    plat::sound::ProviderHandle handle = nullptr;

    void Open();
    void Close() { handle = nullptr; }
};

// The base of the kinds that run on a sample stage (1 to 8) over a provider.
class StagedFilter : public Filter
{
public:
    using Filter::Filter;

protected:
    // Whether the provider, the sample and the stage are all there.
    bool CanUseStage(const FilterProviderSlot& slot, SampleHandle sample) const;
    // Installs the provider's processing on the filter's stage.
    void InstallOn(const FilterProviderSlot& slot, SampleHandle sample) const;
    void SetStageProperty(SampleHandle sample, const char* name, float value) const;
};

// The distance settings of the distance-driven kinds: squared distances and the mix between them.
struct DistanceMix
{
    float maxDistanceSq = 0.0f;
    float minDistanceSq = 0.0f;
    float nearMix = 0.0f;
    float farMix = 0.0f;

    // 1 at or beyond the far distance, else the place of b between the two distances.
    float Factor(float b) const;
    // The distance value a sample is measured by: its own for a 3-D sample, half the far distance
    // for a flat one; false when a global filter leaves a flat sample alone.
    bool DistanceValue(bool global, float distanceSq, bool is3D, float& b) const;
};

class DelayFilter final : public StagedFilter
{
public:
    explicit DelayFilter(const char* name);
    void Update(SampleHandle sample, float distanceSq, bool is3D) override;
    void Attach(SampleHandle sample, bool is3D) override;
    void OpenProvider() override;
    void CloseProvider() override;

    void SetMaxDelayTime(float value) { m_maxDelayTime = value; }
    void SetNearDelayTime(float value) { m_nearDelayTime = value; }
    void SetFeedforward(float value) { m_feedforward = value; }
    void SetFeedback(float value) { m_feedback = value; }
    DistanceMix& Distances() { return m_distances; }
    const DistanceMix& Distances() const { return m_distances; }

private:
    static FilterProviderSlot s_provider;
    float m_maxDelayTime = 0.0f;
    float m_nearDelayTime = 0.0f;
    DistanceMix m_distances;
    float m_feedforward = 0.0f;
    float m_feedback = 0.0f;
};

// Low-pass and high-pass: one cutoff whose mix follows the distance.
class CutoffFilter : public StagedFilter
{
public:
    CutoffFilter(const char* name, const char* typeName, FilterProviderSlot& slot,
                 const char* cutoffProperty);
    void Update(SampleHandle sample, float distanceSq, bool is3D) override;
    void Attach(SampleHandle sample, bool is3D) override;
    void OpenProvider() override;
    void CloseProvider() override;

    void SetCutoff(float value) { m_cutoff = value; }
    float GetCutoff() const { return m_cutoff; }
    DistanceMix& Distances() { return m_distances; }

private:
    FilterProviderSlot& m_slot;
    const char* m_cutoffProperty;
    float m_cutoff = 0.0f;
    DistanceMix m_distances;
};

class LowPassFilter final : public CutoffFilter
{
public:
    explicit LowPassFilter(const char* name);

private:
    static FilterProviderSlot s_provider;
};

class HighPassFilter final : public CutoffFilter
{
public:
    explicit HighPassFilter(const char* name);

private:
    static FilterProviderSlot s_provider;
};

class OcclusionFilter final : public Filter
{
public:
    explicit OcclusionFilter(const char* name);
    void Update(SampleHandle sample, float distanceSq, bool is3D) override;

    DistanceMix& Distances() { return m_distances; }

private:
    DistanceMix m_distances;
};

class ReverbFilter final : public Filter
{
public:
    explicit ReverbFilter(const char* name);
    void SetActive(bool active) override;
    void Detach(SampleHandle sample) override;
    void Attach(SampleHandle sample, bool is3D) override;

    void SetReverbTime(float value) { m_reverbTime = value; }
    void SetPredelay(float value) { m_predelay = value; }
    void SetDamping(float value) { m_damping = value; }
    void SetDryLevel(float value) { m_dry = value; }
    void SetWetLevel(float value) { m_wet = value; }

private:
    float m_reverbTime = 0.0f;
    float m_predelay = 0.0f;
    float m_damping = 0.0f;
    float m_dry = 0.0f;
    float m_wet = 0.0f;
};

// A room preset of the driver; entries of the EAX reverb section are these with the EAX flag set.
class RoomReverbFilter final : public Filter
{
public:
    explicit RoomReverbFilter(const char* name);
    void SetActive(bool active) override;
    void Detach(SampleHandle sample) override;
    void Attach(SampleHandle sample, bool is3D) override;

    void SetRoomType(int32_t value) { m_roomType = value; }
    int32_t GetRoomType() const { return m_roomType; }
    void SetDryLevel(float value) { m_dry = value; }
    void SetWetLevel(float value) { m_wet = value; }

private:
    int32_t m_roomType = 0;
    float m_dry = 0.0f;
    float m_wet = 0.0f;
};

class ParametricFilter final : public StagedFilter
{
public:
    explicit ParametricFilter(const char* name);
    void Update(SampleHandle sample, float distanceSq, bool is3D) override;
    void Attach(SampleHandle sample, bool is3D) override;
    void OpenProvider() override;
    void CloseProvider() override;

    void SetCentre(float value) { m_centre = value; }
    void SetQ(float value) { m_q = value; }
    void SetGain(float value) { m_gain = value; }
    void SetMix(float value) { m_mix = value; }

private:
    static FilterProviderSlot s_provider;
    float m_centre = 0.0f;
    float m_q = 0.0f;
    float m_gain = 0.0f;
    float m_mix = 0.0f;
};

// Runs on the equaliser's provider, through a handle of its own.
class CompressorFilter final : public StagedFilter
{
public:
    explicit CompressorFilter(const char* name);
    void Update(SampleHandle sample, float distanceSq, bool is3D) override;
    void Attach(SampleHandle sample, bool is3D) override;
    void OpenProvider() override;
    void CloseProvider() override;

    void SetRatio(float value) { m_ratio = value; }
    void SetMix(float value) { m_mix = value; }

private:
    static FilterProviderSlot s_provider;
    float m_ratio = 0.0f;
    float m_mix = 0.0f;
};

// Records the driver's output into a WAV file of the working folder while active.
class CaptureFilter final : public Filter
{
public:
    static constexpr size_t kMaxFileName = 500;

    explicit CaptureFilter(const char* name);
    ~CaptureFilter() override;
    void SetActive(bool active) override;
    void OpenProvider() override;
    void CloseProvider() override;

    // The file is written as "./" + name; an active capture starts again into it.
    void SetFileName(const char* name);
    const std::string& GetFileName() const { return m_fileName; }

private:
    static plat::sound::ProviderHandle s_provider;
    std::string m_fileName = "./SoundOutput.wav";
    plat::sound::FilterHandle m_open = nullptr;
};

// The reverb send of a sample's output stage while EAX is on.
class EAXReverbFilter final : public Filter
{
public:
    explicit EAXReverbFilter(const char* name);
    void SetActive(bool active) override;
    void Attach(SampleHandle sample, bool is3D) override;
    void OpenProvider() override;

    const plat::sound::SlotVolumes& GetSlotVolumes() const { return m_slotVolumes; }

private:
    plat::sound::SlotVolumes m_slotVolumes;
};
