// The terrain shaders: QMTerrainShader draws a layered terrain mesh one pass per layer of its
// QMTerrainTexturingProperty, each pass set up by its layer; QMStaticTerrainShader blends two
// textures by a blend texture in one pass of four stages (two on smaller devices).
#pragma once

#include "render/gameshaders/QMBaseShader.h"

class QMTerrainShader : public QMBaseShader
{
    NiDeclareRTTI;

public:
    static constexpr uint32_t kPassCount = 50;
    static constexpr uint32_t kStagesPerPass = 8;

    QMTerrainShader();
    ~QMTerrainShader() override;

    // The pass count from the geometry's layers: their number below 50, else 49.
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    // The layer of the current pass writes the pass's stages; no blend or fog state here.
    uint32_t SetupPassStates(NiGeometry* geometry, const NiSkinInstance* skin,
                             NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                             const NiDynamicEffectState* effectState, const NiTransform& world,
                             const NiBound& worldBound) override;
};

class QMStaticTerrainShader : public QMBaseShader
{
    NiDeclareRTTI;

public:
    QMStaticTerrainShader();
    ~QMStaticTerrainShader() override;

    uint32_t SetupPassStates(NiGeometry* geometry, const NiSkinInstance* skin,
                             NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                             const NiDynamicEffectState* effectState, const NiTransform& world,
                             const NiBound& worldBound) override;

private:
    NiD3DTextureStage* m_apkStages[4] = {};
};
