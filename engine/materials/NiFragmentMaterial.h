// The generated-shader material over a fragment node library. Stand-in until the fragment
// material exists: it keeps its library and its working directory, and answers no shader
// (geometry drawn with it gets none, as with a material whose programs failed).
#pragma once

#include "engine/core/NiMaterial.h"
#include "engine/materials/NiFragmentNodeLibrary.h"

class NiGPUProgramCache;

class NiFragmentMaterial : public NiMaterial
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    NiFragmentMaterial(NiFragmentNodeLibrary* library, const NiFixedString& name);
    ~NiFragmentMaterial() override;

    bool IsShaderCurrent(NiShader* shader, NiGeometry* geometry, NiSkinInstance* skin,
                         NiPropertyState* propertyState, NiDynamicEffectState* effectState,
                         uint32_t extraData) override;
    NiShader* GetCurrentShader(NiGeometry* geometry, NiSkinInstance* skin, NiPropertyState* propertyState,
                               NiDynamicEffectState* effectState, uint32_t extraData) override;
    void UnloadShaders() override {}
    void SetWorkingDirectory(const char* path) override;

    NiFragmentNodeLibrary* GetNodeLibrary() const { return m_spLibrary; }
    const NiFixedString& GetWorkingDirectory() const { return m_kWorkingDirectory; }
    // Whether a type record is this class or derives from it.
    static bool IsFragmentMaterial(const NiMaterial* material);

private:
    NiFragmentNodeLibraryPtr m_spLibrary;
    NiFixedString m_kWorkingDirectory;
};
