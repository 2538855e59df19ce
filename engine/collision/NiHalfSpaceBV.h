// A half-space bounding volume: the points x with normal . x >= constant (the normal points into
// the solid), kept with a unit normal.
#pragma once

#include "engine/collision/NiBoundingVolume.h"
#include "engine/core/math/NiPoint3.h"

class NiHalfSpaceBV : public NiBoundingVolume
{
public:
    NiHalfSpaceBV();
    // Normalises the plane.
    NiHalfSpaceBV(const NiPoint3& normal, float constant);

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) const override;
    int32_t Type() const override { return HALFSPACE_BV; }
    void UpdateWorldData(const NiBoundingVolume& model, const NiTransform& world) override;
    NiBoundingVolume* Create() const override;
    NiBoundingVolume* Clone() const override;
    void Copy(const NiBoundingVolume& other) override;
    bool IsEqual(const NiBoundingVolume& other) const override;
    bool IsNotEqual(const NiBoundingVolume& other) const override { return !IsEqual(other); }
    void AddViewerStrings(const char* name, NiViewerStringsArray* strings) const override;

    const NiPoint3& GetNormal() const { return m_kNormal; }
    float GetConstant() const { return m_fConstant; }
    // Normalises the plane.
    void SetPlane(const NiPoint3& normal, float constant);
    // A point kept with the volume; no test uses it.
    const NiPoint3& GetCenter() const { return m_kCenter; }
    void SetCenter(const NiPoint3& center) { m_kCenter = center; }

private:
    NiPoint3 m_kNormal;
    float m_fConstant = 0.0f;
    NiPoint3 m_kCenter;
};
