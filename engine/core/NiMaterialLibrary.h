// Libraries that create materials on demand by name. Every living library stands in one
// process-wide list, asked in order when a scene file names a material nobody registered.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

class NiMaterial;
class NiShaderDescBase;

class NiMaterialLibrary : public NiRefObject
{
public:
    explicit NiMaterialLibrary(const NiFixedString& name);
    ~NiMaterialLibrary() override;

    virtual NiMaterial* CreateMaterial(const NiFixedString& name);
    virtual const char* GetMaterialName(uint32_t index);
    virtual uint32_t GetMaterialCount() const;
    // An enumeration of the descriptions of the materials offered; none in the base.
    virtual NiShaderDescBase* GetFirstMaterialDesc();
    virtual NiShaderDescBase* GetNextMaterialDesc();

    const NiFixedString& GetName() const { return m_kName; }

    // The registered material of that name, else one made by the first library that lists it.
    static NiMaterial* CreateMaterialByName(const NiFixedString& name);
    static NiMaterialLibrary* GetMaterialLibrary(const NiFixedString& name);
    static uint32_t GetMaterialLibraryCount();
    static NiMaterialLibrary* GetMaterialLibrary(uint32_t index);
    // Forgets every library (engine shutdown).
    static void ClearLibraryList();

private:
    NiFixedString m_kName;
};

NiSmartPointer(NiMaterialLibrary);
