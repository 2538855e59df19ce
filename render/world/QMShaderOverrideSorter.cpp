// The sorter that draws every visible geometry with one shader in place of its own.
#include "render/world/QMShaderOverrideSorter.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiVisibleArray.h"

NiImplementRTTI(QMShaderOverrideSorter, NiAccumulator);

QMShaderOverrideSorter::~QMShaderOverrideSorter() = default;

void QMShaderOverrideSorter::RegisterObjectArray(NiVisibleArray& visibleSet)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    const uint32_t count = visibleSet.GetCount();
    for (uint32_t index = 0; index < count; ++index)
    {
        NiGeometry& geometry = visibleSet.GetAt(index);
        // The geometry's own material goes back afterwards, not a new material made from its
        // shader: a shader without a name would get a new material on every frame.
        geometry.ComputeShaderFromMaterial();
        const NiMaterialPtr own = geometry.GetActiveMaterial();
        NiMaterial* const overrideMaterial = m_spOverrideShader != nullptr
                                                 ? NiSingleShaderMaterial::Create(m_spOverrideShader, true)
                                                 : nullptr;
        geometry.ApplyAndSetActiveMaterial(overrideMaterial, NiGeometry::kDefaultExtraData);
        geometry.RenderImmediate(renderer);
        geometry.ApplyAndSetActiveMaterial(own, NiGeometry::kDefaultExtraData);
    }
}
