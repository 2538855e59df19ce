// Values the constant map computes at draw time: predefined constants (transforms, texture
// transforms, material, eye, time, fog, texture sizes, alpha test), object constants (values of
// a light or other effect affecting the geometry) and operator constants (two entries combined).
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiAmbientLight.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiLight.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPointLight.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiSpotLight.h"
#include "engine/core/NiTexture.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DShaderConstantMap.h"
#include "engine/dx9/shaders/NiD3DShaderConstantNames.h"
#include "engine/dx9/shaders/NiD3DShaderConstantStaging.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "engine/scene/NiFloatExtraData.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiIntegerExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "engine/scene/NiShadowMap.h"
#include "platform/d3dx/D3DXMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace d3d = plat::d3d9;
namespace d3dx = plat::d3dx;
namespace staging = NiD3DShaderConstantStaging;
using Entry = NiShaderConstantMapEntry;
using Map = NiD3DShaderConstantMap;

namespace
{
// Not kept in a static: names live in the engine's string table, which goes at engine shutdown.
constexpr const char* kUpdateTimeName = "NDL_UpdateTime";

constexpr d3d::Matrix kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

d3d::Matrix Identity()
{
    return kIdentity;
}

// The row-vector matrix of a rotation, uniform scale and translation.
d3d::Matrix ToD3D(const NiMatrix3& rotation, float scale, const NiPoint3& translation)
{
    d3d::Matrix m;
    for (uint32_t r = 0; r < 3; ++r)
    {
        for (uint32_t c = 0; c < 3; ++c)
        {
            m.m[r][c] = rotation.GetEntry(c, r) * scale;
        }
    }
    m.m[3][0] = translation.x;
    m.m[3][1] = translation.y;
    m.m[3][2] = translation.z;
    m.m[3][3] = 1.0f;
    return m;
}

// Row-vector product a x b into out, which is neither operand. Inlined into the transforms: the
// call would cost as much as the product's few vector operations.
[[gnu::always_inline]] inline void MultiplyInto(const d3d::Matrix& a, const d3d::Matrix& b, d3d::Matrix& out)
{
#if defined(__SSE2__)
    // b's rows stay in registers; each row of the product is a sum of them, in the same order of
    // operations as the plain loop below.
    const __m128 b0 = _mm_loadu_ps(b.m[0]);
    const __m128 b1 = _mm_loadu_ps(b.m[1]);
    const __m128 b2 = _mm_loadu_ps(b.m[2]);
    const __m128 b3 = _mm_loadu_ps(b.m[3]);
#pragma GCC unroll 4
    for (uint32_t r = 0; r < 4; ++r)
    {
        __m128 row = _mm_mul_ps(_mm_set1_ps(a.m[r][0]), b0);
        row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[r][1]), b1));
        row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[r][2]), b2));
        row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a.m[r][3]), b3));
        _mm_storeu_ps(out.m[r], row);
    }
#else
    for (uint32_t r = 0; r < 4; ++r)
    {
        float row[4];
        for (uint32_t c = 0; c < 4; ++c)
        {
            row[c] = a.m[r][0] * b.m[0][c];
        }
        for (uint32_t k = 1; k < 4; ++k)
        {
            for (uint32_t c = 0; c < 4; ++c)
            {
                row[c] += a.m[r][k] * b.m[k][c];
            }
        }
        std::memcpy(out.m[r], row, sizeof(row));
    }
#endif
}

d3d::Matrix Multiply(const d3d::Matrix& a, const d3d::Matrix& b)
{
    d3d::Matrix out;
    MultiplyInto(a, b, out);
    return out;
}

// Inverse then transpose, as the family asks.
void Finish(d3d::Matrix& m, bool inverse, bool transpose)
{
    if (inverse)
    {
        d3d::Matrix inverted = m;
        if (d3dx::D3DXMatrixInverse(&inverted, nullptr, &m) != nullptr)
        {
            m = inverted;
        }
    }
    if (transpose)
    {
        d3d::Matrix transposed;
        d3dx::D3DXMatrixTranspose(&transposed, &m);
        m = transposed;
    }
}

// One 16-byte store: the register write that follows reads the four values back as one block,
// which four separate stores would stall.
void SetVector(float* v, float x, float y, float z, float w)
{
#if defined(__SSE2__)
    _mm_storeu_ps(v, _mm_setr_ps(x, y, z, w));
#else
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
#endif
}

template <class T> T* AttachedProperty(const NiPropertyState* state, int32_t type)
{
    return state != nullptr ? static_cast<T*>(state->GetProperty(type)) : nullptr;
}

NiTexturingProperty::Map* TextureMap(const NiTexturingProperty* texturing, uint32_t slot, bool shaderMap)
{
    if (texturing == nullptr)
    {
        return nullptr;
    }
    return shaderMap ? texturing->GetShaderMap(slot) : texturing->GetMap(slot);
}

// The texture transform of a map placed into a 4x4; identity without a transform.
bool TextureTransform(NiTexturingProperty::Map* map, d3d::Matrix& out)
{
    out = Identity();
    NiTextureTransform* transform = map != nullptr ? map->GetTextureTransform() : nullptr;
    if (transform == nullptr)
    {
        return false;
    }
    const float* m = transform->GetMatrix();
    out = d3d::Matrix{};
    out.m[0][0] = m[0];
    out.m[0][1] = m[3];
    out.m[1][0] = m[1];
    out.m[1][1] = m[4];
    out.m[3][0] = m[2];
    out.m[3][1] = m[5];
    return true;
}

bool IsDirectional(const NiDynamicEffect* effect)
{
    return effect->GetEffectType() == NiDynamicEffect::DIR_LIGHT ||
           effect->GetEffectType() == NiDynamicEffect::SHADOWDIR_LIGHT;
}

bool IsPoint(const NiDynamicEffect* effect)
{
    return effect->GetEffectType() == NiDynamicEffect::POINT_LIGHT ||
           effect->GetEffectType() == NiDynamicEffect::SHADOWPOINT_LIGHT;
}

bool IsSpot(const NiDynamicEffect* effect)
{
    return effect->GetEffectType() == NiDynamicEffect::SPOT_LIGHT ||
           effect->GetEffectType() == NiDynamicEffect::SHADOWSPOT_LIGHT;
}

