// The Direct3D 9 program cache of a generated material: it compiles the material's HLSL through
// the program factory, keeps the compiled code of each program in the material's cache file
// ("<material>_<profile>_DX9.cache") and can write each generated source beside it.
#pragma once

#include "engine/core/NiGPUProgramCache.h"

#include <cstdint>
#include <string>
#include <vector>

class NiD3DGPUProgramCache : public NiGPUProgramCache
{
public:
    enum ProgramType : uint32_t
    {
        PROGRAM_VERTEX = 0,
        PROGRAM_PIXEL = 1,
    };

    static constexpr const char* kVertexClassName = "NiD3DHLSLVertexShader";
    static constexpr const char* kPixelClassName = "NiD3DHLSLPixelShader";
    static constexpr const char* kSourceExtension = "hlsl";
    // Longest generated source path, without its zero byte.
    static constexpr uint32_t kMaxSourcePath = 259;

    // Material and program names come from scene data: each becomes one safe path component,
    // and nothing is read or written outside the working directory.
    NiD3DGPUProgramCache(uint32_t versionStamp, const char* workingDirectory, ProgramType type,
                         const NiFixedString& profile, const NiFixedString& materialName, bool locked,
                         bool autoWrite, bool writeSource, bool load);
    ~NiD3DGPUProgramCache() override;

    // GenerateShaderProgram: null when locked or when the program cannot be made (the descriptor
    // list is then emptied).
    NiGPUProgram* GenerateProgram(const NiFixedString& name, const char* source,
                                  NiMaterialResourceArray& descriptors) override;
    const char* GetShaderLanguage() const override { return kSourceExtension; }
    const char* GetPlatformSpecificCodeID() const override { return "DX9"; }
    bool Load() override;
    bool Save() override;
    bool AppendEntry(NiGPUProgramCacheEntry* entry, const NiFixedString& name) override;
    // The payload of one program: its class name, its code size and its code.
    bool SaveProgramData(NiFile& file, NiGPUProgram* program) override;
    bool LoadProgramData(NiFile& file, const NiFixedString& name, NiGPUProgramPtr& program,
                         bool skip) override;
    // Writes a generated source (no zero byte); false outside the working directory or on failure.
    virtual bool WriteShaderSource(const char* path, const char* text);

    ProgramType GetProgramType() const { return m_eProgramType; }
    const NiFixedString& GetMaterialName() const { return m_kMaterialName; }
    bool GetWriteSource() const { return m_bWriteSource; }
    // "<directory>\<material>\<program>-V.hlsl" (or "-P" for pixel programs); false when the
    // path does not fit or no working directory is set.
    bool GetSourcePath(const char* programName, std::string& path) const;

    // The profiles a cache of that type and profile accepts from its file, strongest first.
    static std::vector<const char*> GetAcceptableProfiles(ProgramType type, const char* profile);
    // Whether `path` names something inside `directory` (engine or Linux separators).
    static bool IsPathUnder(const char* path, const char* directory);

private:
    bool FileInsideDirectory() const;

    ProgramType m_eProgramType;
    bool m_bWriteSource;
    NiFixedString m_kMaterialName;
};

NiSmartPointer(NiD3DGPUProgramCache);
