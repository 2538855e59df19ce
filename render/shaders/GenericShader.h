// The Corvel general material shader ("CorvelGeneric"): geometry whose texturing property is a
// GenericShaderTexturingProperty is drawn with one vertex and one pixel program whose variant the
// material picks, lit by the lighting shader's passes, with the property's blend overrides, an
// optional depth-only pre-pass near the camera and one more set of light passes per texture
// overlay. The character and fixture shaders derive from it unchanged.
#pragma once

#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/math/NiBound.h"
#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/ShaderProgramBindings.h"

#include <vector>

class GenericShaderTexturingProperty;
class NiFogProperty;
class NiTextureTransform;

class GenericShader : public LightingShader
{
    NiDeclareRTTI;

public:
    static constexpr uint32_t kDeclarationCount = 180;
    static constexpr const char* kName = "CorvelGeneric";

    // What the pipeline slots of one draw share, process-wide across every generic shader.
    struct DrawContext
    {
        NiGeometry* geometry = nullptr;
        const NiPropertyState* propertyState = nullptr;
        const NiDynamicEffectState* effectState = nullptr;
        NiBound worldBound;
        GenericShaderTexturingProperty* property = nullptr;
        // The next overlay of `property` to draw.
        uint32_t overlayCursor = 0;
    };

    GenericShader();
    ~GenericShader() override;

    static const char* GetName() { return kName; }
    // For the Corvel registry.
    static NiShader* Create();

    bool Initialize() override;
    uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                            NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                            const NiDynamicEffectState* effectState, const NiTransform& world,
                            const NiBound& worldBound) override;
    uint32_t SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                const NiDynamicEffectState* effectState, const NiTransform& world,
                                const NiBound& worldBound) override;
    uint32_t SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                  const NiSkinPartition::Partition* partition,
                                  NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                  const NiDynamicEffectState* effectState, const NiTransform& world,
                                  const NiBound& worldBound) override;
    uint32_t SetupShaderPrograms(NiGeometry* geometry, const NiSkinInstance* skin,
                                 const NiSkinPartition::Partition* partition,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;
    NiGeometryBufferData* PrepareGeometryForRendering(NiGeometry* geometry,
                                                      const NiSkinPartition::Partition* partition,
                                                      NiGeometryBufferData* bufferData,
                                                      const NiPropertyState* propertyState) override;
    uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                 NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                 const NiDynamicEffectState* effectState, const NiTransform& world,
                                 const NiBound& worldBound) override;
    uint32_t FirstPass() override;
    uint32_t NextPass() override;
    CachedShaderState* CreateCachedState(NiDX9Renderer* renderer, NiGeometry* geometry,
                                         CachedShaderState** existing) override;
    // Makes the next pass drawn for `geometry` record its cached state into `slot` right after
    // its draw (reusing or replacing the one there; none when the draw cannot be cached).
    static void RequestCachedStateCapture(NiGeometry* geometry, CachedShaderState** slot);
    uint32_t PostRender(NiGeometry* geometry, const NiSkinInstance* skin,
                        const NiSkinPartition::Partition* partition, NiGeometryBufferData* bufferData,
                        const NiPropertyState* propertyState, const NiDynamicEffectState* effectState,
                        const NiTransform& world, const NiBound& worldBound) override;
    virtual NiShaderDeclaration* GetShaderDeclaration(NiGeometry* geometry,
                                                      const NiSkinPartition::Partition* partition) const;

    // The engine type test: a GenericShader or a class derived from it.
    static bool IsGenericShader(const NiShader* shader);
    // The declaration a generic shader gives a geometry (with its first skin partition); none
    // for other shaders or without a geometry.
    static NiShaderDeclaration* GetDeclarationForGeometry(NiShader* shader, NiGeometry* geometry);
    // Entry 90 c + 30 n + 6 b + t of the table.
    static uint32_t DeclarationIndex(bool colours, uint32_t normals, uint32_t bones, uint32_t sets);
    uint32_t SelectDeclarationIndex(NiGeometry* geometry, const NiSkinPartition::Partition* partition) const;

    // The material's parameters, samplers and constants for one property state and hands the
    // draw's lighting to the lighting shader.
    void SetupMaterial(const NiPropertyState* propertyState, GenericShaderTexturingProperty* property);
    // Blending and alpha test of one property state (the draw's or an overlay's).
    void SetupBlending(const NiPropertyState* propertyState);

    static DrawContext& GetDrawContext();
    static bool IsDrawSkinned();

    ShaderProgramBindings* GetPixelProgram() const { return m_spPixelProgram; }
    ShaderProgramBindings* GetVertexProgram() const { return m_spVertexProgram; }
    ShaderProgramBindings* GetDepthPixelProgram() const { return m_spDepthPixelProgram; }
    ShaderProgramBindings* GetDepthVertexProgram() const { return m_spDepthVertexProgram; }
    LightingShaderBindings& GetLightBindings() { return m_kLightBindings; }
    NiShaderDeclaration* GetDeclaration(uint32_t index) const
    {
        return index < m_kDeclarations.size() ? m_kDeclarations[index] : nullptr;
    }
    GenericShaderTexturingProperty* GetCurrentProperty() const { return m_pkCurrentProperty; }
    bool InDepthPrePass() const { return m_bDepthPrePass; }
    bool IsCacheableDraw() const { return m_bCacheableDraw; }
    const NiFogProperty* GetCurrentFog() const { return m_pkCurrentFog; }
    NiTextureTransform* GetCurrentBaseTransform() const { return m_pkCurrentBaseTransform; }
    // Whether the last material set-up gave the light map a texture-coordinate output.
    bool GetLightMapAssigned() const { return m_bLightMapAssigned; }

protected:
    // Whether a programmable-path slot runs the shader's own code.
    static bool StudioPath() { return UsesStudioPipeline(); }

private:
    void SetPixelInt(const char* name, int32_t value);
    void SetVertexInt(const char* name, int32_t value);
    void SetBothInt(const char* name, int32_t value);
    void SetPixelFloat4(const char* name, float x, float y, float z, float w);
    void SetVertexFloat4(const char* name, float x, float y, float z, float w);

    NiPointer<GenericPixelProgram> m_spPixelProgram;
    NiPointer<GenericVertexProgram> m_spVertexProgram;
    NiPointer<DepthOnlyPixelProgram> m_spDepthPixelProgram;
    NiPointer<DepthOnlyVertexProgram> m_spDepthVertexProgram;
    LightingShaderBindings m_kLightBindings;
    GenericShaderTexturingProperty* m_pkCurrentProperty = nullptr;
    bool m_bDepthPrePass = false;
    bool m_bCacheableDraw = false;
    bool m_bLightMapAssigned = false;
    const NiFogProperty* m_pkCurrentFog = nullptr;
    NiTextureTransform* m_pkCurrentBaseTransform = nullptr;
    std::vector<NiShaderDeclarationPtr> m_kDeclarations;

    static inline NiGeometry* ms_pkCaptureGeometry = nullptr;
    static inline CachedShaderState** ms_ppkCaptureSlot = nullptr;
};

NiSmartPointer(GenericShader);
