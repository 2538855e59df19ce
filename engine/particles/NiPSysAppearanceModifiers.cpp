// Colour, grow/fade and rotation.
#include "engine/particles/NiPSysAppearanceModifiers.h"

#include "core/threads/Rand15.h"
#include "engine/animation/NiAnimationKey.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/particles/NiPSysData.h"
#include "engine/particles/NiPSysRandom.h"
#include "engine/particles/NiParticleSystem.h"

#include <algorithm>
#include <cmath>

NiImplementRTTI(NiPSysColorModifier, NiPSysModifier);
NiImplementRTTI(NiPSysGrowFadeModifier, NiPSysModifier);
NiImplementRTTI(NiPSysRotationModifier, NiPSysModifier);

namespace
{
bool ReadLookBool(NiStream& stream)
{
    uint8_t value = 0;
    stream.Read(value);
    return value != 0;
}

void WriteLookBool(NiStream& stream, bool value)
{
    const uint8_t byte = value ? 1 : 0;
    stream.Write(byte);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Colour

NiPSysColorModifier::NiPSysColorModifier(const char* name, NiColorData* colorData)
    : NiPSysModifier(name, ORDER_GENERAL)
{
    SetColorData(colorData);
}

NiPSysColorModifier::~NiPSysColorModifier() = default;

void NiPSysColorModifier::SetColorData(NiColorData* colorData)
{
    if (m_spColorData != colorData)
    {
        m_spColorData = colorData;
    }
    ResetKeyTimes();
}

void NiPSysColorModifier::ResetKeyTimes()
{
    m_fFirstKeyTime = 0.0f;
    m_fLastKeyTime = 0.0f;
    if (m_spColorData == nullptr || m_spColorData->GetNumKeys() == 0 ||
        m_spColorData->GetKeyArray() == nullptr || m_spColorData->GetKeyStride() == 0)
    {
        return;
    }
    const NiAnimationKey* keys = m_spColorData->GetKeyArray();
    const uint8_t stride = m_spColorData->GetKeyStride();
    m_fFirstKeyTime = KeyAt(keys, 0, stride)->m_fTime;
    m_fLastKeyTime = KeyAt(keys, m_spColorData->GetNumKeys() - 1, stride)->m_fTime;
}

void NiPSysColorModifier::Update(float, NiPSysData* data)
{
    NiColorA* colors = data->GetColors();
    const uint32_t count = data->GetActiveVertexCount();
    if (colors == nullptr || count == 0 || m_spColorData == nullptr)
    {
        return;
    }
    uint32_t keyCount = 0;
    KeyInterpolation type = INTERP_NONE;
    uint8_t stride = 0;
    const NiAnimationKey* keys = m_spColorData->GetKeys(keyCount, type, stride);
    const NiParticleInfo* info = data->GetParticleInfo();
    // The common linear colour keys skip the key table's indirect call per particle.
    const bool linear = keys != nullptr && keyCount != 0 && type == INTERP_LIN &&
                        stride == sizeof(ColorKey) && KeyOperationTable::IsFilled(KEY_COLOR, INTERP_LIN);
    for (uint32_t i = 0; i < count; ++i)
    {
        float x = info[i].m_fAge / info[i].m_fLifeSpan;
        // Written so that a NaN keeps the bound.
        x = x > m_fFirstKeyTime ? x : m_fFirstKeyTime;
        x = x < m_fLastKeyTime ? x : m_fLastKeyTime;
        uint32_t lastIndex = 0;
        colors[i] = linear ? InterpolateLinearColorKeys(keyCount, lastIndex, x,
                                                        reinterpret_cast<const ColorKey*>(keys))
                           : InterpolateColorKeys(keyCount, lastIndex, x, keys, type, stride);
    }
}

NiObject* NiPSysColorModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysColorModifier;
    CopyMembers(clone, cloning);
    clone->SetColorData(m_spColorData);
    return clone;
}

void NiPSysColorModifier::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    stream.ReadLinkID();
}

