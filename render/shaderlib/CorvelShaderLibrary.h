// The Corvel shader library: the registry of its shaders by name with their factories and the
// shader versions each needs, the library description, one shared HLSL compiler per source file
// and stage with the directory search that opens sources and caches, operations over all
// compilers, tiny default textures and operations that put a shader on a whole scene subtree.
// One library exists at a time; compilers, blocks and shaders reach it through GetLibrary.
#pragma once

#include "core/threads/CriticalSection.h"
#include "engine/core/NiPointer.h"
#include "engine/dx9/shaders/NiD3DShaderLibrary.h"
#include "render/shaderlib/CorvelShaderDescriptions.h"
#include "render/shaderlib/ShaderFileSearch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NiAVObject;
class NiDX9Renderer;
class NiGeometry;
class NiMaterial;
class NiRenderer;
class NiShader;
class NiSkinInstance;
class NiSkinPartition;
class NiSourceTexture;
class NiTexture;
class NiTransform;
class PixelShaderCompiler;
class ShaderCompiler;
class VertexShaderCompiler;

// One record of the registry: the table order is the search order, so a later record of the same
// name is the fall-back of an earlier one.
struct CorvelShaderRegistryEntry
{
    const char* name = nullptr;
    // Builds the shader's description for tools; may answer none.
    CorvelShaderDesc* (*createDescription)() = nullptr;
    // Constructs the shader; none when the class is not available.
    NiShader* (*create)() = nullptr;
    uint32_t minPixelVersion = 0;
    uint32_t minVertexVersion = 0;
};

// Fills skinning matrices (3 registers a bone) for the partition drawn; answers the bone count.
using BonePaletteProvider = uint32_t (*)(NiDX9Renderer* renderer, NiGeometry* geometry,
                                         const NiSkinInstance* skin, const void* partition,
                                         const NiTransform& world, float* registers, uint32_t maxBones);

class CorvelShaderLibrary : public NiD3DShaderLibrary, public ShaderFileSearch
{
public:
    static constexpr const char* kLibraryName = "CorvelShaders";
    static constexpr const char* kDescriptionText = "Collection of shaders for use in Corvel Products.";

    // The records, in search order; the shader set-up passes them once at start-up.
    static void SetShaderRegistry(std::vector<CorvelShaderRegistryEntry> entries);
    static const std::vector<CorvelShaderRegistryEntry>& GetShaderRegistry();

    explicit CorvelShaderLibrary(const std::vector<std::string>& directories);
    ~CorvelShaderLibrary() override;

    static CorvelShaderLibrary* GetLibrary() { return ms_pkLibrary; }

    NiShader* GetShader(NiRenderer* renderer, const char* name, uint32_t implementation) override;
    NiShaderLibraryInfo* GetShaderLibraryDesc() override;
    // The description a registry record made (made now when missing); none for an unknown index.
    CorvelShaderDesc* GetRegistryDescription(size_t index);

    // Compilers, one per path (letters in any case) and stage, made on first request, not loaded.
    VertexShaderCompiler* GetVertexShaderCompiler(const char* path);
    PixelShaderCompiler* GetPixelShaderCompiler(const char* path);
    size_t GetCompilerCount();
    void SaveAllShaderCaches();
    void ReloadAllShaderSources();
    // Sets a parameter (from the first component, truncated) and four-float constants of that name
    // in every block attached to the loaded compilers of the source (all sources when the filter is
    // missing or empty); whether anything was written.
    bool SetShaderParameterAll(const float* value4, const char* sourceFilter, const char* name);
    bool SetShaderParameterAll(float value, const char* sourceFilter, const char* name);

