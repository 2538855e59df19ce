// Named material and the process-wide registry of materials by name. Geometry refers to its
// materials through material instances and finds materials named in scene files here.
// Stand-in: only the name and the registry exist so far; shader selection comes with the
// material framework.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

class NiMaterial : public NiRefObject
{
public:
    // Enters the material in the registry under its name, replacing an entry of that name.
    explicit NiMaterial(const NiFixedString& name);
    // Removes the registry entry of its name, whichever material it points to.
    ~NiMaterial() override;

    const NiFixedString& GetName() const { return m_kName; }

    // The registered material of that name, or null.
    static NiMaterial* GetMaterial(const NiFixedString& name);

private:
    NiFixedString m_kName;
};

NiSmartPointer(NiMaterial);

// The renderer's initial default material: a material named "NiStandardMaterial" until the
// material framework supplies the real one.
NiMaterial* NiCreateStandardMaterial();
