// Property, light and visibility controllers: their updates, current values, identifier texts,
// streaming (with the key data of older files wrapped into interpolators) and cloning.
#include "engine/animation/NiPropertyControllers.h"

#include "engine/animation/NiBlendInterpolators.h"
#include "engine/animation/NiKeyData.h"
#include "engine/animation/NiKeyInterpolators.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiLight.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTexture.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiColor.h"

#include <algorithm>
#include <cstdio>

NiImplementRTTI(NiPoint3InterpController, NiSingleInterpController);
NiImplementRTTI(NiAlphaController, NiFloatInterpController);
NiImplementRTTI(NiVisController, NiBoolInterpController);
NiImplementRTTI(NiLightDimmerController, NiFloatInterpController);
NiImplementRTTI(NiMaterialColorController, NiPoint3InterpController);
NiImplementRTTI(NiLightColorController, NiPoint3InterpController);
NiImplementRTTI(NiTextureTransformController, NiFloatInterpController);
NiImplementRTTI(NiFlipController, NiFloatInterpController);

namespace
{
// Texture-transform slots of older files skip the two slots added later (normal, parallax).
constexpr uint32_t kPropTexSlotRenumberedBefore = 0x14020005; // 20.2.0.5

NiColor PropClampColor(const NiPoint3& value)
{
    return NiColor(std::clamp(value.x, 0.0f, 1.0f), std::clamp(value.y, 0.0f, 1.0f),
                   std::clamp(value.z, 0.0f, 1.0f));
}

// Reads the old key data link of a controller when the file has one.
bool PropReadOldDataLink(NiStream& stream)
{
    if (stream.GetFileVersion() <= NiSingleInterpController::kLastDataLinkVersion)
    {
        stream.ReadLinkID();
        return true;
    }
    return false;
}

// Wraps an old file's linked key data into the controller's interpolator.
template <class Interp, class Data> NiInterpolatorPtr PropWrapOldData(NiStream& stream)
{
    Data* data = stream.GetLinkedObject<Data>();
    NiPointer<Interp> interpolator = new Interp(data);
    interpolator->CollapseConstantKeys();
    return NiInterpolatorPtr(static_cast<Interp*>(interpolator));
}

NiTexturingProperty::Map* PropBaseMapAt(const NiTexturingProperty* property, uint32_t slot)
{
    return slot < property->GetMaps().GetSize() ? property->GetMap(slot) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// NiPoint3InterpController

NiInterpolatorPtr NiPoint3InterpController::MakePoseInterpolator(uint16_t)
{
    NiPoint3 value(0.0f, 0.0f, 0.0f);
    ReadTargetValue(value);
    return new NiPoint3Interpolator(value);
}

void NiPoint3InterpController::RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t)
{
    if (auto* typed = NiDynamicCast(NiPoint3Interpolator, interpolator))
    {
        NiPoint3 value(0.0f, 0.0f, 0.0f);
        ReadTargetValue(value);
        typed->SetPoseValue(value);
    }
}

NiPointer<NiBlendInterpolator> NiPoint3InterpController::MakeBlendInterpolator(uint16_t,
                                                                               bool managerControlled, bool,
                                                                               float weightThreshold,
                                                                               uint8_t arraySize)
{
    return new NiBlendPoint3Interpolator(managerControlled, weightThreshold, arraySize);
}

void NiPoint3InterpController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiSingleInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPoint3InterpController"));
    if (m_spInterpolator != nullptr)
    {
        m_spInterpolator->GetViewerStrings(strings);
    }
}

// ---------------------------------------------------------------------------------------------
// NiAlphaController

