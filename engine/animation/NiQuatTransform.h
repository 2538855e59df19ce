// The value of transform channels: a translation, a rotation and a uniform scale, each of which
// may be absent on its own (its marker float holds -FLT_MAX).
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/core/math/NiQuaternion.h"

#include <cfloat>

class NiStream;

class NiQuatTransform
{
public:
    static constexpr float kInvalid = -FLT_MAX;
    // Newest file version whose transform blocks carry three validity bytes.
    static constexpr uint32_t kLastVersionWithValidity = 0x0A01006D; // 10.1.0.109

    // Every component absent.
    NiQuatTransform() = default;
    NiQuatTransform(const NiPoint3& translate, const NiQuaternion& rotate, float scale)
        : m_kTranslate(translate), m_kRotate(rotate), m_fScale(scale)
    {
    }
    static NiQuatTransform Identity()
    {
        return NiQuatTransform(NiPoint3(0, 0, 0), NiQuaternion::IDENTITY, 1.0f);
    }

    bool IsTranslateValid() const { return m_kTranslate.x != kInvalid; }
    bool IsRotateValid() const { return m_kRotate.m_fX != kInvalid; }
    bool IsScaleValid() const { return m_fScale != kInvalid; }
    bool IsTransformInvalid() const { return !IsTranslateValid() && !IsRotateValid() && !IsScaleValid(); }
    void SetTranslateValid(bool valid);
    void SetRotateValid(bool valid);
    void SetScaleValid(bool valid);
    void MakeInvalid();

    const NiPoint3& GetTranslate() const { return m_kTranslate; }
    void SetTranslate(const NiPoint3& translate) { m_kTranslate = translate; }
    const NiQuaternion& GetRotate() const { return m_kRotate; }
    void SetRotate(const NiQuaternion& rotate) { m_kRotate = rotate; }
    float GetScale() const { return m_fScale; }
    void SetScale(float scale) { m_fScale = scale; }

    bool operator==(const NiQuatTransform& other) const;
    bool operator!=(const NiQuatTransform& other) const { return !(*this == other); }

    // The inverse transform; absent components stay absent.
    NiQuatTransform Invert() const;
    // Each component inverted on its own, the translation not turned by the rotation.
    NiQuatTransform InvertComponents() const;
    // a followed by b.
    static NiQuatTransform Compose(const NiQuatTransform& a, const NiQuatTransform& b);
    // Translations added, rotations and scales multiplied.
    static NiQuatTransform ComposeUnrotated(const NiQuatTransform& a, const NiQuatTransform& b);

    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream);
    void GetViewerStrings(NiViewerStringsArray* strings) const;

    NiPoint3 m_kTranslate{kInvalid, kInvalid, kInvalid};
    NiQuaternion m_kRotate{kInvalid, kInvalid, kInvalid, kInvalid};
    float m_fScale = kInvalid;
};
