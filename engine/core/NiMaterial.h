// Named material and the process-wide registry of materials by name. A geometry asks its
// active material, through a material instance, for the shader that draws it.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiShaderDeclaration.h"

#include <cstdint>

class NiDynamicEffectState;
class NiGeometry;
class NiPropertyState;
class NiShader;
class NiSkinInstance;

class NiMaterial : public NiRefObject
{
public:
    static const NiRTTI ms_RTTI;
    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }

    // Enters the material in the registry under its name, replacing an entry of that name.
    explicit NiMaterial(const NiFixedString& name);
    // Removes the first registry entry of its name, whichever material it points to.
    ~NiMaterial() override;

    virtual bool IsShaderCurrent(NiShader* shader, NiGeometry* geometry, NiSkinInstance* skin,
                                 NiPropertyState* propertyState, NiDynamicEffectState* effectState,
                                 uint32_t extraData) = 0;
    virtual NiShader* GetCurrentShader(NiGeometry* geometry, NiSkinInstance* skin,
                                       NiPropertyState* propertyState, NiDynamicEffectState* effectState,
                                       uint32_t extraData) = 0;
    // What the material's shader needs of the geometry's vertices (`semantics` holds
    // NiShaderDeclaration::kMaxSemantics records); false when it states nothing, with
    // NiShaderDeclaration::kUseDefaults in the first record to ask for the default list. A
    // material without vertex needs of its own keeps this answer: nothing stated.
    virtual bool GetVertexInputSemantics(NiGeometry* geometry, uint32_t extraData,
                                         NiShaderDeclaration::SemanticDesc* semantics);
    virtual void UnloadShaders() = 0;
    virtual void SetWorkingDirectory(const char* path);

    const NiFixedString& GetName() const { return m_kName; }

    // The registered material of that name, or null.
    static NiMaterial* GetMaterial(const NiFixedString& name);
    // Walks the registry bucket by bucket; the position is opaque, null at the end.
    static void* GetFirstMaterial();
    static NiMaterial* GetNextMaterial(void*& position);
    static void UnloadShadersForAllMaterials();
    static void SetWorkingDirectoryForAllMaterials(const char* path);

    // Stores the path with standardised separators, made absolute against the current
    // directory when relative; a result of 260 characters or more leaves it empty.
    static void SetDefaultWorkingDirectory(const char* path);
    // Null when empty.
    static const char* GetDefaultWorkingDirectory();

    // Drops every registry entry (engine shutdown); the materials themselves stay alive.
    static void ClearRegistry();

private:
    NiFixedString m_kName;
};

NiSmartPointer(NiMaterial);

// The standard material comes from the material framework, a library above the core: it fills
// this slot when it starts. `create` makes a new standard material; `installProgramCaches` gives
// a standard material the current renderer's program caches and answers false for any other
// material. Null functions empty the slot.
using NiStandardMaterialCreateFunction = NiMaterial* (*)();
using NiStandardMaterialCachesFunction = bool (*)(NiMaterial* material);
void NiSetStandardMaterialFactory(NiStandardMaterialCreateFunction create,
                                  NiStandardMaterialCachesFunction installProgramCaches);

// The renderer's initial default material: the registered standard material; without the
// material framework, a material named "NiStandardMaterial" that draws nothing.
NiMaterial* NiCreateStandardMaterial();
// Gives a material built on the fragment framework (the standard material, the shadow and blur
// materials) the current renderer's program caches; false when the slot is empty, there is no
// renderer, or the material is of another kind.
bool NiInstallStandardMaterialProgramCaches(NiMaterial* material);
