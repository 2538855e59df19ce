// The flat-colour shader's states and colour.
#include "render/shaderlib/ColorShader.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiWireframeProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/ColorSpace.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(ColorShader, CorvelBaseShader);

ColorShader::ColorShader() : CorvelProgramShader(kName, false, 5) {}

ColorShader::~ColorShader() = default;

bool ColorShader::LoadPrograms()
{
    NiPointer<ColorPixelProgram> pixel = new ColorPixelProgram;
    NiPointer<ColorVertexProgram> vertex = new ColorVertexProgram;
    m_spPixelProgram = pixel;
    m_spVertexProgram = vertex;
    return pixel->Load() && vertex->Load();
}

void ColorShader::DescribeDeclaration(uint32_t index, std::vector<DeclarationEntry>& entries) const
{
    entries.push_back({NiShaderDeclaration::SHADERPARAM_POSITION, kFloat3});
    AppendBlendEntries(entries, index);
}

uint32_t ColorShader::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                         NiGeometryBufferData* bufferData,
                                         const NiPropertyState* propertyState,
                                         const NiDynamicEffectState* effectState, const NiTransform& world,
                                         const NiBound& worldBound)
{
    if (!UsesPrograms())
    {
        return NiD3DDefaultShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                      world, worldBound);
    }
    if (!IsInitialized())
    {
        return static_cast<uint32_t>(-1);
    }
    m_uiOldLightingValue = GetRenderState(d3d::RS_LIGHTING);
    SetPassCount(1);
    const auto* wireframe = NiGetPropertyOrDefault<NiWireframeProperty>(propertyState, NiProperty::WIREFRAME);
    SetRenderState(d3d::RS_FILLMODE,
                   wireframe != nullptr && wireframe->GetWireframe() ? d3d::FILL_WIREFRAME : d3d::FILL_SOLID);
    SetRenderState(d3d::RS_SHADEMODE, d3d::SHADE_GOURAUD);
    if (m_pkD3DRenderState != nullptr)
    {
        m_pkD3DRenderState->SetAlpha(
            NiGetPropertyOrDefault<NiAlphaProperty>(propertyState, NiProperty::ALPHA));
        m_pkD3DRenderState->SetZBuffer(
            NiGetPropertyOrDefault<NiZBufferProperty>(propertyState, NiProperty::ZBUFFER));
    }
    SetRenderState(d3d::RS_DITHERENABLE, 0);
    SetRenderState(d3d::RS_SPECULARENABLE, 0);
    if (m_pkD3DRenderState != nullptr)
    {
        m_pkD3DRenderState->SetStencil(
            NiGetPropertyOrDefault<NiStencilProperty>(propertyState, NiProperty::STENCIL));
    }
    SetRenderState(d3d::RS_FOGENABLE, 0);

    if (m_spPixelProgram != nullptr)
    {
        const auto* material =
            NiGetPropertyOrDefault<NiMaterialProperty>(propertyState, NiProperty::MATERIAL);
        if (ShaderConstantBinding* color = m_spPixelProgram->Find("color");
            color != nullptr && material != nullptr)
        {
            const NiColor& emissive = material->GetEmittance();
            color->SetFloat4(emissive.r, emissive.g, emissive.b, material->GetAlpha());
        }
        const ColorSpace* output = GetOutputColorSpace();
        if (ShaderConstantBinding* space = m_spPixelProgram->Find("OUTPUT_COLORSPACE"))
        {
            space->SetInt(output != nullptr ? static_cast<int32_t>(output->GetOutputValue()) : 0);
        }
        SetRenderState(d3d::RS_SRGBWRITEENABLE, output != nullptr && output->GetSrgbWrite() ? 1 : 0);
    }
    SetRenderState(d3d::RS_LIGHTING, 0);
    return 0;
}

uint32_t ColorShader::SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                         NiGeometryBufferData* bufferData,
                                         const NiPropertyState* propertyState,
                                         const NiDynamicEffectState* effectState, const NiTransform& world,
                                         const NiBound& worldBound)
{
    if (!UsesPrograms())
    {
        return NiD3DShader::SetupRenderingPass(geometry, skin, bufferData, propertyState, effectState, world,
                                               worldBound);
    }
    return 0;
}

uint32_t ColorShader::FirstPass()
{
    if (!UsesPrograms())
    {
        return NiD3DShader::FirstPass();
    }
    return 1;
}

uint32_t ColorShader::NextPass()
{
    if (!UsesPrograms())
    {
        return NiD3DShader::NextPass();
    }
    return 0;
}
