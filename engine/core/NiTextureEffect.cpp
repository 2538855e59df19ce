// Texture effects: the world projection and clipping plane derived at each world update, the
// interned texture-type names, cloning, comparison and viewer lines.
#include "engine/core/NiTextureEffect.h"

#include "engine/core/NiStream.h"

#include "engine/core/NiViewerStrings.h"

#include <strings.h>

NiImplementRTTI(NiTextureEffect, NiDynamicEffect);

namespace
{
NiFixedString s_typeNames[NiTextureEffect::TEXTURE_TYPE_MAX];

constexpr const char* kTypeNameTexts[NiTextureEffect::TEXTURE_TYPE_MAX] = {
    "ProjectedLight", "ProjectedShadow", "EnvironmentMap", "FogMap"};
constexpr const char* kTypeViewerNames[NiTextureEffect::TEXTURE_TYPE_MAX] = {
    "PROJECTED_LIGHT", "PROJECTED_SHADOW", "ENVIRONMENT_MAP", "FOG_MAP"};
constexpr const char* kCoordViewerNames[NiTextureEffect::NUM_COORD_GEN] = {
    "WORLD_PARALLEL", "WORLD_PERSPECTIVE", "SPHERE_MAP", "SPECULAR_CUBE_MAP", "DIFFUSE_CUBE_MAP"};
constexpr const char* kFilterViewerNames[] = {"FILTER_NEAREST",         "FILTER_BILERP",
                                              "FILTER_TRILERP",         "FILTER_NEAREST_MIPNEAREST",
                                              "FILTER_NEAREST_MIPLERP", "FILTER_BILERP_MIPNEAREST"};
constexpr const char* kClampViewerNames[] = {"CLAMP_S_CLAMP_T", "CLAMP_S_WRAP_T", "WRAP_S_CLAMP_T",
                                             "WRAP_S_WRAP_T"};

template <size_t N> const char* NameOf(const char* const (&names)[N], uint32_t value)
{
    return value < N ? names[value] : "UNKNOWN!!!";
}
} // namespace

NiTextureEffect::NiTextureEffect()
{
    m_ucEffectType = TEXTURE_EFFECT;
    m_kModelProjMat.MakeIdentity();
    m_kWorldProjMat.MakeIdentity();
}

NiTextureEffect::~NiTextureEffect()
{
    m_spTexture = nullptr;
}

void NiTextureEffect::InitializeTextureTypeNames()
{
    for (uint32_t i = 0; i < TEXTURE_TYPE_MAX; ++i)
    {
        s_typeNames[i] = kTypeNameTexts[i];
    }
}

void NiTextureEffect::ReleaseTextureTypeNames()
{
    for (uint32_t i = 0; i < TEXTURE_TYPE_MAX; ++i)
    {
        s_typeNames[i] = NiFixedString();
    }
}

const NiFixedString& NiTextureEffect::GetTextureTypeName(uint32_t type)
{
    static const NiFixedString kNone;
    return type < TEXTURE_TYPE_MAX ? s_typeNames[type] : kNone;
}

bool NiTextureEffect::GetTextureTypeFromName(const NiFixedString& name, uint32_t& type)
{
    if (!name.Exists())
    {
        return false;
    }
    for (uint32_t i = 0; i < TEXTURE_TYPE_MAX; ++i)
    {
        if (s_typeNames[i] == name || strcasecmp(kTypeNameTexts[i], name) == 0)
        {
            type = i;
            return true;
        }
    }
    return false;
}

void NiTextureEffect::UpdateWorldData()
{
    NiDynamicEffect::UpdateWorldData();

    const NiMatrix3& r = m_kWorld.m_Rotate;
    const NiPoint3& t = m_kWorld.m_Translate;
    const float s = m_kWorld.m_fScale;
    switch (m_eCoordMode)
    {
    case SPHERE_MAP:
        m_kWorldProjMat.SetEntry(0, 0, 0.5f * r.GetEntry(0, 2));
        m_kWorldProjMat.SetEntry(0, 1, 0.5f * r.GetEntry(1, 2));
        m_kWorldProjMat.SetEntry(0, 2, 0.5f * r.GetEntry(2, 2));
        m_kWorldProjMat.SetEntry(1, 0, -0.5f * r.GetEntry(0, 1));
        m_kWorldProjMat.SetEntry(1, 1, -0.5f * r.GetEntry(1, 1));
        m_kWorldProjMat.SetEntry(1, 2, -0.5f * r.GetEntry(2, 1));
        m_kWorldProjMat.SetEntry(2, 0, 0.0f);
        m_kWorldProjMat.SetEntry(2, 1, 0.0f);
        m_kWorldProjMat.SetEntry(2, 2, 0.0f);
        m_kWorldProjTrans = NiPoint3(0.5f, 0.5f, 0.0f);
        break;
    case SPECULAR_CUBE_MAP:
    case DIFFUSE_CUBE_MAP:
        m_kWorldProjMat = m_kModelProjMat * r.Transpose();
        m_kWorldProjTrans = NiPoint3(0.0f, 0.0f, 0.0f);
        break;
    default:
        m_kWorldProjMat = (m_kModelProjMat * r.Transpose()) * (1.0f / s);
        m_kWorldProjTrans = m_kModelProjTrans - m_kWorldProjMat * t;
        break;
    }

    const NiPoint3 normal = r * m_kModelPlane.GetNormal();
    m_kWorldPlane.SetNormal(normal);
    m_kWorldPlane.SetConstant(m_kModelPlane.GetConstant() * s + t * normal);

    IncrementRevisionID();
}

