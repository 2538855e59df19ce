// Transform channels, their evaluation and collapse, and the controller that moves its target;
// controllers of old files are rebuilt around an interpolator while linking.
#include "engine/animation/NiTransformAnimation.h"

#include "engine/animation/NiBlendInterpolators.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cmath>
#include <cstring>

NiImplementRTTI(NiTransformData, NiObject);
NiImplementRTTI(NiTransformInterpolator, NiKeyBasedInterpolator);
NiImplementRTTI(NiTransformController, NiSingleInterpController);

// ---- data ----

NiTransformData::~NiTransformData()
{
    SetChannel(m_kRotation, KEY_ROTATION, nullptr, 0, INTERP_NONE);
    SetChannel(m_kTranslation, KEY_POSITION, nullptr, 0, INTERP_NONE);
    SetChannel(m_kScale, KEY_FLOAT, nullptr, 0, INTERP_NONE);
}

void NiTransformData::SetChannel(Channel& channel, KeyValueKind kind, NiAnimationKey* keys, uint32_t count,
                                 KeyInterpolation interp)
{
    if (channel.m_pkKeys != keys)
    {
        DeleteKeyArray(kind, channel.m_eType, channel.m_pkKeys, channel.m_uiNumKeys);
    }
    if (keys == nullptr || count == 0 || interp == INTERP_NONE)
    {
        if (keys != nullptr && keys != channel.m_pkKeys)
        {
            DeleteKeyArray(kind, interp, keys, count);
        }
        channel = Channel();
        return;
    }
    channel.m_pkKeys = keys;
    channel.m_uiNumKeys = count;
    channel.m_eType = interp;
    channel.m_ucKeySize = KeyOperationTable::KeySize(kind, interp);
}

void NiTransformData::SetRotationKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp)
{
    SetChannel(m_kRotation, KEY_ROTATION, keys, count, interp);
}

void NiTransformData::SetTranslationKeys(KeyInterpolation interp, NiAnimationKey* keys, uint32_t count)
{
    SetChannel(m_kTranslation, KEY_POSITION, keys, count, interp);
}

void NiTransformData::SetScaleKeys(KeyInterpolation interp, NiAnimationKey* keys, uint32_t count)
{
    SetChannel(m_kScale, KEY_FLOAT, keys, count, interp);
}

NiTransformData::Channel NiTransformData::DetachTranslationKeys()
{
    const Channel channel = m_kTranslation;
    m_kTranslation = Channel();
    return channel;
}

NiTransformData::Channel NiTransformData::DetachScaleKeys()
{
    const Channel channel = m_kScale;
    m_kScale = Channel();
    return channel;
}

void NiTransformData::InsertKeysAtRangeEnds(float start, float end)
{
    ::InsertKeysAtRangeEnds(KEY_ROTATION, m_kRotation.m_eType, m_kRotation.m_pkKeys, m_kRotation.m_uiNumKeys,
                            start, end);
    ::InsertKeysAtRangeEnds(KEY_POSITION, m_kTranslation.m_eType, m_kTranslation.m_pkKeys,
                            m_kTranslation.m_uiNumKeys, start, end);
    ::InsertKeysAtRangeEnds(KEY_FLOAT, m_kScale.m_eType, m_kScale.m_pkKeys, m_kScale.m_uiNumKeys, start, end);
}

NiPointer<NiTransformData> NiTransformData::CopyRange(float start, float end) const
{
    NiTransformDataPtr copy = new NiTransformData;
    NiAnimationKey* keys = nullptr;
    uint32_t count = 0;
    CopyKeyRange(KEY_ROTATION, m_kRotation.m_eType, m_kRotation.m_pkKeys, m_kRotation.m_uiNumKeys, start, end,
                 keys, count);
    copy->SetRotationKeys(keys, count, m_kRotation.m_eType);
    CopyKeyRange(KEY_POSITION, m_kTranslation.m_eType, m_kTranslation.m_pkKeys, m_kTranslation.m_uiNumKeys,
                 start, end, keys, count);
    copy->SetTranslationKeys(m_kTranslation.m_eType, keys, count);
    CopyKeyRange(KEY_FLOAT, m_kScale.m_eType, m_kScale.m_pkKeys, m_kScale.m_uiNumKeys, start, end, keys,
                 count);
    copy->SetScaleKeys(m_kScale.m_eType, keys, count);
    return copy;
}

