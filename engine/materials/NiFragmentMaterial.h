// The abstract material that builds shaders out of HLSL fragments. For a geometry it turns the
// render state into a descriptor, reuses a shader made for an equal descriptor or builds one pass
// by pass from programs the program caches hold or the subclass generates, and lets installed
// fallback functions reshape the passes when a pass's programs cannot be made. Descriptors that
// no shader can be made for are remembered so they are not tried again.
#pragma once

#include "engine/core/NiFragmentDescriptor.h"
#include "engine/core/NiGPUProgramCache.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiMaterialResource.h"
#include "engine/core/NiShader.h"
#include "engine/materials/NiFragmentNodeLibrary.h"
#include "engine/materials/NiTObjectSet.h"

#include <cstdint>
#include <vector>

class NiGPUProgram;
class NiMaterialNode;
class NiMaterialProgramGraph;
class NiShaderConstantMap;
class NiShaderDeclaration;

// One render pass of a shader being built: its three program descriptors (stored vertex,
// geometry, pixel), blending and the shift of object indices in this pass.
struct NiFragmentPassDescriptor
{
    // Object constants of `programKind` and `objectType` count their index from `firstIndex`.
    struct ObjectOffset
    {
        uint32_t m_uiProgramKind = 0;
        uint32_t m_uiObjectType = 0;
        uint32_t m_uiFirstIndex = 0;
    };

    static constexpr uint32_t kBlendOne = 0;
    static constexpr uint32_t kBlendSrcAlpha = 6;
    static constexpr uint32_t kBlendInvSrcAlpha = 7;

    NiFragmentDescriptor m_kVertexDesc;
    NiFragmentDescriptor m_kGeometryDesc;
    NiFragmentDescriptor m_kPixelDesc;
    // Read from the first pass only.
    uint8_t m_bSetsModelTransform = 0;
    uint8_t m_bAlphaOverride = 0;
    uint8_t m_bAlphaBlend = 0;
    uint8_t m_bStartsPassGroup = 0;
    std::vector<ObjectOffset> m_kObjectOffsets;
    uint8_t m_bKeepSrcBlend = 0;
    uint8_t m_bKeepDestBlend = 0;
    uint32_t m_uiSrcBlend = kBlendSrcAlpha;
    uint32_t m_uiDestBlend = kBlendInvSrcAlpha;

    void AddObjectOffset(uint32_t programKind, uint32_t objectType, uint32_t firstIndex)
    {
        m_kObjectOffsets.push_back({programKind, objectType, firstIndex});
    }
};

// Rewrites the passes after pass `failedPass` failed with `error`; true asks for another build
// with the passes as left. `userWord` keeps the function's state between calls for one
// descriptor (0 when the function takes over).
using NiFragmentFallbackFunc = bool (*)(const NiFragmentDescriptor& materialDescriptor, uint32_t error,
                                        uint32_t failedPass, NiFragmentPassDescriptor* passes,
                                        uint32_t maxPasses, uint32_t& passCount, uint32_t& userWord);

class NiFragmentMaterial : public NiMaterial
{
public:
    static const NiRTTI ms_RTTI;

    static constexpr uint32_t kBucketCount = 37;
    static constexpr uint32_t kDefaultMaxPassCount = 10;

    // Program kinds; caches and versions are indexed by them.
    enum ProgramKind : uint32_t
    {
        PROGRAM_VERTEX = 0,
        PROGRAM_PIXEL = 1,
        PROGRAM_GEOMETRY = 2,
        PROGRAM_KIND_COUNT = 3,
    };

    // Pass set-up errors seen by the fallbacks.
    static constexpr uint32_t kErrorGenericConfiguration = 16;
    static constexpr uint32_t kErrorConstantMap = 32;

