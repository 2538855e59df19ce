// The Corvel fixed-function shader that mixes two textures by the alpha of the vertex colours
// (alpha 1 shows the first, 0 the second), with an optional detail or dark map, lighting,
// projected lights and shadows and multipass fog. Its maps are the texturing property's shader
// maps 0 "Texture1", 1 "Texture2", 2 "Detail" and 3 "Dark".
#pragma once

#include "render/shaderlib/CorvelBaseShader.h"

#include <cstdint>

class CorvelShaderDesc;

class VCAlphaTextureBlendShader : public CorvelBaseShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "VCAlphaTextureBlender";

    VCAlphaTextureBlendShader();
    ~VCAlphaTextureBlendShader() override;

    // As the default shader's: binds the renderer once and reads its texture operations.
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

    int32_t BuildPipeline(NiGeometryBufferData* bufferData, NiGeometry* geometry,
                          const NiPropertyState* propertyState, const NiDynamicEffectState* effectState);

    static CorvelShaderDesc* CreateDescription();
};

NiSmartPointer(VCAlphaTextureBlendShader);
