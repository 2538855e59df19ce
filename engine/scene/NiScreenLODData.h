// Level of detail by projected size: the share of the screen a bounding sphere covers picks the
// first proportion it reaches. A zero bound is derived once from the node's children.
#pragma once

#include "engine/core/math/NiBound.h"
#include "engine/scene/NiLODData.h"

#include <vector>

class NiScreenLODData : public NiLODData
{
    NiDeclareRTTI;

public:
    NiScreenLODData() = default;

    void SetBound(const NiBound& bound) { m_kBound = bound; }
    const NiBound& GetBound() const { return m_kBound; }
    const NiBound& GetWorldBound() const { return m_kWorldBound; }
    // Keeps the first min(old, new) proportions; new ones start at 0.
    void SetNumProportions(uint32_t count);
    uint32_t GetNumProportions() const { return static_cast<uint32_t>(m_kProportions.size()); }
    // An index beyond the count is ignored (and reads as 0).
    void SetProportion(uint32_t index, float value);
    float GetProportion(uint32_t index) const;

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
    NiBound m_kBound;
    NiBound m_kWorldBound;
    std::vector<float> m_kProportions;
};

NiSmartPointer(NiScreenLODData);
