// Effect states: sorted insertion and removal, copying and comparison.
#include "engine/core/NiDynamicEffectState.h"

#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiTextureEffect.h"

NiDynamicEffectState::~NiDynamicEffectState()
{
    FreeList(m_pLightList);
    FreeList(m_pProjLightList);
    FreeList(m_pProjShadowList);
}

NiDynamicEffectState* NiDynamicEffectState::Copy() const
{
    auto* copy = new NiDynamicEffectState;
    copy->m_bMultiTexture = m_bMultiTexture;
    copy->m_pLightList = CopyList(m_pLightList);
    copy->m_pProjLightList = CopyList(m_pProjLightList);
    copy->m_pProjShadowList = CopyList(m_pProjShadowList);
    copy->m_pkEnvMap = m_pkEnvMap;
    copy->m_pkFogMap = m_pkFogMap;
    return copy;
}

void NiDynamicEffectState::AddEffect(NiDynamicEffect* effect)
{
    if (effect == nullptr)
    {
        return;
    }
    if (effect->IsLight())
    {
        InsertSorted(m_pLightList, effect);
        return;
    }
    if (effect->GetEffectType() != NiDynamicEffect::TEXTURE_EFFECT)
    {
        return;
    }
    switch (static_cast<NiTextureEffect*>(effect)->GetTextureType())
    {
    case NiTextureEffect::PROJECTED_LIGHT:
        InsertSorted(m_pProjLightList, effect);
        break;
    case NiTextureEffect::PROJECTED_SHADOW:
        InsertSorted(m_pProjShadowList, effect);
        break;
    case NiTextureEffect::ENVIRONMENT_MAP:
        m_pkEnvMap = effect;
        break;
    case NiTextureEffect::FOG_MAP:
        m_pkFogMap = effect;
        break;
    default:
        // A texture type outside the table has no place in the state.
        return;
    }
    m_bMultiTexture = true;
}

void NiDynamicEffectState::RemoveEffect(NiDynamicEffect* effect)
{
    if (effect == nullptr)
    {
        return;
    }
    if (effect->IsLight())
    {
        RemoveSorted(m_pLightList, effect);
    }
    else if (effect->GetEffectType() == NiDynamicEffect::TEXTURE_EFFECT)
    {
        switch (static_cast<NiTextureEffect*>(effect)->GetTextureType())
        {
        case NiTextureEffect::PROJECTED_LIGHT:
            RemoveSorted(m_pProjLightList, effect);
            break;
        case NiTextureEffect::PROJECTED_SHADOW:
            RemoveSorted(m_pProjShadowList, effect);
            break;
        default:
            break;
        }
        if (m_pkEnvMap == effect)
        {
            m_pkEnvMap = nullptr;
        }
        if (m_pkFogMap == effect)
        {
            m_pkFogMap = nullptr;
        }
    }
    UpdateFlag();
}

void NiDynamicEffectState::UpdateFlag()
{
    m_bMultiTexture = m_pProjLightList != nullptr || m_pProjShadowList != nullptr || m_pkEnvMap != nullptr ||
                      m_pkFogMap != nullptr;
}

bool NiDynamicEffectState::IsEqual(const NiDynamicEffectState& other) const
{
    return m_pkEnvMap == other.m_pkEnvMap && m_pkFogMap == other.m_pkFogMap &&
           ListsEqual(m_pLightList, other.m_pLightList) &&
           ListsEqual(m_pProjLightList, other.m_pProjLightList) &&
           ListsEqual(m_pProjShadowList, other.m_pProjShadowList);
}

void NiDynamicEffectState::InsertSorted(ListItem*& head, NiDynamicEffect* effect)
{
    const uint32_t index = effect->GetIndex();
    ListItem** link = &head;
    while (*link != nullptr && (*link)->m_pkEffect->GetIndex() < index)
    {
        link = &(*link)->m_pNext;
    }
    if (*link != nullptr && (*link)->m_pkEffect->GetIndex() == index)
    {
        return;
    }
    auto* item = new ListItem;
    item->m_pkEffect = effect;
    item->m_pNext = *link;
    *link = item;
}

void NiDynamicEffectState::RemoveSorted(ListItem*& head, NiDynamicEffect* effect)
{
    const uint32_t index = effect->GetIndex();
    for (ListItem** link = &head; *link != nullptr; link = &(*link)->m_pNext)
    {
        const uint32_t entry = (*link)->m_pkEffect->GetIndex();
        if (entry > index)
        {
            return;
        }
        if ((*link)->m_pkEffect == effect)
        {
            ListItem* item = *link;
            *link = item->m_pNext;
            delete item;
            return;
        }
    }
}

void NiDynamicEffectState::FreeList(ListItem*& head)
{
    while (head != nullptr)
    {
        ListItem* item = head;
        head = item->m_pNext;
        delete item;
    }
}

NiDynamicEffectState::ListItem* NiDynamicEffectState::CopyList(const ListItem* head)
{
    ListItem* copy = nullptr;
    ListItem** tail = &copy;
    for (const ListItem* item = head; item != nullptr; item = item->m_pNext)
    {
        auto* entry = new ListItem;
        entry->m_pkEffect = item->m_pkEffect;
        *tail = entry;
        tail = &entry->m_pNext;
    }
    return copy;
}

bool NiDynamicEffectState::ListsEqual(const ListItem* a, const ListItem* b)
{
    while (a != nullptr && b != nullptr)
    {
        if (a->m_pkEffect != b->m_pkEffect)
        {
            return false;
        }
        a = a->m_pNext;
        b = b->m_pNext;
    }
    return a == nullptr && b == nullptr;
}
