// Named moments of a sequence's timeline ("start", "end", footsteps, sound cues) as time and
// text pairs, and the matcher that sequences and players use to find them.
#pragma once

#include "engine/core/NiExtraData.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>
#include <memory>

struct TextKey
{
    float m_fTime = 0.0f;
    NiFixedString m_kText;

    bool operator==(const TextKey& other) const
    {
        return m_fTime == other.m_fTime && m_kText == other.m_kText;
    }
};

class NiTextKeyNameMatcher : public NiRefObject
{
public:
    explicit NiTextKeyNameMatcher(const NiFixedString& keyToMatch) : m_kKeyToMatch(keyToMatch) {}
    ~NiTextKeyNameMatcher() override = default;

    // True when the key is the very interned string asked for; it is then remembered as matched.
    virtual bool IsKeyMatch(const NiFixedString& key);

    const NiFixedString& GetMatchedKey() const { return m_kMatchedKey; }
    const NiFixedString& GetKeyToMatch() const { return m_kKeyToMatch; }

private:
    NiFixedString m_kMatchedKey;
    NiFixedString m_kKeyToMatch;
};
NiSmartPointer(NiTextKeyNameMatcher);

class NiTextKeyExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiTextKeyExtraData() = default;

    const TextKey* GetKeys(uint32_t& count) const
    {
        count = m_uiNumKeys;
        return m_pkKeys.get();
    }
    // Keys keep the order given; nothing sorts them.
    void SetKeys(std::unique_ptr<TextKey[]> keys, uint32_t count);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream&) override {}
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint32_t m_uiNumKeys = 0;
    std::unique_ptr<TextKey[]> m_pkKeys;
};
NiSmartPointer(NiTextKeyExtraData);
