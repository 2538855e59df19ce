// The earthquake's shake of the world camera.
#include "effects/game/QMEarthquakeEffect.h"

#include "engine/core/NiCamera.h"
#include "render/world/QMWorldViewer.h"
#include "world/definitions/QMEffectDefinitions.h"

#include <cmath>
#include <numbers>

bool QMEarthquakeEffect::Initialize(const QMEarthquakeEffectDefinition& definition)
{
    m_amplitude = definition.GetAmplitude();
    m_duration = definition.GetDuration();
    m_frequency = definition.GetFrequency();
    m_elapsed = 0.0f;
    m_active = true;
    return true;
}

bool QMEarthquakeEffect::Start()
{
    m_elapsed = 0.0f;
    m_active = true;
    return true;
}

bool QMEarthquakeEffect::Stop()
{
    m_active = false;
    return true;
}

bool QMEarthquakeEffect::IsFinished() const
{
    return static_cast<double>(m_elapsed) > m_duration || !m_active;
}

double QMEarthquakeEffect::ShakeAt(double seconds) const
{
    return m_amplitude * std::sin(2.0 * std::numbers::pi * m_frequency * seconds);
}

bool QMEarthquakeEffect::Update(float elapsedSeconds)
{
    m_elapsed += elapsedSeconds;
    if (IsFinished())
    {
        return true;
    }
    QMWorldViewer* const viewer = QMWorldViewer::GetInstance();
    NiCamera* const camera = viewer != nullptr ? viewer->GetCamera() : nullptr;
    if (camera != nullptr)
    {
        NiPoint3 translate = camera->GetTranslate();
        translate.x += static_cast<float>(ShakeAt(m_elapsed));
        camera->SetTranslate(translate);
    }
    return true;
}
