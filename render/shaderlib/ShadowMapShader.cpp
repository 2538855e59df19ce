// The shadow-map shader's states.
#include "render/shaderlib/ShadowMapShader.h"

#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/CorvelShaderLibrary.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(ShadowMapShader, CorvelBaseShader);

ShadowMapShader::ShadowMapShader() : CorvelDepthShader(kName, true) {}

ShadowMapShader::~ShadowMapShader() = default;

bool ShadowMapShader::LoadPrograms()
{
    NiPointer<ShadowMapPixelProgram> pixel = new ShadowMapPixelProgram;
    NiPointer<ShadowMapVertexProgram> vertex = new ShadowMapVertexProgram;
    m_spPixelProgram = pixel;
    m_spVertexProgram = vertex;
    return pixel->Load() && vertex->Load();
}

uint32_t ShadowMapShader::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                             NiGeometryBufferData* bufferData,
                                             const NiPropertyState* propertyState,
                                             const NiDynamicEffectState* effectState,
                                             const NiTransform& world, const NiBound& worldBound)
{
    SetCurrentGeometrySkinned(skin != nullptr);
    return CorvelProgramShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                   world, worldBound);
}

uint32_t ShadowMapShader::UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                         NiGeometryBufferData* bufferData,
                                         const NiPropertyState* propertyState,
                                         const NiDynamicEffectState* effectState, const NiTransform& world,
                                         const NiBound& worldBound)
{
    m_bCullModeSaved = false;
    if (!UsesPrograms())
    {
        return CorvelProgramShader::UpdatePipeline(geometry, skin, bufferData, propertyState, effectState,
                                                   world, worldBound);
    }
    SetPassCount(1);
    ShaderConstantBinding* forceMax =
        m_spPixelProgram != nullptr ? m_spPixelProgram->Find("FORCE_MAX_VALUE") : nullptr;
    if (CorvelShaderLibrary::GetShadowMapClearPass())
    {
        SetRenderState(d3d::RS_ZENABLE, 0);
        m_uiSavedCullMode = GetRenderState(d3d::RS_CULLMODE);
        m_bCullModeSaved = true;
        SetRenderState(d3d::RS_CULLMODE, d3d::CULL_CW);
        if (forceMax != nullptr)
        {
            forceMax->SetInt(1);
        }
    }
    else
    {
        SetRenderState(d3d::RS_ZENABLE, 1);
        SetRenderState(d3d::RS_ZWRITEENABLE, 1);
        SetRenderState(d3d::RS_ZFUNC, kCmpLessEqual);
        if (forceMax != nullptr)
        {
            forceMax->SetInt(0);
        }
    }
    SetAlphaHandling(propertyState);
    SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    SetRenderState(d3d::RS_FILLMODE, d3d::FILL_SOLID);
    return 0;
}

uint32_t ShadowMapShader::PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                              NiGeometryBufferData* bufferData,
                                              const NiPropertyState* propertyState,
                                              const NiDynamicEffectState* effectState,
                                              const NiTransform& world, const NiBound& worldBound)
{
    // Only a fill draw changed the cull mode; other draws leave it as their properties set it.
    if (m_bCullModeSaved)
    {
        SetRenderState(d3d::RS_CULLMODE, m_uiSavedCullMode);
        m_bCullModeSaved = false;
    }
    return CorvelProgramShader::PostProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                    world, worldBound);
}
