// The snow scene over the particle scene effect.
#include "effects/game/QMSnowEffect.h"

#include "effects/game/EffectNifCache.h"
#include "effects/game/EffectPlacement.h"
#include "engine/core/NiAVObject.h"
#include "render/world/QMSceneGraph.h"

bool QMSnowEffect::Initialize(const QMSnowEffectDefinition&)
{
    m_duration = 2.0f;
    m_offset = NiPoint3(0.0f, -1.4f, 0.0f);
    m_layer = QMSceneGraph::kLayerDrawKind5;
    m_playing = false;
    m_started = false;
    m_loop = true;
    m_elapsed = 0.0f;
    m_updateLimit = -1;
    m_node = LoadEffectNif(kSceneName);
    if (m_node == nullptr)
    {
        return false;
    }
    m_node->SetRotate(GetEffectSpriteRotation());
    QMSceneGraph::AttachToLayer(m_layer, m_node);
    return true;
}

bool QMSnowEffect::Update(float elapsedSeconds)
{
    if (m_playing && m_node != nullptr)
    {
        m_elapsed += elapsedSeconds;
        m_sceneTime = m_elapsed;
        m_node->Update(m_elapsed, true);
    }
    return true;
}
