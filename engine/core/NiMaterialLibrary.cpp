// The material library base and the process-wide list of libraries.
#include "engine/core/NiMaterialLibrary.h"

#include "engine/core/NiMaterial.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Never destroyed: a library held by another static may be released after this file's
// statics are gone, at process exit.
std::vector<NiMaterialLibrary*>& Libraries()
{
    static auto* libraries = new std::vector<NiMaterialLibrary*>();
    return *libraries;
}
} // namespace

NiMaterialLibrary::NiMaterialLibrary(const NiFixedString& name) : m_kName(name)
{
    Libraries().push_back(this);
}

NiMaterialLibrary::~NiMaterialLibrary()
{
    auto& list = Libraries();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

NiMaterial* NiMaterialLibrary::CreateMaterial(const NiFixedString& /*name*/)
{
    return nullptr;
}

const char* NiMaterialLibrary::GetMaterialName(uint32_t /*index*/)
{
    return nullptr;
}

uint32_t NiMaterialLibrary::GetMaterialCount() const
{
    return 0;
}

NiShaderDescBase* NiMaterialLibrary::GetFirstMaterialDesc()
{
    return nullptr;
}

NiShaderDescBase* NiMaterialLibrary::GetNextMaterialDesc()
{
    return nullptr;
}

NiMaterial* NiMaterialLibrary::CreateMaterialByName(const NiFixedString& name)
{
    if (!name.Exists() || name.GetLength() == 0)
    {
        return nullptr;
    }
    if (NiMaterial* registered = NiMaterial::GetMaterial(name))
    {
        return registered;
    }
    for (NiMaterialLibrary* library : Libraries())
    {
        for (uint32_t i = 0; i < library->GetMaterialCount(); ++i)
        {
            const char* listed = library->GetMaterialName(i);
            if (listed != nullptr &&
                (listed == static_cast<const char*>(name) || std::strcmp(listed, name) == 0))
            {
                return library->CreateMaterial(name);
            }
        }
    }
    return nullptr;
}

NiMaterialLibrary* NiMaterialLibrary::GetMaterialLibrary(const NiFixedString& name)
{
    for (NiMaterialLibrary* library : Libraries())
    {
        if (library->m_kName == name)
        {
            return library;
        }
    }
    return nullptr;
}

uint32_t NiMaterialLibrary::GetMaterialLibraryCount()
{
    return static_cast<uint32_t>(Libraries().size());
}

NiMaterialLibrary* NiMaterialLibrary::GetMaterialLibrary(uint32_t index)
{
    return index < Libraries().size() ? Libraries()[index] : nullptr;
}

void NiMaterialLibrary::ClearLibraryList()
{
    Libraries().clear();
}
