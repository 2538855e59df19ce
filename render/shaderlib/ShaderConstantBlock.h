// The constants of one Corvel program stage, bound by name. A block is attached to one compiler
// (one HLSL source and stage); named bindings declare parameters, float vectors and samplers on
// it, and the block lays their values out in one aligned buffer again whenever the names its
// compiler knows change. Applying the block turns the parameter values into a permutation key,
// makes that program current on the device and copies exactly the constants the program uses
// into their registers.
#pragma once

#include "render/shaderlib/ShaderCompiler.h"

#include <cstdint>
#include <string>
#include <vector>

class NiDX9RenderState;
class NiDX9TextureManager;
class NiTexture;
class NiTransform;
class ShaderConstantBinding;

// One sampler element of a block: the texture (not owned) and how it is sampled.
struct ShaderSamplerValue
{
    NiTexture* texture = nullptr;
    // 0 clamp/clamp, 1 clamp/wrap, 2 wrap/clamp, 3 wrap/wrap (U/V).
    uint8_t clampMode = 0;
    // 0 point, 1 linear, 2 trilinear, 3 point with point mips, 4 point with linear mips, 5 linear
    // with point mips.
    uint8_t filterMode = 0;
    uint8_t srgb = 0;
};

// Sets sampler `unit` (below 16) from an element: the texture the manager prepares, where it
// differs from the cached one, then its sRGB, address and filter states; an element without a
// texture unsets the unit's texture.
void ApplySamplerValue(NiDX9RenderState* renderState, NiDX9TextureManager* textures, uint32_t unit,
                       const ShaderSamplerValue& value);
// Points texture stages 0-7 at their own coordinate sets, which is where vertex programs read them.
void UseOwnTextureCoordinateSets(NiDX9RenderState* renderState);

class ShaderConstantBlock final : public ShaderCompilerUser
{
public:
    struct Entry
    {
        std::string name;
        uint32_t offset = 0;
        uint32_t size = 0;
        int32_t kind = 0;
    };

    // Element size and alignment of one value of a constant kind (0 for kinds outside 1-5).
    static uint32_t GetElementSize(int32_t kind);
    static uint32_t GetElementAlignment(int32_t kind);

    ShaderConstantBlock();
    ~ShaderConstantBlock() override;
    ShaderConstantBlock(const ShaderConstantBlock&) = delete;
    ShaderConstantBlock& operator=(const ShaderConstantBlock&) = delete;

    // Takes the Corvel shader library's compiler of the path for that stage, loading it when needed.
    // Unless the library's force flag is set, a compiler that did not load or is of the other
    // stage is refused and the block is left without one.
    bool AttachVertexProgram(const char* path);
    bool AttachPixelProgram(const char* path);

    void Relayout();
    // While locked, a re-layout is only recorded; the last unlock lays the block out.
    void Lock() { ++m_lockCount; }
    void Unlock();
    bool IsLocked() const { return m_lockCount > 0; }
    bool IsRelayoutPending() const { return m_pending; }

    // The permutation key of the parameter values; a value outside its range counts as the
    // parameter's default.
    uint64_t GetProgramKey() const;
    bool IsCurrentProgramUsable();
    // From the current program: one past the highest float register and sampler used, and each
    // sampler's texture at (first register + count - 1) of `textures` when that index is below
    // `textureCapacity`. False (and nothing written) without a current program.
    bool GetRegisterUsage(uint32_t& floatRegisters, uint32_t& samplers, NiTexture** textures,
                          uint32_t textureCapacity) const;

    void ApplyVertexProgram(NiDX9RenderState* renderState);
    void ApplyPixelProgram(NiDX9RenderState* renderState);
    // Makes an explicit permutation current without uploading constants; its record, or an empty
    // record when there is none.
    ShaderCompiler::ProgramRecord SetVertexProgramForKey(uint64_t key, NiDX9RenderState* renderState);
    ShaderCompiler::ProgramRecord SetPixelProgramForKey(uint64_t key, NiDX9RenderState* renderState);

