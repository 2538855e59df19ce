// A camera: a scene object whose world transform is the eye (rotation columns: view direction, up,
// right), with a view frustum on the plane at distance 1 and a viewport on the render target. It
// keeps the world-to-camera projection current and maps between world, screen and picking rays.
#pragma once

#include "engine/core/NiAVObject.h"
#include "engine/core/NiRect.h"
#include "engine/core/math/NiFrustum.h"

class NiRenderTargetGroup;

class NiCamera : public NiAVObject
{
    NiDeclareRTTI;

public:
    // The value written to screen coordinates of a point behind the eye.
    static constexpr float kBehindEye = 3.4028235e38f;

    NiCamera();

    void SetViewFrustum(const NiFrustum& frustum);
    const NiFrustum& GetViewFrustum() const { return m_kViewFrustum; }
    void SetViewPort(const NiRect<float>& port) { m_kPort = port; }
    const NiRect<float>& GetViewPort() const { return m_kPort; }
    void SetMinNearPlaneDist(float distance) { m_fMinNearPlaneDist = distance; }
    float GetMinNearPlaneDist() const { return m_fMinNearPlaneDist; }
    void SetMaxFarNearRatio(float ratio) { m_fMaxFarNearRatio = ratio; }
    float GetMaxFarNearRatio() const { return m_fMaxFarNearRatio; }
    void SetLODAdjust(float adjust) { m_fLODAdjust = adjust; }
    float GetLODAdjust() const { return m_fLODAdjust; }

    NiPoint3 GetWorldLocation() const { return m_kWorld.m_Translate; }
    NiPoint3 GetWorldDirection() const { return m_kWorld.m_Rotate.GetCol(0); }
    NiPoint3 GetWorldUpVector() const { return m_kWorld.m_Rotate.GetCol(1); }
    NiPoint3 GetWorldRightVector() const { return m_kWorld.m_Rotate.GetCol(2); }
    // Row-major world-to-camera projection.
    const float (&GetWorldToCameraMatrix() const)[4][4] { return m_aafWorldToCam; }

    void AdjustAspectRatio(float aspect, bool keepHorizontal);
    bool FitNearAndFarToBound(const NiBound& bound);
    bool LookAtWorldPoint(const NiPoint3& target, const NiPoint3& worldUp);

    void ViewPointToRay(float x, float y, NiPoint3& origin, NiPoint3& direction) const;
    bool WindowPointToRay(int32_t x, int32_t y, NiPoint3& origin, NiPoint3& direction,
                          const NiRenderTargetGroup* group = nullptr) const;
    bool WorldPtToScreenPt(const NiPoint3& point, float& x, float& y) const;
    bool WorldPtToScreenPt3(const NiPoint3& point, float& x, float& y, float& z,
                            float tolerance = 1e-5f) const;
    void GetScreenSize(const NiBound& bound, float tolerance, float& width, float& height) const;
    void GetScreenBox(const NiBound& bound, NiPoint3& minimum, NiPoint3& maximum) const;

    void UpdateWorldData() override;
    void UpdateWorldBound() override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    void CopyMembers(NiCamera* dest, NiCloningProcess& cloning);
    void UpdateWorldToCameraMatrix();

    float m_aafWorldToCam[4][4] = {};
    NiFrustum m_kViewFrustum;
    float m_fMinNearPlaneDist = 0.1f;
    float m_fMaxFarNearRatio = 10000.0f;
    NiRect<float> m_kPort{0.0f, 1.0f, 1.0f, 0.0f};
    float m_fLODAdjust = 1.0f;
};

NiSmartPointer(NiCamera);
