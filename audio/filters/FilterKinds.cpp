// What each filter kind does to a sample and to the driver when it is switched on, attached and
// updated, over the sound library's providers, stage properties, reverb, room types and occlusion.
#include "audio/filters/FilterKinds.h"

#include "audio/system/SoundSystem.h"
#include "core/static/ConstantTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace plat::sound;

namespace
{
// The kinds' type names, in the order of the filter type keys.
const char* FilterTypeName(int index)
{
    return kAudioFilterNames[index].data();
}
} // namespace

void FilterProviderSlot::Open()
{
    DriverHandle* const word = CorvAudio::SoundSystem::GetDriverWord();
    DriverHandle const driver = word != nullptr ? *word : nullptr;
    if (handle == nullptr && driver != nullptr)
    {
        handle = AIL_find_filter(name);
        // The open filter lives with the driver; the stages only need the provider.
        AIL_open_filter(handle, driver);
    }
}

bool StagedFilter::CanUseStage(const FilterProviderSlot& slot, SampleHandle sample) const
{
    return slot.handle != nullptr && sample != nullptr && GetStage() != kNoStage;
}

void StagedFilter::InstallOn(const FilterProviderSlot& slot, SampleHandle sample) const
{
    AIL_set_sample_processor(sample, GetStage(), slot.handle);
}

void StagedFilter::SetStageProperty(SampleHandle sample, const char* name, float value) const
{
    AIL_sample_stage_property(sample, GetStage(), name, nullptr, &value, nullptr);
}

float DistanceMix::Factor(float b) const
{
    if (b >= maxDistanceSq)
    {
        return 1.0f;
    }
    return (b - minDistanceSq) / (maxDistanceSq - minDistanceSq);
}

bool DistanceMix::DistanceValue(bool global, float distanceSq, bool is3D, float& b) const
{
    if (is3D)
    {
        b = distanceSq;
        return true;
    }
    if (global)
    {
        return false;
    }
    b = maxDistanceSq * 0.5f;
    return true;
}

// Delay.

FilterProviderSlot DelayFilter::s_provider{"Delay Filter"};

DelayFilter::DelayFilter(const char* name) : StagedFilter(name, FilterTypeName(0), false) {}

void DelayFilter::Attach(SampleHandle sample, bool is3D)
{
    if (IsEaxOn() || (IsGlobal() && !is3D) || !CanUseStage(s_provider, sample))
    {
        return;
    }
    InstallOn(s_provider, sample);
    SetStageProperty(sample, "Max Delay Time", m_maxDelayTime);
    SetStageProperty(sample, "Delay Feedforward", m_feedforward);
    SetStageProperty(sample, "Delay Feedback", m_feedback);
}

void DelayFilter::Update(SampleHandle sample, float distanceSq, bool is3D)
{
    float b = 0.0f;
    if (IsEaxOn() || !m_distances.DistanceValue(IsGlobal(), distanceSq, is3D, b) ||
        !CanUseStage(s_provider, sample))
    {
        return;
    }
    if (!IsActive() || b < m_distances.minDistanceSq)
    {
        SetStageProperty(sample, "Mix", 0.0f);
        return;
    }
    const float t = m_distances.Factor(b);
    SetStageProperty(sample, "Mix", m_distances.nearMix + (m_distances.farMix - m_distances.nearMix) * t);
    const float delay = m_nearDelayTime + (m_maxDelayTime - m_nearDelayTime) * t;
    SetStageProperty(sample, "Delay TimeL", delay);
    SetStageProperty(sample, "Delay TimeR", delay);
}

void DelayFilter::OpenProvider()
{
    s_provider.Open();
}

void DelayFilter::CloseProvider()
{
    s_provider.Close();
}

// Low-pass and high-pass.

CutoffFilter::CutoffFilter(const char* name, const char* typeName, FilterProviderSlot& slot,
                           const char* cutoffProperty)
    : StagedFilter(name, typeName, false), m_slot(slot), m_cutoffProperty(cutoffProperty)
{
}

void CutoffFilter::Attach(SampleHandle sample, bool is3D)
{
    if ((IsGlobal() && !is3D) || !CanUseStage(m_slot, sample))
    {
        return;
    }
    InstallOn(m_slot, sample);
    SetStageProperty(sample, m_cutoffProperty, m_cutoff);
}

