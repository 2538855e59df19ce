// A depth/stencil surface: a 2-D buffer whose renderer data the renderer makes for a depth/stencil
// pixel format and a multisample value.
#pragma once

#include "engine/core/Ni2DBuffer.h"

class NiRenderer;

class NiDepthStencilBuffer : public Ni2DBuffer
{
    NiDeclareRTTI;

public:
    // A buffer around existing renderer data.
    static NiDepthStencilBuffer* Create(uint32_t width, uint32_t height, RendererData* data);
    // A buffer whose renderer data must be made; null when that fails.
    static NiDepthStencilBuffer* Create(uint32_t width, uint32_t height, const NiPixelFormat* format,
                                        uint32_t multisample);
    // A buffer matching a colour buffer's size and multisampling, in the renderer's default
    // depth/stencil format for the colour buffer's format.
    static NiDepthStencilBuffer* CreateCompatible(Ni2DBuffer* colorBuffer, NiRenderer* renderer);

    bool CreateRendererData(const NiPixelFormat* format, uint32_t multisample) override;

    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

NiSmartPointer(NiDepthStencilBuffer);