    // HLSL type numbers (the shader attribute entries' value kinds).
    enum HLSLType : uint32_t
    {
        HLSL_NONE = 0,
        HLSL_BOOL = 1,
        HLSL_INT = 3,
        HLSL_FLOAT = 4,
        HLSL_FLOAT2 = 5,
        HLSL_FLOAT3 = 6,
        HLSL_FLOAT4 = 7,
        HLSL_MATRIX3 = 8,
        HLSL_MATRIX4 = 9,
        HLSL_COLOR = 10,
        HLSL_SAMPLER = 11,
    };

    // The five nodes a program builder hands around; the material reads only the uniforms node.
    struct ProgramContext
    {
        NiPointer<NiMaterialProgramGraph> m_spGraph;
        NiPointer<NiMaterialNode> m_spStatics;
        NiPointer<NiMaterialNode> m_spUniforms;
        NiPointer<NiMaterialNode> m_spInputs;
        NiPointer<NiMaterialNode> m_spOutputs;
    };

    // With `createCaches` and a renderer, the renderer is asked for the material's program
    // caches at once.
    NiFragmentMaterial(const NiFixedString& name, NiFragmentNodeLibrary* library, uint16_t vertexVersion,
                       uint16_t geometryVersion, uint16_t pixelVersion, bool createCaches);
    ~NiFragmentMaterial() override;

    // Slots 2-7.
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    bool IsShaderCurrent(NiShader* shader, NiGeometry* geometry, NiSkinInstance* skin,
                         NiPropertyState* propertyState, NiDynamicEffectState* effectState,
                         uint32_t extraData) override;
    NiShader* GetCurrentShader(NiGeometry* geometry, NiSkinInstance* skin, NiPropertyState* propertyState,
                               NiDynamicEffectState* effectState, uint32_t extraData) override;
    bool GetVertexInputSemantics(NiGeometry* geometry, uint32_t extraData,
                                 NiShaderDeclaration::SemanticDesc* semantics) override = 0;
    void UnloadShaders() override;
    void SetWorkingDirectory(const char* path) override;

