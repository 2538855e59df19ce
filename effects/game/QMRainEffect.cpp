// The rain scene: loaded into the effects layer, turned to the camera and looped every period.
#include "effects/game/QMRainEffect.h"

#include "effects/game/EffectNifCache.h"
#include "effects/game/EffectPlacement.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiNode.h"
#include "render/world/QMSceneGraph.h"

#include <cmath>

namespace
{
constexpr int32_t kWeatherLayer = QMSceneGraph::kLayerDrawKind5;
const NiPoint3 kWeatherOffset{0.0f, -1.4f, 0.0f};
} // namespace

QMRainEffect::~QMRainEffect()
{
    Shutdown();
}

bool QMRainEffect::Initialize(const QMRainEffectDefinition&)
{
    m_offset = kWeatherOffset;
    m_playing = false;
    m_started = false;
    m_elapsed = 0.0f;
    m_node = LoadEffectNif(kSceneName);
    if (m_node != nullptr)
    {
        m_node->SetRotate(GetEffectSpriteRotation());
        QMSceneGraph::AttachToLayer(kWeatherLayer, m_node);
        m_node->Update(0.0f, true);
    }
    return true;
}

bool QMRainEffect::Start()
{
    m_elapsed = 0.0f;
    m_playing = true;
    m_started = true;
    return true;
}

bool QMRainEffect::Stop()
{
    m_playing = false;
    return true;
}

void QMRainEffect::SetHidden(bool hidden)
{
    if (m_node != nullptr)
    {
        m_node->SetAppCulled(hidden);
    }
}

bool QMRainEffect::IsHidden() const
{
    return m_node != nullptr && m_node->GetAppCulled();
}

bool QMRainEffect::Update(float elapsedSeconds)
{
    if (!m_playing)
    {
        return true;
    }
    if (m_node == nullptr)
    {
        return false;
    }
    m_elapsed += elapsedSeconds;
    m_node->Update(std::fmod(m_elapsed, kPeriod), true);
    return true;
}

bool QMRainEffect::Shutdown()
{
    if (m_node != nullptr)
    {
        const QMSceneGraph::LayerLock lock(kWeatherLayer, true);
        if (NiNode* const parent = m_node->GetParent())
        {
            parent->DetachChild(m_node);
        }
    }
    m_node = nullptr;
    m_playing = false;
    return true;
}

NiPoint3 QMRainEffect::GetPosition() const
{
    return m_node != nullptr ? m_node->GetTranslate() - m_offset : NiPoint3(0.0f, 0.0f, 0.0f);
}

void QMRainEffect::SetPosition(const NiPoint3& point)
{
    if (m_node != nullptr)
    {
        m_node->SetTranslate(point + m_offset);
    }
}
