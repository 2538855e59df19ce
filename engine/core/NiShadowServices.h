// What lights and shadow generators ask of the shadow system, whose manager, shadow maps and
// techniques belong to the scene library above this layer: the scene library installs the
// implementation when it is set up. Until then every call answers as when no shadow manager
// exists (false, null or nothing), which the shadow manager's own calls also do without it.
#pragma once

#include "core/static/ServiceSlot.h"
#include "engine/core/NiTPointerList.h"

#include <cstdint>

class NiFixedString;
class NiShadowGenerator;
class NiShadowMap;
class NiShadowTechnique;

class NiShadowServices
{
public:
    // The shadow manager's generator lists and map pool.
    virtual bool HasShadowManager() const = 0;
    virtual bool AddShadowGenerator(NiShadowGenerator* generator) = 0;
    virtual void RemoveShadowGenerator(NiShadowGenerator* generator) = 0;
    virtual bool ActivateShadowGenerator(NiShadowGenerator* generator) = 0;
    virtual bool DeactivateShadowGenerator(NiShadowGenerator* generator) = 0;
    virtual void RemoveFromFreePool(NiShadowMap* map, NiTListIterator poolEntry) = 0;
    virtual void ReturnToFreePool(NiShadowMap* map) = 0;
    // The active technique of that name, else the first active one; null when none is active.
    virtual NiShadowTechnique* FindActiveShadowTechnique(const NiFixedString& name) = 0;

    // A shadow map's render flag and owner.
    virtual void MarkRenderNeeded(NiShadowMap* map) = 0;
    virtual bool IsRenderNeeded(const NiShadowMap* map) const = 0;
    virtual void SetClickGenerator(NiShadowMap* map, NiShadowGenerator* generator) = 0;

    // A technique's name and default depth bias.
    virtual const NiFixedString& GetTechniqueName(const NiShadowTechnique* technique) const = 0;
    virtual float GetDefaultDepthBias(const NiShadowTechnique* technique, uint32_t lightIndex,
                                      bool renderBackfaces) const = 0;

protected:
    ~NiShadowServices() = default;
};

// The installed services (`GetService<NiShadowServices>()`), or ones that answer as without a
// shadow manager.
template <> NiShadowServices& DefaultService<NiShadowServices>();
