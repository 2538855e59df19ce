// Base of every shader: a name, the implementation (variant) of that name, and whether it has
// been initialized, with the renderer-facing pipeline the renderer runs for each draw. Renderer
// shaders override the operations; the base answers neutrally (0, false or null).
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiSkinPartition.h"

#include <cstdint>

class NiBound;
class NiDynamicEffectState;
class NiGeometry;
class NiShaderInstanceDescriptor;
class NiGeometryBufferData;
class NiGPUProgram;
class NiPropertyState;
class NiShaderConstantMap;
class NiSkinInstance;
class NiTransform;

class NiShader : public NiRefObject
{
public:
    static const NiRTTI ms_RTTI;
    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }

    NiShader() = default;

    virtual bool IsInitialized() { return m_bInitialized; }
    virtual bool Initialize()
    {
        m_bInitialized = true;
        return true;
    }
    virtual bool SetupGeometry(NiGeometry* geometry);

    // The draw pipeline; each step answers 0 on success. The geometry may be null (points and
    // lines are drawn without one).
    virtual uint32_t PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                        NiGeometryBufferData* bufferData,
                                        const NiPropertyState* propertyState,
                                        const NiDynamicEffectState* effectState, const NiTransform& world,
                                        const NiBound& worldBound);
    virtual uint32_t UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                    NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                    const NiDynamicEffectState* effectState, const NiTransform& world,
                                    const NiBound& worldBound);
    virtual uint32_t SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                        NiGeometryBufferData* bufferData,
                                        const NiPropertyState* propertyState,
                                        const NiDynamicEffectState* effectState, const NiTransform& world,
                                        const NiBound& worldBound);
    virtual uint32_t SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                          const NiSkinPartition::Partition* partition,
                                          NiGeometryBufferData* bufferData,
                                          const NiPropertyState* propertyState,
                                          const NiDynamicEffectState* effectState, const NiTransform& world,
                                          const NiBound& worldBound);
    virtual uint32_t SetupShaderPrograms(NiGeometry* geometry, const NiSkinInstance* skin,
                                         const NiSkinPartition::Partition* partition,
                                         NiGeometryBufferData* bufferData,
                                         const NiPropertyState* propertyState,
                                         const NiDynamicEffectState* effectState, const NiTransform& world,
                                         const NiBound& worldBound);
    // The buffer data to draw (packed when needed by the renderer's shaders).
    virtual NiGeometryBufferData* PrepareGeometryForRendering(NiGeometry* geometry,
                                                              const NiSkinPartition::Partition* partition,
                                                              NiGeometryBufferData* bufferData,
                                                              const NiPropertyState* propertyState);
    virtual uint32_t PostRender(NiGeometry* geometry, const NiSkinInstance* skin,
                                const NiSkinPartition::Partition* partition, NiGeometryBufferData* bufferData,
                                const NiPropertyState* propertyState, const NiDynamicEffectState* effectState,
                                const NiTransform& world, const NiBound& worldBound);
    virtual uint32_t PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                         NiGeometryBufferData* bufferData,
                                         const NiPropertyState* propertyState,
                                         const NiDynamicEffectState* effectState, const NiTransform& world,
                                         const NiBound& worldBound);

    // What the shader needs of a geometry's vertices; `semantics` holds
    // NiShaderDeclaration::kMaxSemantics records. The base asks for positions only.
    virtual bool GetVertexInputSemantics(NiShaderDeclaration::SemanticDesc* semantics);
    // The pass count, then the passes left.
    virtual uint32_t FirstPass() { return 0; }
    virtual uint32_t NextPass() { return 0; }
    virtual bool SupportsGenericConfiguration() { return false; }

    // Generic configuration by tools; shaders that support it override these.
    virtual NiShaderDeclaration* CreateShaderDeclaration(uint32_t entriesPerStream, uint32_t streamCount);
    virtual bool AppendRenderPass(uint32_t& passIndex);
    virtual bool SetAlphaOverride(uint32_t passIndex, bool alphaBlend, bool keepSource, uint32_t sourceBlend,
                                  bool keepDestination, uint32_t destinationBlend);
    virtual bool SetApplyPropertyState(bool apply);
    virtual bool SetGPUProgram(uint32_t passIndex, NiGPUProgram* program, uint32_t& programKind);
    virtual NiShaderConstantMap* CreateShaderConstantMap(uint32_t passIndex, uint32_t programKind,
                                                         uint32_t reserved);
    virtual bool AppendTextureSampler(uint32_t passIndex, uint32_t& stageIndex,
                                      const NiFixedString& samplerName, const NiFixedString& sharedName,
                                      uint32_t objectIndex);
    virtual uint32_t ReservedQuery() { return 0; }
    // What the shader was made for (a generated material's descriptor); null for library shaders.
    virtual const NiShaderInstanceDescriptor* GetShaderInstanceDesc() const { return nullptr; }

    const NiFixedString& GetName() const { return m_kName; }
    void SetName(const NiFixedString& name) { m_kName = name; }
    uint32_t GetImplementation() const { return m_uiImplementation; }
    void SetImplementation(uint32_t implementation) { m_uiImplementation = implementation; }

    // Shader version codes as the current shader factory encodes them; 0 without a factory.
    static uint32_t GetMajorVertexShaderVersion(uint32_t version);
    static uint32_t GetMinorVertexShaderVersion(uint32_t version);
    static uint32_t CreateVertexShaderVersion(uint32_t major, uint32_t minor);
    static uint32_t GetMajorPixelShaderVersion(uint32_t version);
    static uint32_t GetMinorPixelShaderVersion(uint32_t version);
    static uint32_t CreatePixelShaderVersion(uint32_t major, uint32_t minor);
    static uint32_t GetMajorUserVersion(uint32_t version);
    static uint32_t GetMinorUserVersion(uint32_t version);
    static uint32_t CreateUserVersion(uint32_t major, uint32_t minor);

protected:
    void SetInitialized(bool initialized) { m_bInitialized = initialized; }

private:
    NiFixedString m_kName;
    uint32_t m_uiImplementation = 0;
    bool m_bInitialized = false;
};

NiSmartPointer(NiShader);
