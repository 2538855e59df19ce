// A node that turns toward the camera each time it is culled, in one of five modes, and
// re-updates its children under the new rotation.
#pragma once

#include "engine/core/NiNode.h"

class NiCamera;

class NiBillboardNode : public NiNode
{
    NiDeclareRTTI;

public:
    enum FaceMode : uint16_t
    {
        ALWAYS_FACE_CAMERA = 0,
        ROTATE_ABOUT_UP = 1,
        RIGID_FACE_CAMERA = 2,
        ALWAYS_FACE_CENTER = 3,
        RIGID_FACE_CENTER = 4,
    };

    NiBillboardNode() = default;

    void SetMode(uint16_t mode)
    {
        m_usFlags = static_cast<uint16_t>((m_usFlags & ~MODE_MASK) | (mode & MODE_MASK));
    }
    uint16_t GetMode() const { return m_usFlags & MODE_MASK; }
    bool GetUpdateControllers() const { return (m_usFlags & UPDATE_CONTROLLERS_MASK) != 0; }
    float GetLastUpdateTime() const { return m_fSavedTime; }

    // Faces the camera whose world transform is given (direction, up and right are the
    // rotation's columns, the translation its eye) and re-updates the children.
    void RotateToCamera(const NiTransform& cameraWorld);
    void RotateToCamera(const NiCamera* camera);

    void UpdateDownwardPass(float time, bool updateControllers) override;
    void UpdateSelectedDownwardPass(float time) override;
    void UpdateRigidDownwardPass(float time) override;
    void UpdateWorldBound() override;
    // Turns toward the culling camera, then culls the children as a plain node.
    void OnVisible(NiCullingProcess& culler) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    static constexpr uint16_t MODE_MASK = 0x0007;
    static constexpr uint16_t UPDATE_CONTROLLERS_MASK = 0x0008;

protected:
    void CopyMembers(NiBillboardNode* dest, NiCloningProcess& cloning);

private:
    uint16_t m_usFlags = ROTATE_ABOUT_UP | UPDATE_CONTROLLERS_MASK;
    float m_fSavedTime = 0.0f;
};

NiSmartPointer(NiBillboardNode);
