// The scripted particle effect: its emitter node, the run-out after a stop, hiding and culling.
#include "effects/game/QMParticleEffectChaos.h"

#include "effects/framework/EffectsGlobals.h"
#include "effects/game/ActiveEffects.h"
#include "effects/game/EffectPlacement.h"
#include "effects/particles/EmitterGroup.h"
#include "effects/particles/ParticleSystemManager.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "world/definitions/QMEffectDefinitions.h"

#include <cmath>

namespace
{
constexpr const char* kScriptFolder = "Data/Effects/";
}

EmitterEffect* CreateScriptedEffect(const std::string& name)
{
    ParticleSystemManager* const manager = GetGameParticleManager();
    // A name from the data must not leave the effects folder, even for a script cached already.
    if (manager == nullptr || !IsSafeEffectFileName(name))
    {
        return nullptr;
    }
    const std::string path = kScriptFolder + name;
    std::string message;
    if (!manager->LoadScript(path, message))
    {
        return nullptr;
    }
    int32_t notFound = 0;
    return manager->CreateEmitterEffect(ParticleSystemManager::GetScriptName(path), notFound);
}

QMParticleEffectChaos::~QMParticleEffectChaos()
{
    Shutdown();
}

bool QMParticleEffectChaos::Initialize(const QMParticleEffectDefinition& definition)
{
    if (definition.GetMode() != 0)
    {
        return false;
    }
    m_stopTime = 0.0f;
    m_loop = definition.GetLoop();
    m_duration = definition.GetDuration();
    m_playing = false;
    m_ending = false;
    m_updateLimit = -1;
    LockEffectsExclusive();
    m_node = CreateScriptedEffect(definition.GetName());
    UnlockEffects();
    if (m_node == nullptr)
    {
        return false;
    }
    m_node->SetScale(std::fabs(definition.GetScale()));
    m_node->SetRotate(GetEffectSpriteRotation());
    m_offset = NiPoint3(definition.GetOffsetX(), 0.0f, -definition.GetOffsetY()) +
               GetEffectUpVector() * (definition.GetOffsetZ() * kEffectHeightScale);
    RefreshNode();
    QMSceneGraph::RegisterFrameListener(this);
    m_inCullList = true;
    return true;
}

void QMParticleEffectChaos::RefreshNode()
{
    NiAVObject& node = *m_node;
    node.Update(0.0f, true);
    node.UpdateProperties();
    node.UpdateEffects();
}

bool QMParticleEffectChaos::Start()
{
    m_stopTime = 0.0f;
    m_elapsed = 0.0f;
    if (m_node == nullptr)
    {
        return true;
    }
    LockEffectsExclusive();
    const bool started = m_node->Start(m_duration, !m_loop);
    UnlockEffects();
    m_playing = true;
    m_ending = false;
    return started;
}

bool QMParticleEffectChaos::Stop()
{
    m_playing = false;
    m_ending = true;
    return m_node == nullptr || m_node->Stop();
}

void QMParticleEffectChaos::SetHidden(bool hidden)
{
    if (m_node == nullptr || hidden == m_node->GetAppCulled())
    {
        return;
    }
    if (hidden)
    {
        m_node->Stop();
    }
    else
    {
        m_node->Start(m_duration, !m_loop);
    }
    m_node->SetAppCulled(hidden);
    RefreshNode();
}

bool QMParticleEffectChaos::IsHidden() const
{
    return m_node == nullptr || m_node->GetAppCulled();
}

bool QMParticleEffectChaos::IsFinished() const
{
    if (m_node == nullptr || m_updateLimit == 0 || m_stopTime >= kRunOutSeconds)
    {
        return true;
    }
    if (!m_playing)
    {
        return false;
    }
    const EmitterGroupPtr group = m_node->GetEmitterGroup();
    if (group == nullptr)
    {
        return true;
    }
    for (uint32_t i = 0; i < group->GetEmitterCount(); ++i)
    {
        if (group->IsEmitterActive(static_cast<int32_t>(i)))
        {
            return false;
        }
    }
    return true;
}

bool QMParticleEffectChaos::Update(float elapsedSeconds)
{
    m_elapsed += elapsedSeconds;
    if (m_updateLimit > 0)
    {
        --m_updateLimit;
    }
    if (m_node == nullptr)
    {
        return false;
    }
    if (m_ending)
    {
        m_stopTime += elapsedSeconds;
    }
    if (m_stopTime < kRunOutSeconds && !m_node->GetAppCulled())
    {
        static_cast<NiAVObject&>(*m_node).Update(m_elapsed, true);
    }
    return true;
}

bool QMParticleEffectChaos::Shutdown()
{
    if (m_node != nullptr)
    {
        Stop();
        if (m_inCullList)
        {
            QMSceneGraph::UnregisterFrameListener(this);
            m_inCullList = false;
        }
    }
    m_node = nullptr;
    return true;
}

NiPoint3 QMParticleEffectChaos::GetPosition() const
{
    return m_node != nullptr ? m_node->GetTranslate() - m_offset : NiPoint3(0.0f, 0.0f, 0.0f);
}

void QMParticleEffectChaos::SetPosition(const NiPoint3& point)
{
    if (m_node != nullptr)
    {
        m_node->SetTranslate(point + m_offset);
    }
}

void QMParticleEffectChaos::SetCellPosition(const QMCellPosition& cell)
{
    m_cellPosition = cell;
    UpdateCulling();
}

void QMParticleEffectChaos::UpdateCulling()
{
    SetHidden(QMSceneGraph::IsHiddenByRoof(m_cellPosition.x, m_cellPosition.y, m_cellPosition.z));
}
