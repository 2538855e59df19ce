// The post-process shader: each pass quad's technique, sample tables and tweaks turned into the
// program's parameters, constants and samplers.
#include "render/shaders/CorvelPostProcessShader.h"

#include "effects/postprocess/PostProcessSampleTable.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
// Entries of a quad's "Technique" list.
constexpr uint32_t kTechniqueEntry = 0;
constexpr uint32_t kOffsetsEntry = 1;
constexpr uint32_t kWeightsEntry = 2;
constexpr uint32_t kTapsEntry = 4;
constexpr uint32_t kLayoutEntry = 5;
constexpr uint32_t kTableRegisters = 16;

// The table's values into the constant array; registers past the table (or all of them, for a
// handle no live table holds) read 0.
void CopyTable(ShaderConstantBinding* binding, int32_t handle)
{
    if (binding == nullptr || binding->GetData() == nullptr)
    {
        return;
    }
    const uint32_t capacity = static_cast<uint32_t>(std::max(binding->GetCount(), 0)) * 4;
    float* const out = binding->GetFloats();
    std::fill(out, out + capacity, 0.0f);
    if (const PostProcessSampleTable* table = PostProcessSampleTable::Find(handle))
    {
        std::memcpy(out, table->GetValues(), sizeof(float) * std::min(capacity, table->GetCount()));
    }
}

void SetShaderMapSampler(ShaderConstantBinding* sampler, const NiTexturingProperty* texturing, uint32_t index)
{
    if (sampler == nullptr)
    {
        return;
    }
    const NiTexturingProperty::Map* map = texturing != nullptr ? texturing->GetShaderMap(index) : nullptr;
    if (map == nullptr)
    {
        sampler->SetSampler(nullptr, 0, 0, false);
        return;
    }
    sampler->SetSampler(map->GetTexture(), static_cast<uint8_t>(map->GetClampMode()),
                        static_cast<uint8_t>(map->GetFilterMode()), false);
}

constexpr int32_t kFinalTechnique = 4;

float OrDefault(float tweak, float fallback)
{
    return tweak != 0.0f ? tweak : fallback;
}

// The strengths the program receives: (tweak 0 or 1, tweak 1 or the technique's second default,
// 0, 0) then the tint (tweaks 2-4 or 1, and 1). A tweak of 0 keeps the default: 0 for the
// down-scales' bright threshold, 1 for the scene of the HDR final.
std::array<float, 8> Strengths(int32_t technique, const std::array<float, 5>& tweaks)
{
    const float second = technique == kFinalTechnique ? 1.0f : 0.0f;
    return {OrDefault(tweaks[0], 1.0f), OrDefault(tweaks[1], second), 0.0f, 0.0f, OrDefault(tweaks[2], 1.0f),
            OrDefault(tweaks[3], 1.0f), OrDefault(tweaks[4], 1.0f),   1.0f};
}
} // namespace

NiImplementRTTI(CorvelPostProcessShader, CorvelBaseShader);

CorvelPostProcessShader::CorvelPostProcessShader() : CorvelProgramShader(kName, true, 1)
{
    m_bUsePropertyState = true;
    m_bUseLightManager = false;
}

CorvelPostProcessShader::~CorvelPostProcessShader() = default;

bool CorvelPostProcessShader::LoadPrograms()
{
    NiPointer<PostProcessPixelProgram> pixel = new PostProcessPixelProgram;
    NiPointer<PostProcessVertexProgram> vertex = new PostProcessVertexProgram;
    m_spPixelProgram = pixel;
    m_spVertexProgram = vertex;
    if (!pixel->Load() || !vertex->Load())
    {
        return false;
    }
    m_pkTechnique = pixel->Find("TECHNIQUE");
    m_pkLayout = pixel->Find("LAYOUT");
    m_pkOffsets = pixel->Find("sampleOffsets");
    m_pkWeights = pixel->Find("sampleWeights");
    m_pkStrength = pixel->Find("strength");
    m_pkTint = pixel->Find("tint");
    m_pkTaps = pixel->Find("taps");
    m_pkBaseSampler = pixel->Find("BaseMapSampler");
    m_pkExtraSampler = pixel->Find("extraSampler");
    m_pkMaskSampler = pixel->Find("maskSampler");
    m_pkTargetParams = vertex->Find("targetParams");
    return true;
}

