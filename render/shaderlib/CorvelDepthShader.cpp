// Alpha handling and declarations of the depth shaders.
#include "render/shaderlib/CorvelDepthShader.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"

namespace d3d = plat::d3d9;

CorvelDepthShader::CorvelDepthShader(const char* name, bool withNormals)
    : CorvelProgramShader(name, true, 10), m_auiTestFunctions{8, 2, 3, 4, 5, 6, 7, 1},
      m_bWithNormals(withNormals)
{
    m_bUsePropertyState = false;
}

CorvelDepthShader::~CorvelDepthShader() = default;

uint32_t CorvelDepthShader::SelectDeclaration(NiGeometry*, const NiSkinPartition::Partition* partition) const
{
    return 2 * BonesPerVertex(partition) + m_uiVariant;
}

void CorvelDepthShader::DescribeDeclaration(uint32_t index, std::vector<DeclarationEntry>& entries) const
{
    entries.push_back({NiShaderDeclaration::SHADERPARAM_POSITION, kFloat3});
    if (m_bWithNormals)
    {
        entries.push_back({NiShaderDeclaration::SHADERPARAM_NORMAL, kFloat3});
    }
    AppendBlendEntries(entries, index / 2);
    if (index % 2 == 1)
    {
        entries.push_back({NiShaderDeclaration::SHADERPARAM_TEXCOORD0, kFloat2});
    }
}

void CorvelDepthShader::SetAlphaHandling(const NiPropertyState* propertyState)
{
    const auto* alpha =
        propertyState != nullptr
            ? static_cast<const NiAlphaProperty*>(propertyState->GetProperty(NiProperty::ALPHA))
            : nullptr;
    const auto* texturing =
        propertyState != nullptr
            ? static_cast<const NiTexturingProperty*>(propertyState->GetProperty(NiProperty::TEXTURING))
            : nullptr;
    const bool blending = alpha != nullptr && alpha->GetAlphaBlending();
    const bool testing = alpha != nullptr && alpha->GetAlphaTesting();
    const bool needAlpha =
        (blending || testing) && texturing != nullptr && texturing->GetBaseMap() != nullptr;

    ShaderConstantBinding* sampler =
        m_spPixelProgram != nullptr ? m_spPixelProgram->Find("alphaSampler") : nullptr;
    ShaderConstantBinding* pixelNeed =
        m_spPixelProgram != nullptr ? m_spPixelProgram->Find("NEED_ALPHA") : nullptr;
    ShaderConstantBinding* vertexNeed =
        m_spVertexProgram != nullptr ? m_spVertexProgram->Find("NEED_ALPHA") : nullptr;
    if (needAlpha)
    {
        SetMapSampler(sampler, texturing, NiTexturingProperty::BASE_INDEX, true);
        m_uiVariant = 1;
        SetRenderState(d3d::RS_ALPHATESTENABLE, 1);
        if (testing)
        {
            SetRenderState(d3d::RS_ALPHAFUNC, GetTestFunction(alpha->GetTestMode()));
            SetRenderState(d3d::RS_ALPHAREF, alpha->GetTestRef());
        }
        else
        {
            // Blended only: just the opaque texels write depth.
            SetRenderState(d3d::RS_ALPHAFUNC, kCmpGreaterEqual);
            SetRenderState(d3d::RS_ALPHAREF, 255);
        }
    }
    else
    {
        if (sampler != nullptr)
        {
            sampler->SetSampler(nullptr, 0, 0, false);
        }
        m_uiVariant = 0;
        SetRenderState(d3d::RS_ALPHATESTENABLE, 0);
    }
    for (ShaderConstantBinding* need : {pixelNeed, vertexNeed})
    {
        if (need != nullptr)
        {
            need->SetInt(needAlpha ? 1 : 0);
        }
    }
}
