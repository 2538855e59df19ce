// A switch node whose children are levels of detail of one object, child 0 the finest: at cull
// time its level-of-detail data picks the child to show for the culling camera.
#pragma once

#include "engine/scene/NiLODData.h"
#include "engine/scene/NiSwitchNode.h"

class NiLODNode : public NiSwitchNode
{
    NiDeclareRTTI;

public:
    NiLODNode();

    void SetLODData(NiLODData* data) { m_spLODData = data; }
    NiLODData* GetLODData() const { return m_spLODData; }
    // With the flag clear the index set by SetIndex stays.
    void SetLODActive(bool active) { m_bLODActive = active; }
    bool GetLODActive() const { return m_bLODActive; }

    // Also keeps the data's world values current.
    void UpdateWorldData() override;
    // Picks the level for the culling camera (stepping down past empty slots), then culls as a
    // switch node.
    void OnVisible(NiCullingProcess& culler) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    void CopyMembers(NiLODNode* dest, NiCloningProcess& cloning);

private:
    NiLODDataPtr m_spLODData;
    bool m_bLODActive = true;
};

NiSmartPointer(NiLODNode);
