// A 3-D render view: scene graphs culled with a camera and a culling process, drawn in list order.
#pragma once

#include "engine/core/NiAVObject.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiRenderView.h"
#include "engine/core/NiTPointerList.h"

class Ni3DRenderView : public NiRenderView
{
public:
    static const NiRTTI ms_RTTI;

    Ni3DRenderView(NiCamera* camera, NiCullingProcess* culler);
    ~Ni3DRenderView() override;

    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    void SetCameraData(const NiRect<float>& viewport) override;
    void CalculateVisibleSet() override;

    void SetCamera(NiCamera* camera) { m_spCamera = camera; }
    NiCamera* GetCamera() const { return m_spCamera; }
    void SetCullingProcess(NiCullingProcess* culler) { m_spCuller = culler; }
    NiCullingProcess* GetCullingProcess() const { return m_spCuller; }
    void SetAlwaysUseCameraViewport(bool always) { m_bAlwaysUseCameraViewport = always; }
    bool GetAlwaysUseCameraViewport() const { return m_bAlwaysUseCameraViewport; }

    void AppendScene(NiAVObject* scene);
    void PrependScene(NiAVObject* scene);
    void RemoveScene(NiAVObject* scene);
    void RemoveAllScenes();
    const NiTPointerList<NiAVObjectPtr>& GetScenes() const { return m_kScenes; }

private:
    NiCameraPtr m_spCamera;
    NiCullingProcessPtr m_spCuller;
    NiTPointerList<NiAVObjectPtr> m_kScenes;
    bool m_bAlwaysUseCameraViewport = true;
};

NiSmartPointer(Ni3DRenderView);
