// An oriented-box bounding volume.
#pragma once

#include "engine/collision/NiBoundingVolume.h"
#include "engine/collision/NiCollisionShapes.h"

class NiBoxBV : public NiBoundingVolume
{
public:
    NiBoxBV() = default;
    explicit NiBoxBV(const NiBox& box) : m_kBox(box) {}

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) const override;
    int32_t Type() const override { return BOX_BV; }
    void UpdateWorldData(const NiBoundingVolume& model, const NiTransform& world) override;
    NiBoundingVolume* Create() const override;
    NiBoundingVolume* Clone() const override;
    void Copy(const NiBoundingVolume& other) override;
    bool IsEqual(const NiBoundingVolume& other) const override;
    bool IsNotEqual(const NiBoundingVolume& other) const override { return !IsEqual(other); }
    void AddViewerStrings(const char* name, NiViewerStringsArray* strings) const override;

    const NiBox& GetBox() const { return m_kBox; }
    void SetBox(const NiBox& box) { m_kBox = box; }

private:
    NiBox m_kBox;
};
