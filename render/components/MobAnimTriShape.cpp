// Per-draw geometry of the mobile sprite and shadow shapes.
#include "render/components/MobAnimTriShape.h"

#include "engine/core/NiGeometryData.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/math/NiColor.h"
#include "render/components/MobAnimTexture.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/world/SpriteArtInfo.h"
#include "world/objects/IQMObject.h"

#include <cmath>

NiImplementRTTI(MobAnimTriShape, NiTriShape);
NiImplementRTTI(MobAnimTriShapeShadow, MobAnimTriShape);

namespace
{
constexpr uint16_t kSpriteVertices = 20;
constexpr uint16_t kSpriteTriangles = 10;
constexpr uint16_t kShadowVertices = 4;
constexpr uint16_t kShadowTriangles = 2;
constexpr int32_t kSlices = 4;

template <typename Shape> Shape* MakeMobShape(uint16_t vertices, uint16_t triangles, const NiColorA& colour)
{
    auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * vertices));
    auto* colours = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * vertices));
    auto* coordinates = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * vertices));
    auto* indices = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 3 * triangles));
    for (uint16_t i = 0; i < vertices; ++i)
    {
        positions[i] = NiPoint3(0.0f, 0.0f, 0.0f);
        colours[i] = colour;
        coordinates[i] = NiPoint2(0.0f, 0.0f);
    }
    for (uint16_t q = 0; q < triangles / 2; ++q)
    {
        const auto b = static_cast<uint16_t>(q * 4);
        uint16_t* const quad = indices + q * 6;
        quad[0] = b;
        quad[1] = static_cast<uint16_t>(b + 2);
        quad[2] = static_cast<uint16_t>(b + 1);
        quad[3] = static_cast<uint16_t>(b + 1);
        quad[4] = static_cast<uint16_t>(b + 2);
        quad[5] = static_cast<uint16_t>(b + 3);
    }
    return new Shape(vertices, positions, colours, coordinates, triangles, indices);
}

NiPoint3 CameraPlanePoint(const NiPoint3& base, const SpriteArtCamera& camera, float up, float right)
{
    return base + camera.up * up + camera.right * right;
}

void UseTexture(MobAnimTexture* texture)
{
    MobAnimTextureCache* const cache = MobAnimTextureCache::GetInstance();
    NiTexturingProperty* const texturing = cache != nullptr ? cache->GetTexturingProperty() : nullptr;
    if (texturing == nullptr)
        return;
    if (NiTexturingProperty::Map* const map = texturing->GetShaderMap(0))
        map->SetTexture(texture);
}
} // namespace

MobAnimTriShape::MobAnimTriShape(uint16_t vertices, NiPoint3* positions, NiColorA* colours,
                                 NiPoint2* coordinates, uint16_t triangles, uint16_t* indices)
    : NiTriShape(vertices, positions, nullptr, colours, coordinates, 1, 0, triangles, indices)
{
}

MobAnimTriShape::~MobAnimTriShape() = default;
MobAnimTriShapeShadow::~MobAnimTriShapeShadow() = default;

MobAnimTriShape* MobAnimTriShape::CreateSprite(QMObjectComponentAnimationMob* owner)
{
    MobAnimTriShape* const shape =
        MakeMobShape<MobAnimTriShape>(kSpriteVertices, kSpriteTriangles, NiColorA(1.0f, 1.0f, 1.0f, 1.0f));
    shape->SetOwner(owner);
    return shape;
}

MobAnimTriShape* MobAnimTriShape::CreateShadow(QMObjectComponentAnimationMob* owner)
{
    MobAnimTriShape* const shape = MakeMobShape<MobAnimTriShapeShadow>(kShadowVertices, kShadowTriangles,
                                                                       NiColorA(0.0f, 0.0f, 0.0f, 0.5f));
    shape->SetOwner(owner);
    return shape;
}

