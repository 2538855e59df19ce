// The process-wide place where vertex and pixel programs are made: file extensions bound to
// program creators, the directories program files are looked for in, and the made programs by
// name, so that a program asked for twice is made once.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiTStringMap.h"

#include <cstdint>
#include <vector>

class NiD3DPixelShader;
class NiD3DShaderProgramCreator;
class NiD3DVertexShader;
class NiDX9Renderer;

namespace plat::d3d9
{
class VertexDeclaration;
}

class NiD3DProgramFactory : public NiRefObject
{
public:
    static constexpr uint32_t kProgramBuckets = 59;
    static constexpr uint32_t kCreatorBuckets = 37;
    // Buffers of paths and names: texts of this length or more are refused.
    static constexpr uint32_t kMaxPath = 260;
    static constexpr uint32_t kMaxExtension = 256;

    // The one factory: made on the first call, destroyed by Shutdown.
    static NiD3DProgramFactory* Create();
    static NiD3DProgramFactory* GetInstance() { return ms_pkFactory; }
    static void Shutdown();
    ~NiD3DProgramFactory() override;

    // Directories, searched from the most recently added one.
    void AddProgramDirectory(const char* directory);
    void RemoveProgramDirectory(const char* directory);
    void RemoveAllProgramDirectories();
    const char* GetFirstProgramDirectory(void*& position) const;
    const char* GetNextProgramDirectory(void*& position) const;

    // The name as it is when the file check accepts it, else the first directory that holds the
    // file's name and extension. `result` holds kMaxPath characters.
    static bool ResolveProgramFileName(const char* name, char* result);

    // Extensions are stored lower-case; one containing a dot is refused.
    static bool RegisterProgramCreator(const char* extension, NiD3DShaderProgramCreator* creator);
    static void UnregisterProgramCreator(NiD3DShaderProgramCreator* creator);
    // By a file name's extension, or by a bare extension.
    static NiD3DShaderProgramCreator* GetProgramCreator(const char* fileName);

    static NiD3DVertexShader* CreateVertexShaderFromFile(const char* programName, const char* fileName,
                                                         const char* entryPoint, const char* shaderTarget,
                                                         plat::d3d9::VertexDeclaration* declaration,
                                                         uint32_t usage, bool softwareVP, bool recoverable);
    // The creator comes from the creator name's extension; the entry point is "Main".
    static NiD3DVertexShader* CreateVertexShaderFromBuffer(const char* programName, const void* text,
                                                           uint32_t size, const char* creatorName,
                                                           const char* shaderTarget);
    static NiD3DPixelShader* CreatePixelShaderFromFile(const char* programName, const char* fileName,
                                                       const char* entryPoint, const char* shaderTarget,
                                                       bool recoverable);
    static NiD3DPixelShader* CreatePixelShaderFromBuffer(const char* programName, const void* text,
                                                         uint32_t size, const char* creatorName,
                                                         const char* shaderTarget);
    static bool RecreateVertexShader(NiD3DVertexShader* program);
    static bool RecreatePixelShader(NiD3DPixelShader* program);

    NiD3DVertexShader* FindVertexShader(const char* programName) const;
    NiD3DPixelShader* FindPixelShader(const char* programName) const;
    // The maps hold no reference: a program leaves its map when it is destroyed.
    // A program made elsewhere (from cached code) enters the map under its name.
    void InsertVertexShader(NiD3DVertexShader* program);
    void InsertPixelShader(NiD3DPixelShader* program);
    void ReleaseVertexShader(NiD3DVertexShader* program);
    void ReleasePixelShader(NiD3DPixelShader* program);
    void ReleaseVertexShader(const char* programName);
    void ReleasePixelShader(const char* programName);

    // Flags every creator adds to its own on each compile or assembly.
    static uint32_t GetUniversalShaderCreationFlags() { return ms_uiUniversalFlags; }
    static void SetUniversalShaderCreationFlags(uint32_t flags) { ms_uiUniversalFlags = flags; }

    static NiDX9Renderer* GetRenderer();

private:
    NiD3DProgramFactory();
    // Converted copy in a buffer of kMaxPath; false when too long.
    static bool Convert(const char* directory, char* converted);

    std::vector<char*> m_kDirectories;
    NiTStringMap<NiD3DVertexShader*> m_kVertexShaders{kProgramBuckets};
    NiTStringMap<NiD3DPixelShader*> m_kPixelShaders{kProgramBuckets};

    static NiD3DProgramFactory* ms_pkFactory;
    static NiTStringMap<NiD3DShaderProgramCreator*>* ms_pkCreators;
    static uint32_t ms_uiUniversalFlags;
};

NiSmartPointer(NiD3DProgramFactory);