NiPoint3 WorldDirection(const NiDynamicEffect* effect)
{
    if (IsDirectional(effect))
    {
        return static_cast<const NiDirectionalLight*>(effect)->GetWorldDirection();
    }
    if (IsSpot(effect))
    {
        return static_cast<const NiSpotLight*>(effect)->GetWorldDirection();
    }
    const NiMatrix3& rotation = effect->GetWorldRotate();
    return {rotation.GetEntry(0, 0), rotation.GetEntry(1, 0), rotation.GetEntry(2, 0)};
}

// Directional lights stand this far against their direction.
constexpr float kFarDistance = -1048576.0f;

NiPoint3 WorldPosition(const NiDynamicEffect* effect)
{
    return IsDirectional(effect) ? WorldDirection(effect) * kFarDistance : effect->GetWorldTranslate();
}

// The operand slots and result blocks of operator entries, reused by every operator.
float s_afOperand[2][4];
d3d::Matrix s_akOperand[2];
} // namespace

// The row-vector matrix of a world transform into 16 floats. The rows are stored whole: the
// products that follow read them back as whole rows, which partial stores would stall.
static void MakeWorldRows(const NiTransform& t, float* out)
{
#if defined(__SSE2__)
    static_assert(offsetof(NiTransform, m_Rotate) == 0 && offsetof(NiTransform, m_Translate) == 36 &&
                  offsetof(NiTransform, m_fScale) == 48);
    const float* base = reinterpret_cast<const float*>(&t);
    // Rows of the rotation; each load's last lane belongs to the next row (or the translation)
    // and lands in the transposed fourth row, which is not used.
    __m128 r0 = _mm_loadu_ps(base);
    __m128 r1 = _mm_loadu_ps(base + 3);
    __m128 r2 = _mm_loadu_ps(base + 6);
    __m128 r3 = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    // Lane 3 of each column is 0 from the zero row; times 1 it stays 0 whatever the scale.
    const __m128 scale = _mm_set_ps(1.0f, t.m_fScale, t.m_fScale, t.m_fScale);
    _mm_storeu_ps(out, _mm_mul_ps(r0, scale));
    _mm_storeu_ps(out + 4, _mm_mul_ps(r1, scale));
    _mm_storeu_ps(out + 8, _mm_mul_ps(r2, scale));
    _mm_storeu_ps(out + 12, _mm_set_ps(1.0f, t.m_Translate.z, t.m_Translate.y, t.m_Translate.x));
#else
    for (uint32_t r = 0; r < 3; ++r)
    {
        for (uint32_t c = 0; c < 3; ++c)
        {
            out[r * 4 + c] = t.m_Rotate.GetEntry(c, r) * t.m_fScale;
        }
        out[r * 4 + 3] = 0.0f;
    }
    out[12] = t.m_Translate.x;
    out[13] = t.m_Translate.y;
    out[14] = t.m_Translate.z;
    out[15] = 1.0f;
#endif
}

// Mappings 1-24, the common case, apart from the rest: the camera and world transform families.
static void ComputeTransform(uint32_t mapping, const Map::Draw& draw, NiDX9Renderer* renderer,
                             d3d::Matrix& matrix)
{
    const d3d::Matrix& identity = kIdentity;
    const d3d::Matrix& view = renderer != nullptr ? renderer->GetViewMatrix() : identity;
    const d3d::Matrix& projection = renderer != nullptr ? renderer->GetProjectionMatrix() : identity;
    const uint32_t plain = mapping > 12 ? mapping - 12 : mapping;
    const uint32_t family = (plain - 1) / 2;
    const d3d::Matrix* world = &identity;
    if (family == 2 || family == 3 || family == 5)
    {
        if (!draw.m_bWorldMade)
        {
            if (draw.m_pkWorld != nullptr)
            {
                MakeWorldRows(*draw.m_pkWorld, draw.m_afWorld);
            }
            else
            {
                std::memcpy(draw.m_afWorld, identity.m, sizeof(identity.m));
            }
            draw.m_bWorldMade = true;
        }
        world = reinterpret_cast<const d3d::Matrix*>(draw.m_afWorld);
    }
    switch (family)
    {
    case 0:
        matrix = projection;
        break;
    case 1:
        matrix = view;
        break;
    case 2:
        matrix = *world;
        break;
    case 3:
        MultiplyInto(*world, view, matrix);
        break;
    case 4:
        MultiplyInto(view, projection, matrix);
        break;
    default:
    {
        d3d::Matrix worldView;
        MultiplyInto(*world, view, worldView);
        MultiplyInto(worldView, projection, matrix);
        break;
    }
    }
    if (plain % 2 == 0 || mapping > 12)
    {
        Finish(matrix, plain % 2 == 0, mapping > 12);
    }
}

// What a predefined mapping computes. `forOperator` switches to the operand rules: some mappings
// compute nothing there and a few give other values.
enum class Computed
{
    NOTHING,
    VECTOR,
    MATRIX,
    FAILED
};

// Mappings 73-77: the material colours and shininess.
[[gnu::always_inline]] inline static Computed ComputeMaterial(uint32_t mapping, const Map::Draw& draw,
                                                              float* vector)
{
    const NiMaterialProperty* material =
        AttachedProperty<NiMaterialProperty>(draw.m_pkProperties, NiProperty::MATERIAL);
    if (material == nullptr)
    {
        return Computed::NOTHING;
    }
    const float alpha = material->GetAlpha();
    const NiColor* color = nullptr;
    switch (mapping)
    {
    case 73:
        color = &material->GetDiffuseColor();
        break;
    case 74:
        color = &material->GetAmbientColor();
        break;
    case 75:
        color = &material->GetSpecularColor();
        break;
    case 76:
        color = &material->GetEmittance();
        break;
    default:
    {
        const float power = material->GetShineness();
        SetVector(vector, power, power, power, power);
        return Computed::VECTOR;
    }
    }
    SetVector(vector, color->r, color->g, color->b, alpha);
    return Computed::VECTOR;
}

// Mappings 100-102: fog density, near and far, colour.
[[gnu::always_inline]] inline static Computed ComputeFog(uint32_t mapping, const Map::Draw& draw,
                                                         NiDX9RenderState* renderState, bool forOperator,
                                                         float* vector)
{
    const NiFogProperty* fog = AttachedProperty<NiFogProperty>(draw.m_pkProperties, NiProperty::FOG);
    const float nearDepth = renderState != nullptr ? renderState->GetCameraNear() : 0.0f;
    const float farDepth = renderState != nullptr ? renderState->GetCameraFar() : 1.0f;
    if (mapping == 101 && forOperator)
    {
        SetVector(vector, nearDepth, farDepth, 0.0f, 0.0f);
        return Computed::VECTOR;
    }
    if (fog == nullptr)
    {
        return Computed::NOTHING;
    }
    const float range = (farDepth - nearDepth) * fog->GetDepth();
    if (mapping == 100)
    {
        const float density = 1.0f / range;
        SetVector(vector, density, density, density, density);
    }
    else if (mapping == 101)
    {
        const float factor = renderState != nullptr ? renderState->GetMaxFogFactor() : 0.0f;
        SetVector(vector, farDepth - range, farDepth + range * factor, 0.0f, 0.0f);
    }
    else
    {
        const NiColor& color = fog->GetFogColor();
        SetVector(vector, color.r, color.g, color.b, 1.0f);
    }
    return Computed::VECTOR;
}