    // Files: each directory in order ("directory\name"), through the file system (loose files,
    // then archives); for input, the bare name last. Output tries the directories only.
    bool OpenShaderInputFile(const char* name, std::vector<uint8_t>& bytes, size_t maxBytes = 64u << 20);
    bool OpenShaderInputStream(const char* name, std::string& text);
    bool OpenShaderOutputFile(const char* name, const void* data, size_t size);
    bool ReadShaderInputFile(const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes) override;
    bool WriteShaderOutputFile(const std::string& name, const void* data, size_t size) override;
    const std::vector<std::string>& GetDirectories() const { return m_kDirectories; }
    // Serves every read and write from elsewhere (tools and tests hand in files from memory);
    // none goes back to the directories and the file system. It must outlive the library.
    void SetShaderFiles(ShaderFileSearch* files) { m_pkFiles = files; }

    // Renderer shader versions cached by the first GetShader with a renderer.
    uint32_t GetPixelShaderVersion() const { return m_uiPixelShaderVersion; }
    uint32_t GetVertexShaderVersion() const { return m_uiVertexShaderVersion; }

    // 4 x 4 textures of one colour, made on first request with the library's renderer; none
    // without a library or renderer.
    static NiTexture* GetWhiteTexture();
    static NiTexture* GetFlatNormalTexture();
    static NiTexture* GetOpaqueBlackTexture();
    static NiTexture* GetSecondWhiteTexture();
    static NiTexture* GetGreyTexture();
    static NiTexture* GetTransparentBlackTexture();

    // Library-wide values read by the Corvel shaders.
    static void SetForceFlag(bool force) { ms_bForce = force; }
    static bool GetForceFlag() { return ms_bForce; }
    static void SetDiffuseOnly(bool on) { ms_bDiffuseOnly = on; }
    static bool GetDiffuseOnly() { return ms_bDiffuseOnly; }
    static void SetShadowsEnabled(bool on) { ms_bShadowsEnabled = on; }
    static bool GetShadowsEnabled() { return ms_bShadowsEnabled; }
    static void SetLightingModeDefault(int32_t mode) { ms_iLightingMode = mode; }
    static int32_t GetLightingModeDefault() { return ms_iLightingMode; }
    static void SetBloomPass(bool on) { ms_bBloomPass = on; }
    static bool GetBloomPass() { return ms_bBloomPass; }
    static void SetShadowMapClearPass(bool on) { ms_bShadowMapClearPass = on; }
    static bool GetShadowMapClearPass() { return ms_bShadowMapClearPass; }
    static void SetLumaScale(float scale) { ms_fLumaScale = scale; }
    static float GetLumaScale() { return ms_fLumaScale; }
    // While on, the generic shader draws a geometry's glow map scaled by the glow intensity (black
    // without one); the bloom's glow pass sets both through GlowPassServices, which the library
    // installs while it exists.
    static void SetGlowPassEnabled(bool on) { ms_bGlowPassEnabled = on; }
    static bool GetGlowPassEnabled() { return ms_bGlowPassEnabled; }
    static void SetGlowIntensity(float intensity) { ms_fGlowIntensity = intensity; }
    static float GetGlowIntensity() { return ms_fGlowIntensity; }
    static void SetWorldToLightProjection(const float* matrix16);
    static const float* GetWorldToLightProjection() { return ms_afWorldToLight; }
    static void AddWorldTime(float seconds) { ms_fWorldTime += seconds; }
    static float GetWorldTime() { return ms_fWorldTime; }
    static void SetWorldReflectionTexture(NiTexture* texture);
    static NiTexture* GetWorldReflectionTexture();
    // None restores the default provider.
    static void SetBonePaletteProvider(BonePaletteProvider provider);
    static BonePaletteProvider GetBonePaletteProvider() { return ms_pfnBonePalette; }

private:
    template <class Compiler> Compiler* GetCompiler(const char* path, int32_t stage);
    NiTexture* GetDefaultTexture(uint32_t slot, const float (&colour)[4]);

    struct CompilerEntry
    {
        int32_t stage;
        std::unique_ptr<ShaderCompiler> compiler;
    };

