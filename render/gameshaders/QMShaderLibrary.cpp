// The game's shader library and its registration with the engine's shader factory.
#include "render/gameshaders/QMShaderLibrary.h"

#include "core/static/ServiceSlot.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiShaderLibraryInfo.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "files/fs/FileLog.h"
#include "files/fs/FileSystem.h"
#include "platform/system/RegularFile.h"
#include "render/gameshaders/QMShaderRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <utility>

QMShaderLibrary* QMShaderLibrary::ms_pkGameLibrary = nullptr;

namespace
{
constexpr size_t kMaxLibraryFileName = 259;
constexpr size_t kMaxDirectoryPath = 256;
constexpr const char* kShaderFolder = "Data\\Shaders";
// A program source is a few kilobytes of text; nothing near this size is one.
constexpr size_t kMaxProgramFileBytes = size_t{8} << 20;

uint32_t IgnoreReport(const char*, uint32_t, bool)
{
    return 0;
}

uint32_t ParseNothing(const char*, NiRenderer*, const char*, bool)
{
    return 0;
}
} // namespace

QMShaderLibrary::QMShaderLibrary(int directoryCount, const char* const* directories)
    : NiD3DShaderLibrary(kLibraryName)
{
    for (int i = 0; directories != nullptr && i < directoryCount; ++i)
    {
        const char* directory = directories[i];
        if (directory == nullptr || directory[0] == '\0')
        {
            continue;
        }
        if (directory[0] == '.' && (directory[1] == '\\' || directory[1] == '/'))
        {
            directory += 2;
        }
        else if (directory[0] == '.')
        {
            directory += 1;
        }
        m_kDirectories.emplace_back(directory);
    }
    ms_pkGameLibrary = this;
}

QMShaderLibrary::~QMShaderLibrary()
{
    m_kDirectories.clear();
    QMShaderRegistry::ReleaseDescriptions();
    if (ms_pkGameLibrary == this)
    {
        ms_pkGameLibrary = nullptr;
    }
}

const char* QMShaderLibrary::GetDirectory(int index) const
{
    return index >= 0 && index < GetDirectoryCount() ? m_kDirectories[static_cast<size_t>(index)].c_str()
                                                     : nullptr;
}

bool QMShaderLibrary::Create(const char* name, NiRenderer* renderer, int directoryCount,
                             const char* const* directories, NiShaderLibrary*& library)
{
    std::string lower = name != nullptr ? name : "";
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (lower.find("qmshaders") == std::string::npos)
    {
        return false;
    }
    auto* made = new QMShaderLibrary(directoryCount, directories);
    made->SetRenderer(dynamic_cast<NiDX9Renderer*>(renderer));
    library = made;
    return true;
}

void QMShaderLibrary::ReadVersions(NiRenderer* renderer)
{
    auto* dx9 = dynamic_cast<NiDX9Renderer*>(renderer);
    if (dx9 == nullptr)
    {
        return;
    }
    m_uiPixelShaderVersion = dx9->GetPixelShaderVersion();
    m_uiVertexShaderVersion = dx9->GetVertexShaderVersion();
    if (dx9->IsSoftwareVertexProcessing())
    {
        m_uiVertexShaderVersion = QMShaderRegistry::kVertexShader00;
    }
}

NiShader* QMShaderLibrary::GetShader(NiRenderer* renderer, const char* name, uint32_t)
{
    if ((m_uiPixelShaderVersion == 0 || m_uiVertexShaderVersion == 0) && renderer != nullptr)
    {
        ReadVersions(renderer);
    }
    if (name == nullptr)
    {
        return nullptr;
    }
    QMShaderRegistryEntry* entries = QMShaderRegistry::GetEntries();
    for (size_t i = 0; i < QMShaderRegistry::kEntryCount; ++i)
    {
        const QMShaderRegistryEntry& entry = entries[i];
        if (std::strcmp(entry.name, name) != 0 || m_uiPixelShaderVersion < entry.minPixelShaderVersion ||
            m_uiVertexShaderVersion < entry.minVertexShaderVersion || entry.shaderFactory == nullptr)
        {
            continue;
        }
        NiShader* shader = entry.shaderFactory();
        if (shader == nullptr)
        {
            continue;
        }
        if (shader->Initialize())
        {
            return shader;
        }
        // Counted objects are deleted through their count.
        NiShaderPtr drop = shader;
    }
    return nullptr;
}

NiShaderLibraryInfo* QMShaderLibrary::GetShaderLibraryDesc()
{
    NiShaderLibraryInfo* held = NiD3DShaderLibrary::GetShaderLibraryDesc();
    if (held != nullptr)
    {
        return held;
    }
    NiShaderLibraryInfoPtr desc = new NiShaderLibraryInfo;
    desc->SetName(kLibraryName);
    desc->SetDescription(kDescription);
    uint32_t hint = 256;
    QMShaderRegistryEntry* entries = QMShaderRegistry::GetEntries();
    for (size_t i = 0; i < QMShaderRegistry::kEntryCount; ++i)
    {
        QMShaderRegistryEntry& entry = entries[i];
        if (entry.cachedDescription == nullptr && entry.descriptionFactory != nullptr)
        {
            entry.cachedDescription = entry.descriptionFactory();
        }
        NiShaderRequirements* shaderDesc = entry.cachedDescription;
        if (shaderDesc == nullptr)
        {
            continue;
        }
        for (uint32_t range = 0; range < NiShaderRequirements::kRangeCount; ++range)
        {
            if (shaderDesc->GetMaxVersion(range) != 0)
            {
                desc->AddVersion(range, shaderDesc->GetMinVersion(range));
                desc->AddVersion(range, shaderDesc->GetMaxVersion(range));
            }
        }
        desc->AddShaderDesc(shaderDesc);
        const uint32_t value = shaderDesc->GetFirstValue();
        if (value > 0 && value < hint)
        {
            hint = value;
        }
    }
    desc->SetFirstValue(hint < 256 ? hint : 0);
    SetShaderLibraryDesc(desc);
    return desc;
}

