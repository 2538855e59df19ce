// The Corvel shadow-map shader ("CorvelShadowMapShader"): shadow casters, skinned or not, write
// their depth into the shadow map; alpha-blended or alpha-tested textured casters only where
// their base map passes the alpha test. While the shadow-map generator fills its map with the
// largest value, the draw covers every pixel, whatever faces it shows and whatever lies there.
#pragma once

#include "render/shaderlib/CorvelDepthShader.h"

class ShadowMapShader : public CorvelDepthShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "CorvelShadowMapShader";

    ShadowMapShader();
    ~ShadowMapShader() override;

    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;

protected:
    bool LoadPrograms() override;

private:
    uint32_t m_uiSavedCullMode = 0;
    bool m_bCullModeSaved = false;
};

NiSmartPointer(ShadowMapShader);
