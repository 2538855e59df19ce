// The constants of one program of one pass and where each value comes from: values given with
// the entry, values the renderer computes (transforms, material, fog, time...), the geometry's
// extra data, shared global constants, the result of two other entries, and values of a light or
// other effect. Before every draw the map computes each value and hands it to the program.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiShaderConstantMap.h"
#include "engine/dx9/shaders/NiShaderConstantMapEntry.h"

#include <cstdint>
#include <vector>

class NiBound;
class NiD3DShaderProgram;
class NiDX9Renderer;
class NiDX9RenderState;
class NiDX9ShaderConstantCache;
class NiDynamicEffectState;
class NiGeometry;
class NiGeometryBufferData;
class NiPropertyState;
class NiSCMExtraData;
class NiExtraData;
class NiSkinInstance;
class NiTransform;

namespace plat::d3d9
{
class Device;
}

// What the renderer's skinning gives the constants of a skinned draw: the skin-to-world matrix
// (4x4, row vectors) and the bone palette, `registersPerBone` float4 registers per bone.
struct NiD3DSkinConstants
{
    const float* m_pfSkinToWorld = nullptr;
    const float* m_pfBoneMatrices = nullptr;
    uint32_t m_uiBoneMatrixCount = 0;
    uint32_t m_uiRegistersPerBone = 4;
};

class NiD3DShaderConstantMap : public NiShaderConstantMap
{
public:
    // Result codes.
    enum Result : uint32_t
    {
        SCM_OK = 0,
        SCM_NO_DATA = 1,
        SCM_NOT_FOUND = 16,
        SCM_EXISTS = 32,
        SCM_NOT_INSERTED = 48,
        SCM_UNKNOWN = 64,
        SCM_REFUSED = 80,
        SCM_NO_EFFECT = 96,
    };

    // The skin values of a draw, asked of the renderer's skinning; false when it has none.
    using SkinConstantSource = bool (*)(NiSkinInstance* skin, const void* partition, NiD3DSkinConstants& out);
    static void SetSkinConstantSource(SkinConstantSource source) { ms_pfnSkinSource = source; }

    // Operator bits of the extra word.
    static constexpr uint32_t kOperandMask = 0xFFFu;
    static constexpr uint32_t kSecondOperandShift = 12;
    static constexpr uint32_t kInverse = 0x01000000u;
    static constexpr uint32_t kTranspose = 0x02000000u;
    static constexpr uint32_t kOperationShift = 28;

    explicit NiD3DShaderConstantMap(uint32_t programType);
    ~NiD3DShaderConstantMap() override;