void NiTransformData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    struct Block
    {
        Channel* m_channel;
        KeyValueKind m_kind;
    };
    const Block blocks[] = {
        {&m_kRotation, KEY_ROTATION}, {&m_kTranslation, KEY_POSITION}, {&m_kScale, KEY_FLOAT}};
    for (const Block& block : blocks)
    {
        uint32_t count = 0;
        stream.Read(count);
        if (stream.IsCorrupt())
        {
            return;
        }
        if (count == 0)
        {
            continue;
        }
        uint32_t interp = 0;
        stream.Read(interp);
        NiAnimationKey* keys = nullptr;
        const auto type = static_cast<KeyInterpolation>(interp);
        if (!LoadKeyRecords(stream, block.m_kind, type, count, keys))
        {
            return;
        }
        SetChannel(*block.m_channel, block.m_kind, keys, count, type);
    }
}

void NiTransformData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    SaveKeyBlock(stream, KEY_ROTATION, m_kRotation.m_eType, m_kRotation.m_pkKeys, m_kRotation.m_uiNumKeys);
    SaveKeyBlock(stream, KEY_POSITION, m_kTranslation.m_eType, m_kTranslation.m_pkKeys,
                 m_kTranslation.m_uiNumKeys);
    SaveKeyBlock(stream, KEY_FLOAT, m_kScale.m_eType, m_kScale.m_pkKeys, m_kScale.m_uiNumKeys);
}

namespace
{
bool ChannelsEqual(KeyValueKind kind, const NiTransformData::Channel& a, const NiTransformData::Channel& b)
{
    if (a.m_uiNumKeys != b.m_uiNumKeys || a.m_eType != b.m_eType || a.m_ucKeySize != b.m_ucKeySize)
    {
        return false;
    }
    auto equal = KeyOperationTable::GetKeysEqual(kind, a.m_eType);
    for (uint32_t i = 0; i < a.m_uiNumKeys && equal != nullptr; ++i)
    {
        if (!equal(KeyAt(a.m_pkKeys, i, a.m_ucKeySize), KeyAt(b.m_pkKeys, i, b.m_ucKeySize)))
        {
            return false;
        }
    }
    return true;
}
} // namespace

bool NiTransformData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiTransformData*>(object);
    return ChannelsEqual(KEY_ROTATION, m_kRotation, other->m_kRotation) &&
           ChannelsEqual(KEY_POSITION, m_kTranslation, other->m_kTranslation) &&
           ChannelsEqual(KEY_FLOAT, m_kScale, other->m_kScale);
}

void NiTransformData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTransformData"));
    NiAddViewerString(strings, NiGetViewerString("m_uiNumRotKeys", m_kRotation.m_uiNumKeys));
    NiAddViewerString(strings, NiGetViewerString("m_uiNumPosKeys", m_kTranslation.m_uiNumKeys));
    NiAddViewerString(strings, NiGetViewerString("m_uiNumScaleKeys", m_kScale.m_uiNumKeys));
}

// ---- interpolator ----

void NiTransformInterpolator::SetData(NiTransformData* data)
{
    m_spData = data;
    m_uiLastPosIndex = 0;
    m_uiLastRotIndex = 0;
    m_uiLastScaleIndex = 0;
}

bool NiTransformInterpolator::EvaluateTransform(float time, NiObjectNET*, NiQuatTransform& value)
{
    if (time == m_fLastTime)
    {
        value = m_kPoseValue;
        return !m_kPoseValue.IsTransformInvalid();
    }
    if (m_spData != nullptr)
    {
        const NiTransformData::Channel& position = m_spData->GetTranslation();
        if (position.m_uiNumKeys > 0)
        {
            m_kPoseValue.SetTranslate(InterpolatePositionKeys(position.m_uiNumKeys, m_uiLastPosIndex, time,
                                                              position.m_pkKeys, position.m_eType,
                                                              position.m_ucKeySize));
        }
        const NiTransformData::Channel& rotation = m_spData->GetRotation();
        if (rotation.m_uiNumKeys > 0)
        {
            m_kPoseValue.SetRotate(InterpolateRotationKeys(rotation.m_uiNumKeys, m_uiLastRotIndex, time,
                                                           rotation.m_pkKeys, rotation.m_eType,
                                                           rotation.m_ucKeySize));
        }
        const NiTransformData::Channel& scale = m_spData->GetScale();
        if (scale.m_uiNumKeys > 0)
        {
            m_kPoseValue.SetScale(InterpolateFloatKeys(scale.m_uiNumKeys, m_uiLastScaleIndex, time,
                                                       scale.m_pkKeys, scale.m_eType, scale.m_ucKeySize));
        }
    }
    value = m_kPoseValue;
    if (m_kPoseValue.IsTransformInvalid())
    {
        return false;
    }
    m_fLastTime = time;
    return true;
}

