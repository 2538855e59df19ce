// Level of detail by distance: the distance from the camera to a centre point, measured along the
// camera's view direction, picks the first range that holds it.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "engine/scene/NiLODData.h"

#include <vector>

class NiRangeLODData : public NiLODData
{
    NiDeclareRTTI;

public:
    // Near and far as stored (model space) and as scaled by the node's world scale.
    struct Range
    {
        float m_fNear = 0.0f;
        float m_fFar = 0.0f;
        float m_fWorldNear = 0.0f;
        float m_fWorldFar = 0.0f;
    };

    NiRangeLODData() = default;

    void SetCenter(const NiPoint3& center) { m_kCenter = center; }
    const NiPoint3& GetCenter() const { return m_kCenter; }
    const NiPoint3& GetWorldCenter() const { return m_kWorldCenter; }
    // Keeps the first min(old, new) ranges; new ones start at 0.
    void SetNumRanges(uint32_t count);
    uint32_t GetNumRanges() const { return static_cast<uint32_t>(m_kRanges.size()); }
    // Both ignore (and GetRange leaves its outputs alone for) an index beyond the count.
    void SetRange(uint32_t index, float nearDistance, float farDistance);
    void GetRange(uint32_t index, float& nearDistance, float& farDistance) const;
    const Range* GetRangeRecord(uint32_t index) const;

    int32_t GetLODLevel(const NiCamera& camera, NiNode& node) override;
    void UpdateWorldData(NiNode& node) override;
    NiLODData* Duplicate() const override;
    int32_t GetLODIndex(int32_t level) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiPoint3 m_kCenter;
    NiPoint3 m_kWorldCenter;
    std::vector<Range> m_kRanges;
};

NiSmartPointer(NiRangeLODData);