    ShaderCompiler* GetCompiler() const { return GetShaderCompiler(); }
    // The stage the block was attached for: 0 vertex, 2 pixel, -1 none.
    int32_t GetStage() const { return m_stage; }
    int32_t GetCurrentProgram() const { return m_currentProgram; }
    ShaderCompiler::ProgramRecord GetCurrentProgramRecord() const;
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    uint8_t* GetData() { return m_data; }
    const uint8_t* GetData() const { return m_data; }
    uint32_t GetDataSize() const { return m_size; }
    ShaderConstantBinding* GetFirstBinding() const { return m_firstBinding; }
    // Entries the last applies skipped because their registers lay outside the device's banks.
    uint32_t GetSkippedEntryCount() const { return m_skippedEntries; }

    void OnShaderCompilerChanged(ShaderCompiler& compiler) override;

private:
    friend class ShaderConstantBinding;

    bool Attach(const char* path, int32_t stage);
    void RelayoutOrMarkPending();
    void LinkBinding(ShaderConstantBinding& binding);
    void UnlinkBinding(ShaderConstantBinding& binding);
    template <bool Pixel> void Apply(NiDX9RenderState* renderState);
    template <bool Pixel> int32_t MakeProgramCurrent(uint64_t key, NiDX9RenderState* renderState);
    template <bool Pixel> void Upload(NiDX9RenderState* renderState);
    void FreeData();

    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    std::vector<Entry> m_entries;
    int32_t m_lockCount = 0;
    bool m_pending = false;
    int32_t m_stage = -1;
    int32_t m_currentProgram = -1;
    ShaderConstantBinding* m_firstBinding = nullptr;
    uint32_t m_skippedEntries = 0;
};

class ShaderConstantBinding
{
public:
    explicit ShaderConstantBinding(int32_t kind);
    ShaderConstantBinding(const ShaderConstantBinding& other);
    ShaderConstantBinding& operator=(const ShaderConstantBinding& other);
    ~ShaderConstantBinding();

    // Links a detached binding at the head of the block's list and lays the block out.
    void Attach(const char* name, ShaderConstantBlock& block, int32_t count = 1);
    void Detach();
    // A different name (or a larger count) lays the owner out again.
    void SetName(const char* name);
    void SetCount(int32_t count);

    const std::string& GetName() const { return m_name; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetCount() const { return m_count; }
    int32_t GetIndex() const { return m_index; }
    ShaderConstantBlock* GetOwner() const { return m_owner; }
    uint8_t* GetData() const { return m_data; }
    float* GetFloats() const { return reinterpret_cast<float*>(m_data); }
    ShaderSamplerValue* GetSampler() const { return reinterpret_cast<ShaderSamplerValue*>(m_data); }

    // Value writers; nothing is written while detached. Register i of the rotation writers is
    // (row i, translation i) and register 3 is (0, 0, 0, 1); at most `count` registers are written.
    void SetInt(int32_t value);
    int32_t GetInt() const;
    void SetFloat4(float x, float y, float z, float w);
    void SetSampler(NiTexture* texture, uint8_t clampMode, uint8_t filterMode, bool srgb);
    void SetMatrix4Transposed(const float* rowMajor16);
    void SetRotation(const float* rowMajor9);
    void SetScaledRotation(const float* rowMajor9, float scale);
    void SetRotationTranslation(const float* rowMajor9, const float* translation);
    void SetScaledRotationTranslation(const float* rowMajor9, const float* translation, float scale);
    void SetTransform(const NiTransform& transform);

    // The register the block's current program gives the binding; -1 when the binding is missing,
    // belongs to another block, no program is current or the program does not use it.
    static int32_t GetRegister(const ShaderConstantBinding* binding, const ShaderConstantBlock* block);

private:
    friend class ShaderConstantBlock;

    void WriteRows(const float* rowMajor9, const float* translation, float scale);

    std::string m_name;
    int32_t m_kind;
    uint8_t* m_data = nullptr;
    int32_t m_count = 1;
    int32_t m_index = 0;
    ShaderConstantBlock* m_owner = nullptr;
    ShaderConstantBinding* m_next = nullptr;
    ShaderConstantBinding* m_previous = nullptr;
};