    // Slots 8-35.
    virtual bool PrecacheShaderForDescriptor(const NiFragmentDescriptor& descriptor);
    virtual bool PrecacheShaderForGeometry(NiGeometry* geometry, NiSkinInstance* skin,
                                           NiPropertyState* propertyState, NiDynamicEffectState* effectState,
                                           uint32_t extraData);
    virtual void SetProgramCache(NiGPUProgramCache* cache, uint32_t programKind);
    virtual NiGPUProgramCache* GetProgramCache(uint32_t programKind) const;
    virtual void LoadProgramCaches();
    virtual void AddDefaultFallbacks() {}
    virtual uint32_t HashDescriptor(const NiFragmentDescriptor& descriptor) const;
    virtual uint32_t GetShaderBucket(const NiFragmentDescriptor& descriptor) const;
    virtual uint32_t GetHLSLTypeID(const char* typeName) const;
    virtual NiFixedString GetHLSLTypeName(uint32_t type) const;
    // Fills a descriptor whose words are zero. A description that answers true names its kind
    // (the identifier) too: the currency check reuses one record between checks.
    virtual bool GenerateDescriptor(NiGeometry* geometry, NiSkinInstance* skin,
                                    NiPropertyState* propertyState, NiDynamicEffectState* effectState,
                                    NiFragmentDescriptor& descriptor) = 0;
    virtual NiShader* GetShaderForDescriptor(const NiFragmentDescriptor& descriptor);
    virtual uint32_t SetupPassPrograms(const NiFragmentDescriptor& vertexDesc,
                                       const NiFragmentDescriptor& geometryDesc,
                                       const NiFragmentDescriptor& pixelDesc,
                                       const std::vector<NiFragmentPassDescriptor::ObjectOffset>& offsets,
                                       NiShader* shader, uint32_t passIndex);
    virtual NiGPUProgram* GetVertexProgram(const NiFragmentDescriptor& descriptor,
                                           NiMaterialResourceArray& uniforms);
    virtual NiGPUProgram* GetGeometryProgram(const NiFragmentDescriptor& descriptor,
                                             NiMaterialResourceArray& uniforms);
    virtual NiGPUProgram* GetPixelProgram(const NiFragmentDescriptor& descriptor,
                                          NiMaterialResourceArray& uniforms);
    virtual uint32_t GenerateRenderPasses(const NiFragmentDescriptor& descriptor,
                                          NiFragmentPassDescriptor* passes, uint32_t maxPasses,
                                          uint32_t& passCount) = 0;
    virtual uint32_t ValidatePrograms(NiGPUProgram* vertexProgram, NiGPUProgram* geometryProgram,
                                      NiGPUProgram* pixelProgram) = 0;
    virtual bool AddResourceToConstantMap(NiShader* shader, NiShaderConstantMap* map,
                                          NiMaterialResource* resource,
                                          const NiFragmentDescriptor& vertexDesc,
                                          const NiFragmentDescriptor& geometryDesc,
                                          const NiFragmentDescriptor& pixelDesc,
                                          const std::vector<NiFragmentPassDescriptor::ObjectOffset>& offsets,
                                          uint32_t passIndex, uint32_t programKind);
    virtual NiShader* CreateShader(const NiFragmentDescriptor& descriptor) = 0;
    virtual bool SetupShaderDeclaration(NiShader* shader, const NiFragmentDescriptor& descriptor,
                                        const NiFragmentPassDescriptor* passes, uint32_t passCount) = 0;
    virtual NiFixedString GetUVSetName(uint32_t set) const;
    virtual NiMaterialResource* AddTextureSampler(const ProgramContext& context, const NiFixedString& name,
                                                  uint32_t samplerKind, uint32_t objectIndex,
                                                  uint32_t objectType);
    virtual NiMaterialResource* AddPredefinedConstant(NiMaterialNode* node, uint32_t mapping, uint32_t rows,
                                                      uint32_t count, uint32_t extra);
    virtual NiMaterialResource* AddObjectConstant(NiMaterialNode* node, uint32_t mapping, uint32_t objectType,
                                                  uint32_t objectIndex, const char* prefix, uint32_t count);
    virtual NiMaterialResource* AddAttributeConstant(NiMaterialNode* node, const NiFixedString& name,
                                                     uint32_t type, uint32_t count);
    virtual NiMaterialResource* AddGlobalConstant(NiMaterialNode* node, const NiFixedString& name,
                                                  uint32_t type, uint32_t count);
    virtual NiMaterialNodePtr GetFragmentNode(const NiFixedString& name) const;

    // (16-bit version of the kind << 16) + the sum of the libraries' versions.
    uint32_t GetProgramVersion(uint32_t programKind) const;
    // Records the program's name as failed in the cache of that kind, so it is not compiled
    // again. A locked cache refused only because it is locked: nothing is recorded there.
    void MarkProgramFailed(const NiFragmentDescriptor& programDesc, uint32_t programKind);
    // The largest first index of `objectType` in the passes' offsets, walking back to the last
    // pass that starts a pass group; 0 when none matches.
    static uint32_t GetHighestObjectOffset(const NiFragmentPassDescriptor* passes, uint32_t passCount,
                                           uint32_t objectType);

    // Fallback array: a sparse list of functions tried in slot order.
    uint32_t AddFallback(NiFragmentFallbackFunc function);
    bool RemoveFallback(NiFragmentFallbackFunc function);
    bool RemoveFallbackAt(uint32_t slot);
    void RemoveAllFallbacks();
    uint32_t GetFallbackCount() const { return m_uiFallbackCount; }
    uint32_t GetFallbackArraySize() const { return static_cast<uint32_t>(m_kFallbacks.size()); }
    int32_t FindFallback(NiFragmentFallbackFunc function) const;
    NiFragmentFallbackFunc GetFallbackAt(uint32_t slot) const;