void NiPSysColorModifier::LinkObject(NiStream& stream)
{
    NiPSysModifier::LinkObject(stream);
    SetColorData(stream.GetLinkedObject<NiColorData>());
}

bool NiPSysColorModifier::RegisterStreamables(NiStream& stream)
{
    if (!NiPSysModifier::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spColorData != nullptr)
    {
        m_spColorData->RegisterStreamables(stream);
    }
    return true;
}

void NiPSysColorModifier::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.SaveLinkID(m_spColorData);
}

bool NiPSysColorModifier::IsEqual(NiObject* object)
{
    if (!NiPSysModifier::IsEqual(object))
    {
        return false;
    }
    NiColorData* other = static_cast<NiPSysColorModifier*>(object)->m_spColorData;
    if (m_spColorData == nullptr || other == nullptr)
    {
        return m_spColorData == other;
    }
    return m_spColorData->IsEqual(other);
}

void NiPSysColorModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysColorModifier"));
    if (m_spColorData != nullptr)
    {
        m_spColorData->GetViewerStrings(strings);
    }
}

// ---------------------------------------------------------------------------------------------
// Grow and fade

NiPSysGrowFadeModifier::NiPSysGrowFadeModifier(const char* name, float growTime, uint16_t growGeneration,
                                               float fadeTime, uint16_t fadeGeneration)
    : NiPSysModifier(name, ORDER_GENERAL), m_fGrowTime(growTime), m_usGrowGeneration(growGeneration),
      m_fFadeTime(fadeTime), m_usFadeGeneration(fadeGeneration)
{
}

void NiPSysGrowFadeModifier::Update(float, NiPSysData* data)
{
    float* sizes = data->GetSizes();
    const uint32_t count = data->GetActiveVertexCount();
    if (sizes == nullptr)
    {
        return;
    }
    const NiParticleInfo* info = data->GetParticleInfo();
    for (uint32_t i = 0; i < count; ++i)
    {
        const NiParticleInfo& particle = info[i];
        float grow = 1.0f;
        if (particle.m_usGeneration == m_usGrowGeneration && m_fGrowTime > particle.m_fAge &&
            m_fGrowTime != 0.0f)
        {
            grow = particle.m_fAge / m_fGrowTime;
        }
        float fade = 1.0f;
        const float remaining = particle.m_fLifeSpan - particle.m_fAge;
        if (particle.m_usGeneration == m_usFadeGeneration && m_fFadeTime > remaining && m_fFadeTime != 0.0f)
        {
            fade = remaining / m_fFadeTime;
        }
        float size = std::min(grow, fade);
        if (size < 0.0001f)
        {
            size = 0.0001f;
        }
        sizes[i] = size;
    }
}

NiObject* NiPSysGrowFadeModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysGrowFadeModifier;
    CopyMembers(clone, cloning);
    clone->m_fGrowTime = m_fGrowTime;
    clone->m_usGrowGeneration = m_usGrowGeneration;
    clone->m_fFadeTime = m_fFadeTime;
    clone->m_usFadeGeneration = m_usFadeGeneration;
    return clone;
}

void NiPSysGrowFadeModifier::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    stream.Read(m_fGrowTime);
    stream.Read(m_usGrowGeneration);
    stream.Read(m_fFadeTime);
    stream.Read(m_usFadeGeneration);
}

void NiPSysGrowFadeModifier::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.Write(m_fGrowTime);
    stream.Write(m_usGrowGeneration);
    stream.Write(m_fFadeTime);
    stream.Write(m_usFadeGeneration);
}

