// A sorter that draws every visible geometry at once with one shader in place of the
// geometry's own, then gives the geometry its own shader back. The world viewer uses it with
// the depth-only sprite shader for the depth pre-pass of the circle of transparency.
#pragma once

#include "engine/core/NiAccumulator.h"
#include "engine/core/NiShader.h"

class QMShaderOverrideSorter : public NiAccumulator
{
    NiDeclareRTTI;

public:
    QMShaderOverrideSorter() = default;
    ~QMShaderOverrideSorter() override;

    // Null draws the geometries with no active material.
    void SetOverrideShader(NiShader* shader) { m_spOverrideShader = shader; }
    NiShader* GetOverrideShader() const { return m_spOverrideShader; }

    // Draws in array order, without sorting or keeping anything.
    void RegisterObjectArray(NiVisibleArray& visibleSet) override;

private:
    NiShaderPtr m_spOverrideShader;
};

NiSmartPointer(QMShaderOverrideSorter);
