// The registry walk, descriptions, compilers, file search, default textures and scene operations
// of the Corvel shader library.
#include "render/shaderlib/CorvelShaderLibrary.h"

#include "core/static/ServiceSlot.h"
#include "core/text/StringCompare.h"
#include "effects/postprocess/GlowPassServices.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderLibraryInfo.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/ShaderConstantBlock.h"
#include "render/shaderlib/ShaderDirectorySearch.h"
#include "render/shaderlib/ShaderProgramRecords.h"
#include "render/shaderlib/ShaderTargets.h"
#include "render/shaderlib/TargetedShaderCompiler.h"

#include <algorithm>
#include <cstring>

using shaderlib::EqualNoCase;

namespace
{

struct RegistryRecord
{
    CorvelShaderRegistryEntry entry;
    CorvelShaderDescPtr spDescription;
};

std::vector<RegistryRecord>& Registry()
{
    static std::vector<RegistryRecord> records;
    return records;
}

std::vector<CorvelShaderRegistryEntry>& RegistryEntries()
{
    static std::vector<CorvelShaderRegistryEntry> entries;
    return entries;
}

NiPointer<NiTexture>& WorldReflection()
{
    static NiPointer<NiTexture> texture;
    return texture;
}

uint32_t DefaultBonePalette(NiDX9Renderer* renderer, NiGeometry*, const NiSkinInstance* skin,
                            const void* partition, const NiTransform& world, float* registers,
                            uint32_t maxBones)
{
    const auto* part = static_cast<const NiSkinPartition::Partition*>(partition);
    if (renderer == nullptr || skin == nullptr || part == nullptr || registers == nullptr ||
        !renderer->CalculateBoneMatrices(skin, world, true, 3, false))
    {
        return 0;
    }
    NiD3DSkinConstants constants;
    if (!renderer->GetSkinConstants(skin, constants) || constants.m_pfBoneMatrices == nullptr ||
        constants.m_uiRegistersPerBone != 3)
    {
        return 0;
    }
    const uint32_t bones = std::min<uint32_t>(part->m_usBones, maxBones);
    for (uint32_t b = 0; b < bones; ++b)
    {
        const uint32_t bone = part->m_pusBones != nullptr ? part->m_pusBones[b] : b;
        if (bone < constants.m_uiBoneMatrixCount)
        {
            std::memcpy(registers + 12 * b, constants.m_pfBoneMatrices + 12 * bone, 48);
        }
    }
    return bones;
}

// A directory as stored: without a leading "." and the separator after it.
std::string StoredDirectory(const char* directory)
{
    std::string text = directory != nullptr ? directory : "";
    if (!text.empty() && text[0] == '.')
    {
        text.erase(0, 1);
        if (!text.empty() && (text[0] == '\\' || text[0] == '/'))
        {
            text.erase(0, 1);
        }
    }
    return text;
}

bool ReadThroughFileSystem(const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes)
{
    std::unique_ptr<CorvInputFile> file =
        FileSystem::OpenInputFile(name.c_str(), FileSystem::kLookupLooseThenArchives);
    if (file == nullptr)
    {
        return false;
    }
    const uint64_t size = file->GetSize64();
    if (size > maxBytes)
    {
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    if (size > 0)
    {
        file->Read(bytes.data(), 1, bytes.size());
        if (static_cast<uint64_t>(file->Tell64()) != size)
        {
            bytes.clear();
            return false;
        }
    }
    return true;
}

// The bloom's view of the library's glow-pass values.
class StudioGlowPass final : public GlowPassServices
{
public:
    void SetGlowPassEnabled(bool enabled) override { CorvelShaderLibrary::SetGlowPassEnabled(enabled); }
    void SetGlowIntensity(float intensity) override { CorvelShaderLibrary::SetGlowIntensity(intensity); }
};

StudioGlowPass& GlowPass()
{
    static StudioGlowPass glow;
    return glow;
}

} // namespace

CorvelShaderLibrary* CorvelShaderLibrary::ms_pkLibrary = nullptr;
bool CorvelShaderLibrary::ms_bForce = false;
bool CorvelShaderLibrary::ms_bDiffuseOnly = false;
bool CorvelShaderLibrary::ms_bShadowsEnabled = true;
int32_t CorvelShaderLibrary::ms_iLightingMode = 1;
bool CorvelShaderLibrary::ms_bBloomPass = false;
bool CorvelShaderLibrary::ms_bShadowMapClearPass = false;
float CorvelShaderLibrary::ms_fLumaScale = 1.0f;
bool CorvelShaderLibrary::ms_bGlowPassEnabled = false;
float CorvelShaderLibrary::ms_fGlowIntensity = 1.0f;
float CorvelShaderLibrary::ms_afWorldToLight[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float CorvelShaderLibrary::ms_fWorldTime = 0.0f;
BonePaletteProvider CorvelShaderLibrary::ms_pfnBonePalette = &DefaultBonePalette;

void CorvelShaderLibrary::SetShaderRegistry(std::vector<CorvelShaderRegistryEntry> entries)
{
    Registry().clear();
    for (const CorvelShaderRegistryEntry& entry : entries)
    {
        Registry().push_back({entry, nullptr});
    }
    RegistryEntries() = std::move(entries);
}

const std::vector<CorvelShaderRegistryEntry>& CorvelShaderLibrary::GetShaderRegistry()
{
    return RegistryEntries();
}

CorvelShaderLibrary::CorvelShaderLibrary(const std::vector<std::string>& directories)
    : NiD3DShaderLibrary(kLibraryName)
{
    DetectSupportedShaderTargets();
    for (const std::string& directory : directories)
    {
        std::string stored = StoredDirectory(directory.c_str());
        if (!directory.empty() && !stored.empty())
        {
            m_kDirectories.push_back(std::move(stored));
        }
    }
    ms_pkLibrary = this;
    ServiceSlot<GlowPassServices>::Install(&GlowPass());
    CreateDefaultColorSpaces();
}

CorvelShaderLibrary::~CorvelShaderLibrary()
{
    m_kDirectories.clear();
    for (RegistryRecord& record : Registry())
    {
        record.spDescription = nullptr;
    }
    {
        CorvScopeThreadLock lock(&m_kCompilerLock);
        // The device may still hold programs of these compilers as its current shaders.
        if (m_pkRenderer != nullptr && m_pkRenderer->GetRenderState() != nullptr)
        {
            m_pkRenderer->GetRenderState()->SetVertexShader(nullptr);
            m_pkRenderer->GetRenderState()->SetPixelShader(nullptr);
        }
        m_kCompilers.clear();
    }
    if (ms_pkLibrary == this)
    {
        ms_pkLibrary = nullptr;
        ServiceSlot<GlowPassServices>::Remove(&GlowPass());
    }
    ReleaseDefaultColorSpaces();
    WorldReflection() = nullptr;
    for (NiPointer<NiTexture>& texture : m_aspDefaultTextures)
    {
        texture = nullptr;
    }
}

NiShader* CorvelShaderLibrary::GetShader(NiRenderer* renderer, const char* name, uint32_t)
{
    if ((m_uiPixelShaderVersion == 0 || m_uiVertexShaderVersion == 0) && renderer != nullptr)
    {
        if (auto* dx9 = NiDynamicCast(NiDX9Renderer, renderer))
        {
            m_uiPixelShaderVersion = dx9->GetPixelShaderVersion();
            m_uiVertexShaderVersion = dx9->GetVertexShaderVersion();
        }
    }
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const RegistryRecord& record : Registry())
    {
        const CorvelShaderRegistryEntry& entry = record.entry;
        if (entry.name == nullptr || std::strcmp(entry.name, name) != 0)
        {
            continue;
        }
        if (!ms_bForce && (entry.minPixelVersion > m_uiPixelShaderVersion ||
                           entry.minVertexVersion > m_uiVertexShaderVersion))
        {
            continue;
        }
        NiShader* shader = entry.create != nullptr ? entry.create() : nullptr;
        if (shader == nullptr)
        {
            continue;
        }
        if (ms_bForce || shader->Initialize())
        {
            return shader;
        }
        // Destroyed here; a later record of the same name may still answer.
        NiPointer<NiShader> discard = shader;
    }
    return nullptr;
}

CorvelShaderDesc* CorvelShaderLibrary::GetRegistryDescription(size_t index)
{
    if (index >= Registry().size())
    {
        return nullptr;
    }
    RegistryRecord& record = Registry()[index];
    if (record.spDescription == nullptr && record.entry.createDescription != nullptr)
    {
        record.spDescription = record.entry.createDescription();
    }
    return record.spDescription;
}

NiShaderLibraryInfo* CorvelShaderLibrary::GetShaderLibraryDesc()
{
    if (m_spLibraryDesc != nullptr)
    {
        return m_spLibraryDesc;
    }
    NiPointer<NiShaderLibraryInfo> info = new NiShaderLibraryInfo;
    info->SetName(kLibraryName);
    info->SetDescription(kDescriptionText);
    uint32_t smallestHint = 0;
    for (size_t i = 0; i < Registry().size(); ++i)
    {
        CorvelShaderDesc* description = GetRegistryDescription(i);
        if (description == nullptr)
        {
            continue;
        }
        std::string text;
        const std::string file = std::string("Data\\") +
                                 (description->GetName() != nullptr ? description->GetName() : "") + ".maxui";
        if (OpenShaderInputStream(file.c_str(), text) && !text.empty())
        {
            description->SetUserInterfaceText(text.c_str());
        }
        MergeShaderVersionRanges(*info, *description);
        const uint32_t hint = description->GetFirstValue();
        if (hint > 0 && (smallestHint == 0 || hint < smallestHint))
        {
            smallestHint = hint;
        }
        info->AddShaderDesc(description);
    }
    info->SetFirstValue(smallestHint < 256 ? smallestHint : 0);
    m_spLibraryDesc = info;
    return m_spLibraryDesc;
}

template <class Compiler> Compiler* CorvelShaderLibrary::GetCompiler(const char* path, int32_t stage)
{
    if (path == nullptr || *path == '\0')
    {
        return nullptr;
    }
    CorvScopeThreadLock lock(&m_kCompilerLock);
    for (const CompilerEntry& entry : m_kCompilers)
    {
        if (entry.stage == stage && EqualNoCase(entry.compiler->GetSourcePath(), path))
        {
            return static_cast<Compiler*>(entry.compiler.get());
        }
    }
    auto compiler = std::make_unique<Compiler>(std::string(path), this);
    Compiler* result = compiler.get();
    m_kCompilers.push_back({stage, std::move(compiler)});
    return result;
}

VertexShaderCompiler* CorvelShaderLibrary::GetVertexShaderCompiler(const char* path)
{
    return GetCompiler<VertexShaderCompiler>(path, kShaderKindVertex);
}

PixelShaderCompiler* CorvelShaderLibrary::GetPixelShaderCompiler(const char* path)
{
    return GetCompiler<PixelShaderCompiler>(path, kShaderKindPixel);
}

size_t CorvelShaderLibrary::GetCompilerCount()
{
    CorvScopeThreadLock lock(&m_kCompilerLock);
    return m_kCompilers.size();
}

void CorvelShaderLibrary::SaveAllShaderCaches()
{
    CorvScopeThreadLock lock(&m_kCompilerLock);
    for (const CompilerEntry& entry : m_kCompilers)
    {
        if (entry.compiler->IsDirty())
        {
            entry.compiler->SaveCache();
        }
    }
}

void CorvelShaderLibrary::ReloadAllShaderSources()
{
    CorvScopeThreadLock lock(&m_kCompilerLock);
    // A reset releases the device objects of the compilers' programs, which the device may
    // still have current.
    if (m_pkRenderer != nullptr && m_pkRenderer->GetRenderState() != nullptr)
    {
        m_pkRenderer->GetRenderState()->SetVertexShader(nullptr);
        m_pkRenderer->GetRenderState()->SetPixelShader(nullptr);
    }
    for (const CompilerEntry& entry : m_kCompilers)
    {
        if (entry.compiler->IsLoaded())
        {
            entry.compiler->Reset();
            entry.compiler->LoadCache();
        }
    }
}

bool CorvelShaderLibrary::SetShaderParameterAll(const float* value4, const char* sourceFilter,
                                                const char* name)
{
    if (value4 == nullptr || name == nullptr)
    {
        return false;
    }
    CorvScopeThreadLock lock(&m_kCompilerLock);
    bool written = false;
    for (const CompilerEntry& entry : m_kCompilers)
    {
        ShaderCompiler& compiler = *entry.compiler;
        if (!compiler.IsLoaded() || (sourceFilter != nullptr && *sourceFilter != '\0' &&
                                     !EqualNoCase(compiler.GetSourcePath(), sourceFilter)))
        {
            continue;
        }
        const std::vector<ShaderParameter>& parameters = compiler.GetParameters();
        size_t parameter = parameters.size();
        for (size_t p = 0; p < parameters.size(); ++p)
        {
            if (EqualNoCase(parameters[p].name, name))
            {
                parameter = p;
                break;
            }
        }
        for (ShaderCompilerUser* user = compiler.GetFirstUser(); user != nullptr; user = user->GetNextUser())
        {
            auto* block = dynamic_cast<ShaderConstantBlock*>(user);
            if (block == nullptr || block->IsRelayoutPending() || block->GetData() == nullptr)
            {
                continue;
            }
            if (parameter < parameters.size() && 4 * (parameter + 1) <= block->GetDataSize())
            {
                const auto value = static_cast<int32_t>(value4[0]);
                std::memcpy(block->GetData() + 4 * parameter, &value, 4);
                written = true;
            }
            for (const ShaderConstantBlock::Entry& constant : block->GetEntries())
            {
                if (constant.kind == kShaderConstantFloatVector && constant.size >= 16 &&
                    EqualNoCase(constant.name, name))
                {
                    std::memcpy(block->GetData() + constant.offset, value4, 16);
                    written = true;
                }
            }
        }
    }
    return written;
}

bool CorvelShaderLibrary::SetShaderParameterAll(float value, const char* sourceFilter, const char* name)
{
    const float value4[4] = {value, value, value, value};
    return SetShaderParameterAll(value4, sourceFilter, name);
}

bool CorvelShaderLibrary::OpenShaderInputFile(const char* name, std::vector<uint8_t>& bytes, size_t maxBytes)
{
    bytes.clear();
    if (name == nullptr || *name == '\0')
    {
        return false;
    }
    if (m_pkFiles != nullptr)
    {
        return m_pkFiles->ReadShaderInputFile(name, maxBytes, bytes);
    }
    for (const std::string& directory : m_kDirectories)
    {
        if (ReadThroughFileSystem(directory + "\\" + name, maxBytes, bytes))
        {
            return true;
        }
    }
    return ReadThroughFileSystem(name, maxBytes, bytes);
}

bool CorvelShaderLibrary::OpenShaderInputStream(const char* name, std::string& text)
{
    std::vector<uint8_t> bytes;
    if (!OpenShaderInputFile(name, bytes))
    {
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool CorvelShaderLibrary::OpenShaderOutputFile(const char* name, const void* data, size_t size)
{
    if (name == nullptr || *name == '\0')
    {
        return false;
    }
    if (m_pkFiles != nullptr)
    {
        return m_pkFiles->WriteShaderOutputFile(name, data, size);
    }
    if (m_kDirectories.empty())
    {
        return false;
    }
    // Only the directories, below the file system's root: a cache is never written beside the
    // program.
    std::vector<std::string> folders;
    folders.reserve(m_kDirectories.size());
    for (const std::string& directory : m_kDirectories)
    {
        folders.push_back(FileSystem::MakeDiskPath(directory.c_str(), false));
    }
    ShaderDirectorySearch directories(std::move(folders));
    return directories.WriteShaderOutputFile(name, data, size);
}

bool CorvelShaderLibrary::ReadShaderInputFile(const std::string& name, size_t maxBytes,
                                              std::vector<uint8_t>& bytes)
{
    return OpenShaderInputFile(name.c_str(), bytes, maxBytes);
}

bool CorvelShaderLibrary::WriteShaderOutputFile(const std::string& name, const void* data, size_t size)
{
    return OpenShaderOutputFile(name.c_str(), data, size);
}

NiTexture* CorvelShaderLibrary::GetDefaultTexture(uint32_t slot, const float (&colour)[4])
{
    if (m_aspDefaultTextures[slot] != nullptr || m_pkRenderer == nullptr)
    {
        return m_aspDefaultTextures[slot];
    }
    const NiPixelFormat* format = m_pkRenderer->GetDefaultTextureFormat(0);
    if (format == nullptr || format->GetBitsPerPixel() == 0 || format->GetBitsPerPixel() > 32 ||
        format->GetBitsPerPixel() % 8 != 0)
    {
        format = &NiPixelFormat::RGBA32;
    }
    NiPointer<NiPixelData> pixels = new NiPixelData(4, 4, *format, 1);
    uint32_t value = 0;
    for (uint32_t c = 0; c < 4; ++c)
    {
        const uint32_t bits = format->GetBits(c);
        if (bits == 0)
        {
            continue;
        }
        const auto channel = static_cast<uint32_t>(colour[c] * 255.0f);
        const uint32_t scaled = bits >= 8 ? channel : channel >> (8 - bits);
        value |= (scaled << format->GetShift(c)) & format->GetMask(c);
    }
    const uint32_t bytes = format->GetBitsPerPixel() / 8;
    uint8_t* out = pixels->GetPixels();
    for (uint32_t p = 0; p < 16; ++p)
    {
        for (uint32_t b = 0; b < bytes; ++b)
        {
            out[p * bytes + b] = static_cast<uint8_t>(value >> (8 * b));
        }
    }
    m_aspDefaultTextures[slot] = NiSourceTexture::Create(pixels);
    return m_aspDefaultTextures[slot];
}

NiTexture* CorvelShaderLibrary::GetWhiteTexture()
{
    return ms_pkLibrary != nullptr ? ms_pkLibrary->GetDefaultTexture(0, {1.0f, 1.0f, 1.0f, 1.0f}) : nullptr;
}

NiTexture* CorvelShaderLibrary::GetFlatNormalTexture()
{
    return ms_pkLibrary != nullptr ? ms_pkLibrary->GetDefaultTexture(1, {0.5f, 0.5f, 1.0f, 1.0f}) : nullptr;
}

NiTexture* CorvelShaderLibrary::GetOpaqueBlackTexture()
{
    return ms_pkLibrary != nullptr ? ms_pkLibrary->GetDefaultTexture(2, {0.0f, 0.0f, 0.0f, 1.0f}) : nullptr;
}

NiTexture* CorvelShaderLibrary::GetSecondWhiteTexture()
{
    return ms_pkLibrary != nullptr ? ms_pkLibrary->GetDefaultTexture(3, {1.0f, 1.0f, 1.0f, 1.0f}) : nullptr;
}

NiTexture* CorvelShaderLibrary::GetGreyTexture()
{
    return ms_pkLibrary != nullptr ? ms_pkLibrary->GetDefaultTexture(4, {0.5f, 0.5f, 0.5f, 1.0f}) : nullptr;
}

NiTexture* CorvelShaderLibrary::GetTransparentBlackTexture()
{
    return ms_pkLibrary != nullptr ? ms_pkLibrary->GetDefaultTexture(5, {0.0f, 0.0f, 0.0f, 0.0f}) : nullptr;
}

void CorvelShaderLibrary::SetWorldToLightProjection(const float* matrix16)
{
    if (matrix16 != nullptr)
    {
        std::memcpy(ms_afWorldToLight, matrix16, sizeof(ms_afWorldToLight));
    }
}

void CorvelShaderLibrary::SetWorldReflectionTexture(NiTexture* texture)
{
    WorldReflection() = texture;
}

NiTexture* CorvelShaderLibrary::GetWorldReflectionTexture()
{
    return WorldReflection();
}

void CorvelShaderLibrary::SetBonePaletteProvider(BonePaletteProvider provider)
{
    ms_pfnBonePalette = provider != nullptr ? provider : &DefaultBonePalette;
}

bool CreateCorvelShaderLibrary(const char* name, NiDX9Renderer* renderer, uint32_t directoryCount,
                               const char* const* directories, NiD3DShaderLibrary*& library)
{
    if (name == nullptr)
    {
        return false;
    }
    std::string lowered = name;
    for (char& c : lowered)
    {
        c = AsciiLower(c);
    }
    if (lowered.find("corvelshaders") == std::string::npos)
    {
        return false;
    }
    std::vector<std::string> list;
    for (uint32_t i = 0; i < directoryCount && directories != nullptr; ++i)
    {
        list.emplace_back(directories[i] != nullptr ? directories[i] : "");
    }
    auto* created = new CorvelShaderLibrary(list);
    created->SetRenderer(renderer);
    library = created;
    return true;
}

namespace
{

template <class Visit> void ForEachGeometry(NiAVObject* object, const Visit& visit)
{
    if (object == nullptr)
    {
        return;
    }
    if (auto* geometry = NiDynamicCast(NiGeometry, object))
    {
        visit(geometry);
        return;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            ForEachGeometry(node->GetAt(i), visit);
        }
    }
}

void RemoveAllMaterials(NiGeometry* geometry)
{
    while (geometry->GetMaterialCount() > 0)
    {
        geometry->RemoveMaterial(geometry->GetMaterialInstanceAt(0)->GetMaterial());
    }
}

// Drops front materials until one matches; then keeps only it, active. Answers whether one matched.
template <class Matches> bool KeepFirstMatching(NiGeometry* geometry, const Matches& matches)
{
    while (geometry->GetMaterialCount() > 0)
    {
        NiMaterial* front = geometry->GetMaterialInstanceAt(0)->GetMaterial();
        if (!matches(front))
        {
            geometry->RemoveMaterial(front);
            continue;
        }
        while (geometry->GetMaterialCount() > 1)
        {
            geometry->RemoveMaterial(geometry->GetMaterialInstanceAt(1)->GetMaterial());
        }
        geometry->SetActiveMaterial(front);
        return true;
    }
    return false;
}

} // namespace

void ApplyShaderToSceneTree(NiAVObject* object, NiShader* shader)
{
    ForEachGeometry(
        object,
        [shader](NiGeometry* geometry)
        {
            if (shader == nullptr)
            {
                RemoveAllMaterials(geometry);
                return;
            }
            const NiFixedString& name = shader->GetName();
            if (!KeepFirstMatching(geometry, [&name](NiMaterial* material)
                                   { return material != nullptr && material->GetName() == name; }))
            {
                geometry->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
            }
        });
}

void ApplyMaterialToSceneTree(NiAVObject* object, NiMaterial* material)
{
    ForEachGeometry(
        object,
        [material](NiGeometry* geometry)
        {
            if (material == nullptr)
            {
                RemoveAllMaterials(geometry);
                return;
            }
            if (!KeepFirstMatching(geometry, [material](NiMaterial* front) { return front == material; }))
            {
                geometry->ApplyAndSetActiveMaterial(material);
            }
        });
}

void KeepActiveMaterialInSceneTree(NiAVObject* object)
{
    ForEachGeometry(object,
                    [](NiGeometry* geometry)
                    {
                        NiMaterial* active = geometry->GetActiveMaterial();
                        if (active == nullptr)
                        {
                            RemoveAllMaterials(geometry);
                            return;
                        }
                        KeepFirstMatching(geometry, [active](NiMaterial* front) { return front == active; });
                    });
}

namespace
{
OffscreenTerrainSettings g_kOffscreenTerrain;
} // namespace

void SetOffscreenTerrainSettings(float scale, float baseX, float baseY, int32_t offscreenValue)
{
    g_kOffscreenTerrain.scale = scale;
    g_kOffscreenTerrain.baseX = baseX;
    g_kOffscreenTerrain.baseY = baseY;
    g_kOffscreenTerrain.offscreenValue = offscreenValue;
}

const OffscreenTerrainSettings& GetOffscreenTerrainSettings()
{
    return g_kOffscreenTerrain;
}
