// The NIF particle effect: its scene in the effect layer, its clock, looping and culling.
#include "effects/game/QMParticleEffectNif.h"

#include "effects/game/EffectNifCache.h"
#include "effects/game/EffectPlacement.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiNode.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "world/definitions/QMEffectDefinitions.h"

#include <cmath>

namespace
{
constexpr int32_t kEffectLayer = QMSceneGraph::kLayerDrawKind5;
constexpr uint32_t kModeWithoutInstance = 1;
} // namespace

QMParticleEffectNif::~QMParticleEffectNif()
{
    Shutdown();
}

bool QMParticleEffectNif::Initialize(const QMParticleEffectDefinition& definition)
{
    m_playing = false;
    m_started = false;
    m_updateLimit = -1;
    if (definition.GetMode() == kModeWithoutInstance || !LoadScene(definition))
    {
        return false;
    }
    QMSceneGraph::AttachToLayer(m_layer, m_node);
    EnterCullList();
    return true;
}

bool QMParticleEffectNif::LoadScene(const QMParticleEffectDefinition& definition)
{
    m_layer = kEffectLayer;
    m_node = LoadEffectNif(definition.GetName());
    if (m_node == nullptr)
    {
        return false;
    }
    m_node->SetScale(std::fabs(definition.GetScale()));
    m_loop = definition.GetLoop();
    m_duration = definition.GetDuration();
    m_node->SetRotate(GetEffectSpriteRotation());
    m_offset = NiPoint3(definition.GetOffsetX(), 0.0f, -definition.GetOffsetY()) +
               GetEffectUpVector() * (definition.GetOffsetZ() * kEffectHeightScale);
    m_elapsed = 0.0f;
    return true;
}

void QMParticleEffectNif::EnterCullList()
{
    QMSceneGraph::RegisterFrameListener(this);
    m_inCullList = true;
}

bool QMParticleEffectNif::Start()
{
    m_elapsed = 0.0f;
    m_playing = true;
    m_started = true;
    return true;
}

bool QMParticleEffectNif::Stop()
{
    m_playing = false;
    return true;
}

void QMParticleEffectNif::SetHidden(bool hidden)
{
    if (m_node != nullptr)
    {
        m_node->SetAppCulled(hidden);
    }
}

bool QMParticleEffectNif::IsHidden() const
{
    return m_node != nullptr && m_node->GetAppCulled();
}

bool QMParticleEffectNif::IsFinished() const
{
    return m_started && (m_updateLimit == 0 || !m_playing);
}

bool QMParticleEffectNif::Update(float elapsedSeconds)
{
    if (!m_playing)
    {
        return true;
    }
    if (m_node == nullptr)
    {
        return false;
    }
    m_elapsed += elapsedSeconds * GetClockRate();
    if (m_updateLimit > 0)
    {
        --m_updateLimit;
    }
    if (!m_loop && m_elapsed >= m_duration)
    {
        Stop();
        return true;
    }
    if (!m_node->GetAppCulled())
    {
        if (m_duration != 0.0f && m_loop)
        {
            m_elapsed = std::fmod(m_elapsed, m_duration);
        }
        m_sceneTime = m_elapsed;
        m_node->Update(m_elapsed, true);
        OnSceneUpdated();
    }
    return true;
}

bool QMParticleEffectNif::Shutdown()
{
    if (m_node != nullptr)
    {
        Stop();
        if (m_inCullList)
        {
            QMSceneGraph::UnregisterFrameListener(this);
            m_inCullList = false;
        }
        NiAVObject* const layerNode = GetLayerNode();
        const QMSceneGraph::LayerLock lock(m_layer, true);
        if (NiNode* const parent = layerNode != nullptr ? layerNode->GetParent() : nullptr)
        {
            parent->DetachChild(layerNode);
        }
    }
    m_node = nullptr;
    m_playing = false;
    return true;
}

NiPoint3 QMParticleEffectNif::GetPosition() const
{
    return m_node != nullptr ? m_node->GetTranslate() - m_offset : NiPoint3(0.0f, 0.0f, 0.0f);
}

void QMParticleEffectNif::SetPosition(const NiPoint3& point)
{
    if (m_node != nullptr)
    {
        m_node->SetTranslate(m_offset + point);
    }
}

void QMParticleEffectNif::SetCellPosition(const QMCellPosition& cell)
{
    m_cellPosition = cell;
    UpdateCulling();
}

void QMParticleEffectNif::UpdateCulling()
{
    SetHidden(QMSceneGraph::IsHiddenByRoof(m_cellPosition.x, m_cellPosition.y, m_cellPosition.z));
}
