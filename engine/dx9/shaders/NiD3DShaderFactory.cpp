// The renderer's shader factory: the registered libraries, the cache of made shaders and the binding of each
// new shader to the renderer.
#include "engine/dx9/shaders/NiD3DShaderFactory.h"

#include "engine/core/NiShader.h"
#include "engine/core/NiShaderLibrary.h"
#include "engine/core/NiTStringMap.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DProgramFactory.h"
#include "engine/dx9/shaders/NiD3DShaderInterface.h"
#include "engine/dx9/shaders/NiD3DShaderLibrary.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

NiD3DShaderFactory* NiD3DShaderFactory::ms_pkFactory = nullptr;
NiD3DShaderFactory::DebugOutput NiD3DShaderFactory::ms_pfnDebugOutput = nullptr;

namespace
{
uint32_t Bucket(const char* key, uint32_t buckets)
{
    return NiTStringMap<void*>::HashString(key) % buckets;
}

class LockGuard
{
public:
    explicit LockGuard(NiCriticalSection& lock) : m_lock(lock) { m_lock.Lock(); }
    ~LockGuard() { m_lock.Unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    NiCriticalSection& m_lock;
};
} // namespace

NiD3DShaderFactory::NiD3DShaderFactory() : m_kShaders(kShaderBuckets), m_kLibraries(kLibraryBuckets) {}

NiD3DShaderFactory* NiD3DShaderFactory::Create()
{
    if (ms_pkFactory == nullptr)
    {
        ms_pkFactory = new NiD3DShaderFactory;
        if (ms_pkFactory == nullptr)
        {
            return nullptr;
        }
        ms_pkFactory->IncRefCount();
        if (NiShaderFactory::GetInstance() == nullptr)
        {
            NiShaderFactory::SetInstance(ms_pkFactory);
        }
    }
    return ms_pkFactory;
}

void NiD3DShaderFactory::Destroy()
{
    NiD3DShaderFactory* factory = ms_pkFactory;
    if (factory == nullptr)
    {
        return;
    }
    if (NiShaderFactory::GetInstance() == factory)
    {
        NiShaderFactory::SetInstance(nullptr);
    }
    ms_pkFactory = nullptr;
    factory->DecRefCount();
}

NiD3DShaderFactory::~NiD3DShaderFactory()
{
    {
        LockGuard guard(m_kFactoryLock);
        for (auto& bucket : m_kShaders)
        {
            bucket.clear();
        }
    }
    RemoveAllLibraries();
    m_pkRenderer = nullptr;
    if (ms_pkFactory == this)
    {
        ms_pkFactory = nullptr;
    }
}

const char* NiD3DShaderFactory::GetShaderCompilerVersionName(uint32_t version)
{
    switch (version)
    {
    case 1310:
        return "VS 7.1";
    case 1400:
        return "VS 8.0";
    default:
        return "Unknown version";
    }
}

void NiD3DShaderFactory::MakeKey(const char* name, int32_t implementation, char* key)
{
    std::snprintf(key, kMaxKey + 1, "%s%d", name, implementation);
}

// ---------------------------------------------------------------------------------------------
// Shader cache

NiD3DShaderFactory::ShaderItem* NiD3DShaderFactory::FindShaderItem(const char* key)
{
    for (ShaderItem& item : m_kShaders[Bucket(key, kShaderBuckets)])
    {
        if (item.m_kKey == key)
        {
            return &item;
        }
    }
    return nullptr;
}

NiShader* NiD3DShaderFactory::FindShader(const char* name, uint32_t implementation)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    char key[kMaxKey + 1];
    MakeKey(name, static_cast<int32_t>(implementation), key);
    LockGuard guard(m_kFactoryLock);
    const ShaderItem* item = FindShaderItem(key);
    return item != nullptr ? item->m_pkShader : nullptr;
}

void NiD3DShaderFactory::InsertShader(NiShader* shader, uint32_t implementation)
{
    if (shader == nullptr)
    {
        return;
    }
    const char* name = shader->GetName().Exists() ? static_cast<const char*>(shader->GetName()) : "";
    char key[kMaxKey + 1];
    MakeKey(name, static_cast<int32_t>(implementation), key);
    LockGuard guard(m_kFactoryLock);
    if (ShaderItem* item = FindShaderItem(key))
    {
        item->m_pkShader = shader;
        return;
    }
    m_kShaders[Bucket(key, kShaderBuckets)].push_front(ShaderItem{key, shader});
}

void NiD3DShaderFactory::RemoveShader(const char* name, uint32_t implementation)
{
    if (name == nullptr)
    {
        return;
    }
    char key[kMaxKey + 1];
    MakeKey(name, static_cast<int32_t>(implementation), key);
    LockGuard guard(m_kFactoryLock);
    auto& bucket = m_kShaders[Bucket(key, kShaderBuckets)];
    bucket.remove_if([&](const ShaderItem& item) { return item.m_kKey == key; });
}