namespace
{
// True when a linear or step channel holds one value throughout (or holds one key).
template <class V> bool IsConstant(const NiTransformData::Channel& channel, V& first)
{
    if (channel.m_uiNumKeys == 0 || channel.m_pkKeys == nullptr || channel.m_eType == INTERP_EULER)
    {
        return false;
    }
    std::memcpy(static_cast<void*>(&first),
                reinterpret_cast<const uint8_t*>(channel.m_pkKeys) + sizeof(float), sizeof(V));
    if (channel.m_uiNumKeys == 1)
    {
        return true;
    }
    if (channel.m_eType != INTERP_LIN && channel.m_eType != INTERP_STEP)
    {
        return false;
    }
    for (uint32_t i = 1; i < channel.m_uiNumKeys; ++i)
    {
        V value;
        std::memcpy(static_cast<void*>(&value),
                    reinterpret_cast<const uint8_t*>(KeyAt(channel.m_pkKeys, i, channel.m_ucKeySize)) +
                        sizeof(float),
                    sizeof(V));
        if (!(value == first))
        {
            return false;
        }
    }
    return true;
}
} // namespace

void NiTransformInterpolator::CollapseConstantKeys()
{
    if (m_spData == nullptr)
    {
        return;
    }
    NiPoint3 translate;
    if (IsConstant(m_spData->GetTranslation(), translate))
    {
        m_kPoseValue.SetTranslate(translate);
        m_spData->SetTranslationKeys(INTERP_NONE, nullptr, 0);
    }
    NiQuaternion rotate;
    if (IsConstant(m_spData->GetRotation(), rotate))
    {
        m_kPoseValue.SetRotate(rotate);
        m_spData->SetRotationKeys(nullptr, 0, INTERP_NONE);
    }
    float scale = 0.0f;
    if (IsConstant(m_spData->GetScale(), scale))
    {
        m_kPoseValue.SetScale(scale);
        m_spData->SetScaleKeys(INTERP_NONE, nullptr, 0);
    }
    if (m_spData->GetNumPosKeys() == 0 && m_spData->GetNumRotKeys() == 0 && m_spData->GetNumScaleKeys() == 0)
    {
        SetData(nullptr);
    }
}

void NiTransformInterpolator::GetKeyTimeRange(float& begin, float& end) const
{
    begin = FLT_MAX;
    end = -FLT_MAX;
    auto widen = [&](NiAnimationKey* keys, uint32_t count, uint8_t size)
    {
        if (keys == nullptr || count == 0 || size == 0)
        {
            return;
        }
        const float first = keys->m_fTime;
        const float last = KeyAt(keys, count - 1, size)->m_fTime;
        begin = first < begin ? first : begin;
        end = last > end ? last : end;
    };
    if (m_spData != nullptr)
    {
        const NiTransformData::Channel& position = m_spData->GetTranslation();
        widen(position.m_pkKeys, position.m_uiNumKeys, position.m_ucKeySize);
        const NiTransformData::Channel& rotation = m_spData->GetRotation();
        if (rotation.m_eType == INTERP_EULER && rotation.m_pkKeys != nullptr)
        {
            const auto* euler = reinterpret_cast<const RotationEulerKey*>(rotation.m_pkKeys);
            for (uint32_t axis = 0; axis < 3; ++axis)
            {
                widen(euler->m_pkKeys[axis], euler->m_uiNumKeys[axis], euler->m_ucSizes[axis]);
            }
        }
        else
        {
            widen(rotation.m_pkKeys, rotation.m_uiNumKeys, rotation.m_ucKeySize);
        }
        const NiTransformData::Channel& scale = m_spData->GetScale();
        widen(scale.m_pkKeys, scale.m_uiNumKeys, scale.m_ucKeySize);
    }
    if (begin == FLT_MAX && end == -FLT_MAX)
    {
        begin = 0.0f;
        end = 0.0f;
    }
}

