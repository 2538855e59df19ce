// A capsule bounding volume: a segment swept by a sphere, given by its centre, unit axis, half
// length from tip to tip and radius; the axis segment is derived from those.
#pragma once

#include "engine/collision/NiBoundingVolume.h"
#include "engine/collision/NiCollisionShapes.h"

class NiCapsuleBV : public NiBoundingVolume
{
public:
    NiCapsuleBV();
    NiCapsuleBV(const NiPoint3& center, const NiPoint3& axis, float extent, float radius);

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) const override;
    int32_t Type() const override { return CAPSULE_BV; }
    void UpdateWorldData(const NiBoundingVolume& model, const NiTransform& world) override;
    NiBoundingVolume* Create() const override;
    NiBoundingVolume* Clone() const override;
    void Copy(const NiBoundingVolume& other) override;
    bool IsEqual(const NiBoundingVolume& other) const override;
    bool IsNotEqual(const NiBoundingVolume& other) const override { return !IsEqual(other); }
    void AddViewerStrings(const char* name, NiViewerStringsArray* strings) const override;

    const NiPoint3& GetCenter() const { return m_kCenter; }
    const NiPoint3& GetAxis() const { return m_kAxis; }
    float GetExtent() const { return m_fExtent; }
    float GetRadius() const { return m_kCapsule.m_fRadius; }
    void Set(const NiPoint3& center, const NiPoint3& axis, float extent, float radius);
    // The axis segment and the radius.
    const NiCapsule& GetCapsule() const { return m_kCapsule; }
    const NiSegment& GetSegment() const { return m_kCapsule.m_kSegment; }

private:
    void UpdateSegment();

    NiPoint3 m_kCenter;
    NiPoint3 m_kAxis;
    float m_fExtent = 1.0f;
    NiCapsule m_kCapsule;
};