void NiAlphaController::Update(float time)
{
    if (!PrepareUpdate(time, m_spInterpolator))
    {
        return;
    }
    float value = 0.0f;
    if (!m_spInterpolator->EvaluateFloat(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    if (auto* material = NiDynamicCast(NiMaterialProperty, m_pkTarget))
    {
        material->SetAlpha(value);
        material->SetRevisionID(material->GetRevisionID() + 1);
    }
}

bool NiAlphaController::AcceptsTarget(NiObjectNET* target) const
{
    return NiIsKindOfClass(NiMaterialProperty, target);
}

void NiAlphaController::ReadTargetValue(float& value)
{
    if (auto* material = NiDynamicCast(NiMaterialProperty, m_pkTarget))
    {
        value = material->GetAlpha();
    }
}

NiObject* NiAlphaController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiAlphaController;
    CopyMembers(clone, cloning);
    return clone;
}

void NiAlphaController::LoadBinary(NiStream& stream)
{
    NiFloatInterpController::LoadBinary(stream);
    m_hasOldData = PropReadOldDataLink(stream);
}

void NiAlphaController::LinkObject(NiStream& stream)
{
    NiFloatInterpController::LinkObject(stream);
    if (m_hasOldData)
    {
        m_spInterpolator = PropWrapOldData<NiFloatInterpolator, NiFloatData>(stream);
        m_hasOldData = false;
    }
}

void NiAlphaController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiFloatInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiAlphaController"));
}

// ---------------------------------------------------------------------------------------------
// NiVisController

void NiVisController::Update(float time)
{
    if (!PrepareUpdate(time, m_spInterpolator))
    {
        return;
    }
    bool value = false;
    if (!m_spInterpolator->EvaluateBool(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    if (auto* object = NiDynamicCast(NiAVObject, m_pkTarget))
    {
        object->SetAppCulled(!value);
    }
}

bool NiVisController::AcceptsTarget(NiObjectNET* target) const
{
    return NiIsKindOfClass(NiAVObject, target);
}

void NiVisController::ReadTargetValue(bool& value)
{
    if (auto* object = NiDynamicCast(NiAVObject, m_pkTarget))
    {
        value = !object->GetAppCulled();
    }
}

NiObject* NiVisController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiVisController;
    CopyMembers(clone, cloning);
    return clone;
}

void NiVisController::LoadBinary(NiStream& stream)
{
    NiBoolInterpController::LoadBinary(stream);
    m_hasOldData = PropReadOldDataLink(stream);
}

void NiVisController::LinkObject(NiStream& stream)
{
    NiBoolInterpController::LinkObject(stream);
    if (m_hasOldData)
    {
        m_spInterpolator = PropWrapOldData<NiBoolInterpolator, NiBoolData>(stream);
        m_hasOldData = false;
    }
}

void NiVisController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBoolInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiVisController"));
}

// ---------------------------------------------------------------------------------------------
// NiLightDimmerController

void NiLightDimmerController::Update(float time)
{
    if (!PrepareUpdate(time, m_spInterpolator))
    {
        return;
    }
    float value = 0.0f;
    if (!m_spInterpolator->EvaluateFloat(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    if (auto* light = NiDynamicCast(NiLight, m_pkTarget))
    {
        light->SetDimmer(value);
    }
}

bool NiLightDimmerController::AcceptsTarget(NiObjectNET* target) const
{
    return NiIsKindOfClass(NiLight, target);
}

void NiLightDimmerController::ReadTargetValue(float& value)
{
    if (auto* light = NiDynamicCast(NiLight, m_pkTarget))
    {
        value = light->GetDimmer();
    }
}

NiObject* NiLightDimmerController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiLightDimmerController;
    CopyMembers(clone, cloning);
    return clone;
}

void NiLightDimmerController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiFloatInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiLightDimmerController"));
}

// ---------------------------------------------------------------------------------------------
// NiMaterialColorController

