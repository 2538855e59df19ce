// Text keys: file block, cloning, equality and viewer lines of the text-key extra data.
#include "engine/animation/NiTextKeyExtraData.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cstdio>

NiImplementRTTI(NiTextKeyExtraData, NiExtraData);

bool NiTextKeyNameMatcher::IsKeyMatch(const NiFixedString& key)
{
    if (key == m_kKeyToMatch)
    {
        m_kMatchedKey = key;
        return true;
    }
    return false;
}

void NiTextKeyExtraData::SetKeys(std::unique_ptr<TextKey[]> keys, uint32_t count)
{
    m_pkKeys = std::move(keys);
    m_uiNumKeys = m_pkKeys ? count : 0;
}

NiObject* NiTextKeyExtraData::CreateClone(NiCloningProcess& cloning)
{
    NiTextKeyExtraData* clone = new NiTextKeyExtraData;
    CopyMembers(clone, cloning);
    if (m_uiNumKeys != 0 && GetRTTI() == &ms_RTTI)
    {
        clone->m_pkKeys = std::make_unique<TextKey[]>(m_uiNumKeys);
        for (uint32_t i = 0; i < m_uiNumKeys; ++i)
        {
            clone->m_pkKeys[i] = m_pkKeys[i];
        }
        clone->m_uiNumKeys = m_uiNumKeys;
    }
    return clone;
}

void NiTextKeyExtraData::LoadBinary(NiStream& stream)
{
    NiExtraData::LoadBinary(stream);
    uint32_t count = 0;
    stream.Read(count);
    m_uiNumKeys = 0;
    m_pkKeys.reset();
    if (count == 0 || stream.IsCorrupt())
    {
        return;
    }
    // Each key takes at least a time and a 4-byte text field.
    if (count > stream.GetRemainingInput() / 8)
    {
        stream.MarkCorrupt();
        return;
    }
    auto keys = std::make_unique<TextKey[]>(count);
    for (uint32_t i = 0; i < count && !stream.IsCorrupt(); ++i)
    {
        stream.Read(keys[i].m_fTime);
        stream.LoadName(keys[i].m_kText);
    }
    m_pkKeys = std::move(keys);
    m_uiNumKeys = count;
}

bool NiTextKeyExtraData::RegisterStreamables(NiStream& stream)
{
    if (!NiExtraData::RegisterStreamables(stream))
    {
        return false;
    }
    for (uint32_t i = 0; i < m_uiNumKeys; ++i)
    {
        stream.RegisterFixedString(m_pkKeys[i].m_kText);
    }
    return true;
}

void NiTextKeyExtraData::SaveBinary(NiStream& stream)
{
    NiExtraData::SaveBinary(stream);
    stream.Write(m_uiNumKeys);
    for (uint32_t i = 0; i < m_uiNumKeys; ++i)
    {
        stream.Write(m_pkKeys[i].m_fTime);
        stream.SaveFixedString(m_pkKeys[i].m_kText);
    }
}

bool NiTextKeyExtraData::IsEqual(NiObject* object)
{
    // The names are not compared: only the class and the keys.
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiTextKeyExtraData*>(object);
    if (other->m_uiNumKeys != m_uiNumKeys)
    {
        return false;
    }
    for (uint32_t i = 0; i < m_uiNumKeys; ++i)
    {
        if (!(m_pkKeys[i] == other->m_pkKeys[i]))
        {
            return false;
        }
    }
    return true;
}

void NiTextKeyExtraData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiExtraData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTextKeyExtraData"));
    NiAddViewerString(strings, NiGetViewerString("m_uiNumKeys", m_uiNumKeys));
    for (uint32_t i = 0; i < m_uiNumKeys; ++i)
    {
        char* time = NiGetViewerString("Time", m_pkKeys[i].m_fTime);
        char* text = NiGetViewerString("Text", static_cast<const char*>(m_pkKeys[i].m_kText));
        char line[1024];
        std::snprintf(line, sizeof(line), "%s : %s", time, text);
        NiFree(time);
        NiFree(text);
        NiAddViewerString(strings, NiGetViewerString("TextKey", static_cast<const char*>(line)));
    }
}