    void SetMaxPassCount(uint32_t count) { m_uiMaxPassCount = count; }
    uint32_t GetMaxPassCount() const { return m_uiMaxPassCount; }
    uint32_t GetLibraryCount() const { return m_kLibraries.GetSize(); }
    NiFragmentNodeLibrary* GetLibraryAt(uint32_t index) const;

    // The shader table and failure table.
    void AddCachedShader(NiShader* shader);
    bool RemoveCachedShader(NiShader* shader);
    void AddFailedDescriptor(const NiFragmentDescriptor& descriptor);
    uint32_t GetCachedShaderCount() const;
    uint32_t GetFailedDescriptorCount() const;

    // The framework's program-cache switches, shared by all fragment materials: the renderer's
    // process-wide program-cache settings.
    static void SetAutoSaveProgramCaches(bool on);
    static bool GetAutoSaveProgramCaches();
    static void SetWriteProgramSources(bool on);
    static bool GetWriteProgramSources();
    static void SetLoadProgramCaches(bool on);
    static bool GetLoadProgramCaches();
    static void SetLockProgramCaches(bool on);
    static bool GetLockProgramCaches();

    // Whether the material is of this class or derives from it.
    static bool IsFragmentMaterial(const NiMaterial* material);

protected:
    // Looks a program up by name in the cache of the kind; null without a cache.
    NiGPUProgram* FindProgram(const NiFragmentDescriptor& descriptor, uint32_t programKind,
                              NiMaterialResourceArray& uniforms, bool& failed) const;
    // Looks a program up before building it: answers the cache to build into, with the program's
    // name written to `name`. Null when there is nothing to build: `cached` then holds the
    // program found, or null where there is no cache of the kind or the name failed before.
    NiGPUProgramCache* BeginProgramBuild(const NiFragmentDescriptor& descriptor, uint32_t programKind,
                                         NiMaterialResourceArray& uniforms,
                                         char (&name)[NiFragmentDescriptor::kProgramNameSize],
                                         NiGPUProgram*& cached);
    // Writes the program of a graph whose build answered `built`; a failed build or write marks
    // the name failed and answers null.
    NiGPUProgram* FinishProgramBuild(NiMaterialProgramGraph* graph, bool built, const char* name,
                                     const NiFragmentDescriptor& descriptor, uint32_t programKind,
                                     NiMaterialResourceArray& uniforms);
    // Declares the position from entry 0, then the blend weights of a skinned transform (1 with
    // indices, 2 without) and its indices; answers the next free entry.
    static uint32_t DeclarePositionEntries(NiShaderDeclaration* declaration, uint32_t transform);
    // Starts the first pass of a fresh set: it sets the model transform and opens a pass group,
    // with no object offsets and cleared program descriptors.
    static void StartFirstPass(NiFragmentPassDescriptor& pass);

private:
    bool IsFailedDescriptor(const NiFragmentDescriptor& descriptor) const;
    NiShader* FindCachedShader(const NiFragmentDescriptor& descriptor) const;

    NiTObjectSet<NiFragmentNodeLibraryPtr> m_kLibraries;
    NiGPUProgramCachePtr m_aspProgramCache[PROGRAM_KIND_COUNT];
    NiTObjectSet<NiShaderPtr> m_akShaders[kBucketCount];
    NiTObjectSet<NiFragmentDescriptor> m_akFailures[kBucketCount];
    std::vector<NiFragmentFallbackFunc> m_kFallbacks;
    NiFragmentDescriptor m_kScratch;
    uint32_t m_uiFallbackCount = 0;
    uint32_t m_uiMaxPassCount = kDefaultMaxPassCount;
    uint16_t m_usVertexVersion;
    uint16_t m_usGeometryVersion;
    uint16_t m_usPixelVersion;
};

NiSmartPointer(NiFragmentMaterial);
