// The studio's water shader ("CorvelNewWaterShader"): water surfaces with a diffuse, a detail, a
// normal and a reflection map from a WaterTexturingProperty (the library's default textures
// standing in for missing ones), the camera's position and directions, world time, fog and the
// bloom pass's luma scale. Its type record names CorvelBaseShader as parent.
//
// Lights wait for the lighting shader: until it exists the water draws one unlit pass, binds no
// light constants, notes no fog (fog constants (1, 0, 1, 0)) and keeps no fog colour of its own
// beyond the fog property's (see STANDINS.md).
#pragma once

#include "render/shaderlib/CorvelProgramShader.h"

class NiTextureTransform;

class NewWaterShader : public CorvelProgramShader
{
    NiDeclareRTTI;

public:
    static constexpr const char* kName = "CorvelNewWaterShader";

    NewWaterShader();
    ~NewWaterShader() override;

    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    uint32_t SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                  const NiSkinPartition::Partition* partition,
                                  NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                  const NiDynamicEffectState* effectState, const NiTransform& world,
                                  const NiBound& worldBound) override;
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;
    // The number of texture-coordinate sets; more than two draw with the two-set declaration.
    uint32_t SelectDeclaration(NiGeometry* geometry,
                               const NiSkinPartition::Partition* partition) const override;
    bool UsesPrograms() const override { return AreShadersEnabled(); }

    // The fog noted by the last pre-processing, and its colour (linear, 0-1).
    bool GetFogOn() const { return m_bFogOn; }
    const float* GetFogColor() const { return m_afFogColor; }

protected:
    bool LoadPrograms() override;
    void DescribeDeclaration(uint32_t index, std::vector<DeclarationEntry>& entries) const override;

private:
    void SetTransformRows(const char* name, NiTextureTransform* transform);
    void SetFloat4(ShaderProgramBindings* program, const char* name, float x, float y, float z, float w);

    bool m_bFogOn = false;
    float m_afFogColor[3] = {0.0f, 0.0f, 0.0f};
};

NiSmartPointer(NewWaterShader);