bool NiPSysGrowFadeModifier::IsEqual(NiObject* object)
{
    if (!NiPSysModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysGrowFadeModifier*>(object);
    return m_fGrowTime == other->m_fGrowTime && m_usGrowGeneration == other->m_usGrowGeneration &&
           m_fFadeTime == other->m_fFadeTime && m_usFadeGeneration == other->m_usFadeGeneration;
}

void NiPSysGrowFadeModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysGrowFadeModifier"));
    NiAddViewerString(strings, NiGetViewerString("Grow Time", m_fGrowTime));
    NiAddViewerString(strings, NiGetViewerString("Grow Generation", m_usGrowGeneration));
    NiAddViewerString(strings, NiGetViewerString("Fade Time", m_fFadeTime));
    NiAddViewerString(strings, NiGetViewerString("Fade Generation", m_usFadeGeneration));
}

// ---------------------------------------------------------------------------------------------
// Rotation

NiPSysRotationModifier::NiPSysRotationModifier(const char* name, float speed, float speedVar,
                                               bool randomSpeedSign, float angle, float angleVar,
                                               bool randomInitialAxis, const NiPoint3& initialAxis)
    : NiPSysModifier(name, ORDER_GENERAL), m_fInitialRotSpeed(speed), m_fInitialRotSpeedVar(speedVar),
      m_fInitialRotAngle(angle), m_fInitialRotAngleVar(angleVar), m_kInitialAxis(initialAxis),
      m_bRandomInitialAxis(randomInitialAxis), m_bRandomRotSpeedSign(randomSpeedSign)
{
}

void NiPSysRotationModifier::InitializeNewParticle(NiPSysData* data, uint16_t slot)
{
    if (NiPoint3* axes = data->GetRotationAxes())
    {
        if (m_bRandomInitialAxis)
        {
            const float theta = static_cast<float>(Rand15()) * 9.5876726845745e-05f;
            const float phi = 6.2831855f * (static_cast<float>(Rand15()) * 3.0518509e-5f);
            const float z = std::cos(theta);
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            axes[slot] = NiPoint3(std::cos(phi) * r, std::sin(phi) * r, z);
        }
        else
        {
            axes[slot] = m_kInitialAxis;
        }
    }
    float* angles = data->GetRotationAngles();
    if (angles == nullptr)
    {
        return;
    }
    angles[slot] = m_fInitialRotAngle + m_fInitialRotAngleVar * NiPSysSignedRandom();
    float speed = m_fInitialRotSpeed + m_fInitialRotSpeedVar * NiPSysSignedRandom();
    if (m_bRandomRotSpeedSign && !(NiPSysUnitRandom() > 0.5f))
    {
        speed = -speed;
    }
    if (float* speeds = data->GetRotationSpeeds())
    {
        speeds[slot] = speed;
    }
}

void NiPSysRotationModifier::Update(float time, NiPSysData* data)
{
    float* angles = data->GetRotationAngles();
    const float* speeds = data->GetRotationSpeeds();
    const uint32_t count = data->GetActiveVertexCount();
    if (angles == nullptr || speeds == nullptr || count == 0)
    {
        return;
    }
    const NiParticleInfo* info = data->GetParticleInfo();
    for (uint32_t i = 0; i < count; ++i)
    {
        float angle = angles[i] + (time - info[i].m_fLastUpdate) * speeds[i];
        if (angle > 31.41592788696289f)
        {
            angle = 0.0f;
        }
        else
        {
            while (angle > 6.2831854820251465f)
            {
                angle -= 6.2831854820251465f;
            }
        }
        angles[i] = angle;
    }
}

NiObject* NiPSysRotationModifier::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiPSysRotationModifier;
    CopyMembers(clone, cloning);
    clone->m_fInitialRotSpeed = m_fInitialRotSpeed;
    clone->m_fInitialRotSpeedVar = m_fInitialRotSpeedVar;
    clone->m_fInitialRotAngle = m_fInitialRotAngle;
    clone->m_fInitialRotAngleVar = m_fInitialRotAngleVar;
    clone->m_kInitialAxis = m_kInitialAxis;
    clone->m_bRandomInitialAxis = m_bRandomInitialAxis;
    clone->m_bRandomRotSpeedSign = m_bRandomRotSpeedSign;
    return clone;
}

