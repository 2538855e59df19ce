// The shader factory base: the current instance, neutral look-ups, the library callbacks, the
// bounded error reports and the global shader constants.
#include "engine/core/NiShaderFactory.h"

#include "engine/core/NiGlobalConstantEntry.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiShaderLibrary.h"

#include <cstdarg>
#include <cstdio>

namespace
{
NiShaderFactory* s_instance = nullptr;
constexpr const char* kParserTargetDirectory = "Data\\Shaders";
} // namespace

NiShaderFactory::NiShaderFactory() : m_kGlobalConstants(kGlobalConstantBuckets) {}

NiShaderFactory::~NiShaderFactory()
{
    // Shaders and libraries live in the derived factory's tables, which its own destructor has
    // emptied by now; another factory that is current keeps its own.
    NiTMapIterator position = m_kGlobalConstants.GetFirstPos();
    while (position != nullptr)
    {
        const char* key;
        NiGlobalConstantEntry* entry;
        m_kGlobalConstants.GetNext(position, key, entry);
        entry->DecRefCount();
    }
    m_kGlobalConstants.RemoveAll();
    if (s_instance == this)
    {
        s_instance = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Neutral answers of the base

NiShader* NiShaderFactory::RetrieveShader(const char* /*name*/, uint32_t /*implementation*/,
                                          bool /*reportFailure*/)
{
    return nullptr;
}

NiShader* NiShaderFactory::FindShader(const char* /*name*/, uint32_t /*implementation*/)
{
    return nullptr;
}

bool NiShaderFactory::ReleaseShader(NiShader* /*shader*/)
{
    return false;
}

bool NiShaderFactory::ReleaseShader(const char* /*name*/, uint32_t /*implementation*/)
{
    return false;
}

void NiShaderFactory::InsertShader(NiShader* /*shader*/, uint32_t /*implementation*/) {}

void NiShaderFactory::RemoveShader(const char* /*name*/, uint32_t /*implementation*/) {}

void NiShaderFactory::RemoveAllShaders() {}

bool NiShaderFactory::IsDefaultImplementation(NiShader* /*shader*/)
{
    return false;
}

void NiShaderFactory::InsertLibrary(NiShaderLibrary* /*library*/) {}

NiShaderLibrary* NiShaderFactory::FindLibrary(const char* /*name*/)
{
    return nullptr;
}

void NiShaderFactory::RemoveLibrary(const char* /*name*/) {}

void NiShaderFactory::RemoveAllLibraries() {}

NiShaderLibrary* NiShaderFactory::GetFirstLibrary()
{
    return nullptr;
}

NiShaderLibrary* NiShaderFactory::GetNextLibrary()
{
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The current factory

NiShaderFactory* NiShaderFactory::GetInstance()
{
    return s_instance;
}

void NiShaderFactory::SetInstance(NiShaderFactory* factory)
{
    s_instance = factory;
}

void NiShaderFactory::Shutdown()
{
    NiShaderFactory* factory = s_instance;
    s_instance = nullptr;
    if (factory != nullptr)
    {
        // A factory nobody holds is destroyed here; a holder keeps its own reference.
        NiShaderFactoryPtr last = factory;
    }
}

void NiShaderFactory::RemoveAllCurrentShaders()
{
    if (s_instance != nullptr)
    {
        s_instance->RemoveAllShaders();
    }
}

void NiShaderFactory::RemoveAllCurrentLibraries()
{
    if (s_instance != nullptr)
    {
        s_instance->RemoveAllLibraries();
    }
}

void NiShaderFactory::RemoveLibrary(NiShaderLibrary* library)
{
    if (s_instance != nullptr && library != nullptr)
    {
        s_instance->RemoveLibrary(library->GetName());
    }
}

void NiShaderFactory::RegisterLibrary(NiShaderLibrary* library)
{
    if (s_instance == nullptr || library == nullptr)
    {
        return;
    }
    const NiShaderLibraryPtr previous = s_instance->FindLibrary(library->GetName());
    s_instance->InsertLibrary(library);
}

// ---------------------------------------------------------------------------------------------
// Callbacks

bool NiShaderFactory::SetClassCreationCallback(ClassCreateCallback callback)
{
    if (s_instance == nullptr)
    {
        return false;
    }
    s_instance->m_pfnClassCreate = callback;
    return true;
}

bool NiShaderFactory::SetRunParserCallback(RunParserCallback callback)
{
    if (s_instance == nullptr)
    {
        return false;
    }
    s_instance->m_pfnRunParser = callback;
    return true;
}

bool NiShaderFactory::SetErrorCallback(ErrorCallback callback)
{
    if (s_instance == nullptr)
    {
        return false;
    }
    s_instance->m_pfnError = callback;
    return true;
}

NiShaderFactory::ClassCreateCallback NiShaderFactory::GetClassCreationCallback()
{
    return s_instance != nullptr ? s_instance->m_pfnClassCreate : nullptr;
}

NiShaderFactory::RunParserCallback NiShaderFactory::GetRunParserCallback()
{
    return s_instance != nullptr ? s_instance->m_pfnRunParser : nullptr;
}

NiShaderFactory::ErrorCallback NiShaderFactory::GetErrorCallback()
{
    return s_instance != nullptr ? s_instance->m_pfnError : nullptr;
}

bool NiShaderFactory::LoadAndRegisterShaderLibrary(const char* libraryFile, const char* const directories[2])
{
    NiShaderFactory* factory = s_instance;
    if (factory == nullptr)
    {
        return false;
    }
    if (factory->m_pfnClassCreate == nullptr)
    {
        ReportError(1, true, "LoadAndRegisterShaderLibrary: No valid ClassCreate call\n");
        return false;
    }
    NiShaderLibrary* library = nullptr;
    const bool created =
        factory->m_pfnClassCreate(libraryFile, NiRenderer::GetRenderer(),
                                  static_cast<int>(kLibraryDirectoryCount), directories, true, library);
    // Held here so that a library no factory keeps (the callback failed, or the factory takes
    // none) is released rather than leaked.
    const NiShaderLibraryPtr made = library;
    if (created && library != nullptr)
    {
        factory->InsertLibrary(library);
    }
    return created;
}

uint32_t NiShaderFactory::RunParser(const char* directory)
{
    NiShaderFactory* factory = s_instance;
    if (factory == nullptr)
    {
        return 0;
    }
    if (factory->m_pfnRunParser == nullptr)
    {
        ReportError(1, true, "LoadAndRegisterShaderLibrary: No valid RunParser call\n");
        return 0;
    }
    return factory->m_pfnRunParser(directory, NiRenderer::GetRenderer(), kParserTargetDirectory, true);
}

void NiShaderFactory::ReportError(uint32_t code, bool recoverable, const char* format, ...)
{
    if (s_instance == nullptr)
    {
        return;
    }
    char text[kErrorBufferSize];
    va_list args;
    va_start(args, format);
    // vsnprintf stops at the buffer: a long text is cut, never written past the end.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (s_instance->m_pfnError != nullptr)
    {
        s_instance->m_pfnError(text, code, recoverable);
    }
}

// ---------------------------------------------------------------------------------------------
// Global shader constants

bool NiShaderFactory::RegisterGlobalShaderConstant(const NiFixedString& name, uint32_t type,
                                                   uint32_t dataSize, const void* initialData)
{
    if (s_instance == nullptr || !name.Exists())
    {
        return false;
    }
    NiGlobalConstantEntry* entry = nullptr;
    if (s_instance->m_kGlobalConstants.GetAt(name, entry))
    {
        if (entry->GetType() != type)
        {
            return false;
        }
        entry->AddRegistration();
        return true;
    }
    entry = new NiGlobalConstantEntry(name, type, dataSize, initialData);
    entry->IncRefCount();
    if (!s_instance->m_kGlobalConstants.SetAt(entry->GetKey(), entry))
    {
        entry->DecRefCount();
        return false;
    }
    return true;
}

bool NiShaderFactory::ReleaseGlobalShaderConstant(const NiFixedString& name)
{
    if (s_instance == nullptr || !name.Exists())
    {
        return false;
    }
    NiGlobalConstantEntry* entry = nullptr;
    if (!s_instance->m_kGlobalConstants.GetAt(name, entry))
    {
        return false;
    }
    // Counted by registrations, not by references: a shader that holds the entry keeps it
    // alive, but never keeps a released name in the map.
    if (entry->RemoveRegistration() == 0)
    {
        s_instance->m_kGlobalConstants.RemoveAt(name);
        entry->DecRefCount();
    }
    return true;
}

bool NiShaderFactory::RetrieveGlobalShaderConstant(const NiFixedString& name, uint32_t& dataSize,
                                                   const void*& data)
{
    NiGlobalConstantEntry* entry = GetGlobalShaderConstantEntry(name);
    if (entry == nullptr)
    {
        return false;
    }
    dataSize = entry->GetDataSize();
    data = entry->GetDataSource();
    return true;
}

bool NiShaderFactory::UpdateGlobalShaderConstant(const NiFixedString& name, uint32_t dataSize,
                                                 const void* data)
{
    NiGlobalConstantEntry* entry = GetGlobalShaderConstantEntry(name);
    if (entry == nullptr)
    {
        return false;
    }
    entry->SetData(dataSize, data);
    return true;
}

NiGlobalConstantEntry* NiShaderFactory::GetGlobalShaderConstantEntry(const NiFixedString& name)
{
    NiGlobalConstantEntry* entry = nullptr;
    if (s_instance == nullptr || !name.Exists() || !s_instance->m_kGlobalConstants.GetAt(name, entry))
    {
        return nullptr;
    }
    return entry;
}

NiTMapIterator NiShaderFactory::GetFirstGlobalShaderConstant()
{
    return s_instance != nullptr ? s_instance->m_kGlobalConstants.GetFirstPos() : nullptr;
}

void NiShaderFactory::GetNextGlobalShaderConstant(NiTMapIterator& position, NiFixedString& name)
{
    if (s_instance == nullptr || position == nullptr)
    {
        position = nullptr;
        name = "";
        return;
    }
    const char* key;
    NiGlobalConstantEntry* entry;
    s_instance->m_kGlobalConstants.GetNext(position, key, entry);
    name = entry->GetKey();
}