void NiD3DShaderFactory::RemoveAllShaders()
{
    LockGuard guard(m_kFactoryLock);
    for (auto& bucket : m_kShaders)
    {
        bucket.clear();
    }
}

uint32_t NiD3DShaderFactory::GetShaderCount() const
{
    LockGuard guard(m_kFactoryLock);
    uint32_t count = 0;
    for (const auto& bucket : m_kShaders)
    {
        count += static_cast<uint32_t>(bucket.size());
    }
    return count;
}

bool NiD3DShaderFactory::IsDefaultImplementation(NiShader* shader)
{
    auto* d3dShader = dynamic_cast<NiD3DShaderInterface*>(shader);
    return d3dShader != nullptr && d3dShader->IsDefaultImplementation();
}

NiShader* NiD3DShaderFactory::RetrieveShader(const char* name, uint32_t implementation, bool reportFailure)
{
    if (m_pkRenderer == nullptr)
    {
        if (ms_pfnDebugOutput != nullptr)
        {
            ms_pfnDebugOutput("Attempting to RetrieveShader w/out a valid renderer!\n");
        }
        return nullptr;
    }
    if (name == nullptr || name[0] == '\0')
    {
        NiShaderFactory::ReportError(1, false, "Attempting to RetrieveShader w/out a valid name!\n");
        return nullptr;
    }
    LockGuard factoryGuard(m_kFactoryLock);
    NiShader* shader = FindShader(name, implementation);
    if (shader != nullptr)
    {
        return shader;
    }
    {
        LockGuard searchGuard(m_kSearchLock);
        NiShaderLibrary* library = GetFirstLibrary();
        // Another thread may have made it while this one waited.
        shader = FindShader(name, implementation);
        while (shader == nullptr && library != nullptr)
        {
            shader = library->GetShader(m_pkRenderer, name, implementation);
            if (shader == nullptr)
            {
                library = GetNextLibrary();
            }
        }
        if (shader != nullptr && FindShader(name, implementation) != shader)
        {
            InsertShader(shader, implementation);
            if (auto* d3dShader = dynamic_cast<NiD3DShaderInterface*>(shader))
            {
                m_pkRenderer->RegisterD3DShader(d3dShader);
                d3dShader->SetD3DRenderer(m_pkRenderer);
            }
        }
    }
    if (reportFailure && shader == nullptr)
    {
        NiShaderFactory::ReportError(1, false, "Failed to find shader %s, Implementation %d\n", name,
                                     static_cast<int32_t>(implementation));
    }
    return shader;
}

bool NiD3DShaderFactory::ReleaseShader(const char* name, uint32_t implementation)
{
    if (name == nullptr || name[0] == '\0')
    {
        return false;
    }
    if (FindShader(name, implementation) == nullptr)
    {
        NiShader* fallback = FindShader(name, static_cast<uint32_t>(-1));
        if (fallback == nullptr || fallback->GetImplementation() != implementation)
        {
            return false;
        }
    }
    // Factory lock before search lock, as RetrieveShader takes them.
    LockGuard factoryGuard(m_kFactoryLock);
    LockGuard searchGuard(m_kSearchLock);
    for (NiShaderLibrary* library = GetFirstLibrary(); library != nullptr; library = GetNextLibrary())
    {
        if (library->ReleaseShader(name, implementation))
        {
            return true;
        }
    }
    return false;
}

