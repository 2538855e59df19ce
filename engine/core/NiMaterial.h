// Base of the materials a geometry draws with. Only the name and counting are here; the material
// registry, shader selection and the standard material build on it.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

class NiMaterial : public NiRefObject
{
public:
    explicit NiMaterial(const NiFixedString& name) : m_kName(name) {}

    const NiFixedString& GetName() const { return m_kName; }

private:
    NiFixedString m_kName;
};

NiSmartPointer(NiMaterial);

// The renderer's initial default material: a material named "NiStandardMaterial" until the
// material framework supplies the real one.
NiMaterial* NiCreateStandardMaterial();
