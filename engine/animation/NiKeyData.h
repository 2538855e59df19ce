// Key data objects: one key array each (float, position, rotation, colour, bool), shared by the
// interpolators that read it and stored once in scene files. The five classes are one design; the
// key layout is never interpreted here but through the key operation table.
#pragma once

#include "engine/animation/NiAnimationKey.h"
#include "engine/core/NiObject.h"

template <class Derived, KeyValueKind Kind> class NiTKeyData : public NiObject
{
public:
    static constexpr KeyValueKind kValueKind = Kind;

    ~NiTKeyData() override;

    NiAnimationKey* GetKeys(uint32_t& count, KeyInterpolation& interp, uint8_t& stride) const
    {
        count = m_uiNumKeys;
        interp = m_eKeyType;
        stride = m_ucKeyStride;
        return m_pkKeyArray;
    }
    uint32_t GetNumKeys() const { return m_uiNumKeys; }
    KeyInterpolation GetKeyType() const { return m_eKeyType; }
    uint8_t GetKeyStride() const { return m_ucKeyStride; }
    NiAnimationKey* GetKeyArray() const { return m_pkKeyArray; }

    // Releases the current array, then takes ownership of the new one.
    void ReplaceKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp);
    // Takes ownership of the new array without releasing the current one.
    void SetKeys(NiAnimationKey* keys, uint32_t count, KeyInterpolation interp);
    // Makes keys exist at start and end.
    void AddRangeEndKeys(float start, float end);
    // A new data object holding the keys of [start, end], times made relative to start.
    NiPointer<Derived> CloneForTimeRange(float start, float end) const;

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    // Whether the kind stores an array given with the none interpolation (float data does not).
    static bool StoresWithoutInterpolation() { return Kind != KEY_FLOAT; }

    uint32_t m_uiNumKeys = 0;
    NiAnimationKey* m_pkKeyArray = nullptr;
    KeyInterpolation m_eKeyType = INTERP_NONE;
    uint8_t m_ucKeyStride = 0;
};

class NiFloatData : public NiTKeyData<NiFloatData, KEY_FLOAT>
{
    NiDeclareRTTI;
};
NiSmartPointer(NiFloatData);

class NiPosData : public NiTKeyData<NiPosData, KEY_POSITION>
{
    NiDeclareRTTI;
};
NiSmartPointer(NiPosData);

class NiRotData : public NiTKeyData<NiRotData, KEY_ROTATION>
{
    NiDeclareRTTI;
};
NiSmartPointer(NiRotData);

class NiColorData : public NiTKeyData<NiColorData, KEY_COLOR>
{
    NiDeclareRTTI;
};
NiSmartPointer(NiColorData);

class NiBoolData : public NiTKeyData<NiBoolData, KEY_BOOL>
{
    NiDeclareRTTI;
};
NiSmartPointer(NiBoolData);

extern template class NiTKeyData<NiFloatData, KEY_FLOAT>;
extern template class NiTKeyData<NiPosData, KEY_POSITION>;
extern template class NiTKeyData<NiRotData, KEY_ROTATION>;
extern template class NiTKeyData<NiColorData, KEY_COLOR>;
extern template class NiTKeyData<NiBoolData, KEY_BOOL>;