void NiMaterialColorController::Update(float time)
{
    if (!PrepareUpdate(time, m_spInterpolator))
    {
        return;
    }
    NiPoint3 value(0.0f, 0.0f, 0.0f);
    if (!m_spInterpolator->EvaluatePoint3(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    auto* material = NiDynamicCast(NiMaterialProperty, m_pkTarget);
    if (material == nullptr)
    {
        return;
    }
    const NiColor color = PropClampColor(value);
    switch (GetField())
    {
    case AMB:
        material->SetAmbientColor(color);
        break;
    case DIFF:
        material->SetDiffuseColor(color);
        break;
    case SPEC:
        material->SetSpecularColor(color);
        break;
    case SELF_ILLUM:
        material->SetEmittance(color);
        break;
    default:
        return;
    }
    material->SetRevisionID(material->GetRevisionID() + 1);
}

bool NiMaterialColorController::AcceptsTarget(NiObjectNET* target) const
{
    return NiIsKindOfClass(NiMaterialProperty, target);
}

void NiMaterialColorController::ReadTargetValue(NiPoint3& value)
{
    auto* material = NiDynamicCast(NiMaterialProperty, m_pkTarget);
    if (material == nullptr)
    {
        return;
    }
    const NiColor* color = nullptr;
    switch (GetField())
    {
    case AMB:
        color = &material->GetAmbientColor();
        break;
    case DIFF:
        color = &material->GetDiffuseColor();
        break;
    case SPEC:
        color = &material->GetSpecularColor();
        break;
    case SELF_ILLUM:
        color = &material->GetEmittance();
        break;
    default:
        value = NiPoint3(0.0f, 0.0f, 0.0f);
        return;
    }
    value = NiPoint3(color->r, color->g, color->b);
}

NiFixedString NiMaterialColorController::GetControllerName() const
{
    static const char* const kNames[] = {"AMB", "DIFF", "SPEC", "SELF_ILLUM"};
    const uint16_t field = GetField();
    return field < 4 ? NiFixedString(kNames[field]) : NiFixedString();
}

NiObject* NiMaterialColorController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiMaterialColorController;
    CopyMembers(clone, cloning);
    clone->m_usColorFlags = m_usColorFlags;
    return clone;
}

void NiMaterialColorController::LoadBinary(NiStream& stream)
{
    NiPoint3InterpController::LoadBinary(stream);
    stream.Read(m_usColorFlags);
    m_hasOldData = PropReadOldDataLink(stream);
}

void NiMaterialColorController::LinkObject(NiStream& stream)
{
    NiPoint3InterpController::LinkObject(stream);
    if (m_hasOldData)
    {
        m_spInterpolator = PropWrapOldData<NiPoint3Interpolator, NiPosData>(stream);
        m_hasOldData = false;
    }
}

void NiMaterialColorController::SaveBinary(NiStream& stream)
{
    NiPoint3InterpController::SaveBinary(stream);
    stream.Write(m_usColorFlags);
}

bool NiMaterialColorController::IsEqual(NiObject* object)
{
    if (!NiPoint3InterpController::IsEqual(object))
    {
        return false;
    }
    return GetField() == static_cast<NiMaterialColorController*>(object)->GetField();
}

void NiMaterialColorController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPoint3InterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiMaterialColorController"));
}

// ---------------------------------------------------------------------------------------------
// NiLightColorController

void NiLightColorController::Update(float time)
{
    if (!PrepareUpdate(time, m_spInterpolator))
    {
        return;
    }
    NiPoint3 value(0.0f, 0.0f, 0.0f);
    if (!m_spInterpolator->EvaluatePoint3(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    auto* light = NiDynamicCast(NiLight, m_pkTarget);
    if (light == nullptr)
    {
        return;
    }
    const NiColor color = PropClampColor(value);
    const NiColor black(0.0f, 0.0f, 0.0f);
    if (GetAmbient())
    {
        light->SetAmbientColor(color);
        light->SetDiffuseColor(black);
        light->SetSpecularColor(black);
    }
    else
    {
        light->SetAmbientColor(black);
        light->SetDiffuseColor(color);
        light->SetSpecularColor(color);
    }
}

bool NiLightColorController::AcceptsTarget(NiObjectNET* target) const
{
    return NiIsKindOfClass(NiLight, target);
}

void NiLightColorController::ReadTargetValue(NiPoint3& value)
{
    if (auto* light = NiDynamicCast(NiLight, m_pkTarget))
    {
        const NiColor& color = GetAmbient() ? light->GetAmbientColor() : light->GetDiffuseColor();
        value = NiPoint3(color.r, color.g, color.b);
    }
}

NiFixedString NiLightColorController::GetControllerName() const
{
    return NiFixedString(GetAmbient() ? "Ambient" : "Diffuse");
}

NiObject* NiLightColorController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiLightColorController;
    CopyMembers(clone, cloning);
    clone->m_usColorFlags = m_usColorFlags;
    return clone;
}

void NiLightColorController::LoadBinary(NiStream& stream)
{
    NiPoint3InterpController::LoadBinary(stream);
    stream.Read(m_usColorFlags);
    m_hasOldData = PropReadOldDataLink(stream);
}

void NiLightColorController::LinkObject(NiStream& stream)
{
    NiPoint3InterpController::LinkObject(stream);
    if (m_hasOldData)
    {
        m_spInterpolator = PropWrapOldData<NiPoint3Interpolator, NiPosData>(stream);
        m_hasOldData = false;
    }
}

void NiLightColorController::SaveBinary(NiStream& stream)
{
    NiPoint3InterpController::SaveBinary(stream);
    stream.Write(m_usColorFlags);
}

bool NiLightColorController::IsEqual(NiObject* object)
{
    if (!NiPoint3InterpController::IsEqual(object))
    {
        return false;
    }
    return GetAmbient() == static_cast<NiLightColorController*>(object)->GetAmbient();
}

void NiLightColorController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPoint3InterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiLightColorController"));
}

