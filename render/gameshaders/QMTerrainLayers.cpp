// Terrain layers and the terrain texturing property.
#include "render/gameshaders/QMTerrainLayers.h"

#include "engine/core/NiTextureTransform.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/D3D9Types.h"
#include "render/gameshaders/QMBaseShader.h"
#include "render/gameshaders/QMGameShaderServices.h"
#include "render/gameshaders/QMStageValues.h"

#include <algorithm>
#include <cstring>

namespace d3d = plat::d3d9;

NiImplementRTTI(QMTerrainTexturingProperty, NiTexturingProperty);

namespace
{
constexpr uint32_t kTerrainPassStages = 8;

NiD3DTextureStage* TerrainStageOf(NiD3DPass* pass, uint32_t index)
{
    return pass != nullptr && index < pass->GetStageArraySize() ? pass->GetStage(index) : nullptr;
}
} // namespace

// ---- QMBaseTerrainLayer

QMBaseTerrainLayer::~QMBaseTerrainLayer()
{
    for (Map* map : m_kMaps)
    {
        delete map;
    }
}

void QMBaseTerrainLayer::AddMap(Map* map)
{
    m_kMaps.push_back(map);
}

void QMBaseTerrainLayer::SetMap(uint32_t index, Map* map)
{
    if (index >= m_kMaps.size())
    {
        return;
    }
    if (m_kMaps[index] != map)
    {
        delete m_kMaps[index];
    }
    m_kMaps[index] = map;
}

NiTexturingProperty::Map* QMBaseTerrainLayer::GetMap(uint32_t index) const
{
    return index < m_kMaps.size() ? m_kMaps[index] : nullptr;
}

void QMBaseTerrainLayer::SetInt(uint32_t index, int32_t value)
{
    if (index < m_kInts.size())
    {
        m_kInts[index] = value;
    }
}

int32_t QMBaseTerrainLayer::GetInt(uint32_t index) const
{
    return index < m_kInts.size() ? m_kInts[index] : 0;
}

void QMBaseTerrainLayer::SetFloat(uint32_t index, float value)
{
    if (index < m_kFloats.size())
    {
        m_kFloats[index] = value;
    }
}

float QMBaseTerrainLayer::GetFloat(uint32_t index) const
{
    return index < m_kFloats.size() ? m_kFloats[index] : 0.0f;
}

void QMBaseTerrainLayer::DisablePassStages(NiD3DPass* pass)
{
    for (uint32_t index = 0; index < kTerrainPassStages; ++index)
    {
        NiD3DTextureStage* const stage = TerrainStageOf(pass, index);
        qmstage::Clear(stage, false);
        // The passes are shared by every terrain mesh: a layer that wrote into the temporary
        // register must not leave the next layer drawn in this pass writing there too.
        if (stage != nullptr)
            stage->SetStageState(d3d::TSS_RESULTARG, d3d::TA_CURRENT, false);
    }
}

bool QMBaseTerrainLayer::BindMap(const Map* map, NiD3DTextureStage* stage)
{
    if (stage == nullptr)
    {
        return false;
    }
    if (!qmstage::Usable(map))
    {
        QMBaseShader::SetStageFromMap(nullptr, 0, stage);
        return false;
    }
    QMBaseShader::SetStageFromMap(map, map->GetTextureIndex(), stage);
    return true;
}

// ---- QMDefaultTerrainLayer

uint32_t QMDefaultTerrainLayer::SetupPass(NiD3DPass* pass, uint32_t passIndex, NiGeometry*,
                                          const NiSkinInstance*, NiGeometryBufferData*,
                                          const NiPropertyState*, const NiDynamicEffectState*,
                                          const NiTransform&, const NiBound&, const d3d::Caps& caps)
{
    const Map* m[4] = {GetMap(0), GetMap(1), GetMap(2), GetMap(3)};
    DisablePassStages(pass);
    NiD3DTextureStage* s[4] = {TerrainStageOf(pass, 0), TerrainStageOf(pass, 1), TerrainStageOf(pass, 2),
                               TerrainStageOf(pass, 3)};
    if (caps.maxSimultaneousTextures >= 4 && caps.maxTextureBlendStages >= 4)
    {
        SetupFourStageBlend(passIndex, m[0], m[1], m[2], m[3], s[0], s[1], s[2], s[3]);
    }
    else
    {
        SetupTwoStageBlend(passIndex, m[0], m[1], s[0], s[1]);
    }
    return 0;
}

