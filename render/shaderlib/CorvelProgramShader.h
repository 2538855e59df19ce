// What the Corvel unlit program shaders share: a pixel and a vertex binding set, an array of
// vertex declarations made at initialisation, the programs applied per pass, the declaration
// chosen per geometry and the lighting state put back after the draw. Each shader decides
// whether it runs its programs or the default shader's fixed-function path.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiShaderDeclaration.h"
#include "render/shaderlib/CorvelBaseShader.h"
#include "render/shaderlib/ShaderProgramBindings.h"
#include "render/shaderlib/StudioProgramSteps.h"

#include <cstdint>
#include <vector>

class NiGeometryData;
class NiTexturingProperty;

class CorvelProgramShader : public CorvelBaseShader
{
public:
    // Declaration element types (Direct3D's declaration type numbers).
    static constexpr uint32_t kFloat1 = 0;
    static constexpr uint32_t kFloat2 = 1;
    static constexpr uint32_t kFloat3 = 2;
    static constexpr uint32_t kFloat4 = 3;
    static constexpr uint32_t kColor = 4;
    // Comparison functions (Direct3D's numbers).
    static constexpr uint32_t kCmpLessEqual = 4;
    static constexpr uint32_t kCmpGreaterEqual = 7;

    using DeclarationEntry = StudioDeclarationEntry;

    ~CorvelProgramShader() override;

    // Binds the renderer, attaches the pixel then the vertex program and makes the declarations;
    // false (and not initialised) without a renderer or when a program does not attach.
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

    ShaderProgramBindings* GetPixelProgram() const { return m_spPixelProgram; }
    ShaderProgramBindings* GetVertexProgram() const { return m_spVertexProgram; }
    uint32_t GetDeclarationCount() const { return static_cast<uint32_t>(m_kDeclarations.size()); }
    NiShaderDeclaration* GetDeclaration(uint32_t index) const
    {
        return index < m_kDeclarations.size() ? m_kDeclarations[index] : nullptr;
    }
    // The declaration index the geometry (and partition) draws with.
    virtual uint32_t SelectDeclaration(NiGeometry* geometry,
                                       const NiSkinPartition::Partition* partition) const;
    // Whether this shader runs its programs rather than the default shader's path.
    virtual bool UsesPrograms() const { return UsesStudioPipeline(); }

    // Bones per vertex of a partition as the declarations count them: 0 without a partition, 0
    // read as 1, more than 4 read as 4.
    static uint32_t BonesPerVertex(const NiSkinPartition::Partition* partition);
    // The entries of the position-and-blend declarations (b bones per vertex, 0-4).
    static void AppendBlendEntries(std::vector<DeclarationEntry>& entries, uint32_t bones);
    static bool HasVertexColors(const NiGeometry* geometry);

protected:
    // The pass-owning shaders take one pass from the pool.
    CorvelProgramShader(const char* name, bool ownsPass, uint32_t declarationCount);

    // Loads the pixel then the vertex binding set; whether both sources attached.
    virtual bool LoadPrograms() = 0;
    // The entries of declaration `index`, in order, all on stream 0.
    virtual void DescribeDeclaration(uint32_t index, std::vector<DeclarationEntry>& entries) const = 0;
    // The fog switch-off after the programs are applied.
    virtual bool TurnsFogOff() const { return true; }

    // Skinning constants of the vertex set ("bonePalette", "BONES_PER_VERTEX", "worldTransform"),
    // then "viewProjMatrix" from the renderer's view and projection.
    void SetSkinningAndViewProjection(NiGeometry* geometry, const NiSkinInstance* skin,
                                      const NiSkinPartition::Partition* partition, const NiTransform& world);
    // The texture of a map as a sampler (clamp and filter modes from the map).
    static void SetMapSampler(ShaderConstantBinding* sampler, const NiTexturingProperty* texturing,
                              uint32_t mapIndex, bool srgb);
    // The size of the target drawn into (the renderer's current group, else its default one);
    // 0 x 0 without a renderer or a group.
    void GetCurrentTargetSize(uint32_t& width, uint32_t& height) const;
    void SetRenderState(uint32_t state, uint32_t value);
    uint32_t GetRenderState(uint32_t state) const;

    NiPointer<ShaderProgramBindings> m_spPixelProgram;
    NiPointer<ShaderProgramBindings> m_spVertexProgram;
    std::vector<NiShaderDeclarationPtr> m_kDeclarations;
};
