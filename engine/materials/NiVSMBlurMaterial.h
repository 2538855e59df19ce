// The variance-shadow blur material, drawn on a screen-filling quad whose base map holds the
// texture to blur, with the builder of its node library. Stand-in until the material framework
// generates its programs.
#pragma once

#include "engine/materials/NiFragmentMaterial.h"

#include <initializer_list>

// A library of named fragment nodes without resources or code blocks, as the stand-in shadow and
// blur materials list their fragments.
NiFragmentNodeLibrary* NiCreateNamedFragmentLibrary(std::initializer_list<const char*> fragments);

// The stand-in materials' common base: a fragment material that describes no geometry, so it
// builds no shader (geometry drawn with it gets none).
class NiNamedFragmentMaterial : public NiFragmentMaterial
{
public:
    NiNamedFragmentMaterial(const NiFixedString& name, NiFragmentNodeLibrary* library)
        : NiFragmentMaterial(name, library, 0, 0, 0, false)
    {
    }
    bool GetVertexInputSemantics(NiGeometry*, uint32_t, NiShaderDeclaration::SemanticDesc*) override
    {
        return false;
    }
    bool GenerateDescriptor(NiGeometry*, NiSkinInstance*, NiPropertyState*, NiDynamicEffectState*,
                            NiFragmentDescriptor&) override
    {
        return false;
    }
    uint32_t GenerateRenderPasses(const NiFragmentDescriptor&, NiFragmentPassDescriptor*, uint32_t,
                                  uint32_t& passCount) override
    {
        passCount = 0;
        return 1;
    }
    uint32_t ValidatePrograms(NiGPUProgram*, NiGPUProgram*, NiGPUProgram*) override { return 1; }
    NiShader* CreateShader(const NiFragmentDescriptor&) override { return nullptr; }
    bool SetupShaderDeclaration(NiShader*, const NiFragmentDescriptor&, const NiFragmentPassDescriptor*,
                                uint32_t) override
    {
        return false;
    }
};

class NiVSMBlurMaterial : public NiNamedFragmentMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    explicit NiVSMBlurMaterial(NiFragmentNodeLibrary* library);
    static NiFragmentNodeLibrary* CreateMaterialNodeLibrary();
};