// ---------------------------------------------------------------------------------------------
// NiTextureTransformController

NiTextureTransformController::~NiTextureTransformController() = default;

NiTexturingProperty::Map* NiTextureTransformController::CurrentMapAtSlot() const
{
    auto* property = NiDynamicCast(NiTexturingProperty, m_pkTarget);
    if (property == nullptr)
    {
        return nullptr;
    }
    if (m_bShaderMap)
    {
        return m_uiMapIndex < property->GetShaderMapCount() ? property->GetShaderMap(m_uiMapIndex) : nullptr;
    }
    return PropBaseMapAt(property, m_uiMapIndex);
}

bool NiTextureTransformController::GetTargetMap()
{
    auto* property = NiDynamicCast(NiTexturingProperty, m_pkTarget);
    if (m_pkMap != nullptr)
    {
        // Maps replaced on the property since the map was cached would leave it dangling.
        if (property == nullptr || CurrentMapAtSlot() == m_pkMap)
        {
            return true;
        }
        m_pkMap = nullptr;
    }
    if (property == nullptr)
    {
        return false;
    }
    if (m_bShaderMap)
    {
        if (m_uiMapIndex < property->GetShaderMapCount())
        {
            m_pkMap = property->GetShaderMap(m_uiMapIndex);
            return m_pkMap != nullptr;
        }
        m_pkMap = nullptr;
        return false;
    }
    if (m_uiMapIndex < property->GetMaps().GetSize())
    {
        m_pkMap = property->GetMap(m_uiMapIndex);
        return m_pkMap != nullptr;
    }
    return false;
}

bool NiTextureTransformController::SetTargetMap(NiTexturingProperty* property, NiTexturingProperty::Map* map)
{
    m_pkMap = map;
    if (map == nullptr)
    {
        m_kName = NiFixedString();
        return true;
    }
    if (m_pkTarget == nullptr)
    {
        if (property == nullptr)
        {
            return false;
        }
        SetTarget(property);
    }
    auto* target = NiDynamicCast(NiTexturingProperty, m_pkTarget);
    if (target == nullptr)
    {
        return false;
    }
    for (uint32_t i = 0; i < target->GetMaps().GetSize(); ++i)
    {
        if (target->GetMap(i) == map)
        {
            m_uiMapIndex = i;
            m_bShaderMap = false;
            m_kName = NiFixedString();
            m_pkMap = nullptr;
            GetTargetMap();
            return true;
        }
    }
    for (uint32_t i = 0; i < target->GetShaderMapCount(); ++i)
    {
        if (target->GetShaderMap(i) == map)
        {
            m_uiMapIndex = i;
            m_bShaderMap = true;
            m_kName = NiFixedString();
            if (m_pkMap == nullptr)
            {
                GetTargetMap();
            }
            return true;
        }
    }
    return false;
}

