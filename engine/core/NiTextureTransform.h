// Transform of texture coordinates: translation, rotation about a centre and scale, combined
// into a 3x3 matrix by one of three conventions.
#pragma once

#include "engine/core/NiMemObject.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class NiTextureTransform : public NiMemObject
{
public:
    enum TransformMethod : uint32_t
    {
        MAYA_DEPRECATED_TRANSFORM = 0,
        MAX_TRANSFORM = 1,
        MAYA_TRANSFORM = 2,
    };

    NiTextureTransform();
    NiTextureTransform(const NiPoint2& translate, float rotate, const NiPoint2& scale, const NiPoint2& center,
                       uint32_t method);

    const NiPoint2& GetTranslate() const { return m_kTranslate; }
    void SetTranslate(const NiPoint2& value);
    float GetRotate() const { return m_fRotate; }
    void SetRotate(float value);
    const NiPoint2& GetScale() const { return m_kScale; }
    void SetScale(const NiPoint2& value);
    const NiPoint2& GetCenter() const { return m_kCenter; }
    void SetCenter(const NiPoint2& value);
    uint32_t GetTransformMethod() const { return m_eMethod; }
    void SetTransformMethod(uint32_t method);
    bool GetMatrixDirty() const { return m_bMatrixDirty; }
    void MarkDirty() { m_bMatrixDirty = true; }
    // The matrix, row by row; rebuilt first when dirty.
    const float* GetMatrix();
    // Rebuilds the matrix (other methods leave it as it is) and clears the dirty flag.
    void UpdateMatrix();

    // Same translation, rotation, scale, centre and method.
    bool operator==(const NiTextureTransform& other) const;

private:
    NiPoint2 m_kTranslate{0.0f, 0.0f};
    float m_fRotate = 0.0f;
    NiPoint2 m_kScale{1.0f, 1.0f};
    NiPoint2 m_kCenter{0.5f, 0.5f};
    bool m_bMatrixDirty = true;
    float m_afMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint32_t m_eMethod = MAYA_TRANSFORM;
};