void NiPSysRotationModifier::LoadBinary(NiStream& stream)
{
    NiPSysModifier::LoadBinary(stream);
    stream.Read(m_fInitialRotSpeed);
    if (stream.GetFileVersion() >= kVersionRotationVariation)
    {
        stream.Read(m_fInitialRotSpeedVar);
        stream.Read(m_fInitialRotAngle);
        stream.Read(m_fInitialRotAngleVar);
        m_bRandomRotSpeedSign = ReadLookBool(stream);
    }
    m_bRandomInitialAxis = ReadLookBool(stream);
    stream.Read(m_kInitialAxis.x);
    stream.Read(m_kInitialAxis.y);
    stream.Read(m_kInitialAxis.z);
}

void NiPSysRotationModifier::PostLinkObject(NiStream& stream)
{
    NiPSysModifier::PostLinkObject(stream);
    // Older files carry no per-particle speeds: every live particle spins at the initial speed.
    if (stream.GetFileVersion() >= kVersionRotationVariation || m_pkTarget == nullptr)
    {
        return;
    }
    NiPSysData* data = m_pkTarget->GetPSysData();
    if (data == nullptr || data->GetRotationSpeeds() == nullptr)
    {
        return;
    }
    float* speeds = data->GetRotationSpeeds();
    for (uint32_t i = 0; i < data->GetActiveVertexCount(); ++i)
    {
        speeds[i] = m_fInitialRotSpeed;
    }
}

void NiPSysRotationModifier::SaveBinary(NiStream& stream)
{
    NiPSysModifier::SaveBinary(stream);
    stream.Write(m_fInitialRotSpeed);
    stream.Write(m_fInitialRotSpeedVar);
    stream.Write(m_fInitialRotAngle);
    stream.Write(m_fInitialRotAngleVar);
    WriteLookBool(stream, m_bRandomRotSpeedSign);
    WriteLookBool(stream, m_bRandomInitialAxis);
    stream.Write(m_kInitialAxis.x);
    stream.Write(m_kInitialAxis.y);
    stream.Write(m_kInitialAxis.z);
}

bool NiPSysRotationModifier::IsEqual(NiObject* object)
{
    if (!NiPSysModifier::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPSysRotationModifier*>(object);
    return m_fInitialRotSpeed == other->m_fInitialRotSpeed &&
           m_fInitialRotSpeedVar == other->m_fInitialRotSpeedVar &&
           m_bRandomRotSpeedSign == other->m_bRandomRotSpeedSign &&
           m_fInitialRotAngle == other->m_fInitialRotAngle &&
           m_fInitialRotAngleVar == other->m_fInitialRotAngleVar &&
           m_bRandomInitialAxis == other->m_bRandomInitialAxis && !(m_kInitialAxis != other->m_kInitialAxis);
}

void NiPSysRotationModifier::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiPSysModifier::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPSysRotationModifier"));
    NiAddViewerString(strings, NiGetViewerString("Initial Rotation Speed", m_fInitialRotSpeed));
    NiAddViewerString(strings, NiGetViewerString("Initial Rotation Speed Variation", m_fInitialRotSpeedVar));
    NiAddViewerString(strings, NiGetViewerString("Random Rot Speed Sign", m_bRandomRotSpeedSign));
    NiAddViewerString(strings, NiGetViewerString("Initial Rotation Angle", m_fInitialRotAngle));
    NiAddViewerString(strings, NiGetViewerString("Initial Rotation Angle Variation", m_fInitialRotAngleVar));
    NiAddViewerString(strings, NiGetViewerString("Random Initial Axis", m_bRandomInitialAxis));
    NiAddViewerString(strings, NiGetViewerString("Initial Axis", m_kInitialAxis));
}