static Computed ComputePredefined(uint32_t mapping, const Entry* entry, const Map::Draw& draw,
                                  NiDX9Renderer* renderer, NiDX9RenderState* renderState, bool forOperator,
                                  const NiD3DSkinConstants* skin, float* vector, d3d::Matrix& matrix)
{
    const d3d::Matrix& identity = kIdentity;
    const d3d::Matrix& view = renderer != nullptr ? renderer->GetViewMatrix() : identity;
    const d3d::Matrix& projection = renderer != nullptr ? renderer->GetProjectionMatrix() : identity;
    const d3d::Matrix& inverseView = renderer != nullptr ? renderer->GetInverseViewMatrix() : identity;

    if (mapping >= 1 && mapping <= 24)
    {
        ComputeTransform(mapping, draw, renderer, matrix);
        return Computed::MATRIX;
    }
    if ((mapping >= 25 && mapping <= 32) || (mapping >= 96 && mapping <= 99))
    {
        if (skin == nullptr || skin->m_pfSkinToWorld == nullptr)
        {
            return Computed::NOTHING;
        }
        std::memcpy(matrix.m, skin->m_pfSkinToWorld, sizeof(matrix.m));
        const uint32_t first = mapping >= 96 ? 96 : (mapping >= 29 ? 29 : 25);
        if (first == 25)
        {
            matrix = Multiply(matrix, view);
        }
        else if (first == 29)
        {
            matrix = Multiply(Multiply(matrix, view), projection);
        }
        const uint32_t variant = mapping - first;
        Finish(matrix, variant == 1 || variant == 3, variant >= 2);
        return Computed::MATRIX;
    }
    if ((mapping >= 37 && mapping <= 68) || (mapping >= 88 && mapping <= 95))
    {
        if (forOperator && mapping >= 88)
        {
            return Computed::NOTHING;
        }
        uint32_t first = 0;
        uint32_t slot = 0;
        bool shaderMap = false;
        if (mapping >= 88)
        {
            first = mapping >= 92 ? 92 : 88;
            slot = first == 92 ? NiTexturingProperty::PARALLAX_INDEX : NiTexturingProperty::NORMAL_INDEX;
        }
        else
        {
            first = 37 + ((mapping - 37) / 4) * 4;
            const uint32_t family = (first - 37) / 4;
            if (family <= 5)
            {
                slot = family;
            }
            else if (family == 6)
            {
                slot = NiTexturingProperty::DECAL_BASE + entry->GetExtra();
            }
            else
            {
                slot = entry->GetExtra();
                shaderMap = true;
            }
        }
        const NiTexturingProperty* texturing =
            AttachedProperty<NiTexturingProperty>(draw.m_pkProperties, NiProperty::TEXTURING);
        if (TextureTransform(TextureMap(texturing, slot, shaderMap), matrix))
        {
            const uint32_t variant = mapping - first;
            Finish(matrix, variant == 1 || variant == 3, variant >= 2);
        }
        return Computed::MATRIX;
    }
    if (mapping >= 69 && mapping <= 72)
    {
        return Computed::NOTHING;
    }
    if (mapping >= 73 && mapping <= 77)
    {
        return ComputeMaterial(mapping, draw, vector);
    }
    if (mapping == 78 || mapping == 79)
    {
        const uint32_t row = mapping == 78 ? 3 : 2;
        SetVector(vector, inverseView.m[row][0], inverseView.m[row][1], inverseView.m[row][2],
                  inverseView.m[row][3]);
        return Computed::VECTOR;
    }
    if (mapping == 80 || mapping == 81)
    {
        if (forOperator)
        {
            return Computed::NOTHING;
        }
        std::memcpy(vector, mapping == 80 ? Map::GetTaylorSin() : Map::GetTaylorCos(), sizeof(float) * 4);
        return Computed::VECTOR;
    }
    if (mapping >= 82 && mapping <= 86)
    {
        NiExtraData* extra = draw.m_pkGeometry != nullptr
                                 ? draw.m_pkGeometry->GetExtraData(NiFixedString(kUpdateTimeName))
                                 : nullptr;
        auto* time = NiDynamicCast(NiFloatExtraData, extra);
        if (time == nullptr)
        {
            return Computed::FAILED;
        }
        const float t = time->GetValue();
        switch (mapping)
        {
        case 82:
            SetVector(vector, t, t, t, t);
            break;
        case 83:
            SetVector(vector, std::sin(t), std::sin(t), std::sin(t), std::sin(t));
            break;
        case 84:
            SetVector(vector, std::cos(t), std::cos(t), std::cos(t), std::cos(t));
            break;
        case 85:
            SetVector(vector, std::tan(t), std::tan(t), std::tan(t), std::tan(t));
            break;
        default:
            SetVector(vector, t, std::sin(t), std::cos(t), std::tan(t));
            break;
        }
        return Computed::VECTOR;
    }
    if (mapping == 87)
    {
        SetVector(vector, 0.0f, 0.0f, 0.0f, 1.0f);
        if (draw.m_pkEffects == nullptr)
        {
            return Computed::VECTOR;
        }
        for (const NiDynamicEffectState::ListItem* item = draw.m_pkEffects->GetLights(); item != nullptr;
             item = item->m_pNext)
        {
            const NiDynamicEffect* effect = item->m_pkEffect;
            if (effect == nullptr || effect->GetEffectType() != NiDynamicEffect::AMBIENT_LIGHT ||
                (forOperator && !effect->GetSwitch()))
            {
                continue;
            }
            const auto* light = static_cast<const NiLight*>(effect);
            vector[0] += light->GetDimmer() * light->GetAmbientColor().r;
            vector[1] += light->GetDimmer() * light->GetAmbientColor().g;
            vector[2] += light->GetDimmer() * light->GetAmbientColor().b;
        }
        return Computed::VECTOR;
    }
    if (mapping >= 100 && mapping <= 102)
    {
        return ComputeFog(mapping, draw, renderState, forOperator, vector);
    }
    if (mapping >= 103 && mapping <= 115)
    {
        if (forOperator)
        {
            return Computed::NOTHING;
        }
        const NiTexturingProperty* texturing =
            AttachedProperty<NiTexturingProperty>(draw.m_pkProperties, NiProperty::TEXTURING);
        if (mapping == 103)
        {
            const NiTexturingProperty::BumpMap* bump =
                texturing != nullptr ? texturing->GetBumpMap() : nullptr;
            if (bump == nullptr)
            {
                SetVector(vector, 1.0f, 1.0f, 1.0f, 1.0f);
            }
            else
            {
                SetVector(vector, bump->m_fBumpMat00, bump->m_fBumpMat01, bump->m_fBumpMat10,
                          bump->m_fBumpMat11);
            }
            return Computed::VECTOR;
        }
        if (mapping == 104)
        {
            const NiTexturingProperty::BumpMap* bump =
                texturing != nullptr ? texturing->GetBumpMap() : nullptr;
            SetVector(vector, bump != nullptr ? bump->m_fLumaOffset : 0.0f,
                      bump != nullptr ? bump->m_fLumaScale : 1.0f, 0.0f, 0.0f);
            return Computed::VECTOR;
        }
        if (mapping == 105)
        {
            const NiTexturingProperty::ParallaxMap* parallax =
                texturing != nullptr ? texturing->GetParallaxMap() : nullptr;
            SetVector(vector, parallax != nullptr ? parallax->m_fOffset : 0.0f, 0.0f, 0.0f, 0.0f);
            return Computed::VECTOR;
        }
        if (texturing == nullptr)
        {
            return Computed::NOTHING;
        }
        const uint32_t index = mapping - 106;
        NiTexturingProperty::Map* map = nullptr;
        if (index <= 7)
        {
            map = texturing->GetMap(index);
        }
        else if (index == 8)
        {
            map = texturing->GetMap(NiTexturingProperty::DECAL_BASE + entry->GetExtra());
        }
        else
        {
            map = texturing->GetShaderMap(entry->GetExtra());
        }
        const NiTexture* texture = map != nullptr ? map->GetTexture() : nullptr;
        SetVector(vector, texture != nullptr ? static_cast<float>(texture->GetWidth()) : 0.0f,
                  texture != nullptr ? static_cast<float>(texture->GetHeight()) : 0.0f, 0.0f, 0.0f);
        return Computed::VECTOR;
    }
    if (mapping == 116 || mapping == 117)
    {
        const NiAlphaProperty* alpha =
            AttachedProperty<NiAlphaProperty>(draw.m_pkProperties, NiProperty::ALPHA);
        if (mapping == 117)
        {
            const float reference = alpha != nullptr ? alpha->GetTestRef() * 0.003921569f : 0.0f;
            SetVector(vector, reference, forOperator ? reference : 0.0f, forOperator ? reference : 0.0f,
                      forOperator ? reference : 0.0f);
            return Computed::VECTOR;
        }
        static constexpr float kFunctions[8][3] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 0, 0},
                                                   {0, 1, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 1}};
        const uint32_t function = alpha != nullptr ? static_cast<uint32_t>(alpha->GetTestMode()) & 7u : 0;
        SetVector(vector, kFunctions[function][0], kFunctions[function][1], kFunctions[function][2],
                  forOperator ? 1.0f : 0.0f);
        return Computed::VECTOR;
    }
    return Computed::NOTHING;
}

