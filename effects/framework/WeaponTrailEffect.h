// The effect node of one running weapon trail: it borrows a ribbon of its trail's group and
// drives it between the two scene nodes it tracks (a blade's tip and base, for example). The
// owner fills both nodes before starting it.
#pragma once

#include "effects/framework/DynamicEffect.h"
#include "effects/framework/WeaponTrailGroup.h"

class NiAVObject;

class WeaponTrailEffect : public DynamicEffect
{
    NiDeclareRTTI;

public:
    explicit WeaponTrailEffect(WeaponTrailGroup* group);
    ~WeaponTrailEffect() override;

    // Nothing to prepare or advance: the group's update runs the ribbon. False.
    bool Initialize() override { return false; }
    bool Update(uint32_t) override { return false; }
    // Borrows a ribbon of the group and attaches the tracked nodes to it. False.
    bool Start(float seconds, bool flag) override;
    // Stops the borrowed ribbon; its index stays. False.
    bool Stop() override;
    void SetFading(bool fading);

    void SetTrackedNodes(NiAVObject* first, NiAVObject* second)
    {
        m_firstNode = first;
        m_secondNode = second;
    }
    WeaponTrailGroup* GetTrailGroup() const { return m_group; }
    // The borrowed ribbon's index in the group, -1 before a start.
    int32_t GetTrailIndex() const { return m_trailIndex; }

private:
    // Counted, so that clearing the manager's groups leaves a held effect harmless.
    WeaponTrailGroupPtr m_group;
    int32_t m_trailIndex = -1;
    NiAVObject* m_firstNode = nullptr;
    NiAVObject* m_secondNode = nullptr;
};

NiSmartPointer(WeaponTrailEffect);