void NiTextureTransformController::Update(float time)
{
    if (!PrepareUpdate(time, m_spInterpolator))
    {
        return;
    }
    float value = 0.0f;
    if (!m_spInterpolator->EvaluateFloat(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    if (m_uiMember > TT_SCALE_V || !GetTargetMap())
    {
        return;
    }
    NiTextureTransform* transform = m_pkMap->GetTextureTransform();
    if (transform == nullptr)
    {
        transform = new NiTextureTransform(NiPoint2(0.0f, 0.0f), 0.0f, NiPoint2(1.0f, 1.0f),
                                           NiPoint2(0.5f, 0.5f), NiTextureTransform::MAYA_TRANSFORM);
        m_pkMap->SetTextureTransform(transform);
        transform = m_pkMap->GetTextureTransform();
    }
    const NiPoint2 translate = transform->GetTranslate();
    const NiPoint2 scale = transform->GetScale();
    switch (m_uiMember)
    {
    case TT_TRANSLATE_U:
        transform->SetTranslate(NiPoint2(value, translate.y));
        break;
    case TT_TRANSLATE_V:
        transform->SetTranslate(NiPoint2(translate.x, value));
        break;
    case TT_ROTATE:
        transform->SetRotate(value);
        break;
    case TT_SCALE_U:
        transform->SetScale(NiPoint2(value, scale.y));
        break;
    case TT_SCALE_V:
        transform->SetScale(NiPoint2(scale.x, value));
        break;
    default:
        break;
    }
}

void NiTextureTransformController::SetTarget(NiObjectNET* target)
{
    if (target != m_pkTarget)
    {
        m_pkMap = nullptr;
    }
    NiFloatInterpController::SetTarget(target);
}

bool NiTextureTransformController::AcceptsTarget(NiObjectNET* target) const
{
    return NiIsKindOfClass(NiTexturingProperty, target);
}

void NiTextureTransformController::ReadTargetValue(float& value)
{
    if (!GetTargetMap())
    {
        return;
    }
    const NiTextureTransform* transform = m_pkMap->GetTextureTransform();
    if (transform == nullptr)
    {
        value = 0.0f;
        return;
    }
    switch (m_uiMember)
    {
    case TT_TRANSLATE_U:
        value = transform->GetTranslate().x;
        break;
    case TT_TRANSLATE_V:
        value = transform->GetTranslate().y;
        break;
    case TT_ROTATE:
        value = transform->GetRotate();
        break;
    case TT_SCALE_U:
        value = transform->GetScale().x;
        break;
    case TT_SCALE_V:
        value = transform->GetScale().y;
        break;
    default:
        break;
    }
}

NiFixedString NiTextureTransformController::GetControllerName() const
{
    static const char* const kMembers[] = {"TT_TRANSLATE_U", "TT_TRANSLATE_V", "TT_ROTATE", "TT_SCALE_U",
                                           "TT_SCALE_V"};
    if (m_uiMember > TT_SCALE_V)
    {
        // Only a damaged file names another component; such a controller drives nothing.
        return NiFixedString();
    }
    if (!m_kName.Exists())
    {
        char text[50];
        std::snprintf(text, sizeof(text), "%d-%d-%s", m_bShaderMap ? 1 : 0, static_cast<int>(m_uiMapIndex),
                      kMembers[m_uiMember]);
        m_kName = text;
    }
    return m_kName;
}

NiObject* NiTextureTransformController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiTextureTransformController;
    CopyMembers(clone, cloning);
    clone->m_bShaderMap = m_bShaderMap;
    clone->m_uiMapIndex = m_uiMapIndex;
    clone->m_uiMember = m_uiMember;
    return clone;
}

void NiTextureTransformController::LoadBinary(NiStream& stream)
{
    NiFloatInterpController::LoadBinary(stream);
    uint8_t shader = 0;
    stream.Read(shader);
    m_bShaderMap = shader != 0;
    stream.Read(m_uiMapIndex);
    if (stream.GetFileVersion() < kPropTexSlotRenumberedBefore && m_uiMapIndex >= 6)
    {
        m_uiMapIndex += 2;
    }
    stream.Read(m_uiMember);
    m_hasOldData = PropReadOldDataLink(stream);
}

void NiTextureTransformController::LinkObject(NiStream& stream)
{
    NiFloatInterpController::LinkObject(stream);
    if (m_hasOldData)
    {
        m_spInterpolator = PropWrapOldData<NiFloatInterpolator, NiFloatData>(stream);
        m_hasOldData = false;
    }
}

void NiTextureTransformController::SaveBinary(NiStream& stream)
{
    NiFloatInterpController::SaveBinary(stream);
    stream.Write(static_cast<uint8_t>(m_bShaderMap ? 1 : 0));
    stream.Write(m_uiMapIndex);
    stream.Write(m_uiMember);
}

bool NiTextureTransformController::IsEqual(NiObject* object)
{
    if (!NiFloatInterpController::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiTextureTransformController*>(object);
    return m_bShaderMap == other->m_bShaderMap && m_uiMapIndex == other->m_uiMapIndex &&
           m_uiMember == other->m_uiMember;
}

void NiTextureTransformController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiFloatInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTextureTransformController"));
}

// ---------------------------------------------------------------------------------------------
// NiFlipController

NiFlipController::~NiFlipController() = default;

void NiFlipController::SetTextureArraySize(uint32_t size)
{
    m_textures.resize(std::min<uint32_t>(size, 0xFFFFu));
}

void NiFlipController::SetTextureAt(uint32_t index, NiTexture* texture)
{
    if (index >= 0xFFFFu)
    {
        return;
    }
    if (index >= m_textures.size())
    {
        m_textures.resize(index + 1);
    }
    m_textures[index] = texture;
}

NiTexture* NiFlipController::GetTextureAt(uint32_t index) const
{
    return index < m_textures.size() ? static_cast<NiTexture*>(m_textures[index]) : nullptr;
}

void NiFlipController::RemoveTextureAt(uint32_t index)
{
    if (index >= m_textures.size())
    {
        return;
    }
    m_textures[index] = nullptr;
    if (index + 1 == m_textures.size())
    {
        m_textures.pop_back();
    }
}

uint32_t NiFlipController::GetTextureCount() const
{
    return static_cast<uint32_t>(
        std::count_if(m_textures.begin(), m_textures.end(), [](const auto& t) { return t != nullptr; }));
}

NiTexturingProperty::Map* NiFlipController::GetTargetMap() const
{
    auto* property = NiDynamicCast(NiTexturingProperty, m_pkTarget);
    if (property == nullptr)
    {
        return nullptr;
    }
    if (m_uiAffectedMap < property->GetMaps().GetSize())
    {
        return property->GetMap(m_uiAffectedMap);
    }
    const uint32_t shader = m_uiAffectedMap - kShaderMapBase;
    if (shader < property->GetShaderMapCount())
    {
        return property->GetShaderMap(shader);
    }
    return nullptr;
}

bool NiFlipController::SetTargetMap(NiTexturingProperty::Map* map)
{
    auto* property = NiDynamicCast(NiTexturingProperty, m_pkTarget);
    if (property == nullptr || map == nullptr)
    {
        return false;
    }
    for (uint32_t i = 0; i < property->GetMaps().GetSize(); ++i)
    {
        if (property->GetMap(i) == map)
        {
            m_uiAffectedMap = i;
            m_kName = NiFixedString();
            return true;
        }
    }
    for (uint32_t i = 0; i < property->GetShaderMapCount(); ++i)
    {
        if (property->GetShaderMap(i) == map)
        {
            m_uiAffectedMap = kShaderMapBase + i;
            m_kName = NiFixedString();
            return true;
        }
    }
    return false;
}

void NiFlipController::Update(float time)
{
    if (!PrepareUpdate(time, m_spInterpolator))
    {
        return;
    }
    float value = 0.0f;
    if (!m_spInterpolator->EvaluateFloat(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    if (m_textures.empty())
    {
        return;
    }
    // The small bias keeps values a rounding error below a whole number on that number.
    uint32_t index = static_cast<uint32_t>(static_cast<int64_t>(static_cast<double>(value + 0.01f)));
    if (index >= m_textures.size())
    {
        index = static_cast<uint32_t>(m_textures.size() - 1);
    }
    m_uiIndex = index;
    if (NiTexturingProperty::Map* map = GetTargetMap())
    {
        map->SetTexture(m_textures[index]);
    }
}

bool NiFlipController::AcceptsTarget(NiObjectNET* target) const
{
    return NiIsKindOfClass(NiTexturingProperty, target);
}

void NiFlipController::ReadTargetValue(float& value)
{
    value = static_cast<float>(m_uiIndex);
}

NiFixedString NiFlipController::GetControllerName() const
{
    if (!m_kName.Exists())
    {
        char text[15];
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(m_uiAffectedMap));
        m_kName = text;
    }
    return m_kName;
}

NiPointer<NiBlendInterpolator> NiFlipController::MakeBlendInterpolator(uint16_t, bool managerControlled, bool,
                                                                       float weightThreshold,
                                                                       uint8_t arraySize)
{
    NiPointer<NiBlendFloatInterpolator> blend =
        new NiBlendFloatInterpolator(managerControlled, weightThreshold, arraySize);
    blend->SetOnlyUseHighestWeight(true);
    return NiPointer<NiBlendInterpolator>(static_cast<NiBlendFloatInterpolator*>(blend));
}

NiObject* NiFlipController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiFlipController;
    CopyMembers(clone, cloning);
    clone->m_uiAffectedMap = m_uiAffectedMap;
    clone->m_textures = m_textures;
    return clone;
}

void NiFlipController::LoadBinary(NiStream& stream)
{
    NiFloatInterpController::LoadBinary(stream);
    stream.Read(m_uiAffectedMap);
    float start = 0.0f;
    float secondsPerFrame = 0.0f;
    const bool old = stream.GetFileVersion() <= kLastDataLinkVersion;
    if (old)
    {
        stream.Read(start);
        stream.Read(secondsPerFrame);
    }
    m_loadedTextureCount = stream.ReadMultipleLinkIDs();
    if (!old)
    {
        return;
    }
    // Old files time the flip book themselves: one step key per texture, the last one repeated.
    NiFloatDataPtr data = new NiFloatData;
    const uint32_t n = m_loadedTextureCount;
    if (n > 0)
    {
        NiAnimationKey* keys = KeyOperationTable::GetCreateArray(KEY_FLOAT, INTERP_STEP)(n + 1);
        const uint8_t stride = KeyOperationTable::FloatKeySize(INTERP_STEP);
        float t = start;
        for (uint32_t i = 0; i <= n; ++i)
        {
            auto* key = reinterpret_cast<FloatKey*>(KeyAt(keys, i, stride));
            key->m_fTime = t;
            key->m_fValue = static_cast<float>(i < n ? i : n - 1);
            if (i < n)
            {
                t += secondsPerFrame;
            }
        }
        data->SetKeys(keys, n + 1, INTERP_STEP);
        m_fLoKeyTime = start;
        m_fHiKeyTime = t;
    }
    NiFloatInterpolatorPtr interpolator = new NiFloatInterpolator(data);
    interpolator->CollapseConstantKeys();
    m_spInterpolator = static_cast<NiFloatInterpolator*>(interpolator);
}

void NiFlipController::LinkObject(NiStream& stream)
{
    NiFloatInterpController::LinkObject(stream);
    const uint32_t count = stream.GetNumberOfLinkIDs();
    m_textures.clear();
    SetTextureArraySize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        NiTexture* texture = stream.GetLinkedObject<NiTexture>();
        if (i < m_textures.size())
        {
            m_textures[i] = texture;
        }
    }
}

bool NiFlipController::RegisterStreamables(NiStream& stream)
{
    if (!NiFloatInterpController::RegisterStreamables(stream))
    {
        return false;
    }
    for (const auto& texture : m_textures)
    {
        if (texture != nullptr)
        {
            texture->RegisterStreamables(stream);
        }
    }
    return true;
}

void NiFlipController::SaveBinary(NiStream& stream)
{
    NiFloatInterpController::SaveBinary(stream);
    stream.Write(m_uiAffectedMap);
    stream.Write(static_cast<uint32_t>(m_textures.size()));
    for (const auto& texture : m_textures)
    {
        stream.SaveLinkID(texture);
    }
}

bool NiFlipController::IsEqual(NiObject* object)
{
    if (!NiFloatInterpController::IsEqual(object))
    {
        return false;
    }
    return m_uiAffectedMap == static_cast<NiFlipController*>(object)->m_uiAffectedMap;
}

void NiFlipController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiFloatInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiFlipController"));
}
