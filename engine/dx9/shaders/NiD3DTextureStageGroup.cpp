// Stage-state groups: presence-byte sets, applied through the render-state manager's cache.
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"

#include "engine/dx9/shaders/NiD3DObjectPool.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"

#include <bit>

NiD3DObjectPool<NiD3DTextureStageGroup>* NiD3DTextureStageGroup::ms_pkPool = nullptr;
NiDX9RenderState* NiD3DTextureStageGroup::ms_pkRenderState = nullptr;

void NiD3DTextureStageGroup::CreatePool()
{
    if (ms_pkPool == nullptr)
    {
        ms_pkPool = new NiD3DObjectPool<NiD3DTextureStageGroup>(8);
    }
}

void NiD3DTextureStageGroup::DestroyPool()
{
    delete ms_pkPool;
    ms_pkPool = nullptr;
}

NiD3DTextureStageGroup* NiD3DTextureStageGroup::GetFreeStageGroup()
{
    if (ms_pkPool == nullptr)
    {
        return nullptr;
    }
    NiD3DTextureStageGroup* group = ms_pkPool->Take();
    group->m_bPooled = true;
    return group;
}

void NiD3DTextureStageGroup::ReleaseStageGroup(NiD3DTextureStageGroup* group)
{
    if (group == nullptr)
    {
        return;
    }
    group->ClearStageStates();
    group->ClearSamplerStates();
    if (!group->m_bPooled)
    {
        delete group;
        return;
    }
    if (ms_pkPool != nullptr)
    {
        ms_pkPool->Return(group);
    }
}

void NiD3DTextureStageGroup::SetStageState(uint32_t state, uint32_t value, bool save)
{
    if (state >= kStageStates)
    {
        return;
    }
    (save ? m_kStages : m_kSavedStages).Remove(state);
    (save ? m_kSavedStages : m_kStages).Add(state, value);
}

void NiD3DTextureStageGroup::RemoveStageState(uint32_t state)
{
    if (state >= kStageStates)
    {
        return;
    }
    m_kStages.Remove(state);
    m_kSavedStages.Remove(state);
}

bool NiD3DTextureStageGroup::GetStageState(uint32_t state, uint32_t& value, bool& saved) const
{
    if (state >= kStageStates)
    {
        return false;
    }
    if (m_kStages.m_abValid[state])
    {
        value = m_kStages.m_auiValues[state];
        saved = false;
        return true;
    }
    if (m_kSavedStages.m_abValid[state])
    {
        value = m_kSavedStages.m_auiValues[state];
        saved = true;
        return true;
    }
    return false;
}

void NiD3DTextureStageGroup::SetSamplerState(uint32_t index, uint32_t value)
{
    if (index >= kSamplerStates)
    {
        return;
    }
    m_kSavedSamplers.Remove(index);
    m_kThirdSamplers.Remove(index);
    m_kSamplers.Add(index, value);
}

void NiD3DTextureStageGroup::RemoveSamplerState(uint32_t index)
{
    if (index >= kSamplerStates)
    {
        return;
    }
    m_kSamplers.Remove(index);
    m_kSavedSamplers.Remove(index);
    m_kThirdSamplers.Remove(index);
}

bool NiD3DTextureStageGroup::GetSamplerState(uint32_t index, uint32_t& value, bool& saved, bool& third) const
{
    if (index >= kSamplerStates)
    {
        return false;
    }
    third = m_kThirdSamplers.m_abValid[index];
    if (m_kSamplers.m_abValid[index])
    {
        value = m_kSamplers.m_auiValues[index];
        saved = false;
        return true;
    }
    if (m_kSavedSamplers.m_abValid[index])
    {
        value = m_kSavedSamplers.m_auiValues[index];
        saved = true;
        return true;
    }
    return false;
}

void NiD3DTextureStageGroup::ClearStageStates()
{
    m_kStages.Clear();
    m_kSavedStages.Clear();
}

void NiD3DTextureStageGroup::ClearSamplerStates()
{
    m_kSamplers.Clear();
    m_kSavedSamplers.Clear();
    m_kThirdSamplers.Clear();
}

uint32_t NiD3DTextureStageGroup::SetStageStates(uint32_t stage) const
{
    if (ms_pkRenderState == nullptr)
    {
        return 0;
    }
    for (uint64_t held = m_kStages.m_uiPresent | m_kSavedStages.m_uiPresent; held != 0; held &= held - 1)
    {
        const auto state = static_cast<uint32_t>(std::countr_zero(held));
        if (m_kStages.m_abValid[state])
        {
            ms_pkRenderState->SetTextureStageState(stage, state, m_kStages.m_auiValues[state]);
        }
        else if (m_kSavedStages.m_abValid[state])
        {
            ms_pkRenderState->SetTextureStageStateSaved(stage, state, m_kSavedStages.m_auiValues[state]);
        }
    }
    return 0;
}

uint32_t NiD3DTextureStageGroup::SetSamplerStates(uint32_t stage) const
{
    if (ms_pkRenderState == nullptr)
    {
        return 0;
    }
    for (uint64_t held = m_kSamplers.m_uiPresent | m_kSavedSamplers.m_uiPresent; held != 0; held &= held - 1)
    {
        const auto index = static_cast<uint32_t>(std::countr_zero(held));
        const int32_t d3dState = NiDX9RenderState::ConvertSamplerState(index);
        if (d3dState < 0)
        {
            continue;
        }
        if (m_kSamplers.m_abValid[index])
        {
            ms_pkRenderState->SetSamplerState(stage, static_cast<uint32_t>(d3dState),
                                              m_kSamplers.m_auiValues[index]);
        }
        else if (m_kSavedSamplers.m_abValid[index])
        {
            ms_pkRenderState->SetSamplerStateSaved(stage, static_cast<uint32_t>(d3dState),
                                                   m_kSavedSamplers.m_auiValues[index]);
        }
    }
    return 0;
}

uint32_t NiD3DTextureStageGroup::RestoreStageStates(uint32_t stage) const
{
    if (ms_pkRenderState == nullptr)
    {
        return 0;
    }
    for (uint32_t state = 0; state < kStageStates; ++state)
    {
        if (m_kSavedStages.m_abValid[state])
        {
            ms_pkRenderState->RestoreTextureStageState(stage, state);
        }
    }
    return 0;
}

uint32_t NiD3DTextureStageGroup::RestoreSamplerStates(uint32_t stage) const
{
    if (ms_pkRenderState == nullptr)
    {
        return 0;
    }
    for (uint32_t index = 0; index < kSamplerStates; ++index)
    {
        const int32_t d3dState = NiDX9RenderState::ConvertSamplerState(index);
        if (d3dState >= 0 && m_kSavedSamplers.m_abValid[index])
        {
            ms_pkRenderState->RestoreSamplerState(stage, static_cast<uint32_t>(d3dState));
        }
    }
    return 0;
}