// The largest of `count` 16-bit indices (0 for none), eight at a time.
static uint32_t LargestIndex(const uint16_t* indices, uint32_t count)
{
    uint32_t i = 0;
    uint32_t largest = 0;
#if defined(__SSE2__)
    if (count >= 8)
    {
        __m128i top = _mm_setzero_si128();
        for (; i + 8 <= count; i += 8)
        {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i));
            // Unsigned 16-bit max without SSE4.1: a - b saturated at 0, plus b.
            top = _mm_add_epi16(_mm_subs_epu16(next, top), top);
        }
        // The last eight, overlapping those already seen, instead of a loop over the rest.
        if (i < count)
        {
            const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + count - 8));
            top = _mm_add_epi16(_mm_subs_epu16(last, top), top);
            i = count;
        }
        // Folded in halves down to one lane.
        top = _mm_add_epi16(_mm_subs_epu16(_mm_srli_si128(top, 8), top), top);
        top = _mm_add_epi16(_mm_subs_epu16(_mm_srli_si128(top, 4), top), top);
        top = _mm_add_epi16(_mm_subs_epu16(_mm_srli_si128(top, 2), top), top);
        largest = static_cast<uint32_t>(_mm_cvtsi128_si32(top)) & 0xFFFFu;
    }
#endif
    for (; i < count; ++i)
    {
        largest = std::max<uint32_t>(largest, indices[i]);
    }
    return largest;
}

// Staged values covering every register of a float entry: straight into the registers when the
// draw allows it (the same copy the plain program would make), else through the program.
static uint32_t WriteStagedValues(NiD3DShaderProgram* program, Entry* entry, const void* data,
                                  uint32_t staged, const Map::Draw& draw)
{
    NiDX9ShaderConstantCache* const cache = draw.m_pkDirectCache;
    const uint32_t type = entry->GetAttributeType();
    if (cache != nullptr && type != Entry::ATTRIB_TYPE_BOOL && type != Entry::ATTRIB_TYPE_UNSIGNEDINT)
    {
        const uint32_t count = entry->GetRegisterCount() != 0 ? entry->GetRegisterCount() : 1;
        if (staged >= count)
        {
            return cache->SetRegisters(static_cast<NiDX9ShaderConstantCache::Bank>(draw.m_uiDirectBank),
                                       entry->GetShaderRegister(), data, count)
                       ? Map::SCM_OK
                       : Map::SCM_REFUSED;
        }
    }
    return program->SetShaderConstant(entry, data, 0, staged) ? Map::SCM_OK : Map::SCM_REFUSED;
}

