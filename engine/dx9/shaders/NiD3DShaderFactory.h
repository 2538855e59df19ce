// The renderer's shader factory: the one registry every shader is retrieved through. It holds the
// registered libraries, a cache of the shaders already made (by name and implementation), binds
// each new shader to the renderer and forwards program directories to the program factory.
#pragma once

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiShaderFactory.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class NiDX9Renderer;
class NiShader;
class NiShaderLibrary;

class NiD3DShaderFactory : public NiShaderFactory
{
public:
    static constexpr uint32_t kShaderBuckets = 59;
    static constexpr uint32_t kLibraryBuckets = 37;
    static constexpr uint32_t kMaxKey = 259;

    // Makes the factory once; it becomes current when no factory is. Later calls keep it.
    static NiD3DShaderFactory* Create();
    static void Destroy();
    static NiD3DShaderFactory* GetD3DShaderFactory() { return ms_pkFactory; }
    // "VS 7.1" for 1310, "VS 8.0" for 1400, else "Unknown version".
    static const char* GetShaderCompilerVersionName(uint32_t version);
    // Where texts meant for an attached debugger go; nothing receives them by default.
    using DebugOutput = void (*)(const char* text);
    static void SetDebugOutput(DebugOutput output) { ms_pfnDebugOutput = output; }

    ~NiD3DShaderFactory() override;

    NiShader* RetrieveShader(const char* name, uint32_t implementation, bool reportFailure) override;
    NiShader* FindShader(const char* name, uint32_t implementation) override;
    bool ReleaseShader(NiShader* shader) override;
    bool ReleaseShader(const char* name, uint32_t implementation) override;
    void InsertShader(NiShader* shader, uint32_t implementation) override;
    void RemoveShader(const char* name, uint32_t implementation) override;
    void RemoveAllShaders() override;
    bool IsDefaultImplementation(NiShader* shader) override;
    void InsertLibrary(NiShaderLibrary* library) override;
    NiShaderLibrary* FindLibrary(const char* name) override;
    // Drops the library only when the map holds the last other reference.
    void RemoveLibrary(const char* name) override;
    void RemoveAllLibraries() override;
    NiShaderLibrary* GetFirstLibrary() override;
    NiShaderLibrary* GetNextLibrary() override;

    uint32_t GetMajorVertexShaderVersion(uint32_t version) override { return (version >> 8) & 0xFF; }
    uint32_t GetMinorVertexShaderVersion(uint32_t version) override { return version & 0xFF; }
    uint32_t CreateVertexShaderVersion(uint32_t major, uint32_t minor) override
    {
        return 0xFFFE0000u | (major << 8) | minor;
    }
    uint32_t GetMajorUserVersion(uint32_t version) override { return (version >> 8) & 0xFF; }
    uint32_t GetMinorUserVersion(uint32_t version) override { return version & 0xFF; }
    uint32_t CreateUserVersion(uint32_t major, uint32_t minor) override
    {
        return 0xFFFD0000u | (major << 8) | minor;
    }
    uint32_t GetMajorPixelShaderVersion(uint32_t version) override { return (version >> 8) & 0xFF; }
    uint32_t GetMinorPixelShaderVersion(uint32_t version) override { return version & 0xFF; }
    uint32_t CreatePixelShaderVersion(uint32_t major, uint32_t minor) override
    {
        return 0xFFFF0000u | (major << 8) | minor;
    }
    const char* GetRendererString() const override { return "DX9"; }

    const char* GetFirstProgramDirectory(void*& position) override;
    const char* GetNextProgramDirectory(void*& position) override;
    void AddProgramDirectory(const char* directory) override;
    void RemoveProgramDirectory(const char* directory) override;
    void RemoveAllProgramDirectories() override;

    // Takes over from another current factory first; then a new renderer reaches every library.
    void SetRenderer(NiDX9Renderer* renderer);
    NiDX9Renderer* GetRenderer() const { return m_pkRenderer; }
    // Around device resets: the renderer releases every registered shader's device objects;
    // afterwards each cached shader that lost them is bound, rebuilt and registered again.
    void PurgeAllShaderRendererData();
    void RestoreAllShaderRendererData();

    uint32_t GetShaderCount() const;
    uint32_t GetLibraryCount() const;

private:
    NiD3DShaderFactory();
    void TakeOverFromCurrentFactory();
    static void MakeKey(const char* name, int32_t implementation, char* key);

    struct ShaderItem
    {
        std::string m_kKey;
        NiShader* m_pkShader;
    };
    struct LibraryItem
    {
        const char* m_pcName;
        NiShaderLibrary* m_pkLibrary;
    };
    using LibraryChain = std::list<LibraryItem>;

    ShaderItem* FindShaderItem(const char* key);
    LibraryItem* FindLibraryItem(const char* name, uint32_t* bucket, LibraryChain::iterator* at);
    void AdvanceCursor();

    NiDX9Renderer* m_pkRenderer = nullptr;
    std::vector<std::list<ShaderItem>> m_kShaders;
    std::vector<LibraryChain> m_kLibraries;
    bool m_bCursorValid = false;
    uint32_t m_uiCursorBucket = 0;
    LibraryChain::iterator m_kCursor;
    NiCriticalSection m_kSearchLock;
    mutable NiCriticalSection m_kFactoryLock;

    static NiD3DShaderFactory* ms_pkFactory;
    static DebugOutput ms_pfnDebugOutput;
};

// Three version numbers set and read by key ("PSVERSION", "VSVERSION", "USERVERSION", any case).
namespace NiD3DShaderLibraryVersion
{
void SetVersion(const char* key, uint32_t version);
// 0x7FFFFFFF for any other key.
uint32_t GetVersion(const char* key);
} // namespace NiD3DShaderLibraryVersion
