// The fade effects: their colour curves, the hand-over to the post-process and the fade to death.
#include "effects/game/QMFadeEffect.h"

#include "core/events/Event.h"
#include "effects/game/ActiveEffects.h"
#include "effects/manager/EffectsManager.h"
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/math/NiColor.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"

#include <array>

namespace
{
using Keyframe = QMFadeEffect::Keyframe;

// The four curves: time in seconds, then red, green, blue, alpha.
const std::array<std::vector<Keyframe>, QMFadeEffect::kKindCount> kCurves = {{
    {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {1.6f, 0.0f, 0.0f, 0.0f, 1.0f}},
    {{0.0f, 1.0f, 1.0f, 1.0f, 0.0f}, {1.6f, 1.0f, 1.0f, 1.0f, 1.0f}},
    {{0.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {0.4f, 1.0f, 1.0f, 1.0f, 0.0f}},
    {{0.0f, 1.0f, 1.0f, 1.0f, 0.0f}, {1.6f, 1.0f, 1.0f, 1.0f, 1.0f}, {3.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
}};
} // namespace

QMFadeEffect::QMFadeEffect()
{
    SetKind(0);
    GetService<IWorldViewerShell>().AddEventHandler(kViewportChangedEventId, this);
    m_subscribed = true;
}

QMFadeEffect::~QMFadeEffect()
{
    Unsubscribe();
}

void QMFadeEffect::Unsubscribe()
{
    if (m_subscribed)
    {
        GetService<IWorldViewerShell>().RemoveEventHandler(kViewportChangedEventId, this);
        m_subscribed = false;
    }
}

bool QMFadeEffect::SetKind(int32_t kind)
{
    m_keyframes.clear();
    if (kind < 0 || kind >= kKindCount)
    {
        return false;
    }
    m_keyframes = kCurves[static_cast<size_t>(kind)];
    m_kind = kind;
    return true;
}

bool QMFadeEffect::Initialize(const IQMEffectDefinition&)
{
    m_elapsed = 0.0f;
    m_finished = false;
    EffectsManager* const manager = GetGameEffectsManager();
    PostProcessEffectsManager* const chain =
        manager != nullptr ? manager->GetPostProcessEffectsManager() : nullptr;
    if (chain == nullptr)
    {
        return true;
    }
    m_postProcess = new QMFadePostProcessEffect(m_kind != kLiveSceneKind);
    m_postProcess->Initialize();
    chain->AddEffect(m_postProcess);
    return true;
}

bool QMFadeEffect::Start()
{
    if (m_postProcess == nullptr)
    {
        return false;
    }
    m_elapsed = 0.0f;
    m_currentKeyframe = 0;
    m_postProcess->Start(0.0f, false);
    return true;
}

bool QMFadeEffect::StopPostProcess()
{
    if (m_postProcess == nullptr)
    {
        return false;
    }
    m_postProcess->Stop();
    // The chain destroys an inactive post-process at its next update: no pointer to it may stay.
    m_postProcess = nullptr;
    return true;
}

bool QMFadeEffect::Stop()
{
    if (!StopPostProcess())
    {
        return false;
    }
    m_finished = true;
    return true;
}

bool QMFadeEffect::Update(float elapsedSeconds)
{
    m_elapsed += elapsedSeconds;
    const auto count = static_cast<uint32_t>(m_keyframes.size());
    if (m_currentKeyframe >= count || m_elapsed > m_keyframes[m_currentKeyframe].time)
    {
        while (m_currentKeyframe < count && m_elapsed > m_keyframes[m_currentKeyframe].time)
        {
            ++m_currentKeyframe;
        }
        if (m_currentKeyframe >= count)
        {
            m_finished = true;
            return true;
        }
    }
    if (m_currentKeyframe == 0)
    {
        return true;
    }
    const Keyframe& previous = m_keyframes[m_currentKeyframe - 1];
    const Keyframe& next = m_keyframes[m_currentKeyframe];
    const float u = (m_elapsed - previous.time) / (next.time - previous.time);
    const NiColorA colour(
        previous.red + (next.red - previous.red) * u, previous.green + (next.green - previous.green) * u,
        previous.blue + (next.blue - previous.blue) * u, previous.alpha + (next.alpha - previous.alpha) * u);
    if (m_postProcess != nullptr)
    {
        m_postProcess->SetColor(colour);
    }
    return true;
}

bool QMFadeEffect::Shutdown()
{
    Unsubscribe();
    return Stop();
}

void QMFadeEffect::HandleEvent(Event& event)
{
    if (event.GetId() == kViewportChangedEventId && m_postProcess != nullptr)
    {
        m_postProcess->FitToViewport();
    }
}

bool QMFadeToDeathEffect::Shutdown()
{
    if (m_postProcess != nullptr && m_postProcess->IsActive())
    {
        if (QMWorldViewer* const viewer = QMWorldViewer::GetInstance())
        {
            viewer->StartDeathEffect();
        }
    }
    return QMFadeEffect::Shutdown();
}