uint32_t QMDefaultTerrainLayer::SetupFourStageBlend(uint32_t useMaskAlpha, const Map* m0, const Map* m1,
                                                    const Map* m2, const Map* m3, NiD3DTextureStage* s0,
                                                    NiD3DTextureStage* s1, NiD3DTextureStage* s2,
                                                    NiD3DTextureStage* s3)
{
    // A stage whose map is missing stays disabled, and the stages after it do not run.
    if (!BindMap(m2, s0))
    {
        return 0;
    }
    s0->SetStageState(d3d::TSS_RESULTARG, qmstage::TA_TEMP, false);
    qmstage::Colour(s0, false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
    if (!BindMap(m3, s1))
    {
        return 0;
    }
    qmstage::Colour(s1, false, d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
    qmstage::Alpha(s1, false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
    if (!BindMap(m1, s2))
    {
        return 0;
    }
    qmstage::Colour(s2, false, qmstage::TOP_BLENDCURRENTALPHA, d3d::TA_TEXTURE, qmstage::TA_TEMP);
    qmstage::Alpha(s2, false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
    if (!BindMap(m0, s3))
    {
        return 0;
    }
    qmstage::Colour(s3, false, d3d::TOP_MODULATE, d3d::TA_CURRENT, d3d::TA_DIFFUSE);
    qmstage::Alpha(s3, false, d3d::TOP_SELECTARG1, useMaskAlpha != 0 ? d3d::TA_TEXTURE : d3d::TA_DIFFUSE);
    return 0;
}

uint32_t QMDefaultTerrainLayer::SetupTwoStageBlend(uint32_t useMaskAlpha, const Map* m0, const Map* m1,
                                                   NiD3DTextureStage* s0, NiD3DTextureStage* s1)
{
    if (!BindMap(m1, s0))
    {
        return 0;
    }
    qmstage::Colour(s0, false, d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
    qmstage::Alpha(s0, false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
    if (!BindMap(m0, s1))
    {
        return 0;
    }
    qmstage::Colour(s1, false, d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
    qmstage::Alpha(s1, false, d3d::TOP_SELECTARG1, useMaskAlpha != 0 ? d3d::TA_TEXTURE : d3d::TA_DIFFUSE);
    return 0;
}

// ---- QMBumpMapTerrainLayer

uint32_t QMBumpMapTerrainLayer::SetupPass(NiD3DPass* pass, uint32_t passIndex, NiGeometry*,
                                          const NiSkinInstance*, NiGeometryBufferData*,
                                          const NiPropertyState*, const NiDynamicEffectState*,
                                          const NiTransform&, const NiBound&, const d3d::Caps& caps)
{
    const Map* m[6];
    NiD3DTextureStage* s[6];
    for (uint32_t i = 0; i < 6; ++i)
    {
        m[i] = GetMap(i);
    }
    DisablePassStages(pass);
    for (uint32_t i = 0; i < 6; ++i)
    {
        s[i] = TerrainStageOf(pass, i);
    }
    if (caps.maxSimultaneousTextures < 4 || caps.maxTextureBlendStages < 4 || s[2] == nullptr ||
        s[3] == nullptr)
    {
        SetupTwoStageBlend(passIndex, m[0], m[1], s[0], s[1]);
        return 0;
    }
    SetupFourStageBlend(passIndex, m[0], m[1], m[2], m[3], s[0], s[1], s[2], s[3]);
    if (caps.maxSimultaneousTextures < 6 ||
        (caps.textureOpCaps & qmstage::TEXOPCAPS_BUMPENVMAPLUMINANCE) == 0 ||
        caps.maxTextureBlendStages < 6 || s[4] == nullptr || s[5] == nullptr)
    {
        return 0;
    }
    // The four-stage blend must have run whole for the bump stages to follow it.
    if (s[3]->GetTexture() == nullptr || !BindMap(m[4], s[4]))
    {
        return 0;
    }
    qmstage::Colour(s[4], false, d3d::TOP_BUMPENVMAPLUMINANCE, d3d::TA_TEXTURE, d3d::TA_CURRENT);
    qmstage::BumpMatrix(s[4], 1.0f);
    qmstage::Alpha(s[4], false, d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
    if (!BindMap(m[5], s[5]))
    {
        // A bump stage with nothing to perturb would end the pass with a disabled stage after it.
        qmstage::Clear(s[4], false);
        return 0;
    }
    s[5]->SetStageState(d3d::TSS_TEXCOORDINDEX, d3d::TSS_TCI_CAMERASPACEREFLECTIONVECTOR, false);
    qmstage::Colour(s[5], false, d3d::TOP_ADD, d3d::TA_TEXTURE, d3d::TA_CURRENT);
    qmstage::Alpha(s[5], false, d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
    return 0;
}

// ---- QMWaterTerrainLayer

void QMWaterTerrainLayer::SetSortOrder(int32_t order)
{
    m_iOrder = static_cast<int32_t>(static_cast<int64_t>(order) * 1000);
}

uint32_t QMWaterTerrainLayer::SetupPass(NiD3DPass* pass, uint32_t passIndex, NiGeometry*,
                                        const NiSkinInstance*, NiGeometryBufferData*, const NiPropertyState*,
                                        const NiDynamicEffectState*, const NiTransform&, const NiBound&,
                                        const d3d::Caps& caps)
{
    const Map* mask = GetMap(0);
    const Map* bump = GetMap(1);
    const Map* plain = GetMap(2);
    Map* environment = GetMap(3);
    if (!qmstage::Usable(bump) || !qmstage::Usable(plain) || !qmstage::Usable(environment))
    {
        return 0;
    }
    DisablePassStages(pass);
    NiD3DTextureStage* s[4] = {TerrainStageOf(pass, 0), TerrainStageOf(pass, 1), TerrainStageOf(pass, 2),
                               TerrainStageOf(pass, 3)};
    const int32_t mode = GetIntCount() > 1 ? GetInt(0) : 0;
    float su = 0.0f;
    float sv = 0.0f;
    if (GetFloatCount() > 3)
    {
        su = GetFloat(0);
        sv = GetFloat(1);
    }
    const float t = GetGameShaderRunningTime();
    if (caps.maxSimultaneousTextures > 3 && s[2] != nullptr && s[3] != nullptr)
    {
        qmstage::Scroll(bump, t * su, t * sv);
        if (!BindMap(bump, s[0]))
        {
            return 0;
        }
        qmstage::Colour(s[0], false, d3d::TOP_BUMPENVMAP, d3d::TA_TEXTURE, d3d::TA_CURRENT);
        qmstage::BumpMatrix(s[0], 0.4f);
        qmstage::Alpha(s[0], false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
        environment->SetClampMode(qmstage::kWrapBoth);
        if (!BindMap(environment, s[1]))
        {
            return 0;
        }
        switch (mode)
        {
        case 1:
            break;
        case 2:
            s[1]->SetStageState(d3d::TSS_TEXCOORDINDEX, 0, false);
            break;
        case 3:
            s[1]->SetStageState(d3d::TSS_TEXCOORDINDEX, d3d::TSS_TCI_CAMERASPACENORMAL, false);
            break;
        case 4:
            s[1]->SetStageState(d3d::TSS_TEXCOORDINDEX, qmstage::TCI_SPHEREMAP, false);
            break;
        default:
            s[1]->SetStageState(d3d::TSS_TEXCOORDINDEX, d3d::TSS_TCI_CAMERASPACEREFLECTIONVECTOR, false);
            break;
        }
        qmstage::Colour(s[1], false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE, d3d::TA_CURRENT);
        qmstage::Alpha(s[1], false, d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
        if (passIndex != 0 && BindMap(mask, s[2]))
        {
            qmstage::Colour(s[2], false, d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
            qmstage::Alpha(s[2], false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
        }
        else
        {
            qmstage::Clear(s[2], false);
        }
        return 0;
    }
    if ((caps.textureOpCaps & qmstage::TEXOPCAPS_BUMPENVMAP) != 0 && caps.maxSimultaneousTextures > 3)
    {
        return 0;
    }
    qmstage::Scroll(plain, t * su, t * sv);
    if (!BindMap(plain, s[0]))
    {
        return 0;
    }
    qmstage::Colour(s[0], false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
    qmstage::Alpha(s[0], false, d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
    if (passIndex != 0 && BindMap(mask, s[1]))
    {
        qmstage::Colour(s[1], false, d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
        qmstage::Alpha(s[1], false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
    }
    return 0;
}

// ---- creation and order

std::shared_ptr<IQMTerrainLayer> CreateTerrainLayer(const char* shaderName)
{
    const char* name = shaderName != nullptr ? shaderName : "";
    if (std::strcmp(name, "QMWaterTerrainLayer") == 0)
    {
        return std::make_shared<QMWaterTerrainLayer>();
    }
    if (std::strcmp(name, "QMBumpMapTerrainLayer") == 0)
    {
        return std::make_shared<QMBumpMapTerrainLayer>();
    }
    if (std::strcmp(name, "QMDefaultTerrainLayer") == 0 || std::strcmp(name, "QMTerrainShader") == 0)
    {
        return std::make_shared<QMDefaultTerrainLayer>();
    }
    if (std::strstr(name, "QMWaterShader") != nullptr)
    {
        return std::make_shared<QMWaterTerrainLayer>();
    }
    return std::make_shared<QMDefaultTerrainLayer>();
}

bool CompareTerrainLayerOrder(const std::shared_ptr<IQMTerrainLayer>& first,
                              const std::shared_ptr<IQMTerrainLayer>& second)
{
    // An empty pointer sorts last.
    if (first == nullptr || second == nullptr)
    {
        return first != nullptr && second == nullptr;
    }
    return first->GetSortOrder() < second->GetSortOrder();
}

// ---- QMTerrainTexturingProperty

QMTerrainTexturingProperty::QMTerrainTexturingProperty() = default;

QMTerrainTexturingProperty::~QMTerrainTexturingProperty() = default;

void QMTerrainTexturingProperty::SortLayers()
{
    std::stable_sort(m_kLayers.begin(), m_kLayers.end(), &CompareTerrainLayerOrder);
}

NiObject* QMTerrainTexturingProperty::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new QMTerrainTexturingProperty;
    CopyMembers(clone, cloning);
    clone->m_kLayers = m_kLayers;
    return clone;
}
