// The measure a level-of-detail node chooses its child by: given the culling camera, a level, and
// the world-space values it keeps current from the node's world transform.
#pragma once

#include "engine/core/NiObject.h"

#include <cstdint>

class NiCamera;
class NiNode;

class NiLODData : public NiObject
{
    NiDeclareRTTI;

public:
    // The level for this camera; -1 when the data selects no level.
    virtual int32_t GetLODLevel(const NiCamera& camera, NiNode& node) = 0;
    // Refreshes the world-space values from the node's world transform.
    virtual void UpdateWorldData(NiNode& node) = 0;
    // A new data object with the same settings.
    virtual NiLODData* Duplicate() const = 0;
    // Maps a level to a range or proportion index.
    virtual int32_t GetLODIndex(int32_t level) const = 0;

    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;

protected:
    NiLODData() = default;
};

NiSmartPointer(NiLODData);
