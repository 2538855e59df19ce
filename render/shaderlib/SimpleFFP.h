// The Corvel one-stage fixed-function shader for simple textured or vertex-coloured geometry,
// which the interface's screen textures and the particle shapes ask for by name: texture,
// vertex colour or both, blending from the alpha property and fog from the fog property.
#pragma once

#include "render/shaderlib/CorvelBaseShader.h"

#include <cstdint>

class NiD3DTextureStage;

class SimpleFFP : public CorvelBaseShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "SimpleFFP";

    SimpleFFP();
    ~SimpleFFP() override;

    bool Initialize() override;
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
    uint32_t FirstPass() override;

    // Sets the pass and stage states for one geometry; -1 without buffer data.
    int32_t SetUpPass(NiGeometryBufferData* bufferData, NiGeometry* geometry,
                      const NiPropertyState* propertyState);

    NiD3DTextureStage* GetStage() const { return m_pkStage; }
    uint32_t GetRememberedLighting() const { return m_uiLighting; }

private:
    uint32_t m_uiLighting = 0;
    bool m_bVertexColorAlpha = false;
    NiD3DTextureStage* m_pkStage = nullptr;
};

NiSmartPointer(SimpleFFP);
