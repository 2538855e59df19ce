// The key data objects' ownership of their arrays, their file block and their comparison.
#include "engine/animation/NiKeyData.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiFloatData, NiObject);
NiImplementRTTI(NiPosData, NiObject);
NiImplementRTTI(NiRotData, NiObject);
NiImplementRTTI(NiColorData, NiObject);
NiImplementRTTI(NiBoolData, NiObject);

namespace
{
// Bool blocks of older files store no interpolation: their keys are step keys.
constexpr uint32_t kBoolInterpolationVersion = 0x0A010068; // 10.1.0.104
} // namespace

template <class Derived, KeyValueKind Kind> NiTKeyData<Derived, Kind>::~NiTKeyData()
{
    DeleteKeyArray(Kind, m_eKeyType, m_pkKeyArray, m_uiNumKeys);
}

template <class Derived, KeyValueKind Kind>
void NiTKeyData<Derived, Kind>::ReplaceKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp)
{
    DeleteKeyArray(Kind, m_eKeyType, m_pkKeyArray, m_uiNumKeys);
    m_pkKeyArray = nullptr;
    m_uiNumKeys = 0;
    SetKeys(keys, count, interp);
}

template <class Derived, KeyValueKind Kind>
void NiTKeyData<Derived, Kind>::SetKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp)
{
    if (keys != nullptr && count > 0 && (interp != INTERP_NONE || StoresWithoutInterpolation()))
    {
        m_pkKeyArray = keys;
        m_uiNumKeys = count;
        m_eKeyType = interp;
        m_ucKeyStride = KeyOperationTable::KeySize(Kind, interp);
        return;
    }
    // An array the object does not keep is still its to free.
    if (keys != nullptr && keys != m_pkKeyArray)
    {
        DeleteKeyArray(Kind, interp, keys, count);
    }
    m_pkKeyArray = nullptr;
    m_uiNumKeys = 0;
    m_eKeyType = INTERP_NONE;
    m_ucKeyStride = 0;
}

template <class Derived, KeyValueKind Kind>
void NiTKeyData<Derived, Kind>::AddRangeEndKeys(float start, float end)
{
    if (m_pkKeyArray == nullptr)
    {
        return;
    }
    NiAnimationKey* keys = m_pkKeyArray;
    uint32_t count = m_uiNumKeys;
    InsertKeysAtRangeEnds(Kind, m_eKeyType, keys, count, start, end);
    m_pkKeyArray = keys;
    m_uiNumKeys = count;
}

template <class Derived, KeyValueKind Kind>
NiPointer<Derived> NiTKeyData<Derived, Kind>::CloneForTimeRange(float start, float end) const
{
    NiPointer<Derived> copy = new Derived;
    if (m_pkKeyArray != nullptr)
    {
        NiAnimationKey* keys = nullptr;
        uint32_t count = 0;
        CopyKeyRange(Kind, m_eKeyType, m_pkKeyArray, m_uiNumKeys, start, end, keys, count);
        copy->ReplaceKeys(keys, count, m_eKeyType);
    }
    return copy;
}

template <class Derived, KeyValueKind Kind> void NiTKeyData<Derived, Kind>::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    uint32_t count = 0;
    stream.Read(count);
    if (count == 0 || stream.IsCorrupt())
    {
        return;
    }
    uint32_t interp = INTERP_STEP;
    if (Kind != KEY_BOOL || stream.GetFileVersion() >= kBoolInterpolationVersion)
    {
        stream.Read(interp);
    }
    const auto type = static_cast<KeyInterpolation>(interp);
    NiAnimationKey* keys = nullptr;
    if (!LoadKeyRecords(stream, Kind, type, count, keys))
    {
        return;
    }
    ReplaceKeys(keys, count, type);
}

template <class Derived, KeyValueKind Kind> void NiTKeyData<Derived, Kind>::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    SaveKeyBlock(stream, Kind, m_eKeyType, m_pkKeyArray, m_uiNumKeys);
}

template <class Derived, KeyValueKind Kind> bool NiTKeyData<Derived, Kind>::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<const NiTKeyData*>(object);
    if (m_uiNumKeys != other->m_uiNumKeys || m_eKeyType != other->m_eKeyType ||
        m_ucKeyStride != other->m_ucKeyStride)
    {
        return false;
    }
    auto equal = KeyOperationTable::GetKeysEqual(Kind, m_eKeyType);
    for (uint32_t i = 0; i < m_uiNumKeys && equal != nullptr; ++i)
    {
        if (!equal(KeyAt(m_pkKeyArray, i, m_ucKeyStride), KeyAt(other->m_pkKeyArray, i, m_ucKeyStride)))
        {
            return false;
        }
    }
    return true;
}

template <class Derived, KeyValueKind Kind>
void NiTKeyData<Derived, Kind>::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(GetRTTI()->GetName()));
    NiAddViewerString(strings, NiGetViewerString("m_uiNumKeys", m_uiNumKeys));
}

template class NiTKeyData<NiFloatData, KEY_FLOAT>;
template class NiTKeyData<NiPosData, KEY_POSITION>;
template class NiTKeyData<NiRotData, KEY_ROTATION>;
template class NiTKeyData<NiColorData, KEY_COLOR>;
template class NiTKeyData<NiBoolData, KEY_BOOL>;