    std::vector<std::string> m_kDirectories;
    ShaderFileSearch* m_pkFiles = nullptr;
    NiPointer<NiTexture> m_aspDefaultTextures[6];
    uint32_t m_uiPixelShaderVersion = 0;
    uint32_t m_uiVertexShaderVersion = 0;
    std::vector<CompilerEntry> m_kCompilers;
    CriticalSection m_kCompilerLock;

    static CorvelShaderLibrary* ms_pkLibrary;
    static bool ms_bGlowPassEnabled;
    static float ms_fGlowIntensity;
    static bool ms_bForce;
    static bool ms_bDiffuseOnly;
    static bool ms_bShadowsEnabled;
    static int32_t ms_iLightingMode;
    static bool ms_bBloomPass;
    static bool ms_bShadowMapClearPass;
    static float ms_fLumaScale;
    static float ms_afWorldToLight[16];
    static float ms_fWorldTime;
    static BonePaletteProvider ms_pfnBonePalette;
};

// The library-creation callback's part: a name that contains "corvelshaders" (any case) makes the
// library over the directories, gives it the renderer and answers true; any other name false.
bool CreateCorvelShaderLibrary(const char* name, NiDX9Renderer* renderer, uint32_t directoryCount,
                               const char* const* directories, NiD3DShaderLibrary*& library);

// Scene operations over a subtree's geometry.
void ApplyShaderToSceneTree(NiAVObject* object, NiShader* shader);
void ApplyMaterialToSceneTree(NiAVObject* object, NiMaterial* material);
void KeepActiveMaterialInSceneTree(NiAVObject* object);

// Terrain interfaces of the library, read by the terrain shaders; nothing in the client implements
// them.
class TerrainLayer_ShaderInterface
{
public:
    virtual ~TerrainLayer_ShaderInterface() = default;
    virtual bool IsEnabled() const = 0;
    virtual NiTexture* GetDiffuseTexture() const = 0;
    virtual NiTexture* GetSpecularTexture() const = 0;
    virtual NiTexture* GetMaskTexture() const = 0;
    virtual float GetOffsetU() const = 0;
    virtual float GetOffsetV() const = 0;
    // Radians.
    virtual float GetRotation() const = 0;
    virtual float GetScaleU() const = 0;
    virtual float GetScaleV() const = 0;
    // Wrapped layers repeat; others clamp.
    virtual bool IsWrapped() const = 0;
    // Multiplies both scales.
    virtual uint32_t GetTileCount() const = 0;
    virtual void GetSpecularTint(float (&rgb)[3]) const = 0;
    virtual bool HasSpecular() const = 0;
    virtual float GetShininess() const = 0;
    // 0..2; other values read as 0.
    virtual int32_t GetMaskUsage() const = 0;
    virtual int32_t GetWindowSize() const = 0;
};

class TerrainLayerSet_ShaderInterface
{
public:
    virtual ~TerrainLayerSet_ShaderInterface() = default;
    virtual int32_t GetLayerCount() const = 0;
    // None for an index without a layer.
    virtual TerrainLayer_ShaderInterface* GetLayer(int32_t index) const = 0;
    // The patch coordinates in patch units.
    virtual int32_t GetPatchX() const = 0;
    virtual int32_t GetPatchY() const = 0;
    virtual bool IsLit() const = 0;
    virtual NiTexture* GetAreaOverlayTexture() const = 0;
};

// Where the off-screen terrain shaders draw: the scale and base position of their layer transforms
// and the value their pixel program is given (-1 until set).
struct OffscreenTerrainSettings
{
    float scale = 0.0f;
    float baseX = 0.0f;
    float baseY = 0.0f;
    int32_t offscreenValue = -1;
};

void SetOffscreenTerrainSettings(float scale, float baseX, float baseY, int32_t offscreenValue);
const OffscreenTerrainSettings& GetOffscreenTerrainSettings();
