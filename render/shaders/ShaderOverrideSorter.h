// The Corvel override accumulator: draws every visible geometry of a pass with one override
// shader as its only material, publishing the geometry's own shader in `OverriddenShaderSlot`,
// and gives the geometry back its previously active material alone. The shadow-map generator
// draws its casters through it. (The world viewer's depth pre-pass sorter keeps the other
// materials and publishes nothing, so it is a class of its own.)
#pragma once

#include "engine/core/NiAccumulator.h"
#include "engine/core/NiMaterial.h"

class NiShader;

class ShaderOverrideSorter : public NiAccumulator
{
    NiDeclareRTTI;

public:
    ShaderOverrideSorter() = default;
    ~ShaderOverrideSorter() override;

    // Wraps the shader in the engine's single-shader material of its name; none clears it.
    void SetOverrideShader(NiShader* shader);
    NiMaterial* GetOverrideMaterial() const { return m_spOverrideMaterial; }

    void RegisterObjectArray(NiVisibleArray& visibleSet) override;

private:
    NiMaterialPtr m_spOverrideMaterial;
};

NiSmartPointer(ShaderOverrideSorter);