bool NiD3DShaderFactory::ReleaseShader(NiShader* shader)
{
    if (shader == nullptr || !shader->GetName().Exists())
    {
        return false;
    }
    const char* name = shader->GetName();
    if (FindShader(name, shader->GetImplementation()) != shader &&
        FindShader(name, static_cast<uint32_t>(-1)) != shader)
    {
        return false;
    }
    // Factory lock before search lock, as RetrieveShader takes them.
    LockGuard factoryGuard(m_kFactoryLock);
    LockGuard searchGuard(m_kSearchLock);
    for (NiShaderLibrary* library = GetFirstLibrary(); library != nullptr; library = GetNextLibrary())
    {
        if (library->ReleaseShader(shader))
        {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Libraries

NiD3DShaderFactory::LibraryItem* NiD3DShaderFactory::FindLibraryItem(const char* name, uint32_t* bucket,
                                                                     LibraryChain::iterator* at)
{
    const uint32_t index = Bucket(name, kLibraryBuckets);
    LibraryChain& chain = m_kLibraries[index];
    for (auto it = chain.begin(); it != chain.end(); ++it)
    {
        if (std::strcmp(it->m_pcName, name) == 0)
        {
            if (bucket != nullptr)
            {
                *bucket = index;
            }
            if (at != nullptr)
            {
                *at = it;
            }
            return &*it;
        }
    }
    return nullptr;
}

void NiD3DShaderFactory::InsertLibrary(NiShaderLibrary* library)
{
    if (library == nullptr || library->GetName() == nullptr)
    {
        return;
    }
    LockGuard guard(m_kFactoryLock);
    library->IncRefCount();
    if (LibraryItem* item = FindLibraryItem(library->GetName(), nullptr, nullptr))
    {
        NiShaderLibrary* old = item->m_pkLibrary;
        item->m_pcName = library->GetName();
        item->m_pkLibrary = library;
        old->DecRefCount();
        return;
    }
    m_kLibraries[Bucket(library->GetName(), kLibraryBuckets)].push_front(
        LibraryItem{library->GetName(), library});
}

NiShaderLibrary* NiD3DShaderFactory::FindLibrary(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    LockGuard guard(m_kFactoryLock);
    const LibraryItem* item = FindLibraryItem(name, nullptr, nullptr);
    return item != nullptr ? item->m_pkLibrary : nullptr;
}

void NiD3DShaderFactory::RemoveLibrary(const char* name)
{
    LockGuard guard(m_kFactoryLock);
    m_bCursorValid = false;
    if (name == nullptr)
    {
        return;
    }
    uint32_t bucket = 0;
    LibraryChain::iterator at;
    LibraryItem* item = FindLibraryItem(name, &bucket, &at);
    if (item == nullptr)
    {
        return;
    }
    // A library someone else still holds stays registered: the map's is the only reference.
    NiShaderLibrary* library = item->m_pkLibrary;
    if (library->GetRefCount() == 1)
    {
        m_kLibraries[bucket].erase(at);
        library->DecRefCount();
    }
}

void NiD3DShaderFactory::RemoveAllLibraries()
{
    LockGuard guard(m_kFactoryLock);
    std::vector<NiShaderLibrary*> libraries;
    for (LibraryChain& chain : m_kLibraries)
    {
        for (const LibraryItem& item : chain)
        {
            libraries.push_back(item.m_pkLibrary);
        }
        chain.clear();
    }
    m_bCursorValid = false;
    for (NiShaderLibrary* library : libraries)
    {
        library->DecRefCount();
    }
}

uint32_t NiD3DShaderFactory::GetLibraryCount() const
{
    LockGuard guard(m_kFactoryLock);
    uint32_t count = 0;
    for (const LibraryChain& chain : m_kLibraries)
    {
        count += static_cast<uint32_t>(chain.size());
    }
    return count;
}

void NiD3DShaderFactory::AdvanceCursor()
{
    while (m_bCursorValid && m_kCursor == m_kLibraries[m_uiCursorBucket].end())
    {
        if (++m_uiCursorBucket >= kLibraryBuckets)
        {
            m_bCursorValid = false;
            return;
        }
        m_kCursor = m_kLibraries[m_uiCursorBucket].begin();
    }
}

NiShaderLibrary* NiD3DShaderFactory::GetFirstLibrary()
{
    LockGuard guard(m_kFactoryLock);
    m_bCursorValid = true;
    m_uiCursorBucket = 0;
    m_kCursor = m_kLibraries[0].begin();
    AdvanceCursor();
    return GetNextLibrary();
}

NiShaderLibrary* NiD3DShaderFactory::GetNextLibrary()
{
    LockGuard guard(m_kFactoryLock);
    if (!m_bCursorValid)
    {
        return nullptr;
    }
    NiShaderLibrary* library = m_kCursor->m_pkLibrary;
    ++m_kCursor;
    AdvanceCursor();
    return library;
}

// ---------------------------------------------------------------------------------------------
// Program directories

const char* NiD3DShaderFactory::GetFirstProgramDirectory(void*& position)
{
    NiD3DProgramFactory* programs = NiD3DProgramFactory::GetInstance();
    position = nullptr;
    return programs != nullptr ? programs->GetFirstProgramDirectory(position) : nullptr;
}

const char* NiD3DShaderFactory::GetNextProgramDirectory(void*& position)
{
    NiD3DProgramFactory* programs = NiD3DProgramFactory::GetInstance();
    return programs != nullptr ? programs->GetNextProgramDirectory(position) : nullptr;
}

void NiD3DShaderFactory::AddProgramDirectory(const char* directory)
{
    if (NiD3DProgramFactory* programs = NiD3DProgramFactory::GetInstance())
    {
        programs->AddProgramDirectory(directory);
    }
}

void NiD3DShaderFactory::RemoveProgramDirectory(const char* directory)
{
    if (NiD3DProgramFactory* programs = NiD3DProgramFactory::GetInstance())
    {
        programs->RemoveProgramDirectory(directory);
    }
}

void NiD3DShaderFactory::RemoveAllProgramDirectories()
{
    if (NiD3DProgramFactory* programs = NiD3DProgramFactory::GetInstance())
    {
        programs->RemoveAllProgramDirectories();
    }
}

// ---------------------------------------------------------------------------------------------
// Renderer and resets

void NiD3DShaderFactory::TakeOverFromCurrentFactory()
{
    NiShaderFactory* current = NiShaderFactory::GetInstance();
    if (current == this)
    {
        return;
    }
    ClassCreateCallback classCreate = nullptr;
    RunParserCallback runParser = nullptr;
    ErrorCallback error = nullptr;
    std::vector<NiShaderLibraryPtr> libraries;
    NiShaderFactoryPtr keep = current;
    if (current != nullptr)
    {
        classCreate = NiShaderFactory::GetClassCreationCallback();
        runParser = NiShaderFactory::GetRunParserCallback();
        error = NiShaderFactory::GetErrorCallback();
        if (classCreate == current->GetDefaultClassCreateCallback())
        {
            classCreate = nullptr;
        }
        if (runParser == current->GetDefaultRunParserCallback())
        {
            runParser = nullptr;
        }
        if (error == current->GetDefaultErrorCallback())
        {
            error = nullptr;
        }
        for (NiShaderLibrary* library = current->GetFirstLibrary(); library != nullptr;
             library = current->GetNextLibrary())
        {
            libraries.emplace_back(library);
        }
        current->RemoveAllLibraries();
    }
    NiShaderFactory::SetInstance(this);
    if (classCreate != nullptr)
    {
        NiShaderFactory::SetClassCreationCallback(classCreate);
    }
    if (runParser != nullptr)
    {
        NiShaderFactory::SetRunParserCallback(runParser);
    }
    if (error != nullptr)
    {
        NiShaderFactory::SetErrorCallback(error);
    }
    for (const NiShaderLibraryPtr& library : libraries)
    {
        InsertLibrary(library);
    }
}

void NiD3DShaderFactory::SetRenderer(NiDX9Renderer* renderer)
{
    // Letting go of a renderer (its destruction) takes nothing over.
    if (renderer != nullptr && NiShaderFactory::GetInstance() != this)
    {
        TakeOverFromCurrentFactory();
    }
    if (renderer == m_pkRenderer)
    {
        return;
    }
    m_pkRenderer = renderer;
    LockGuard guard(m_kFactoryLock);
    for (NiShaderLibrary* library = GetFirstLibrary(); library != nullptr; library = GetNextLibrary())
    {
        if (auto* d3dLibrary = dynamic_cast<NiD3DShaderLibrary*>(library))
        {
            d3dLibrary->SetRenderer(renderer);
        }
    }
}

void NiD3DShaderFactory::PurgeAllShaderRendererData()
{
    if (m_pkRenderer != nullptr)
    {
        m_pkRenderer->ReleaseAllD3DShaders();
    }
}

void NiD3DShaderFactory::RestoreAllShaderRendererData()
{
    if (m_pkRenderer == nullptr)
    {
        return;
    }
    LockGuard guard(m_kFactoryLock);
    for (auto& bucket : m_kShaders)
    {
        for (ShaderItem& item : bucket)
        {
            auto* shader = dynamic_cast<NiD3DShaderInterface*>(item.m_pkShader);
            if (shader == nullptr || shader->IsInitialized())
            {
                continue;
            }
            shader->SetD3DRenderer(m_pkRenderer);
            shader->RecreateRendererData();
            m_pkRenderer->RegisterD3DShader(shader);
        }
    }
}

// ---------------------------------------------------------------------------------------------

namespace
{
uint32_t s_versions[3] = {0, 0, 0};

int VersionSlot(const char* key)
{
    if (key == nullptr)
    {
        return -1;
    }
    if (strcasecmp(key, "PSVERSION") == 0)
    {
        return 0;
    }
    if (strcasecmp(key, "VSVERSION") == 0)
    {
        return 1;
    }
    if (strcasecmp(key, "USERVERSION") == 0)
    {
        return 2;
    }
    return -1;
}
} // namespace

void NiD3DShaderLibraryVersion::SetVersion(const char* key, uint32_t version)
{
    const int slot = VersionSlot(key);
    if (slot >= 0)
    {
        s_versions[slot] = version;
    }
}

uint32_t NiD3DShaderLibraryVersion::GetVersion(const char* key)
{
    const int slot = VersionSlot(key);
    return slot >= 0 ? s_versions[slot] : 0x7FFFFFFFu;
}