// Where a float entry of exactly four registers lies in the draw's register cache, or null when
// the draw writes through the program or the registers do not all fit.
static float* DirectMatrixTarget(const Entry* entry, const Map::Draw& draw)
{
    NiDX9ShaderConstantCache* const cache = draw.m_pkDirectCache;
    const uint32_t type = entry->GetAttributeType();
    if (cache == nullptr || entry->GetRegisterCount() != 4 || type == Entry::ATTRIB_TYPE_BOOL ||
        type == Entry::ATTRIB_TYPE_UNSIGNEDINT)
    {
        return nullptr;
    }
    const auto bank = static_cast<NiDX9ShaderConstantCache::Bank>(draw.m_uiDirectBank);
    const uint32_t total = cache->GetRegisterCount(bank);
    const uint32_t start = entry->GetShaderRegister();
    auto* registers = static_cast<float*>(cache->GetStagingBuffer(bank));
    if (registers == nullptr || start > total || total - start < 4)
    {
        return nullptr;
    }
    return registers + size_t{start} * 4;
}

// Where a float entry of one register (or a register count of 0) lies in the draw's register
// cache, or null as for DirectMatrixTarget.
static float* DirectVectorTarget(const Entry* entry, const Map::Draw& draw)
{
    NiDX9ShaderConstantCache* const cache = draw.m_pkDirectCache;
    const uint32_t type = entry->GetAttributeType();
    if (cache == nullptr || entry->GetRegisterCount() > 1 || type == Entry::ATTRIB_TYPE_BOOL ||
        type == Entry::ATTRIB_TYPE_UNSIGNEDINT)
    {
        return nullptr;
    }
    const auto bank = static_cast<NiDX9ShaderConstantCache::Bank>(draw.m_uiDirectBank);
    const uint32_t start = entry->GetShaderRegister();
    auto* registers = static_cast<float*>(cache->GetStagingBuffer(bank));
    if (registers == nullptr || start >= cache->GetRegisterCount(bank))
    {
        return nullptr;
    }
    return registers + size_t{start} * 4;
}

static bool SkinValues(NiSkinInstance* skin, const void* partition, NiD3DSkinConstants& out,
                       Map::SkinConstantSource source)
{
    return skin != nullptr && source != nullptr && source(skin, partition, out);
}

// Mappings 1-24. A whole 4x4 bound for the registers is computed in place, saving the staging
// copy.
[[gnu::noinline]] static uint32_t SetTransform(NiD3DShaderProgram* program, Entry* entry,
                                               const Map::Draw& draw, uint32_t mapping,
                                               NiDX9Renderer* renderer)
{
    if (float* target = DirectMatrixTarget(entry, draw))
    {
        ComputeTransform(mapping, draw, renderer, *reinterpret_cast<d3d::Matrix*>(target));
        draw.m_pkDirectCache->MarkDirty(static_cast<NiDX9ShaderConstantCache::Bank>(draw.m_uiDirectBank),
                                        entry->GetShaderRegister(), entry->GetShaderRegister() + 4);
        return Map::SCM_OK;
    }
    ComputeTransform(mapping, draw, renderer, staging::g_kMatrix);
    return WriteStagedValues(program, entry, staging::g_afMatrix, 4, draw);
}

// Mappings 73-77 and 100-102, the usual entries besides the transforms: computed straight into
// their register when the draw allows it. Nothing is written when the property is missing.
[[gnu::noinline]] static uint32_t SetMaterialOrFog(NiD3DShaderProgram* program, Entry* entry,
                                                   const Map::Draw& draw, uint32_t mapping,
                                                   NiDX9RenderState* renderState)
{
    float* const target = DirectVectorTarget(entry, draw);
    float* const vector = target != nullptr ? target : staging::g_afVector;
    const Computed computed = mapping <= 77 ? ComputeMaterial(mapping, draw, vector)
                                            : ComputeFog(mapping, draw, renderState, false, vector);
    if (computed != Computed::VECTOR)
    {
        return Map::SCM_OK;
    }
    if (target != nullptr)
    {
        draw.m_pkDirectCache->MarkDirty(static_cast<NiDX9ShaderConstantCache::Bank>(draw.m_uiDirectBank),
                                        entry->GetShaderRegister(), entry->GetShaderRegister() + 1);
        return Map::SCM_OK;
    }
    return WriteStagedValues(program, entry, staging::g_afVector, 1, draw);
}

// Only picks the path, so that it needs no stack frame of its own: the common mappings each go to
// a function holding just what they use.
uint32_t NiD3DShaderConstantMap::SetPredefinedConstant(NiD3DShaderProgram* program, Entry* entry,
                                                       const Draw& draw)
{
    const uint32_t mapping = entry->GetInternal();
    if (mapping < 1 || mapping > NiD3DShaderConstantNames::kMaxPredefinedMapping)
    {
        return SCM_OK;
    }
    if (mapping <= 24)
    {
        return SetTransform(program, entry, draw, mapping, m_pkRenderer);
    }
    if ((mapping >= 73 && mapping <= 77) || (mapping >= 100 && mapping <= 102))
    {
        return SetMaterialOrFog(program, entry, draw, mapping, m_pkRenderState);
    }
    if (mapping >= 33 && mapping <= 36)
    {
        return SetBonePalette(program, entry, draw);
    }
    return SetOtherPredefined(program, entry, draw, mapping);
}

// Apart from the transforms, the common case, so that their path stays short.
uint32_t NiD3DShaderConstantMap::SetOtherPredefined(NiD3DShaderProgram* program, Entry* entry,
                                                    const Draw& draw, uint32_t mapping)
{
    NiD3DSkinConstants skin;
    const bool needsSkin = (mapping >= 25 && mapping <= 32) || (mapping >= 96 && mapping <= 99);
    const bool skinned = needsSkin && SkinValues(draw.m_pkSkin, draw.m_pvPartition, skin, ms_pfnSkinSource);
    const Computed computed =
        ComputePredefined(mapping, entry, draw, m_pkRenderer, m_pkRenderState, false,
                          skinned ? &skin : nullptr, staging::g_afVector, staging::g_kMatrix);
    switch (computed)
    {
    case Computed::VECTOR:
        return WriteStagedValues(program, entry, staging::g_afVector, 1, draw);
    case Computed::MATRIX:
        return WriteStagedValues(program, entry, staging::g_afMatrix, 4, draw);
    case Computed::FAILED:
        return SCM_NOT_FOUND;
    default:
        return SCM_OK;
    }
}

