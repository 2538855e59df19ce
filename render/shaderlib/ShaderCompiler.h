// One HLSL source file of the Corvel shader library and the programs compiled from it. The source's
// "//#" directive lines declare integer parameters and compile targets; every combination of
// parameter values is a permutation, compiled on first use with the values as macros and kept in
// a slot table keyed by its 64-bit permutation key. Identical programs are stored once. The whole
// state can be written next to the source (path + ".cache") and is taken back on the next load
// when the source and its includes are unchanged, so that a warm start compiles nothing.
#pragma once

#include "platform/d3dx/D3DXShader.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat::d3d9
{
class Device;
}

class ShaderCompiler;
class ShaderFileSearch;

// Register kinds of the Corvel shaders' constants.
constexpr int32_t kShaderConstantParameter = 1;
constexpr int32_t kShaderConstantBool = 2;
constexpr int32_t kShaderConstantIntVector = 3;
constexpr int32_t kShaderConstantFloatVector = 4;
constexpr int32_t kShaderConstantSampler = 5;

// One "param" directive.
struct ShaderParameter
{
    ShaderCompiler* owner = nullptr;
    std::string name;
    int32_t flag = 1;
    int32_t min = 0;
    int32_t max = 1;
    int32_t defaultValue = 0;
    // Product of the value counts of the parameters declared before this one.
    uint64_t stride = 1;
};

// One distinct (name, register kind) met in the compiler's programs; its place in the table is
// the constant id that program records use.
struct ShaderConstantInfo
{
    ShaderCompiler* owner = nullptr;
    std::string name;
    int32_t kind = 0;
    // The largest register count any program gives it.
    uint32_t registerCount = 0;
};

// What is told when a compiler loads, resets or learns constant names. The compiler keeps its
// users in an intrusive list; a user leaves it when it is destroyed.
class ShaderCompilerUser
{
public:
    ShaderCompilerUser() = default;
    ShaderCompilerUser(const ShaderCompilerUser&) = delete;
    ShaderCompilerUser& operator=(const ShaderCompilerUser&) = delete;

    virtual void OnShaderCompilerChanged(ShaderCompiler& compiler) = 0;
    ShaderCompiler* GetShaderCompiler() const { return m_compiler; }
    // The next user of the same compiler.
    ShaderCompilerUser* GetNextUser() const { return m_next; }

protected:
    virtual ~ShaderCompilerUser();

private:
    friend class ShaderCompiler;
    ShaderCompiler* m_compiler = nullptr;
    ShaderCompilerUser* m_previous = nullptr;
    ShaderCompilerUser* m_next = nullptr;
};

class ShaderCompiler
{
public:
    // Slot values besides program indices.
    static constexpr int32_t kSlotFailed = -1;
    static constexpr int32_t kSlotReserved = -2;
    static constexpr uint32_t kNotLoaded = 0xFFFFFFFFu;
    static constexpr uint32_t kFreshSlotCount = 7;
    // Limits of what is read: one source or include, all files of one load, one cache file.
    static constexpr size_t kMaxSourceBytes = 4u << 20;
    static constexpr size_t kMaxPreprocessBytes = 64u << 20;
    static constexpr size_t kMaxCacheBytes = 64u << 20;
    static constexpr uint32_t kMaxIncludeDepth = 32;
    // Ids, registers and counts are 8-bit in a program record, the code size 16-bit.
    static constexpr uint32_t kMaxConstantNames = 256;
    static constexpr uint32_t kMaxProgramConstants = 255;
    static constexpr uint32_t kMaxRegisterField = 255;
    static constexpr size_t kMaxCodeBytes = 65535;

    struct Slot
    {
        uint64_t key = ~0ull;
        int32_t value = kSlotReserved;
        bool IsEmpty() const { return key == ~0ull; }
    };

    struct ConstantEntry
    {
        uint8_t id = 0;
        uint8_t firstRegister = 0;
        uint8_t registerCount = 0;
    };

    // A stored program record: index, code size, constant count, target index, the constant
    // entries and the code.
    struct ProgramRecord
    {
        const uint8_t* bytes = nullptr;
        size_t size = 0;

        uint32_t GetIndex() const;
        uint32_t GetCodeSize() const;
        uint32_t GetConstantCount() const { return bytes[6]; }
        uint32_t GetTargetIndex() const { return bytes[7]; }
        ConstantEntry GetConstant(uint32_t i) const;
        const uint8_t* GetCode() const { return bytes + 8 + 3 * GetConstantCount(); }
    };

    // The include table handed to the HLSL compiler: file contents by name (the top-level source
    // under ""), names compared without regard to case; the first contents stored for a name stay.
    class FileManager final : public plat::d3dx::Include
    {
    public:
        plat::d3dx::Result Open(plat::d3dx::IncludeType type, const char* name, const void* parent,
                                const void** data, uint32_t* bytes) override;
        plat::d3dx::Result Close(const void* data) override;

        // False when the name is already present (the contents are then dropped).
        bool Store(const std::string& name, std::vector<uint8_t>&& contents);
        const std::vector<uint8_t>* Find(std::string_view name) const;
        size_t GetFileCount() const { return m_files.size(); }
        void Clear() { m_files.clear(); }

