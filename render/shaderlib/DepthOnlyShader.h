// The Corvel depth pre-pass shader ("CorvelDepthOnlyShader"): geometry, skinned or not, writes
// depth and no colour; alpha-blended or alpha-tested textured geometry writes depth only where
// its base map passes the alpha test (blended only: where the texel is opaque).
#pragma once

#include "render/shaderlib/CorvelDepthShader.h"

class DepthOnlyShader : public CorvelDepthShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "CorvelDepthOnlyShader";

    DepthOnlyShader();
    ~DepthOnlyShader() override;

    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;
    bool UsesPrograms() const override { return true; }

protected:
    bool LoadPrograms() override;

private:
    uint32_t m_uiSavedColorWrite = 0xF;
};

NiSmartPointer(DepthOnlyShader);