NiObject* NiTextureEffect::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiTextureEffect;
    CopyMembers(clone, cloning);
    return clone;
}

void NiTextureEffect::CopyMembers(NiTextureEffect* dest, NiCloningProcess& cloning)
{
    NiDynamicEffect::CopyMembers(dest, cloning);
    dest->m_spTexture = m_spTexture;
    dest->m_kModelProjMat = m_kModelProjMat;
    dest->m_kModelProjTrans = m_kModelProjTrans;
    dest->m_eFilter = m_eFilter;
    dest->m_eClamp = m_eClamp;
    dest->m_eTextureMode = m_eTextureMode;
    dest->m_eCoordMode = m_eCoordMode;
    dest->m_bPlaneEnable = m_bPlaneEnable;
    dest->m_kModelPlane = m_kModelPlane;
    dest->m_kWorldPlane = m_kWorldPlane;
}

bool NiTextureEffect::RegisterStreamables(NiStream& stream)
{
    if (!NiDynamicEffect::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spTexture != nullptr)
    {
        m_spTexture->RegisterStreamables(stream);
    }
    return true;
}

bool NiTextureEffect::IsEqual(NiObject* object)
{
    if (!NiDynamicEffect::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiTextureEffect*>(object);
    return m_kModelProjMat == other->m_kModelProjMat && m_kModelProjTrans == other->m_kModelProjTrans &&
           m_eFilter == other->m_eFilter && m_eClamp == other->m_eClamp &&
           m_eTextureMode == other->m_eTextureMode && m_eCoordMode == other->m_eCoordMode &&
           m_bPlaneEnable == other->m_bPlaneEnable &&
           m_kModelPlane.GetNormal() == other->m_kModelPlane.GetNormal() &&
           m_kModelPlane.GetConstant() == other->m_kModelPlane.GetConstant();
}

void NiTextureEffect::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiDynamicEffect::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTextureEffect"));
    NiAddViewerString(strings, NiGetViewerString("m_kModelProjMat", m_kModelProjMat));
    NiAddViewerString(strings, NiGetViewerString("m_kModelProjTrans", m_kModelProjTrans));
    NiAddViewerString(strings, NiGetViewerString("m_eTextureMode", NameOf(kTypeViewerNames, m_eTextureMode)));
    NiAddViewerString(strings, NiGetViewerString("m_eFilter", NameOf(kFilterViewerNames, m_eFilter)));
    NiAddViewerString(strings, NiGetViewerString("m_eClamp", NameOf(kClampViewerNames, m_eClamp)));
    NiAddViewerString(strings, NiGetViewerString("m_eCoordMode", NameOf(kCoordViewerNames, m_eCoordMode)));
    NiAddViewerString(strings, NiGetViewerString("m_bPlaneEnable", m_bPlaneEnable));
    NiAddViewerString(strings, NiGetViewerString("m_kModelPlane", m_kModelPlane));
}

void NiTextureEffect::LoadBinary(NiStream& stream)
{
    NiDynamicEffect::LoadBinary(stream);
    m_kModelProjMat.LoadBinary(stream);
    m_kModelProjTrans.LoadBinary(stream);
    stream.Read(m_eFilter);
    stream.Read(m_eClamp);
    stream.Read(m_eTextureMode);
    stream.Read(m_eCoordMode);
    stream.ReadLinkID();
    uint8_t planeEnable = 0;
    stream.Read(planeEnable);
    m_bPlaneEnable = planeEnable != 0;
    m_kModelPlane.LoadBinary(stream);
    if (stream.GetFileVersion() <= 0x0A030003) // 10.3.0.3
    {
        uint16_t ignored[2];
        stream.ReadArray(ignored, 2);
    }
}

void NiTextureEffect::LinkObject(NiStream& stream)
{
    NiDynamicEffect::LinkObject(stream);
    m_spTexture = stream.GetLinkedObject<NiTexture>();
}

void NiTextureEffect::SaveBinary(NiStream& stream)
{
    NiDynamicEffect::SaveBinary(stream);
    m_kModelProjMat.SaveBinary(stream);
    m_kModelProjTrans.SaveBinary(stream);
    stream.Write(m_eFilter);
    stream.Write(m_eClamp);
    stream.Write(m_eTextureMode);
    stream.Write(m_eCoordMode);
    stream.SaveLinkID(m_spTexture);
    stream.Write(static_cast<uint8_t>(m_bPlaneEnable ? 1 : 0));
    m_kModelPlane.SaveBinary(stream);
}
