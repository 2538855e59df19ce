// The base of the Corvel lit program shaders: it gathers the lights that reach a geometry into
// light passes, multiplies its own passes by them, writes each light pass into the derived
// shader's light bindings, draws the later light passes additively and sets the geometry's fixed
// render states and fog. The derived shader owns the programs, the bindings and the declarations.
#pragma once

#include "engine/core/NiSkinPartition.h"
#include "render/shaderlib/CorvelBaseShader.h"
#include "render/shaderlib/LightingShaderLights.h"

#include <cstdint>

class ILightMapProvider;
class NiAlphaProperty;
class NiMaterialProperty;
class NiVertexColorProperty;
class ShaderConstantBinding;
struct LightingShaderBindings;
class NiColor;
class NiColorA;

class LightingShader : public CorvelBaseShader
{
    NiDeclareRTTI;

public:
    // Lighting modes: where the light terms are computed.
    static constexpr int32_t kPerPixel = 0;
    static constexpr int32_t kHybrid = 1;
    static constexpr int32_t kPerVertex = 2;

    LightingShader();
    ~LightingShader() override;

    // Binds the current renderer; false (uninitialised) without one.
    bool Initialize() override;
    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    // Writes the current light pass into the bindings of the last gathering.
    uint32_t SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;
    // Shader passes x light passes.
    uint32_t FirstPass() override;
    // The draw passes left.
    uint32_t NextPass() override;

    // One empty light pass, no bindings, textures released.
    virtual void ResetLightPasses();
    // Gathers the lights of the effect state for the bound into light passes; true when every
    // kept light found a pass.
    virtual bool GatherLights(LightingShaderBindings& bindings, const NiDynamicEffectState* effectState,
                              const NiBound& bound, float directionalBias, const NiMaterialProperty* material,
                              const NiVertexColorProperty* vertexColours, const NiColor& colourMultiplier,
                              const ILightMapProvider* lightMaps, bool useLightMaps, int32_t maxPasses);
    virtual bool SetMaxPasses(LightingShaderBindings& bindings, int32_t passes);
    // One pass without lights in the given ambient colour (none for emissive vertex colours).
    virtual bool SetupUnlit(LightingShaderBindings& bindings, const NiVertexColorProperty* vertexColours,
                            const NiColorA& colour);
    // A hook run at the end of every light pass's set-up.
    virtual void ExtraPassSetup(const NiPropertyState* propertyState);

    // Skinning constants: the bone palette through the library's provider when the partition has
    // bones, else the world transform. Answers the bones per vertex written (0 when unskinned).
    uint32_t SetSkinningConstants(NiGeometry* geometry, const NiSkinInstance* skin,
                                  const NiSkinPartition::Partition* partition, const NiTransform& world,
                                  ShaderConstantBinding* palette, ShaderConstantBinding* bonesPerVertex,
                                  ShaderConstantBinding* worldTransform) const;
    // (s, o, s, o) with visibility = s + o x view depth; (1, 0, 1, 0) without fog.
    void SetFogDepthConstants(const NiPropertyState* propertyState, ShaderConstantBinding* binding) const;

    int32_t GetLightingMode() const { return m_iLightingMode; }
    void SetLightingMode(int32_t mode) { m_iLightingMode = mode; }
    const LightingShaderLightState& GetLightState() const { return m_kLights; }
    LightingShaderBindings* GetCurrentBindings() const { return m_pkBindings; }
    uint32_t GetLightPassIndex() const { return m_uiLightPass; }
    bool IsTranslucent() const { return m_bTranslucent; }
    bool GetPreProcessFlag() const { return m_bPreProcessed; }
    bool GetFogOn() const { return m_bFogOn; }
    // The fog colour in linear terms, and packed as 0x00RRGGBB.
    const float* GetFogColor() const { return m_afFogColor; }
    uint32_t GetPackedFogColor() const { return m_uiFogColor; }
    // What the set-up of the geometry being drawn recorded: its alpha property, and the light-map
    // provider of the last gathering (none when light maps were not used).
    NiAlphaProperty* GetAlphaProperty() const { return m_pkAlphaProperty; }
    const ILightMapProvider* GetLightMapProvider() const { return m_pkLightMapProvider; }

protected:
    uint32_t GetLightPassCount() const;
    void SetRenderState(uint32_t state, uint32_t value);
    uint32_t GetRenderState(uint32_t state) const;

private:
    void SetOutputColorSpace(LightingShaderBindings& bindings);
    void SetupFog(const NiPropertyState* propertyState);

    // Held in place: the state choice per draw reads it straight from the shader.
    LightingShaderLightState m_kLights;
    int32_t m_iLightingMode;
    LightingShaderBindings* m_pkBindings = nullptr;
    uint32_t m_uiLightPass = 0;
    uint32_t m_uiShaderPass = 0;
    bool m_bTranslucent = false;
    bool m_bPreProcessed = false;
    bool m_bFogOn = false;
    float m_afFogColor[3] = {0.0f, 0.0f, 0.0f};
    float m_afLastFogInput[3] = {-1.0f, -1.0f, -1.0f};
    uint32_t m_uiFogColor = 0;
    NiAlphaProperty* m_pkAlphaProperty = nullptr;
    const ILightMapProvider* m_pkLightMapProvider = nullptr;
};

NiSmartPointer(LightingShader);
