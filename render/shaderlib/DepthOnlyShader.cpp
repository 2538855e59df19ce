// The depth pre-pass shader's states.
#include "render/shaderlib/DepthOnlyShader.h"

#include "platform/d3d9/D3D9States.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(DepthOnlyShader, CorvelBaseShader);

DepthOnlyShader::DepthOnlyShader() : CorvelDepthShader(kName, false) {}

DepthOnlyShader::~DepthOnlyShader() = default;

bool DepthOnlyShader::LoadPrograms()
{
    NiPointer<DepthOnlyPixelProgram> pixel = new DepthOnlyPixelProgram;
    NiPointer<DepthOnlyVertexProgram> vertex = new DepthOnlyVertexProgram;
    m_spPixelProgram = pixel;
    m_spVertexProgram = vertex;
    return pixel->Load() && vertex->Load();
}

uint32_t DepthOnlyShader::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                         const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                         const NiTransform&, const NiBound&)
{
    SetPassCount(1);
    SetRenderState(d3d::RS_ZENABLE, 1);
    SetRenderState(d3d::RS_ZWRITEENABLE, 1);
    SetRenderState(d3d::RS_ZFUNC, kCmpLessEqual);
    m_uiSavedColorWrite = GetRenderState(d3d::RS_COLORWRITEENABLE);
    SetRenderState(d3d::RS_COLORWRITEENABLE, 0);
    SetAlphaHandling(propertyState);
    SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    SetRenderState(d3d::RS_FILLMODE, d3d::FILL_SOLID);
    return 0;
}

uint32_t DepthOnlyShader::PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                              NiGeometryBufferData* bufferData,
                                              const NiPropertyState* propertyState,
                                              const NiDynamicEffectState* effectState,
                                              const NiTransform& world, const NiBound& worldBound)
{
    SetRenderState(d3d::RS_COLORWRITEENABLE, m_uiSavedColorWrite);
    return CorvelProgramShader::PostProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                    world, worldBound);
}