uint32_t NiD3DShaderConstantMap::SetBonePalette(NiD3DShaderProgram* program, Entry* entry, const Draw& draw)
{
    NiD3DSkinConstants skin;
    const bool skinned = SkinValues(draw.m_pkSkin, draw.m_pvPartition, skin, ms_pfnSkinSource);
    const auto* part = static_cast<const NiSkinPartition::Partition*>(draw.m_pvPartition);
    if (!skinned || part == nullptr || skin.m_pfBoneMatrices == nullptr)
    {
        return SCM_OK;
    }
    // Bone indices come from scene data: one outside the palette writes nothing.
    if (part->m_pusBones != nullptr)
    {
        // The largest index against the count: one test instead of one branch per bone.
        const uint32_t largest = LargestIndex(part->m_pusBones, part->m_usBones);
        if (part->m_usBones != 0 && largest >= skin.m_uiBoneMatrixCount)
        {
            return SCM_NOT_FOUND;
        }
    }
    else if (part->m_usBones > skin.m_uiBoneMatrixCount)
    {
        return SCM_NOT_FOUND;
    }
    // A plain program (see WriteStagedValues) takes the palette without the virtual call.
    const bool written =
        draw.m_pkDirectCache != nullptr
            ? program->NiD3DShaderProgram::SetShaderConstantArray(
                  entry, skin.m_pfBoneMatrices, part->m_usBones, skin.m_uiRegistersPerBone, part->m_pusBones)
            : program->SetShaderConstantArray(entry, skin.m_pfBoneMatrices, part->m_usBones,
                                              skin.m_uiRegistersPerBone, part->m_pusBones);
    return written ? SCM_OK : SCM_REFUSED;
}

uint32_t NiD3DShaderConstantMap::SetObjectConstant(NiD3DShaderProgram* program, Entry* entry,
                                                   const Draw& draw)
{
    const uint32_t mapping = entry->GetInternal();
    const NiD3DShaderConstantNames::ObjectRow row = NiD3DShaderConstantNames::GetObjectRow(mapping);
    if (row.registers == 0)
    {
        return SCM_NOT_FOUND;
    }
    NiDynamicEffect* effect =
        NiD3DShaderConstantNames::FindEffect(draw.m_pkEffects, entry->GetObjectType(), entry->GetExtra());
    const auto* light =
        effect != nullptr && effect->IsLight() ? static_cast<const NiLight*>(effect) : nullptr;
    const auto* textureEffect =
        effect != nullptr && effect->GetEffectType() == NiDynamicEffect::TEXTURE_EFFECT
            ? static_cast<const NiTextureEffect*>(effect)
            : nullptr;
    const NiTransform identityTransform;
    const NiTransform& world = draw.m_pkWorld != nullptr ? *draw.m_pkWorld : identityTransform;
    float* v = staging::g_afVector;
    d3d::Matrix matrix = Identity();
    bool isMatrix = row.registers > 1;
    bool exists = effect != nullptr;
    bool alwaysMissing = false;

    switch (mapping)
    {
    case 1:
        SetVector(v, light != nullptr ? light->GetDimmer() : 0.0f, 0.0f, 0.0f, 0.0f);
        exists = exists && light != nullptr;
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    {
        SetVector(v, 0.0f, 0.0f, 0.0f, 1.0f);
        if (light == nullptr)
        {
            exists = false;
            break;
        }
        const uint32_t kind = (mapping - 2) % 3;
        const NiColor& color = kind == 0 ? light->GetAmbientColor()
                                         : (kind == 1 ? light->GetDiffuseColor() : light->GetSpecularColor());
        const float dimmer = mapping >= 5 ? light->GetDimmer() : 1.0f;
        SetVector(v, color.r * dimmer, color.g * dimmer, color.b * dimmer, 1.0f);
        break;
    }
    case 8:
    case 9:
    {
        SetVector(v, 0.0f, 0.0f, 0.0f, 1.0f);
        if (effect == nullptr)
        {
            break;
        }
        NiPoint3 position = WorldPosition(effect);
        if (mapping == 9)
        {
            position = world.Invert() * position;
        }
        SetVector(v, position.x, position.y, position.z, 1.0f);
        break;
    }
    case 10:
    case 11:
    {
        SetVector(v, 1.0f, 0.0f, 0.0f, 1.0f);
        if (effect == nullptr)
        {
            break;
        }
        NiPoint3 direction = WorldDirection(effect);
        if (IsPoint(effect) && draw.m_pkWorldBound != nullptr)
        {
            direction = draw.m_pkWorldBound->GetCenter() - effect->GetWorldTranslate();
            direction.Unitize();
        }
        if (mapping == 11)
        {
            direction = world.m_Rotate.Transpose() * direction;
        }
        SetVector(v, direction.x, direction.y, direction.z, 1.0f);
        break;
    }
    case 12:
    case 13:
        if (effect == nullptr)
        {
            break;
        }
        matrix = ToD3D(effect->GetWorldRotate(), effect->GetWorldScale(), WorldPosition(effect));
        if (mapping == 13)
        {
            const NiTransform inverse = world.Invert();
            matrix = Multiply(matrix, ToD3D(inverse.m_Rotate, inverse.m_fScale, inverse.m_Translate));
        }
        break;
    case 14:
        SetVector(v, -1.0f, -1.0f, 0.0f, 0.0f);
        if (effect != nullptr && IsSpot(effect))
        {
            const auto* spot = static_cast<const NiSpotLight*>(effect);
            SetVector(v, spot->GetOuterSpotAngleCos(), spot->GetSpotExponent(), spot->GetInnerSpotAngleCos(),
                      0.0f);
        }
        break;
    case 15:
        SetVector(v, 1.0f, 0.0f, 0.0f, 0.0f);
        if (effect != nullptr && IsPoint(effect))
        {
            const auto* point = static_cast<const NiPointLight*>(effect);
            SetVector(v, point->GetConstantAttenuation(), point->GetLinearAttenuation(),
                      point->GetQuadraticAttenuation(), 0.0f);
        }
        break;
    case 16:
    case 17:
    case 23:
    case 24:
    {
        exists = textureEffect != nullptr;
        if (!exists)
        {
            break;
        }
        NiMatrix3 projection = textureEffect->GetWorldProjectionMatrix();
        NiPoint3 translation = textureEffect->GetWorldProjectionTranslation();
        if (mapping == 17 || mapping == 24)
        {
            translation = projection * world.m_Translate + translation;
            projection = projection * world.m_Rotate * world.m_fScale;
        }
        const bool withTranslation = mapping >= 23;
        matrix = ToD3D(projection, 1.0f, withTranslation ? translation : NiPoint3{0.0f, 0.0f, 0.0f});
        break;
    }
    case 18:
    case 19:
    {
        SetVector(v, 0.0f, 0.0f, 0.0f, 1.0f);
        exists = textureEffect != nullptr;
        if (!exists)
        {
            break;
        }
        NiPoint3 translation = textureEffect->GetWorldProjectionTranslation();
        if (mapping == 19)
        {
            translation = textureEffect->GetWorldProjectionMatrix() * world.m_Translate + translation;
        }
        SetVector(v, translation.x, translation.y, translation.z, 1.0f);
        break;
    }
    case 20:
    case 21:
    {
        SetVector(v, 1.0f, 0.0f, 0.0f, 0.0f);
        exists = textureEffect != nullptr;
        if (!exists)
        {
            break;
        }
        SetVector(v, 0.0f, 0.0f, 0.0f, 0.0f);
        if (textureEffect->GetClippingPlaneEnable())
        {
            const NiPlane& plane = textureEffect->GetWorldClippingPlane();
            NiPoint3 normal = plane.GetNormal();
            float constant = plane.GetConstant();
            if (mapping == 21)
            {
                constant -= normal * world.m_Translate;
                normal = world.m_Rotate.Transpose() * normal * world.m_fScale;
            }
            SetVector(v, normal.x, normal.y, normal.z, constant);
        }
        break;
    }
    case 22:
    {
        SetVector(v, 0.0f, 0.0f, 0.0f, 0.0f);
        exists = textureEffect != nullptr;
        if (!exists)
        {
            break;
        }
        const uint32_t kind = textureEffect->GetTextureCoordGen();
        v[0] = kind <= 1 ? 2.0f : (kind <= 3 ? 3.0f : (kind == 4 ? 1.0f : 0.0f));
        break;
    }
    case 27:
    {
        SetVector(v, 0.0f, 0.0f, 0.0f, 0.0f);
        NiShadowGenerator* generator = effect != nullptr ? effect->GetShadowGenerator() : nullptr;
        NiShadowMap* shadowMap = generator != nullptr ? generator->GetShadowMap() : nullptr;
        const NiTexture* texture = shadowMap != nullptr ? shadowMap->GetTexture() : nullptr;
        if (texture != nullptr)
        {
            v[0] = static_cast<float>(texture->GetWidth());
            v[1] = static_cast<float>(texture->GetHeight());
        }
        break;
    }
    case 28:
    case 29:
    {
        SetVector(v, 0.0f, 0.0f, 0.0f, 0.0f);
        NiShadowGenerator* generator = effect != nullptr ? effect->GetShadowGenerator() : nullptr;
        if (generator != nullptr)
        {
            generator->GetShaderConstantData(v, mapping, draw.m_pkProperties, draw.m_pkGeometry,
                                             draw.m_pkSkin,
                                             const_cast<NiDynamicEffectState*>(draw.m_pkEffects));
        }
        break;
    }
    case 25:
        // No shadow map keeps a world-to-map matrix (the world's shadows are screen-space):
        // the identity.
        break;
    default:
        // "ShadowMap" and numbers without a value: zeros over the row's registers.
        std::memset(v, 0, sizeof(float) * 4);
        matrix = d3d::Matrix{};
        alwaysMissing = true;
        break;
    }

    bool written = false;
    if (isMatrix)
    {
        std::memcpy(staging::g_afMatrix, matrix.m, sizeof(float) * 16);
        written = program->SetShaderConstant(entry, staging::g_afMatrix, 0, 4);
    }
    else
    {
        written = program->SetShaderConstant(entry, v, 0, 1);
    }
    if (!written)
    {
        return SCM_REFUSED;
    }
    return (exists && !alwaysMissing) ? SCM_OK : SCM_NO_EFFECT;
}