bool MobAnimTriShape::TakeTexture(MobDrawBounds& bounds)
{
    QMObjectComponentAnimationMob* const owner = GetOwner();
    MobAnimTextureCache* const cache = MobAnimTextureCache::GetInstance();
    if (owner == nullptr || cache == nullptr)
        return false;
    const MobDrawRecords& records = owner->GetDrawRecords();
    NiPointer<MobAnimTexture> texture = cache->GetTexture(records);
    if (texture != m_spTexture)
        m_spTexture = texture;
    if (m_spTexture == nullptr)
        return false;
    bounds = GetDrawRecordBounds(records);
    return true;
}

bool MobAnimTriShape::PrepareDraw()
{
    MobDrawBounds box;
    if (!TakeTexture(box))
        return false;
    QMObjectComponentAnimationMob* const owner = GetOwner();
    NiGeometryData* const data = GetModelData();
    if (data == nullptr || data->GetVertexCount() < kSpriteVertices)
        return false;
    const bool seated = owner->IsSeated();
    const float bottom = static_cast<float>(seated || box.bottom < -7 ? box.bottom : -8);
    const float s = owner->GetScale() * kTexelSize;
    const float width = static_cast<float>(m_spTexture->GetWidth());
    const float height = static_cast<float>(m_spTexture->GetHeight());
    const SpriteArtCamera camera = GetSpriteArtCamera();
    const NiPoint3 base = owner->GetDrawOffset();
    const auto up = [&](float y) { return kCornerBase - y * s; };
    const auto right = [&](float x) { return kCornerBase + x * s; };
    const float top = static_cast<float>(box.top);
    const float left = static_cast<float>(box.left);
    const float rightEdge = static_cast<float>(box.right);
    const float uMax = (rightEdge - left) / width;
    const float vMax = (bottom - top) / height;

    NiPoint3* const positions = data->GetVertices();
    NiPoint2* const uv = data->GetTextureSet(0);
    positions[0] = CameraPlanePoint(base, camera, up(top), right(left));
    positions[1] = CameraPlanePoint(base, camera, up(top), right(rightEdge));
    positions[2] = CameraPlanePoint(base, camera, up(bottom), right(left));
    positions[3] = CameraPlanePoint(base, camera, up(bottom), right(rightEdge));
    uv[0] = NiPoint2(0.0f, 0.0f);
    uv[1] = NiPoint2(uMax, 0.0f);
    uv[2] = NiPoint2(0.0f, vMax);
    uv[3] = NiPoint2(uMax, vMax);

    // The slices below the feet lean toward the viewer, one unit per slice.
    const float sliceUpper = 8.0f * s + kSliceTop;
    const float sliceLower = 8.0f * s + kCornerBase;
    const float sliceStep = (kSliceTexels / owner->GetScale()) / height;
    float v = vMax;
    for (int32_t i = 1; i <= kSlices; ++i)
    {
        NiPoint3* const quad = positions + i * 4;
        NiPoint2* const quadUv = uv + i * 4;
        if (seated)
        {
            for (int32_t k = 0; k < 4; ++k)
            {
                quad[k] = NiPoint3(0.0f, 0.0f, 0.0f);
                quadUv[k] = NiPoint2(0.0f, 0.0f);
            }
            continue;
        }
        const NiPoint3 shift(static_cast<float>(i), 0.0f, static_cast<float>(-i));
        quad[0] = CameraPlanePoint(base, camera, sliceUpper, right(left)) + shift;
        quad[1] = CameraPlanePoint(base, camera, sliceUpper, right(rightEdge)) + shift;
        quad[2] = CameraPlanePoint(base, camera, sliceLower, right(left)) + shift;
        quad[3] = CameraPlanePoint(base, camera, sliceLower, right(rightEdge)) + shift;
        const float next = v + sliceStep;
        quadUv[0] = NiPoint2(0.0f, v);
        quadUv[1] = NiPoint2(uMax, v);
        quadUv[2] = NiPoint2(0.0f, next);
        quadUv[3] = NiPoint2(uMax, next);
        v = next;
    }
    data->MarkAsChanged(NiGeometryData::VERTEX_MASK | NiGeometryData::TEXTURE_MASK);

    if (QMObjectCollisionNode* const pick = owner->GetPickNode())
    {
        NiGeometryData* const pickData = pick->GetModelData();
        if (pickData != nullptr && pickData->GetVertexCount() >= 4 && pickData->GetTextureSet(0) != nullptr)
        {
            const bool corpse = owner->GetGraphicsKind() == kGraphicsCorpseAnimation;
            const float pickBottom = corpse ? static_cast<float>(box.bottom) : bottom;
            NiPoint3* const corners = pickData->GetVertices();
            NiPoint2* const pickUv = pickData->GetTextureSet(0);
            for (int32_t k = 0; k < 2; ++k)
            {
                corners[k] = positions[k];
                pickUv[k] = uv[k];
            }
            corners[2] = CameraPlanePoint(base, camera, up(pickBottom), right(left));
            corners[3] = CameraPlanePoint(base, camera, up(pickBottom), right(rightEdge));
            const float pickV = corpse ? (pickBottom - top) / height : vMax;
            pickUv[2] = NiPoint2(0.0f, pickV);
            pickUv[3] = NiPoint2(uMax, pickV);
            pickData->MarkAsChanged(NiGeometryData::VERTEX_MASK | NiGeometryData::TEXTURE_MASK);
            pick->Update(0.0f);
        }
    }
    UseTexture(m_spTexture);
    return true;
}

