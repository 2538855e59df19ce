// The game's shader library ("QMShaders"): makes the game's shaders by registry name for the
// engine's shader factory, and the start-up functions that register it (with the Corvel
// library) with that factory.
#pragma once

#include "engine/dx9/shaders/NiD3DShaderLibrary.h"
#include "render/shaderlib/ShaderFileSearch.h"

#include <cstdint>
#include <string>
#include <vector>

class NiRenderer;
class NiShader;
class NiShaderLibrary;
class NiShaderLibraryInfo;

class QMShaderLibrary : public NiD3DShaderLibrary
{
public:
    static constexpr const char* kLibraryName = "QMShaders";
    static constexpr const char* kDescription = "Collection of shaders for use in QM.";

    // Copies every directory that is neither null nor empty, without a leading ".\" or "./" (or
    // a lone leading "."); the new library becomes the process-wide game library.
    QMShaderLibrary(int directoryCount, const char* const* directories);
    ~QMShaderLibrary() override;

    // The name, lower-cased, must contain "qmshaders".
    static bool Create(const char* name, NiRenderer* renderer, int directoryCount,
                       const char* const* directories, NiShaderLibrary*& library);

    // The first registry entry of that exact name the renderer's versions allow whose shader
    // initialises; null when none does. The implementation is not looked at.
    NiShader* GetShader(NiRenderer* renderer, const char* name, uint32_t implementation) override;
    NiShaderLibraryInfo* GetShaderLibraryDesc() override;

    // Moves the first later entry of that class in front of the first "QMDeathShader" entry.
    static void PreferShaderClass(const char* className);

    int GetDirectoryCount() const { return static_cast<int>(m_kDirectories.size()); }
    const char* GetDirectory(int index) const;
    uint32_t GetCachedPixelShaderVersion() const { return m_uiPixelShaderVersion; }
    uint32_t GetCachedVertexShaderVersion() const { return m_uiVertexShaderVersion; }

    // The most recently constructed library (not counted); null once it is destroyed.
    static QMShaderLibrary* GetGameLibrary() { return ms_pkGameLibrary; }

private:
    void ReadVersions(NiRenderer* renderer);

    std::vector<std::string> m_kDirectories;
    uint32_t m_uiPixelShaderVersion = 0;
    uint32_t m_uiVertexShaderVersion = 0;

    static QMShaderLibrary* ms_pkGameLibrary;
};

// What the start-up of the libraries needs of the application; installed by the shell. Until
// then: no shader folder, no adapter report and the Corvel lighting mode left alone.
class IShaderLibraryHost
{
public:
    virtual ~IShaderLibraryHost() = default;
    // Makes sure the application's shader folder (directory 8) exists and answers its path.
    virtual std::string ShaderDirectory() { return {}; }
    // Runs the adapter report; answers the recorded pixel shader major version, or -1 when the
    // report recorded none.
    virtual int ReportAdapter() { return -1; }
    // The Corvel lighting shader's default lighting mode (1 hybrid, 2 per vertex).
    virtual void SetDefaultLightingMode(int) {}
};

// Makes the Corvel shader library ("corvelshaders"). While none is installed the Corvel shader library is
// not loaded and the game's library still is.
class IStudioShaderLibraryMaker
{
public:
    virtual ~IStudioShaderLibraryMaker() = default;
    virtual bool CreateStudioLibrary(const char*, NiRenderer*, int, const char* const*,
                                     NiShaderLibrary*& library)
    {
        library = nullptr;
        return false;
    }
};

// Start-up: a silent error callback, both libraries loaded, the adapter report and the Corvel
// default lighting mode. Once, after the renderer exists.
void InitShaderLibraries();
// Installs CreateShaderLibrary and loads "CorvelShaderLibrary.nl9" then "QMShaderLibrary.nl9";
// false at the first that fails.
bool LoadShaderLibraries();
// Runs the factory's parser over each of its library names (there are none); true.
bool LoadAndRegisterShaderLibrary();
// The factory's library-creation callback: by a case-sensitive test of the file name.
bool CreateShaderLibrary(const char* libraryFile, NiRenderer* renderer, int directoryCount,
                         const char* const* directories, bool recurse, NiShaderLibrary*& library);

// The directories the game's HLSL shaders find their program files in (the game library's, or
// "Data\Shaders" without one), and a program file's text; false when no directory holds it.
bool ReadGameProgramFile(const char* fileName, std::string& text);

// The game's HLSL program files for the shader compilers: sources and their compiled-program
// caches are read from the same directories; nothing is written.
class GameProgramFiles final : public ShaderFileSearch
{
public:
    static GameProgramFiles& Get();
    bool ReadShaderInputFile(const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes) override;
    bool WriteShaderOutputFile(const std::string& name, const void* data, size_t size) override;
};
