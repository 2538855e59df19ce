// A union of bounding volumes, which it owns; slots may be empty after a removal.
#pragma once

#include "engine/collision/NiBoundingVolume.h"
#include "engine/core/NiTArray.h"

class NiUnionBV : public NiBoundingVolume
{
public:
    NiUnionBV();
    ~NiUnionBV() override;

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) const override;
    int32_t Type() const override { return UNION_BV; }
    uint32_t GetContactMemberIndex() const override { return m_uiContactMemberIndex; }
    // Member by member over the slots both unions have; empty slots are left alone.
    void UpdateWorldData(const NiBoundingVolume& model, const NiTransform& world) override;
    NiBoundingVolume* Create() const override;
    NiBoundingVolume* Clone() const override;
    void Copy(const NiBoundingVolume& other) override;
    bool IsEqual(const NiBoundingVolume& other) const override;
    bool IsNotEqual(const NiBoundingVolume& other) const override { return !IsEqual(other); }
    void AddViewerStrings(const char* name, NiViewerStringsArray* strings) const override;

    // Takes ownership; null is refused (-1). A volume already held gives its index. The first
    // empty slot is filled, else the volume is appended.
    int32_t AddBoundingVolume(NiBoundingVolume* volume);
    // Deletes the member and empties its slot.
    void RemoveBoundingVolume(NiBoundingVolume* volume);
    void RemoveAllBoundingVolumes();
    NiBoundingVolume* GetBoundingVolume(uint32_t index) const { return m_kMembers.GetAt(index); }
    uint32_t GetSize() const { return m_kMembers.GetSize(); }
    // The member that answered the last test; a query result, not part of the volume's value.
    void SetContactMemberIndex(uint32_t index) const { m_uiContactMemberIndex = index; }

private:
    NiTPrimitiveArray<NiBoundingVolume*> m_kMembers;
    mutable uint32_t m_uiContactMemberIndex = 0;
};