void MobAnimTriShape::RenderImmediate(NiRenderer* renderer)
{
    if (!PrepareDraw())
        return;
    NiTriShape::RenderImmediate(renderer);
}

bool MobAnimTriShapeShadow::PrepareDraw()
{
    MobDrawBounds box;
    if (!TakeTexture(box))
        return false;
    QMObjectComponentAnimationMob* const owner = GetOwner();
    NiGeometryData* const data = GetModelData();
    const std::shared_ptr<IQMObject> object = owner->GetOwner();
    if (data == nullptr || data->GetVertexCount() < 4 || object == nullptr)
        return false;
    const float bottom = static_cast<float>(box.bottom < -1 ? box.bottom : -2);
    const float s = owner->GetScale() * kTexelSize;
    const SpriteArtCamera camera = GetSpriteArtCamera();
    int32_t h = object->GetPosition().z;
    if (object->IsFlying(false))
        h += kFlyingHeight;
    const float d = static_cast<float>(h - owner->GetStandingHeight()) * kCellHeight * kCellHeight;
    const NiPoint3 base = camera.direction * 0.0001f - camera.up * d + owner->GetDrawOffset();
    const float top = static_cast<float>(box.top);
    const float left = static_cast<float>(box.left);
    const float rightEdge = static_cast<float>(box.right);
    const float upperUp = kCornerBase - top * s;
    const float lowerUp = kCornerBase - bottom * s;
    const float c = std::cos(kShadowSkew);
    const float sn = std::sin(kShadowSkew);
    const auto skewed = [&](float right)
    {
        const float r = c * right - sn * upperUp;
        const float u = sn * right + c * upperUp;
        return CameraPlanePoint(base, camera, u, r);
    };
    NiPoint3* const positions = data->GetVertices();
    NiPoint2* const uv = data->GetTextureSet(0);
    positions[0] = skewed(kCornerBase + left * s);
    positions[1] = skewed(kCornerBase + rightEdge * s);
    positions[2] = CameraPlanePoint(base, camera, lowerUp, kCornerBase + left * s);
    positions[3] = CameraPlanePoint(base, camera, lowerUp, kCornerBase + rightEdge * s);
    const float uMax = (rightEdge - left) / static_cast<float>(m_spTexture->GetWidth());
    const float vMax = (bottom - top) / static_cast<float>(m_spTexture->GetHeight());
    uv[0] = NiPoint2(0.0f, 0.0f);
    uv[1] = NiPoint2(uMax, 0.0f);
    uv[2] = NiPoint2(0.0f, vMax);
    uv[3] = NiPoint2(uMax, vMax);
    data->MarkAsChanged(NiGeometryData::VERTEX_MASK | NiGeometryData::TEXTURE_MASK);
    UseTexture(m_spTexture);
    return true;
}