uint32_t NiD3DShaderConstantMap::SetOperatorConstant(NiD3DShaderProgram* program, Entry* entry,
                                                     const Draw& draw)
{
    const uint32_t extra = entry->GetExtra();
    Entry* operands[2] = {GetEntryAtIndex(extra & kOperandMask),
                          GetEntryAtIndex((extra >> kSecondOperandShift) & kOperandMask)};
    if (operands[0] == nullptr || operands[1] == nullptr)
    {
        NiShaderFactory::ReportError(1, false, "Invalid entries in OperatorConstant\n");
        return SCM_NO_DATA;
    }
    uint32_t types[2] = {operands[0]->GetAttributeType(), operands[1]->GetAttributeType()};
    NiD3DSkinConstants skin;
    const bool skinned = SkinValues(draw.m_pkSkin, draw.m_pvPartition, skin, ms_pfnSkinSource);
    for (uint32_t i = 0; i < 2; ++i)
    {
        Entry* operand = operands[i];
        float* vector = s_afOperand[i];
        d3d::Matrix& matrix = s_akOperand[i];
        if (operand->IsDefined())
        {
            types[i] = operand->GetAttributeType();
            const uint32_t mapping = operand->GetInternal();
            if (mapping >= 33 && mapping <= 36)
            {
                continue;
            }
            d3d::Matrix computedMatrix;
            float computedVector[4];
            const Computed computed =
                ComputePredefined(mapping, operand, draw, m_pkRenderer, m_pkRenderState, true,
                                  skinned ? &skin : nullptr, computedVector, computedMatrix);
            if (computed == Computed::VECTOR)
            {
                std::memcpy(vector, computedVector, sizeof(computedVector));
            }
            else if (computed == Computed::MATRIX)
            {
                matrix = computedMatrix;
            }
            continue;
        }
        const void* data = nullptr;
        uint32_t available = 0;
        const bool fromExtraData = operand->IsAttribute() || (operand->IsConstant() && i == 0);
        if (operand->IsGlobal() || (operand->IsConstant() && i == 1))
        {
            data = operand->GetDataSource();
            available = operand->GetDataSize() / 4;
        }
        else if (fromExtraData && draw.m_pkGeometry != nullptr)
        {
            NiExtraData* extraData = draw.m_pkGeometry->GetExtraData(operand->GetKey());
            if (auto* floats = NiDynamicCast(NiFloatsExtraData, extraData))
            {
                float* array = nullptr;
                floats->GetArray(available, array);
                data = array;
            }
            else if (auto* single = NiDynamicCast(NiFloatExtraData, extraData))
            {
                static float s_single;
                s_single = single->GetValue();
                data = &s_single;
                available = 1;
            }
            else if (auto* integer = NiDynamicCast(NiIntegerExtraData, extraData))
            {
                static int32_t s_integer;
                s_integer = integer->GetValue();
                data = &s_integer;
                available = 1;
            }
        }
        if (data == nullptr)
        {
            continue;
        }
        // Values beyond what the data holds are not read: the slot keeps them.
        const float* f = static_cast<const float*>(data);
        switch (types[i])
        {
        case Entry::ATTRIB_TYPE_UNSIGNEDINT:
            if (available >= 1)
            {
                vector[0] = static_cast<float>(*static_cast<const uint32_t*>(data));
            }
            break;
        case Entry::ATTRIB_TYPE_FLOAT:
        case Entry::ATTRIB_TYPE_POINT2:
        case Entry::ATTRIB_TYPE_POINT3:
        case Entry::ATTRIB_TYPE_POINT4:
        case Entry::ATTRIB_TYPE_COLOR:
        {
            const uint32_t wanted = types[i] == Entry::ATTRIB_TYPE_FLOAT    ? 1
                                    : types[i] == Entry::ATTRIB_TYPE_POINT2 ? 2
                                    : types[i] == Entry::ATTRIB_TYPE_POINT3 ? 3
                                                                            : 4;
            std::memcpy(vector, f, sizeof(float) * std::min(wanted, available));
            break;
        }
        case Entry::ATTRIB_TYPE_MATRIX3:
            if (available >= 9)
            {
                matrix = Identity();
                for (uint32_t row = 0; row < 3; ++row)
                {
                    SetVector(matrix.m[row], f[row * 3], f[row * 3 + 1], f[row * 3 + 2], 0.0f);
                }
            }
            break;
        case Entry::ATTRIB_TYPE_MATRIX4:
            if (available >= 16)
            {
                std::memcpy(matrix.m, f, sizeof(matrix.m));
            }
            break;
        default:
            break;
        }
    }
    if (types[0] == 0 || types[1] == 0)
    {
        NiShaderFactory::ReportError(1, false, "Invalid operands in OperatorConstant\n");
        return SCM_NO_DATA;
    }

    auto isScalar = [](uint32_t type)
    { return type == Entry::ATTRIB_TYPE_UNSIGNEDINT || type == Entry::ATTRIB_TYPE_FLOAT; };
    auto isVector = [](uint32_t type)
    { return type == Entry::ATTRIB_TYPE_POINT4 || type == Entry::ATTRIB_TYPE_COLOR; };
    auto isMatrix = [](uint32_t type) { return type == Entry::ATTRIB_TYPE_MATRIX4; };
    const float* a = s_afOperand[0];
    const float* b = s_afOperand[1];
    const d3d::Matrix& ma = s_akOperand[0];
    const d3d::Matrix& mb = s_akOperand[1];
    const uint32_t operation = extra >> kOperationShift;
    float result[4] = {};
    d3d::Matrix matrixResult;
    bool vectorResult = false;
    bool matrixResultSet = false;

    const bool aScalar = isScalar(types[0]);
    const bool bScalar = isScalar(types[1]);
    const bool aVector = isVector(types[0]);
    const bool bVector = isVector(types[1]);
    const bool aMatrix = isMatrix(types[0]);
    const bool bMatrix = isMatrix(types[1]);

    switch (operation)
    {
    case 1:
        if (aVector && bScalar)
        {
            SetVector(result, a[0] * b[0], a[1] * b[0], a[2] * b[0], a[3] * b[0]);
            vectorResult = true;
        }
        else if (aVector && bVector)
        {
            SetVector(result, a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3] * b[3]);
            vectorResult = true;
        }
        else if (aVector && bMatrix)
        {
            d3dx::D3DXVec4Transform(reinterpret_cast<d3dx::Vector4*>(result),
                                    reinterpret_cast<const d3dx::Vector4*>(a), &mb);
            vectorResult = true;
        }
        else if (aMatrix && bScalar)
        {
            for (uint32_t r = 0; r < 4; ++r)
            {
                for (uint32_t c = 0; c < 4; ++c)
                {
                    matrixResult.m[r][c] = ma.m[r][c] * b[0];
                }
            }
            matrixResultSet = true;
        }
        else if (aMatrix && bVector)
        {
            d3dx::D3DXVec4Transform(reinterpret_cast<d3dx::Vector4*>(result),
                                    reinterpret_cast<const d3dx::Vector4*>(b), &ma);
            vectorResult = true;
        }
        else if (aMatrix && bMatrix)
        {
            matrixResult = Multiply(ma, mb);
            matrixResultSet = true;
        }
        break;
    case 2:
        if (aVector && bScalar)
        {
            const float inverse = 1.0f / b[0];
            SetVector(result, a[0] * inverse, a[1] * inverse, a[2] * inverse, a[3] * inverse);
            vectorResult = true;
        }
        else if (aVector && bVector)
        {
            SetVector(result, a[0] / b[0], a[1] / b[1], a[2] / b[2], a[3] / b[3]);
            vectorResult = true;
        }
        else if (aMatrix && bScalar)
        {
            const float inverse = 1.0f / b[0];
            for (uint32_t r = 0; r < 4; ++r)
            {
                for (uint32_t c = 0; c < 4; ++c)
                {
                    matrixResult.m[r][c] = ma.m[r][c] * inverse;
                }
            }
            matrixResultSet = true;
        }
        break;
    case 3:
    case 4:
    {
        const float sign = operation == 3 ? 1.0f : -1.0f;
        if ((aScalar && bScalar) || (aVector && bVector))
        {
            SetVector(result, a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2], a[3] + sign * b[3]);
            vectorResult = true;
        }
        else if (aScalar && bVector)
        {
            SetVector(result, a[0] + sign * b[0], a[0] + sign * b[1], a[0] + sign * b[2], a[0] + sign * b[3]);
            vectorResult = true;
        }
        else if (aVector && bScalar)
        {
            SetVector(result, a[0] + sign * b[0], a[1] + sign * b[0], a[2] + sign * b[0], a[3] + sign * b[0]);
            vectorResult = true;
        }
        break;
    }
    default:
        break;
    }

    if (matrixResultSet)
    {
        Finish(matrixResult, (extra & kInverse) != 0, (extra & kTranspose) != 0);
        std::memcpy(staging::g_afMatrix, matrixResult.m, sizeof(float) * 16);
        return program->SetShaderConstant(entry, staging::g_afMatrix, 0, 4) ? SCM_OK : SCM_REFUSED;
    }
    if (vectorResult)
    {
        std::memcpy(staging::g_afVector, result, sizeof(result));
        return program->SetShaderConstant(entry, staging::g_afVector, 0, 1) ? SCM_OK : SCM_REFUSED;
    }
    return SCM_NO_DATA;
}