    uint32_t GetProgramType() const { return m_uiProgramType; }
    uint32_t GetLastResult() const { return m_uiLastResult; }
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_kEntries.size()); }

    uint32_t AddEntry(const char* key, uint32_t flags, uint32_t extra, uint32_t shaderRegister,
                      uint32_t registerCount, const char* variableName, uint32_t dataSize = 0,
                      uint32_t dataStride = 0, const void* data = nullptr, bool copyData = false) override;
    uint32_t AddPredefinedEntry(const char* key, uint32_t extra, uint32_t shaderRegister,
                                const char* variableName) override;
    uint32_t AddAttributeEntry(const char* key, uint32_t flags, uint32_t extra, uint32_t shaderRegister,
                               uint32_t registerCount, const char* variableName, uint32_t dataSize,
                               uint32_t dataStride, const void* data, bool copyData) override;
    uint32_t AddConstantEntry(const char* key, uint32_t flags, uint32_t extra, uint32_t shaderRegister,
                              uint32_t registerCount, const char* variableName, uint32_t dataSize,
                              uint32_t dataStride, const void* data, bool copyData) override;
    uint32_t AddGlobalEntry(const char* key, uint32_t flags, uint32_t extra, uint32_t shaderRegister,
                            uint32_t registerCount, const char* variableName, uint32_t dataSize,
                            uint32_t dataStride, const void* data, bool copyData) override;
    uint32_t AddOperatorEntry(const char* key, uint32_t flags, uint32_t extra, uint32_t shaderRegister,
                              uint32_t registerCount, const char* variableName) override;
    uint32_t AddObjectEntry(const char* key, uint32_t shaderRegister, const char* variableName,
                            uint32_t effectIndex, uint32_t effectType) override;
    uint32_t RemoveEntry(const char* key);
    NiShaderConstantMapEntry* GetEntry(const char* key) const;
    NiShaderConstantMapEntry* GetEntryAtIndex(uint32_t index) const;
    int32_t GetEntryIndex(const char* key) const;
    uint32_t InsertEntry(NiShaderConstantMapEntry* entry);

    // 0 when every entry was written, 1 when any failed (the others are still written).
    uint32_t SetShaderConstants(NiD3DShaderProgram* program, NiGeometry* geometry, NiSkinInstance* skin,
                                const void* partition, NiGeometryBufferData* bufferData,
                                const NiPropertyState* properties, const NiDynamicEffectState* effects,
                                const NiTransform& world, const NiBound& worldBound, uint32_t pass,
                                bool shaderWide = false);

    // The draw a value is computed for.
    struct Draw
    {
        NiGeometry* m_pkGeometry = nullptr;
        NiSkinInstance* m_pkSkin = nullptr;
        const void* m_pvPartition = nullptr;
        const NiPropertyState* m_pkProperties = nullptr;
        const NiDynamicEffectState* m_pkEffects = nullptr;
        const NiTransform* m_pkWorld = nullptr;
        const NiBound* m_pkWorldBound = nullptr;
        uint32_t m_uiPass = 0;
        // The geometry's attribute cache (its "__NDL_SCMData" record) and the high half of this
        // map's cache keys: 0xFF for a shader-wide map, else the pass index.
        // The cache is looked up on the first attribute entry: maps without one never pay for it.
        mutable NiSCMExtraData* m_pkAttributeCache = nullptr;
        mutable bool m_bAttributeCacheFound = false;
        uint32_t m_uiCacheKeyHigh = 0;
        // For a program that adds no rule of its own to a write: the register cache and float
        // bank that its staged values go straight into (null otherwise).
        NiDX9ShaderConstantCache* m_pkDirectCache = nullptr;
        uint32_t m_uiDirectBank = 0;
        // The world transform as a row-vector matrix, made on first use during one call.
        alignas(16) mutable float m_afWorld[16];
        mutable bool m_bWorldMade = false;
    };

    uint32_t SetupPredefinedEntry(NiShaderConstantMapEntry* entry);
    uint32_t SetupObjectEntry(NiShaderConstantMapEntry* entry);
    uint32_t SetPredefinedConstant(NiD3DShaderProgram* program, NiShaderConstantMapEntry* entry,
                                   const Draw& draw);
    uint32_t SetConstantConstant(NiD3DShaderProgram* program, NiShaderConstantMapEntry* entry);
    uint32_t SetAttributeConstant(NiD3DShaderProgram* program, NiShaderConstantMapEntry* entry,
                                  const Draw& draw);
    // The geometry's extra data an attribute entry reads, through the draw's attribute cache:
    // the cached element at this map's cursor when it is still the geometry's, else looked up by
    // name and recorded at the cursor.
    NiExtraData* FindAttributeData(const NiShaderConstantMapEntry* entry, const Draw& draw) const;
    uint32_t SetGlobalConstant(NiD3DShaderProgram* program, NiShaderConstantMapEntry* entry);
    uint32_t SetOperatorConstant(NiD3DShaderProgram* program, NiShaderConstantMapEntry* entry,
                                 const Draw& draw);
    uint32_t SetObjectConstant(NiD3DShaderProgram* program, NiShaderConstantMapEntry* entry,
                               const Draw& draw);

    // The two fixed coefficient tables of "TaylorSin" and "TaylorCos".
    static const float* GetTaylorSin();
    static const float* GetTaylorCos();

private:
    // Staged values of one write: the kind of block filled.
    enum Staged
    {
        STAGED_NONE,
        STAGED_VECTOR,
        STAGED_INTEGER,
        STAGED_BOOL,
        STAGED_MATRIX
    };
    struct Block;

    uint32_t Add(NiShaderConstantMapEntry* entry);
    [[gnu::noinline]] uint32_t SetOtherPredefined(NiD3DShaderProgram* program,
                                                  NiShaderConstantMapEntry* entry, const Draw& draw,
                                                  uint32_t mapping);
    // Mappings 33-36: the skin's bone matrices in the partition's bone order.
    [[gnu::noinline]] uint32_t SetBonePalette(NiD3DShaderProgram* program, NiShaderConstantMapEntry* entry,
                                              const Draw& draw);
    Staged StageOwnData(const NiShaderConstantMapEntry* entry);
    uint32_t WriteStaged(NiD3DShaderProgram* program, NiShaderConstantMapEntry* entry, Staged staged,
                         uint32_t count = 0);
    uint32_t WriteArray(NiD3DShaderProgram* program, NiShaderConstantMapEntry* entry, const void* data,
                        uint32_t available);

    uint32_t m_uiProgramType;
    std::vector<float> m_kScratch;
    std::vector<NiShaderConstantMapEntryPtr> m_kEntries;
    bool m_bFlag = true;
    NiD3DShaderProgram* m_pkCurrentProgram = nullptr;
    uint32_t m_uiLastResult = 0;
    plat::d3d9::Device* m_pkD3DDevice = nullptr;
    NiDX9Renderer* m_pkRenderer = nullptr;
    NiDX9RenderState* m_pkRenderState = nullptr;

    static SkinConstantSource ms_pfnSkinSource;
};

NiSmartPointer(NiD3DShaderConstantMap);
