// A sphere bounding volume.
#pragma once

#include "engine/collision/NiBoundingVolume.h"
#include "engine/collision/NiCollisionShapes.h"

class NiSphereBV : public NiBoundingVolume
{
public:
    NiSphereBV();
    NiSphereBV(const NiPoint3& center, float radius);

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) const override;
    int32_t Type() const override { return SPHERE_BV; }
    void UpdateWorldData(const NiBoundingVolume& model, const NiTransform& world) override;
    NiBoundingVolume* Create() const override;
    NiBoundingVolume* Clone() const override;
    void Copy(const NiBoundingVolume& other) override;
    bool IsEqual(const NiBoundingVolume& other) const override;
    bool IsNotEqual(const NiBoundingVolume& other) const override { return !IsEqual(other); }
    void AddViewerStrings(const char* name, NiViewerStringsArray* strings) const override;

    const NiSphere& GetSphere() const { return m_kSphere; }
    const NiPoint3& GetCenter() const { return m_kSphere.m_kCenter; }
    float GetRadius() const { return m_kSphere.m_fRadius; }
    void SetCenter(const NiPoint3& center) { m_kSphere.m_kCenter = center; }
    void SetRadius(float radius) { m_kSphere.m_fRadius = radius; }

private:
    NiSphere m_kSphere;
};