void CorvelPostProcessShader::DescribeDeclaration(uint32_t, std::vector<DeclarationEntry>& entries) const
{
    entries.push_back({NiShaderDeclaration::SHADERPARAM_POSITION, kFloat3});
    entries.push_back({NiShaderDeclaration::SHADERPARAM_TEXCOORD0, kFloat2});
}

uint32_t CorvelPostProcessShader::UpdatePipeline(NiGeometry* geometry, const NiSkinInstance*,
                                                 NiGeometryBufferData*, const NiPropertyState* propertyState,
                                                 const NiDynamicEffectState*, const NiTransform&,
                                                 const NiBound&)
{
    SetPassCount(1);
    const auto* list = geometry != nullptr
                           ? NiDynamicCast(NiIntegersExtraData, geometry->GetExtraData("Technique"))
                           : nullptr;
    const auto* tweakList =
        geometry != nullptr ? NiDynamicCast(NiFloatsExtraData, geometry->GetExtraData("Tweaks")) : nullptr;
    const int32_t listed = list != nullptr ? list->GetValue(kTechniqueEntry) : 0;
    // An unknown technique passes the source on (technique 8 does).
    const int32_t technique = listed >= 0 && listed < kTechniqueCount ? listed : 8;
    if (m_pkTechnique != nullptr)
    {
        m_pkTechnique->SetInt(technique);
    }
    if (m_pkLayout != nullptr)
    {
        m_pkLayout->SetInt(list != nullptr && list->GetValue(kLayoutEntry) != 0 ? 1 : 0);
    }
    CopyTable(m_pkOffsets, list != nullptr ? list->GetValue(kOffsetsEntry) : 0);
    CopyTable(m_pkWeights, list != nullptr ? list->GetValue(kWeightsEntry) : 0);
    if (m_pkTaps != nullptr)
    {
        const int32_t taps = list != nullptr ? list->GetValue(kTapsEntry) : 0;
        m_pkTaps->SetFloat4(
            static_cast<float>(std::clamp(taps, 0, static_cast<int32_t>(kTableRegisters) * 2)), 0.0f, 0.0f,
            0.0f);
    }
    std::array<float, 5> tweaks{};
    for (uint32_t i = 0; i < tweaks.size(); ++i)
    {
        tweaks[i] = tweakList != nullptr ? tweakList->GetValue(i) : 0.0f;
    }
    const std::array<float, 8> strengths = Strengths(technique, tweaks);
    if (m_pkStrength != nullptr)
    {
        m_pkStrength->SetFloat4(strengths[0], strengths[1], strengths[2], strengths[3]);
    }
    if (m_pkTint != nullptr)
    {
        m_pkTint->SetFloat4(strengths[4], strengths[5], strengths[6], strengths[7]);
    }

    const auto* texturing =
        propertyState != nullptr
            ? static_cast<const NiTexturingProperty*>(propertyState->GetProperty(NiProperty::TEXTURING))
            : nullptr;
    SetMapSampler(m_pkBaseSampler, texturing, NiTexturingProperty::BASE_INDEX, false);
    SetShaderMapSampler(m_pkExtraSampler, texturing, 0);
    SetShaderMapSampler(m_pkMaskSampler, texturing, 1);

    uint32_t width = 0;
    uint32_t height = 0;
    GetCurrentTargetSize(width, height);
    // A target without a size keeps the last values rather than dividing by zero.
    if (m_pkTargetParams != nullptr && width != 0 && height != 0)
    {
        m_pkTargetParams->SetFloat4(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height), 0.0f,
                                    0.0f);
    }
    return 0;
}

uint32_t CorvelPostProcessShader::SetupTransformations(NiGeometry*, const NiSkinInstance*,
                                                       const NiSkinPartition::Partition*,
                                                       NiGeometryBufferData*, const NiPropertyState*,
                                                       const NiDynamicEffectState*, const NiTransform&,
                                                       const NiBound&)
{
    return 0;
}
