// A render view: supplies a render click with camera data and the set of geometry to draw, kept
// per frame number so that clicks sharing the view in one frame compute it once.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiRect.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiVisibleArray.h"

#include <cstdint>

class NiRenderView : public NiRefObject
{
public:
    static const NiRTTI ms_RTTI;

    NiRenderView();

    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }
    // Hands the view's camera (or screen-space data) to the renderer, with the click's viewport.
    virtual void SetCameraData(const NiRect<float>& viewport) = 0;
    // Appends the geometry to draw to the visible set.
    virtual void CalculateVisibleSet() = 0;

    // The default name of every render view: "Render View" while the engine runs.
    static const NiFixedString& GetDefaultName() { return ms_kDefaultName; }
    static void CreateDefaultName();
    static void ReleaseDefaultName();

    NiVisibleArray& GetVisibleSet() { return m_kCachedPVGeometry; }
    int32_t GetLastFrameNumber() const { return m_iLastFrameID; }
    void SetLastFrameNumber(int32_t frame) { m_iLastFrameID = frame; }
    const NiFixedString& GetName() const { return m_kName; }
    void SetName(const NiFixedString& name) { m_kName = name; }

protected:
    NiVisibleArray m_kCachedPVGeometry{16, 16};
    int32_t m_iLastFrameID = -1;
    NiFixedString m_kName;

private:
    static NiFixedString ms_kDefaultName;
};

NiSmartPointer(NiRenderView);