void QMShaderLibrary::PreferShaderClass(const char* className)
{
    if (className == nullptr)
    {
        return;
    }
    QMShaderRegistryEntry* entries = QMShaderRegistry::GetEntries();
    for (size_t noted = 0; noted < QMShaderRegistry::kEntryCount; ++noted)
    {
        if (std::strcmp(entries[noted].name, "QMDeathShader") != 0)
        {
            continue;
        }
        for (size_t later = noted + 1; later < QMShaderRegistry::kEntryCount; ++later)
        {
            if (std::strcmp(entries[later].className, className) == 0)
            {
                std::swap(entries[noted], entries[later]);
                return;
            }
        }
        return;
    }
}

bool CreateShaderLibrary(const char* libraryFile, NiRenderer* renderer, int directoryCount,
                         const char* const* directories, bool, NiShaderLibrary*& library)
{
    if (renderer == nullptr)
    {
        return false;
    }
    library = nullptr;
    if (libraryFile == nullptr)
    {
        return false;
    }
    const std::string name(libraryFile, strnlen(libraryFile, kMaxLibraryFileName));
    if (name.find("CorvelShaderLibrary") != std::string::npos)
    {
        IStudioShaderLibraryMaker* const maker = ServiceSlot<IStudioShaderLibraryMaker>::GetInstalled();
        return maker != nullptr &&
               maker->CreateStudioLibrary("corvelshaders", renderer, directoryCount, directories, library);
    }
    if (name.find("QMShaderLibrary") != std::string::npos)
    {
        return QMShaderLibrary::Create("qmshaders", renderer, directoryCount, directories, library);
    }
    return false;
}

bool LoadShaderLibraries()
{
    NiShaderFactory::SetClassCreationCallback(&CreateShaderLibrary);
    std::string directory = GetService<IShaderLibraryHost>().ShaderDirectory();
    if (directory.size() >= kMaxDirectoryPath)
    {
        directory.resize(kMaxDirectoryPath - 1);
    }
    const char* directories[2] = {directory.c_str(), kShaderFolder};
    // Until the Corvel shader library is built, its file is skipped rather than failing the game's.
    if (ServiceSlot<IStudioShaderLibraryMaker>::GetInstalled() != nullptr &&
        !NiShaderFactory::LoadAndRegisterShaderLibrary("CorvelShaderLibrary.nl9", directories))
    {
        return false;
    }
    return NiShaderFactory::LoadAndRegisterShaderLibrary("QMShaderLibrary.nl9", directories);
}

bool LoadAndRegisterShaderLibrary()
{
    NiShaderFactory::SetRunParserCallback(&ParseNothing);
    // The game's library parses no shader files: its list of names is empty.
    return true;
}

void InitShaderLibraries()
{
    NiShaderFactory::SetErrorCallback(&IgnoreReport);
    if (!LoadShaderLibraries())
    {
        return;
    }
    IShaderLibraryHost& host = GetService<IShaderLibraryHost>();
    const int pixelMajor = host.ReportAdapter();
    host.SetDefaultLightingMode(pixelMajor == 2 ? 2 : 1);
}

namespace
{
// The first of the game program directories that holds the file gives its contents.
template <class Contents>
bool ReadGameProgramContents(const char* fileName, size_t maxBytes, Contents& contents)
{
    if (fileName == nullptr || fileName[0] == '\0')
    {
        return false;
    }
    std::vector<std::string> directories;
    if (const QMShaderLibrary* library = QMShaderLibrary::GetGameLibrary())
    {
        for (int i = 0; i < library->GetDirectoryCount(); ++i)
        {
            directories.emplace_back(library->GetDirectory(i));
        }
    }
    else
    {
        directories.emplace_back(kShaderFolder);
    }
    for (const std::string& directory : directories)
    {
        const std::string path = directory + "\\" + fileName;
        std::string resolved;
        if (!FileSystem::ResolveDiskPath(FileSystem::MakeDiskPath(path.c_str(), false), resolved))
        {
            continue;
        }
        // Only a regular file: a source that is a device or a FIFO would be read for ever.
        const char* refusedKind = nullptr;
        if (plat::ReadRegularFile(resolved.c_str(), maxBytes, contents, &refusedKind))
        {
            return true;
        }
        if (refusedKind != nullptr)
        {
            FileLogPrintf(FileLogLevel::Error,
                          "Shader file '%s' is %s, not a regular file: it is not read.\n", resolved.c_str(),
                          refusedKind);
        }
    }
    return false;
}
} // namespace

bool ReadGameProgramFile(const char* fileName, std::string& text)
{
    return ReadGameProgramContents(fileName, kMaxProgramFileBytes, text);
}

bool GameProgramFiles::ReadShaderInputFile(const std::string& name, size_t maxBytes,
                                           std::vector<uint8_t>& bytes)
{
    return ReadGameProgramContents(name.c_str(), maxBytes, bytes);
}

bool GameProgramFiles::WriteShaderOutputFile(const std::string&, const void*, size_t)
{
    // The client never writes these files: the data installer writes the compiled-program caches.
    return false;
}

GameProgramFiles& GameProgramFiles::Get()
{
    static GameProgramFiles files;
    return files;
}
