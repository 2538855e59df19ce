// The interface shader: pixel positions turned into clip space by the target's size.
#include "render/shaderlib/UiShader.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTexturingProperty.h"

NiImplementRTTI(UiShader, CorvelBaseShader);

UiShader::UiShader() : CorvelProgramShader(kName, true, 2)
{
    m_bUsePropertyState = true;
    m_bUseLightManager = false;
}

UiShader::~UiShader() = default;

bool UiShader::LoadPrograms()
{
    NiPointer<UiPixelProgram> pixel = new UiPixelProgram;
    NiPointer<UiVertexProgram> vertex = new UiVertexProgram;
    m_spPixelProgram = pixel;
    m_spVertexProgram = vertex;
    if (!pixel->Load() || !vertex->Load())
    {
        return false;
    }
    m_pkPixelUseTexture = pixel->Find("USE_TEXTURE");
    m_pkBaseMapSampler = pixel->Find("BaseMapSampler");
    m_pkColor = vertex->Find("color");
    m_pkScreenParams = vertex->Find("screenParams");
    m_pkUseVertexColors = vertex->Find("USE_VERTEX_COLORS");
    m_pkVertexUseTexture = vertex->Find("USE_TEXTURE");
    return true;
}

void UiShader::DescribeDeclaration(uint32_t index, std::vector<DeclarationEntry>& entries) const
{
    if (index == kWithVertexColors)
    {
        entries.push_back({NiShaderDeclaration::SHADERPARAM_COLOR, kColor});
    }
    entries.push_back({NiShaderDeclaration::SHADERPARAM_POSITION, kFloat3});
    entries.push_back({NiShaderDeclaration::SHADERPARAM_TEXCOORD0, kFloat2});
}

uint32_t UiShader::SelectDeclaration(NiGeometry* geometry, const NiSkinPartition::Partition*) const
{
    return HasVertexColors(geometry) ? kWithVertexColors : kWithoutVertexColors;
}

uint32_t UiShader::UpdatePipeline(NiGeometry* geometry, const NiSkinInstance*, NiGeometryBufferData*,
                                  const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                  const NiTransform&, const NiBound&)
{
    SetPassCount(1);
    const auto* texturing =
        propertyState != nullptr
            ? static_cast<const NiTexturingProperty*>(propertyState->GetProperty(NiProperty::TEXTURING))
            : nullptr;
    const NiTexturingProperty::Map* base = texturing != nullptr ? texturing->GetBaseMap() : nullptr;
    const int32_t useTexture = base != nullptr ? 1 : 0;
    if (base != nullptr)
    {
        SetMapSampler(m_pkBaseMapSampler, texturing, NiTexturingProperty::BASE_INDEX, false);
    }
    if (m_pkPixelUseTexture != nullptr)
    {
        m_pkPixelUseTexture->SetInt(useTexture);
    }
    if (m_pkVertexUseTexture != nullptr)
    {
        m_pkVertexUseTexture->SetInt(useTexture);
    }

    if (HasVertexColors(geometry))
    {
        if (m_pkUseVertexColors != nullptr)
        {
            m_pkUseVertexColors->SetInt(1);
        }
    }
    else
    {
        if (m_pkUseVertexColors != nullptr)
        {
            m_pkUseVertexColors->SetInt(0);
        }
        // The shared default material stands for "no material of its own": such quads are drawn
        // untinted rather than in the default grey.
        const NiProperty* property =
            propertyState != nullptr ? propertyState->GetProperty(NiProperty::MATERIAL) : nullptr;
        const auto* material =
            property != nullptr && property != NiPropertyState::GetDefaultProperty(NiProperty::MATERIAL)
                ? static_cast<const NiMaterialProperty*>(property)
                : nullptr;
        if (m_pkColor != nullptr)
        {
            if (material != nullptr)
            {
                const NiColor& diffuse = material->GetDiffuseColor();
                m_pkColor->SetFloat4(diffuse.r, diffuse.g, diffuse.b, material->GetAlpha());
            }
            else
            {
                m_pkColor->SetFloat4(1.0f, 1.0f, 1.0f, 1.0f);
            }
        }
    }

    uint32_t width = 0;
    uint32_t height = 0;
    GetCurrentTargetSize(width, height);
    // A target without a size keeps the last values rather than dividing by zero.
    if (m_pkScreenParams != nullptr && width != 0 && height != 0)
    {
        const float w = static_cast<float>(width);
        const float h = static_cast<float>(height);
        m_pkScreenParams->SetFloat4(2.0f / w, 2.0f / h, 1.0f / w, 1.0f / h);
    }
    return 0;
}

uint32_t UiShader::SetupTransformations(NiGeometry*, const NiSkinInstance*, const NiSkinPartition::Partition*,
                                        NiGeometryBufferData*, const NiPropertyState*,
                                        const NiDynamicEffectState*, const NiTransform&, const NiBound&)
{
    return 0;
}

const float* UiShader::GetScreenParams() const
{
    return m_pkScreenParams != nullptr ? m_pkScreenParams->GetFloats() : nullptr;
}

const float* UiShader::GetColor() const
{
    return m_pkColor != nullptr ? m_pkColor->GetFloats() : nullptr;
}
