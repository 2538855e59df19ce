// The shader base's neutral answers, and the version codes forwarded to the shader factory.
#include "engine/core/NiShader.h"

#include "engine/core/NiShaderFactory.h"

const NiRTTI NiShader::ms_RTTI("NiShader", nullptr);

bool NiShader::SetupGeometry(NiGeometry* /*geometry*/)
{
    return true;
}

uint32_t NiShader::PreProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                      const NiPropertyState*, const NiDynamicEffectState*, const NiTransform&,
                                      const NiBound&)
{
    return 0;
}

uint32_t NiShader::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                  const NiPropertyState*, const NiDynamicEffectState*, const NiTransform&,
                                  const NiBound&)
{
    return 0;
}

uint32_t NiShader::SetupRenderingPass(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                      const NiPropertyState*, const NiDynamicEffectState*, const NiTransform&,
                                      const NiBound&)
{
    return 0;
}

uint32_t NiShader::SetupTransformations(NiGeometry*, const NiSkinInstance*, const NiSkinPartition::Partition*,
                                        NiGeometryBufferData*, const NiPropertyState*,
                                        const NiDynamicEffectState*, const NiTransform&, const NiBound&)
{
    return 0;
}

uint32_t NiShader::SetupShaderPrograms(NiGeometry*, const NiSkinInstance*, const NiSkinPartition::Partition*,
                                       NiGeometryBufferData*, const NiPropertyState*,
                                       const NiDynamicEffectState*, const NiTransform&, const NiBound&)
{
    return 0;
}

NiGeometryBufferData* NiShader::PrepareGeometryForRendering(NiGeometry*, const NiSkinPartition::Partition*,
                                                            NiGeometryBufferData*, const NiPropertyState*)
{
    return nullptr;
}

uint32_t NiShader::PostRender(NiGeometry*, const NiSkinInstance*, const NiSkinPartition::Partition*,
                              NiGeometryBufferData*, const NiPropertyState*, const NiDynamicEffectState*,
                              const NiTransform&, const NiBound&)
{
    return 0;
}

uint32_t NiShader::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                       const NiPropertyState*, const NiDynamicEffectState*,
                                       const NiTransform&, const NiBound&)
{
    return 0;
}

bool NiShader::GetVertexInputSemantics(NiShaderDeclaration::SemanticDesc* semantics)
{
    NiShaderDeclaration::SemanticDesc& position = semantics[0];
    position.m_uiStreamIndex = 0;
    position.m_eInput = NiShaderDeclaration::SHADERPARAM_POSITION;
    position.m_eType = NiShaderDeclaration::PARAMTYPE_FLOAT3;
    position.m_kUsage = NiShaderDeclaration::GetSemanticName(NiShaderDeclaration::USAGE_POSITION);
    position.m_uiUsageIndex = 0;
    position.m_uiExtraData = 0;
    semantics[1].m_uiUsageIndex = NiShaderDeclaration::kEndOfList;
    return true;
}

NiShaderDeclaration* NiShader::CreateShaderDeclaration(uint32_t, uint32_t)
{
    return nullptr;
}

bool NiShader::AppendRenderPass(uint32_t&)
{
    return false;
}

bool NiShader::SetAlphaOverride(uint32_t, bool, bool, uint32_t, bool, uint32_t)
{
    return false;
}

bool NiShader::SetApplyPropertyState(bool /*apply*/)
{
    return false;
}

bool NiShader::SetGPUProgram(uint32_t, NiGPUProgram*, uint32_t&)
{
    return false;
}

NiShaderConstantMap* NiShader::CreateShaderConstantMap(uint32_t, uint32_t, uint32_t)
{
    return nullptr;
}

bool NiShader::AppendTextureSampler(uint32_t, uint32_t&, const NiFixedString&, const NiFixedString&, uint32_t)
{
    return false;
}

// ---------------------------------------------------------------------------------------------
// Version codes

uint32_t NiShader::GetMajorVertexShaderVersion(uint32_t version)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    return factory != nullptr ? factory->GetMajorVertexShaderVersion(version) : 0;
}

uint32_t NiShader::GetMinorVertexShaderVersion(uint32_t version)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    return factory != nullptr ? factory->GetMinorVertexShaderVersion(version) : 0;
}

uint32_t NiShader::CreateVertexShaderVersion(uint32_t major, uint32_t minor)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    return factory != nullptr ? factory->CreateVertexShaderVersion(major, minor) : 0;
}

uint32_t NiShader::GetMajorPixelShaderVersion(uint32_t version)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    return factory != nullptr ? factory->GetMajorPixelShaderVersion(version) : 0;
}

uint32_t NiShader::GetMinorPixelShaderVersion(uint32_t version)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    return factory != nullptr ? factory->GetMinorPixelShaderVersion(version) : 0;
}

uint32_t NiShader::CreatePixelShaderVersion(uint32_t major, uint32_t minor)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    return factory != nullptr ? factory->CreatePixelShaderVersion(major, minor) : 0;
}

uint32_t NiShader::GetMajorUserVersion(uint32_t version)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    return factory != nullptr ? factory->GetMajorUserVersion(version) : 0;
}

uint32_t NiShader::GetMinorUserVersion(uint32_t version)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    return factory != nullptr ? factory->GetMinorUserVersion(version) : 0;
}

uint32_t NiShader::CreateUserVersion(uint32_t major, uint32_t minor)
{
    NiShaderFactory* factory = NiShaderFactory::GetInstance();
    return factory != nullptr ? factory->CreateUserVersion(major, minor) : 0;
}
