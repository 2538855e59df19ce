// The interface decal shader's samplers.
#include "render/shaderlib/UIDecalShader.h"

#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTexturingProperty.h"

NiImplementRTTI(UIDecalShader, CorvelBaseShader);

UIDecalShader::UIDecalShader() : CorvelProgramShader(kName, true, 5)
{
    m_bUsePropertyState = true;
}

UIDecalShader::~UIDecalShader() = default;

bool UIDecalShader::LoadPrograms()
{
    NiPointer<UIDecalPixelProgram> pixel = new UIDecalPixelProgram;
    NiPointer<UIDecalVertexProgram> vertex = new UIDecalVertexProgram;
    m_spPixelProgram = pixel;
    m_spVertexProgram = vertex;
    return pixel->Load() && vertex->Load();
}

void UIDecalShader::DescribeDeclaration(uint32_t index, std::vector<DeclarationEntry>& entries) const
{
    entries.push_back({NiShaderDeclaration::SHADERPARAM_POSITION, kFloat3});
    entries.push_back({NiShaderDeclaration::SHADERPARAM_COLOR, kColor});
    entries.push_back({NiShaderDeclaration::SHADERPARAM_TEXCOORD0, kFloat2});
    entries.push_back({NiShaderDeclaration::SHADERPARAM_TEXCOORD0 + 1, kFloat2});
    AppendBlendEntries(entries, index);
}

uint32_t UIDecalShader::UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                       NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                       const NiDynamicEffectState* effectState, const NiTransform& world,
                                       const NiBound& worldBound)
{
    if (!UsesPrograms())
    {
        return CorvelProgramShader::UpdatePipeline(geometry, skin, bufferData, propertyState, effectState,
                                                   world, worldBound);
    }
    const auto* texturing =
        propertyState != nullptr
            ? static_cast<const NiTexturingProperty*>(propertyState->GetProperty(NiProperty::TEXTURING))
            : nullptr;
    if (texturing != nullptr && m_spPixelProgram != nullptr)
    {
        SetMapSampler(m_spPixelProgram->Find("decalSampler"), texturing, NiTexturingProperty::BASE_INDEX,
                      false);
        SetMapSampler(m_spPixelProgram->Find("falloffSampler"), texturing, NiTexturingProperty::DARK_INDEX,
                      false);
    }
    SetPassCount(1);
    return 0;
}