void NiTransformInterpolator::EnsureKeysAtTimeRange(float start, float end)
{
    if (m_spData != nullptr)
    {
        m_spData->InsertKeysAtRangeEnds(start, end);
    }
}

NiInterpolatorPtr NiTransformInterpolator::CopyForTimeRange(float start, float end)
{
    NiInterpolatorPtr copy = NiInterpolator::CopyForTimeRange(start, end);
    auto* typed = NiDynamicCast(NiTransformInterpolator, static_cast<NiInterpolator*>(copy));
    if (typed != nullptr && m_spData != nullptr)
    {
        typed->SetData(m_spData->CopyRange(start, end));
    }
    return copy;
}

const NiTransformData::Channel* NiTransformInterpolator::ChannelAt(uint16_t channel) const
{
    if (m_spData == nullptr)
    {
        return nullptr;
    }
    switch (channel)
    {
    case 0:
        return &m_spData->GetTranslation();
    case 1:
        return &m_spData->GetRotation();
    case 2:
        return &m_spData->GetScale();
    default:
        return nullptr;
    }
}

uint32_t NiTransformInterpolator::GetChannelKeyCount(uint16_t channel) const
{
    const NiTransformData::Channel* c = ChannelAt(channel);
    return c != nullptr ? c->m_uiNumKeys : 0;
}
KeyInterpolation NiTransformInterpolator::GetChannelInterpolation(uint16_t channel) const
{
    const NiTransformData::Channel* c = ChannelAt(channel);
    return c != nullptr ? c->m_eType : INTERP_NONE;
}
KeyValueKind NiTransformInterpolator::GetChannelValueKind(uint16_t channel) const
{
    switch (channel)
    {
    case 0:
        return KEY_POSITION;
    case 1:
        return KEY_ROTATION;
    case 2:
        return KEY_FLOAT;
    default:
        return KEY_KIND_COUNT;
    }
}
NiAnimationKey* NiTransformInterpolator::GetChannelKeys(uint16_t channel) const
{
    const NiTransformData::Channel* c = ChannelAt(channel);
    return c != nullptr ? c->m_pkKeys : nullptr;
}
uint8_t NiTransformInterpolator::GetChannelKeySize(uint16_t channel) const
{
    const NiTransformData::Channel* c = ChannelAt(channel);
    return c != nullptr ? c->m_ucKeySize : 0;
}
bool NiTransformInterpolator::IsChannelPosed(uint16_t channel) const
{
    if (GetChannelKeyCount(channel) > 0)
    {
        return false;
    }
    switch (channel)
    {
    case 0:
        return m_kPoseValue.IsTranslateValid();
    case 1:
        return m_kPoseValue.IsRotateValid();
    case 2:
        return m_kPoseValue.IsScaleValid();
    default:
        return false;
    }
}

NiObject* NiTransformInterpolator::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiTransformInterpolator;
    CopyMembers(clone, cloning);
    clone->m_kPoseValue = m_kPoseValue;
    clone->m_spData = m_spData;
    clone->m_uiLastPosIndex = m_uiLastPosIndex;
    clone->m_uiLastRotIndex = m_uiLastRotIndex;
    clone->m_uiLastScaleIndex = m_uiLastScaleIndex;
    return clone;
}

void NiTransformInterpolator::LoadBinary(NiStream& stream)
{
    NiKeyBasedInterpolator::LoadBinary(stream);
    m_kPoseValue.LoadBinary(stream);
    m_spData = stream.ResolveLinkedObject<NiTransformData>();
}

bool NiTransformInterpolator::RegisterStreamables(NiStream& stream)
{
    if (!NiKeyBasedInterpolator::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spData != nullptr)
    {
        m_spData->RegisterStreamables(stream);
    }
    return true;
}

void NiTransformInterpolator::SaveBinary(NiStream& stream)
{
    NiKeyBasedInterpolator::SaveBinary(stream);
    m_kPoseValue.SaveBinary(stream);
    stream.SaveLinkID(m_spData);
}

