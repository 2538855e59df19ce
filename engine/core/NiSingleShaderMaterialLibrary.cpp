// The engine's single-shader material library. The shader factory walks its libraries with a
// first/next position of its own, so every walk here starts again from the factory's first.
#include "engine/core/NiSingleShaderMaterialLibrary.h"

#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiShaderLibrary.h"
#include "engine/core/NiShaderLibraryInfo.h"
#include "engine/core/NiSingleShaderMaterial.h"

namespace
{
NiMaterialLibraryPtr s_library;

uint32_t ShaderCount(NiShaderLibrary* library)
{
    NiShaderLibraryInfo* info = library->GetShaderLibraryDesc();
    return info != nullptr ? info->GetShaderCount() : 0;
}

// The first library from `library` on (itself included) that holds a description, or null.
NiShaderLibrary* SkipEmpty(NiShaderFactory& factory, NiShaderLibrary* library)
{
    while (library != nullptr && ShaderCount(library) == 0)
    {
        library = factory.GetNextLibrary();
    }
    return library;
}
} // namespace

NiSingleShaderMaterialLibrary::NiSingleShaderMaterialLibrary() : NiMaterialLibrary(NiFixedString(kName)) {}

NiSingleShaderMaterialLibrary::~NiSingleShaderMaterialLibrary()
{
    m_pkCurrentLibrary = nullptr;
    m_uiCurrentIndex = 0;
}

NiMaterial* NiSingleShaderMaterialLibrary::CreateMaterial(const NiFixedString& name)
{
    return NiSingleShaderMaterial::Create(name);
}

uint32_t NiSingleShaderMaterialLibrary::GetMaterialCount() const
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    if (factory == nullptr)
    {
        return 0;
    }
    uint32_t count = 0;
    for (NiShaderLibrary* library = factory->GetFirstLibrary(); library != nullptr;
         library = factory->GetNextLibrary())
    {
        count += ShaderCount(library);
    }
    return count;
}

const char* NiSingleShaderMaterialLibrary::GetMaterialName(uint32_t index)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    if (factory == nullptr)
    {
        return nullptr;
    }
    for (NiShaderLibrary* library = factory->GetFirstLibrary(); library != nullptr;
         library = factory->GetNextLibrary())
    {
        const uint32_t count = ShaderCount(library);
        if (index < count)
        {
            return library->GetShaderLibraryDesc()->GetShaderName(index);
        }
        index -= count;
    }
    return nullptr;
}

NiShaderDescBase* NiSingleShaderMaterialLibrary::GetFirstMaterialDesc()
{
    m_pkCurrentLibrary = nullptr;
    m_uiCurrentIndex = 0;
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    if (factory == nullptr)
    {
        return nullptr;
    }
    m_pkCurrentLibrary = SkipEmpty(*factory, factory->GetFirstLibrary());
    if (m_pkCurrentLibrary == nullptr)
    {
        return nullptr;
    }
    return m_pkCurrentLibrary->GetShaderLibraryDesc()->GetShaderDesc(0u);
}

NiShaderDescBase* NiSingleShaderMaterialLibrary::GetNextMaterialDesc()
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    if (factory == nullptr || m_pkCurrentLibrary == nullptr)
    {
        return nullptr;
    }
    // Bring the factory's position to the current library first.
    NiShaderLibrary* library = factory->GetFirstLibrary();
    while (library != nullptr && library != m_pkCurrentLibrary)
    {
        library = factory->GetNextLibrary();
    }
    if (library == nullptr)
    {
        // The library left the factory since the enumeration began.
        m_pkCurrentLibrary = nullptr;
        return nullptr;
    }
    ++m_uiCurrentIndex;
    if (m_uiCurrentIndex < ShaderCount(library))
    {
        return library->GetShaderLibraryDesc()->GetShaderDesc(m_uiCurrentIndex);
    }
    m_uiCurrentIndex = 0;
    m_pkCurrentLibrary = SkipEmpty(*factory, factory->GetNextLibrary());
    if (m_pkCurrentLibrary == nullptr)
    {
        return nullptr;
    }
    return m_pkCurrentLibrary->GetShaderLibraryDesc()->GetShaderDesc(0u);
}

void NiSingleShaderMaterialLibrary::StaticStartup()
{
    s_library = new NiSingleShaderMaterialLibrary;
}

void NiSingleShaderMaterialLibrary::StaticShutdown()
{
    s_library = nullptr;
}

NiSingleShaderMaterialLibrary* NiSingleShaderMaterialLibrary::GetInstance()
{
    return static_cast<NiSingleShaderMaterialLibrary*>(static_cast<NiMaterialLibrary*>(s_library));
}
