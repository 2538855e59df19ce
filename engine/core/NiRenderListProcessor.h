// A render-list processor stands between a view's visible set and the drawing: it may reorder,
// filter or replace the geometry. The base draws the input at once and leaves the output empty.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiRefObject.h"

class NiVisibleArray;

class NiRenderListProcessor : public NiRefObject
{
public:
    static const NiRTTI ms_RTTI;

    NiRenderListProcessor() = default;

    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }
    virtual void PreRenderProcessList(const NiVisibleArray* input, NiVisibleArray& output, void* data);
    virtual void PostRenderProcessList(NiVisibleArray&, void*) {}

    // The processor clicks use when they have none of their own; made at engine start-up.
    static NiRenderListProcessor* GetDefaultProcessor();
    static void CreateDefaultProcessor();
    static void ReleaseDefaultProcessor();
};

NiSmartPointer(NiRenderListProcessor);

// Draws every geometry of the array in index order with the current renderer.
void NiRenderVisibleArrayImmediate(const NiVisibleArray& visibleSet);