bool NiTransformInterpolator::IsEqual(NiObject* object)
{
    if (!NiKeyBasedInterpolator::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiTransformInterpolator*>(object);
    if (m_kPoseValue != other->m_kPoseValue)
    {
        return false;
    }
    if (m_spData == nullptr || other->m_spData == nullptr)
    {
        return m_spData == nullptr && other->m_spData == nullptr;
    }
    return m_spData->IsEqual(other->m_spData);
}

void NiTransformInterpolator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiKeyBasedInterpolator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTransformInterpolator"));
    m_kPoseValue.GetViewerStrings(strings);
    if (m_spData != nullptr)
    {
        m_spData->GetViewerStrings(strings);
    }
}

// ---- controller ----

void NiTransformController::Update(float time)
{
    if (!PrepareUpdate(time, m_spInterpolator))
    {
        return;
    }
    NiQuatTransform value;
    if (!m_spInterpolator->EvaluateTransform(GetScaledTime(), m_pkTarget, value))
    {
        return;
    }
    auto* target = NiDynamicCast(NiAVObject, m_pkTarget);
    if (target == nullptr)
    {
        return;
    }
    if (value.IsTranslateValid())
    {
        target->SetTranslate(value.GetTranslate());
    }
    if (value.IsRotateValid())
    {
        NiMatrix3 rotation;
        value.GetRotate().ToRotation(rotation);
        target->SetRotate(rotation);
    }
    if (value.IsScaleValid())
    {
        target->SetScale(std::fabs(value.GetScale()));
    }
}

bool NiTransformController::AcceptsTarget(NiObjectNET* target) const
{
    return target != nullptr && NiIsKindOf(&NiAVObject::ms_RTTI, target);
}

NiInterpolatorPtr NiTransformController::MakePoseInterpolator(uint16_t)
{
    auto* target = NiDynamicCast(NiAVObject, m_pkTarget);
    NiQuatTransform pose;
    if (target != nullptr)
    {
        NiQuaternion rotate;
        rotate.FromRotation(target->GetRotate());
        pose = NiQuatTransform(target->GetTranslate(), rotate, target->GetScale());
    }
    return new NiTransformInterpolator(pose);
}

void NiTransformController::RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t)
{
    auto* typed = NiDynamicCast(NiTransformInterpolator, interpolator);
    auto* target = NiDynamicCast(NiAVObject, m_pkTarget);
    if (typed == nullptr || target == nullptr)
    {
        return;
    }
    NiQuatTransform pose = typed->GetPoseValue();
    NiQuaternion rotate;
    rotate.FromRotation(target->GetRotate());
    pose.SetRotate(rotate);
    pose.SetScale(target->GetScale());
    pose.SetTranslate(target->GetTranslate());
    typed->SetPoseValue(pose);
    if (NiTransformData* data = typed->GetData())
    {
        data->SetRotationKeys(nullptr, 0, INTERP_NONE);
        data->SetScaleKeys(INTERP_NONE, nullptr, 0);
        data->SetTranslationKeys(INTERP_NONE, nullptr, 0);
    }
}

NiPointer<NiBlendInterpolator> NiTransformController::MakeBlendInterpolator(uint16_t, bool managerControlled,
                                                                            bool accumulate,
                                                                            float weightThreshold,
                                                                            uint8_t arraySize)
{
    if (accumulate)
    {
        return new NiBlendAccumTransformInterpolator(managerControlled, weightThreshold, arraySize);
    }
    return new NiBlendTransformInterpolator(managerControlled, weightThreshold, arraySize);
}

NiObject* NiTransformController::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiTransformController;
    CopyMembers(clone, cloning);
    return clone;
}

void NiTransformController::LoadBinary(NiStream& stream)
{
    NiSingleInterpController::LoadBinary(stream);
    if (stream.GetFileVersion() <= kLastDataLinkVersion)
    {
        m_spOldData = stream.ResolveLinkedObject<NiTransformData>();
    }
}

void NiTransformController::LinkObject(NiStream& stream)
{
    NiSingleInterpController::LinkObject(stream);
    if (stream.GetFileVersion() <= kLastDataLinkVersion && m_spOldData != nullptr)
    {
        NiTransformInterpolatorPtr interpolator = new NiTransformInterpolator(m_spOldData);
        interpolator->CollapseConstantKeys();
        m_spInterpolator = interpolator;
    }
    m_spOldData = nullptr;
}

void NiTransformController::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiSingleInterpController::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTransformController"));
}