void CutoffFilter::Update(SampleHandle sample, float distanceSq, bool is3D)
{
    float b = 0.0f;
    if (!m_distances.DistanceValue(IsGlobal(), distanceSq, is3D, b) || !CanUseStage(m_slot, sample))
    {
        return;
    }
    float mix = 0.0f;
    if (IsActive() && b >= m_distances.minDistanceSq)
    {
        mix = m_distances.nearMix + (m_distances.farMix - m_distances.nearMix) * m_distances.Factor(b);
    }
    SetStageProperty(sample, "Mix", mix);
}

void CutoffFilter::OpenProvider()
{
    m_slot.Open();
}

void CutoffFilter::CloseProvider()
{
    m_slot.Close();
}

FilterProviderSlot LowPassFilter::s_provider{"LowPass Filter"};

LowPassFilter::LowPassFilter(const char* name)
    : CutoffFilter(name, FilterTypeName(1), s_provider, "Lowpass Cutoff")
{
}

FilterProviderSlot HighPassFilter::s_provider{"HighPass Filter"};

HighPassFilter::HighPassFilter(const char* name)
    : CutoffFilter(name, FilterTypeName(3), s_provider, "Highpass Cutoff")
{
}

// Occlusion.

OcclusionFilter::OcclusionFilter(const char* name) : Filter(name, FilterTypeName(2), false) {}

void OcclusionFilter::Update(SampleHandle sample, float distanceSq, bool is3D)
{
    float b = 0.0f;
    if (sample == nullptr || !m_distances.DistanceValue(IsGlobal(), distanceSq, is3D, b))
    {
        return;
    }
    const float d = b < m_distances.minDistanceSq ? 0.0f : m_distances.Factor(b);
    float occlusion = 0.0f;
    if (d > 0.0f && IsActive())
    {
        // Half the base-20 logarithm of 400 d: 0 at d = 1/400, 1 at d = 1.
        occlusion = std::max(0.0f, 0.5f * std::log(400.0f * d) / std::log(20.0f));
    }
    if (AIL_sample_occlusion(sample) != occlusion)
    {
        AIL_set_sample_occlusion(sample, occlusion);
    }
}

// Reverb.

ReverbFilter::ReverbFilter(const char* name) : Filter(name, FilterTypeName(4), true) {}

void ReverbFilter::SetActive(bool active)
{
    MixDriver* const driver = Driver();
    if (driver == nullptr)
    {
        return;
    }
    if (active)
    {
        AIL_set_digital_master_reverb(driver, m_reverbTime, m_predelay, m_damping);
        AIL_set_digital_master_reverb_levels(driver, 1.0f, 1.0f);
    }
    else
    {
        AIL_set_digital_master_reverb(driver, 0.0f, 0.0f, 0.0f);
    }
    Filter::SetActive(active);
}

void ReverbFilter::Detach(SampleHandle sample)
{
    AIL_set_sample_reverb_levels(sample, 1.0f, 0.0f);
}

void ReverbFilter::Attach(SampleHandle sample, bool)
{
    AIL_set_sample_reverb_levels(sample, m_dry, m_wet);
}

// Room presets.

RoomReverbFilter::RoomReverbFilter(const char* name) : Filter(name, FilterTypeName(5), true) {}

void RoomReverbFilter::SetActive(bool active)
{
    MixDriver* const driver = Driver();
    if (driver == nullptr || AIL_room_type(driver) == -1)
    {
        return; // no room support
    }
    if (active)
    {
        AIL_set_room_type(driver, m_roomType);
        Filter::SetActive(true);
        AIL_set_digital_master_reverb_levels(driver, 1.0f, 1.0f);
    }
    else
    {
        AIL_set_room_type(driver, 0);
        Filter::SetActive(false);
    }
}

void RoomReverbFilter::Detach(SampleHandle sample)
{
    AIL_set_sample_reverb_levels(sample, 1.0f, 0.0f);
}

void RoomReverbFilter::Attach(SampleHandle sample, bool)
{
    AIL_set_sample_reverb_levels(sample, m_dry, m_wet);
}

// Parametric equaliser and compressor.

