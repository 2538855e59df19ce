// Binds a skinned geometry to the scene objects that act as its bones.
// Stand-in: only the type record and the skin partition link exist so far; skin data, bones,
// streaming and software skinning come with the skinning work.
#pragma once

#include "engine/core/NiObject.h"

class NiSkinInstance : public NiObject
{
    NiDeclareRTTI;

public:
    NiSkinInstance() = default;

    // The partition for hardware skinning; null when the skin is not partitioned.
    NiObject* GetSkinPartition() const { return m_spSkinPartition; }
    void SetSkinPartition(NiObject* partition) { m_spSkinPartition = partition; }

private:
    NiObjectPtr m_spSkinPartition;
};

NiSmartPointer(NiSkinInstance);
