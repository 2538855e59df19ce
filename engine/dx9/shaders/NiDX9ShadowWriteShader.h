// The fragment shader of the shadow-write and blur materials: it culls the faces ordinary
// geometry keeps, so that shadow maps record the back faces of their casters.
#pragma once

#include "engine/dx9/shaders/NiDX9FragmentShader.h"

class NiDX9ShadowWriteShader : public NiDX9FragmentShader
{
    NiDeclareRTTI;

public:
    explicit NiDX9ShadowWriteShader(const NiFragmentShaderInstanceDescriptor& descriptor);
    ~NiDX9ShadowWriteShader() override;

    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;

    // D3DRS_CULLMODE for a stencil draw mode (0-3) and the left-right swap flag: the ordinary
    // choice with the two culling directions exchanged.
    static uint32_t GetCullMode(uint32_t drawMode, bool swap);
};

NiSmartPointer(NiDX9ShadowWriteShader);