FilterProviderSlot ParametricFilter::s_provider{"Parametric EQ Filter"};

ParametricFilter::ParametricFilter(const char* name) : StagedFilter(name, FilterTypeName(6), false) {}

void ParametricFilter::Attach(SampleHandle sample, bool)
{
    if (!CanUseStage(s_provider, sample))
    {
        return;
    }
    InstallOn(s_provider, sample);
    SetStageProperty(sample, "ParmEQ Center", m_centre);
    SetStageProperty(sample, "ParmEQ Q", m_q);
    SetStageProperty(sample, "ParmEQ Gain", m_gain);
    SetStageProperty(sample, "Mix", m_mix);
}

void ParametricFilter::Update(SampleHandle sample, float, bool)
{
    if (CanUseStage(s_provider, sample))
    {
        SetStageProperty(sample, "Mix", IsActive() ? m_mix : 0.0f);
    }
}

void ParametricFilter::OpenProvider()
{
    s_provider.Open();
}

void ParametricFilter::CloseProvider()
{
    s_provider.Close();
}

FilterProviderSlot CompressorFilter::s_provider{"Parametric EQ Filter"};

// Compressor entries carry the equaliser's type name.
CompressorFilter::CompressorFilter(const char* name) : StagedFilter(name, FilterTypeName(6), false) {}

void CompressorFilter::Attach(SampleHandle sample, bool)
{
    if (!CanUseStage(s_provider, sample))
    {
        return;
    }
    InstallOn(s_provider, sample);
    SetStageProperty(sample, "Compressor Ratio", m_ratio);
    SetStageProperty(sample, "Mix", m_mix);
}

void CompressorFilter::Update(SampleHandle sample, float, bool)
{
    if (CanUseStage(s_provider, sample))
    {
        SetStageProperty(sample, "Mix", IsActive() ? m_mix : 0.0f);
    }
}

void CompressorFilter::OpenProvider()
{
    s_provider.Open();
}

void CompressorFilter::CloseProvider()
{
    s_provider.Close();
}

// Capture.

ProviderHandle CaptureFilter::s_provider = nullptr;

CaptureFilter::CaptureFilter(const char* name) : Filter(name, FilterTypeName(8), false) {}

CaptureFilter::~CaptureFilter()
{
    if (m_open != nullptr)
    {
        AIL_close_filter(m_open);
    }
}

void CaptureFilter::SetActive(bool active)
{
    if (s_provider == nullptr)
    {
        return;
    }
    if (active && !IsActive())
    {
        const std::string name = m_fileName.substr(0, kMaxFileName);
        AIL_filter_property(s_provider, "Filename", nullptr, name.c_str(), nullptr);
        const int32_t enabled = 1;
        AIL_filter_property(s_provider, "Enabled", nullptr, &enabled, nullptr);
        m_open = AIL_open_filter(s_provider, Driver());
    }
    else if (!active && IsActive() && m_open != nullptr)
    {
        AIL_close_filter(m_open);
        m_open = nullptr;
    }
    Filter::SetActive(active);
}

void CaptureFilter::SetFileName(const char* name)
{
    m_fileName = std::string("./") + (name != nullptr ? name : "");
    if (IsActive())
    {
        SetActive(false);
        SetActive(true);
    }
}

void CaptureFilter::OpenProvider()
{
    if (s_provider == nullptr && Driver() != nullptr)
    {
        s_provider = AIL_find_filter("Capture Filter");
    }
}

void CaptureFilter::CloseProvider()
{
    s_provider = nullptr;
}

// EAX reverb send.

EAXReverbFilter::EAXReverbFilter(const char* name) : Filter(name, "", true)
{
    SetEax(true);
}

void EAXReverbFilter::SetActive(bool active)
{
    if (Driver() == nullptr || (active && !IsEaxOn()))
    {
        return;
    }
    Filter::SetActive(active);
}

void EAXReverbFilter::Attach(SampleHandle sample, bool)
{
    AIL_sample_stage_property(sample, kOutputStage, "EAX4 slot volumes", nullptr, &m_slotVolumes, nullptr);
}

void EAXReverbFilter::OpenProvider()
{
    m_slotVolumes = SlotVolumes{};
}
