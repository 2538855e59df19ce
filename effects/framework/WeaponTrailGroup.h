// One loaded weapon trail: its definition and the pool of ribbons that running trails of it
// borrow. The pool only grows; the ribbons hang under the dynamic-effects root.
#pragma once

#include "effects/framework/WeaponTrailDefinition.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiPointer.h"

#include <cstdint>
#include <vector>

class DynamicEffectsManager;
class NiAVObject;
class WeaponTrailTriShape;

class WeaponTrailGroup : public NiObject
{
    NiDeclareRTTI;

public:
    WeaponTrailGroup();
    // Detaches every ribbon from its parent.
    ~WeaponTrailGroup() override;

    // Reads the trail file into the definition; a file that cannot be read keeps the defaults.
    void Read(const char* path) { m_definition.Read(path); }
    // Makes one more ribbon of the definition: its textures (from the owner, when there is one),
    // its drawing properties, under the owner's root.
    void AddRibbon();
    // Starts the first idle ribbon, adding two when all are busy; its index, or -1.
    int32_t Start(float seconds, int flag);
    // Stops the ribbon at the index. False.
    bool Stop(int32_t index);
    void AttachNodes(int32_t index, NiAVObject* nodeA, NiAVObject* nodeB);
    void SetFading(int32_t index, bool fading);
    // Every ribbon's update.
    void Update(uint32_t elapsedMs);
    // Takes every ribbon off its parent and forgets the owner: the group no longer draws.
    void Detach();

    // The manager that supplies textures and the root; null leaves ribbons untextured and
    // unattached.
    void SetOwner(DynamicEffectsManager* owner) { m_owner = owner; }
    DynamicEffectsManager* GetOwner() const { return m_owner; }
    const WeaponTrailDefinition& GetDefinition() const { return m_definition; }
    WeaponTrailDefinition& GetDefinition() { return m_definition; }
    size_t GetRibbonCount() const { return m_ribbons.size(); }
    // Null outside the pool.
    WeaponTrailTriShape* GetRibbon(int32_t index) const;

private:
    DynamicEffectsManager* m_owner = nullptr;
    std::vector<NiPointer<WeaponTrailTriShape>> m_ribbons;
    WeaponTrailDefinition m_definition;
};

NiSmartPointer(WeaponTrailGroup);
