// What the shadow system needs of the shadow and blur materials, which belong to the material
// framework above this layer: the framework installs an implementation before the shadow
// manager starts.
#pragma once

#include "core/static/ServiceSlot.h"
#include "engine/core/NiMaterial.h"
#include "engine/core/NiPointer.h"

#include <cstdint>

class NiShadowMaterialServices
{
public:
    virtual ~NiShadowMaterialServices() = default;

    // Whether a registered material is one of the framework's generated-shader materials.
    virtual bool IsFragmentMaterial(const NiMaterial* material) const = 0;
    // A new shadow-write material on its own node library, by light index (0 directional,
    // 1 point, 2 spot); null when none can be made.
    virtual NiMaterial* CreateShadowWriteMaterial(uint32_t lightIndex) = 0;
    // A new variance-shadow blur material and its node library, with the current renderer's
    // program caches prepared for it; false when none can be made.
    virtual bool CreateVSMBlurMaterial(NiPointer<NiRefObject>& nodeLibrary, NiMaterialPtr& material) = 0;
};
// The services are `ServiceSlot<NiShadowMaterialServices>::GetInstalled()`: null when the
// framework installed none.
