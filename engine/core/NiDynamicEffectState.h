// The effects that reach a scene object: its lights and projected textures sorted by effect
// index, and its environment and fog maps. A state does not hold references to its effects.
#pragma once

#include "engine/core/NiMemObject.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

class NiDynamicEffect;

class NiDynamicEffectState : public NiRefObject
{
public:
    struct ListItem : public NiMemObject
    {
        ListItem* m_pNext = nullptr;
        NiDynamicEffect* m_pkEffect = nullptr;
    };

    NiDynamicEffectState() = default;
    ~NiDynamicEffectState() override;

    // A new state with copies of the three lists and the same maps and flag.
    NiDynamicEffectState* Copy() const;

    // A light goes into the light list; a texture effect by its texture type. Null is ignored.
    void AddEffect(NiDynamicEffect* effect);
    void RemoveEffect(NiDynamicEffect* effect);
    // Recomputes whether any texture effect is present.
    void UpdateFlag();
    bool IsEqual(const NiDynamicEffectState& other) const;

    bool HasTextureEffects() const { return m_bMultiTexture; }
    const ListItem* GetLights() const { return m_pLightList; }
    const ListItem* GetProjectedLights() const { return m_pProjLightList; }
    const ListItem* GetProjectedShadows() const { return m_pProjShadowList; }
    NiDynamicEffect* GetEnvironmentMap() const { return m_pkEnvMap; }
    NiDynamicEffect* GetFogMap() const { return m_pkFogMap; }

    // Ordered by effect index; an effect already listed is not added twice.
    static void InsertSorted(ListItem*& head, NiDynamicEffect* effect);
    static void RemoveSorted(ListItem*& head, NiDynamicEffect* effect);

private:
    static void FreeList(ListItem*& head);
    static ListItem* CopyList(const ListItem* head);
    static bool ListsEqual(const ListItem* a, const ListItem* b);

    bool m_bMultiTexture = false;
    ListItem* m_pLightList = nullptr;
    ListItem* m_pProjLightList = nullptr;
    ListItem* m_pProjShadowList = nullptr;
    NiDynamicEffect* m_pkEnvMap = nullptr;
    NiDynamicEffect* m_pkFogMap = nullptr;
};

NiSmartPointer(NiDynamicEffectState);