    private:
        struct NoCase
        {
            using is_transparent = void;
            bool operator()(std::string_view a, std::string_view b) const;
        };
        std::map<std::string, std::vector<uint8_t>, NoCase> m_files;
    };

    // The file search opens the source, its includes and the cache; it must outlive the compiler.
    ShaderCompiler(std::string sourcePath, ShaderFileSearch* files);
    virtual ~ShaderCompiler();
    ShaderCompiler(const ShaderCompiler&) = delete;
    ShaderCompiler& operator=(const ShaderCompiler&) = delete;

    // Drops everything a load built; the compiler is then not loaded and not dirty.
    virtual void Reset();

    // Reads one source file (depth 0) or include and applies its directives, recursing into
    // includes. False fails the whole load.
    bool Preprocess(uint32_t depth, const std::string& path);
    const ShaderParameter* FindParameter(std::string_view name) const;

    // Preprocesses the source and takes its cache file when it is valid and current.
    bool LoadCache();
    // The program index of a permutation, compiled on first use; -1 when there is none.
    int32_t GetProgram(uint64_t key);
    // Stores a compiled program; its index, or -1 when the program cannot be recorded.
    int32_t AddProgram(uint32_t targetIndex, plat::d3dx::Buffer* code, plat::d3dx::ConstantTable* constants);
    bool IsProgramUsable(uint64_t key);
    // Writes the cache file; false when not loaded or when no directory takes the file.
    bool SaveCache();

    void AttachUser(ShaderCompilerUser& user);
    void DetachUser(ShaderCompilerUser& user);
    // The most recently attached user; GetNextUser walks the rest.
    ShaderCompilerUser* GetFirstUser() const { return m_firstUser; }

    const std::string& GetSourcePath() const { return m_sourcePath; }
    bool IsLoaded() const { return m_sourceHash != kNotLoaded; }
    bool IsDirty() const { return m_dirty; }
    uint32_t GetSourceHash() const { return m_sourceHash; }
    int32_t GetTargetKind() const { return m_targetKind; }
    const std::vector<uint32_t>& GetTargets() const { return m_targets; }
    bool GetSkipInvalid() const { return m_skipInvalid; }
    uint64_t GetPermutationCount() const { return m_permutationCount; }
    const std::vector<ShaderParameter>& GetParameters() const { return m_parameters; }
    const FileManager& GetFileManager() const { return m_fileManager; }
    FileManager& GetFileManager() { return m_fileManager; }

    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_slots.size()); }
    uint32_t GetUsedSlotCount() const { return m_usedSlots; }
    const std::vector<Slot>& GetSlots() const { return m_slots; }
    uint32_t GetProgramCount() const { return static_cast<uint32_t>(m_programs.size()); }
    // A view of the record of a program index; empty (null bytes) outside the list.
    ProgramRecord GetProgramRecord(int32_t index) const;
    const std::vector<ShaderConstantInfo>& GetConstantInfos() const { return m_constants; }
    // How many times this compiler has run the HLSL compiler.
    uint32_t GetCompileCount() const { return m_compileCount; }

protected:
    // The device shader object of a program (a vertex or pixel shader), made from the record's code
    // on first use; null when the index is unknown or the device refuses the code.
    plat::d3d9::Unknown* GetDeviceShader(int32_t index, plat::d3d9::Device* device, bool pixel);
    void ReleaseDeviceShaders();

private:
    struct Program
    {
        // Inside m_cacheBuffer or m_owned.
        const uint8_t* record = nullptr;
        size_t size = 0;
        std::vector<uint8_t> owned;
        uint32_t hash = 0;
        plat::d3d9::Unknown* deviceShader = nullptr;
    };

    bool ProcessLine(uint32_t depth, const char* line);
    bool ApplyDirective(const char* text);
    bool DeclareParameter(const std::vector<std::string_view>& words);
    void AddTargets(const std::vector<std::string_view>& words);

    bool AdoptCache(std::vector<uint8_t>&& file);
    void StartEmpty();
    int32_t FindSlot(uint64_t key) const;
    bool Rehash();
    void NotifyUsers();

    std::string m_sourcePath;
    ShaderFileSearch* m_files;

    std::vector<ShaderParameter> m_parameters;
    uint64_t m_permutationCount = 1;
    std::vector<uint32_t> m_targets;
    int32_t m_targetKind = -1;
    bool m_skipInvalid = false;
    uint32_t m_sourceHash = kNotLoaded;
    FileManager m_fileManager;
    // Names of the files being read, outermost first, and the bytes read by this load.
    std::vector<std::string> m_includeChain;
    size_t m_preprocessBytes = 0;

    std::vector<uint8_t> m_cacheBuffer;
    bool m_dirty = true;
    std::vector<Slot> m_slots;
    uint32_t m_usedSlots = 0;
    std::vector<Program> m_programs;
    std::unordered_multimap<uint32_t, int32_t> m_programHashes;
    std::vector<ShaderConstantInfo> m_constants;
    ShaderCompilerUser* m_firstUser = nullptr;
    uint32_t m_compileCount = 0;
};
