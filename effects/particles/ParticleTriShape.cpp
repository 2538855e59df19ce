// The billboard quads of a particle pool, rebuilt at draw time from the pool's live particles.
#include "effects/particles/ParticleTriShape.h"

#include "effects/framework/EffectsGlobals.h"
#include "effects/particles/ParticleSet.h"
#include "engine/core/NiCamera.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiTriShapeDynamicData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

NiImplementRTTI(ParticleTriShape, NiTriShape);

namespace
{
constexpr const char* kQuadShaderName = "SimpleFFP";
// The arrays the quads rewrite. The indices never change: the renderer packs them again by itself
// when the live count changes their number.
constexpr uint16_t kRewrittenArrays =
    NiGeometryData::VERTEX_MASK | NiGeometryData::COLOR_MASK | NiGeometryData::TEXTURE_MASK;
// A negative cel width or height repeats the texture this many times per 1000 units.
constexpr float kRepeatScale = 0.002f;

constexpr NiPoint3 kQuadCorners[4] = {
    {-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f}};
constexpr NiPoint2 kQuadCoordinates[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};

float Clamped(float channel)
{
    return std::min(std::max(channel, 0.0f), 1.0f);
}

void WriteSquare(NiPoint3* quad, const NiPoint3& p, const NiPoint3& right, const NiPoint3& up)
{
    quad[0] = p - right - up;
    quad[1] = p - right + up;
    quad[2] = p + right + up;
    quad[3] = p + right - up;
}

// The camera's rotation turned by `angle` about its view direction.
NiMatrix3 TurnedAboutView(const NiMatrix3& camera, float angle)
{
    const NiPoint3 view = camera.GetCol(0);
    const float x = view.x;
    const float y = view.y;
    const float z = view.z;
    const float c = std::cos(angle);
    const float n = std::sin(angle);
    const float t = 1.0f - c;
    const NiMatrix3 turn(NiPoint3(c + x * x * t, x * y * t - z * n, x * z * t + y * n),
                         NiPoint3(x * y * t + z * n, c + y * y * t, y * z * t - x * n),
                         NiPoint3(x * z * t - y * n, y * z * t + x * n, c + z * z * t));
    // Turned on the world side of the camera's rotation, as the axis is a world one: the quad
    // stays in the camera's plane (see README.md, turned quads).
    return turn * camera;
}

// The cel's start and extent along one texture axis, and for a negative size the repeats over
// the quad's length along that axis.
void CelSpan(float size, uint32_t index, float quadLength, float& start, float& extent)
{
    if (size >= 0.0f)
    {
        start = static_cast<float>(index) * size;
        extent = size;
        return;
    }
    const float repeats = std::floor(-size);
    start = (-repeats - size) * static_cast<float>(index);
    extent = quadLength * repeats * kRepeatScale;
}
} // namespace

ParticleTriShape::ParticleTriShape() = default;

ParticleTriShape::~ParticleTriShape() = default;

bool ParticleTriShape::Initialize(uint16_t capacity)
{
    m_capacity = std::min(capacity, kMaxQuads);
    m_count = 0;
    const uint32_t vertices = 4u * m_capacity;
    auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * std::max(vertices, 1u)));
    auto* colours = static_cast<NiColorA*>(NiMalloc(sizeof(NiColorA) * std::max(vertices, 1u)));
    auto* coordinates = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * std::max(vertices, 1u)));
    auto* indices = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * std::max(6u * m_capacity, 1u)));
    for (uint32_t quad = 0; quad < m_capacity; ++quad)
    {
        const uint32_t base = 4u * quad;
        for (uint32_t corner = 0; corner < 4; ++corner)
        {
            positions[base + corner] = kQuadCorners[corner];
            coordinates[base + corner] = kQuadCoordinates[corner];
            colours[base + corner] = NiColorA(0.0f, 0.0f, 0.0f, 0.0f);
        }
        uint16_t* const triangles = indices + 6u * quad;
        const auto b = static_cast<uint16_t>(base);
        triangles[0] = b;
        triangles[1] = static_cast<uint16_t>(b + 2);
        triangles[2] = static_cast<uint16_t>(b + 1);
        triangles[3] = static_cast<uint16_t>(b + 2);
        triangles[4] = b;
        triangles[5] = static_cast<uint16_t>(b + 3);
    }
    NiTriShapeDynamicData* const data =
        new NiTriShapeDynamicData(static_cast<uint16_t>(vertices), positions, nullptr, colours, coordinates,
                                  1, 0, static_cast<uint16_t>(2u * m_capacity), indices);
    SetModelData(data);
    data->SetConsistency(NiGeometryData::MUTABLE);
    data->SetActiveVertexCount(static_cast<uint16_t>(vertices));
    data->ComputeBoundFromVertices();
    data->SetActiveVertexCount(0);
    data->SetActiveTriangleCount(0);
    // Named, so that the shader is found when it is first drawn.
    ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(kQuadShaderName));
    return true;
}

void ParticleTriShape::SetCount(uint16_t count)
{
    m_count = std::min(count, m_capacity);
    if (NiGeometryData* const data = GetModelData())
    {
        data->SetActiveVertexCount(static_cast<uint16_t>(4u * m_count));
        static_cast<NiTriShapeDynamicData*>(data)->SetActiveTriangleCount(
            static_cast<uint16_t>(2u * m_count));
    }
    // The renderer draws the shape's range, not the data's active count.
    SetDrawRange(0, static_cast<uint16_t>(2u * m_count));
}

void ParticleTriShape::RenderImmediate(NiRenderer* renderer)
{
    if (m_count == 0)
    {
        return;
    }
    UpdateGeometry();
    NiTriShape::RenderImmediate(renderer);
}

void ParticleTriShape::UpdateGeometry()
{
    const NiCamera* const camera = GetEffectsCamera();
    NiGeometryData* const data = GetModelData();
    if (camera == nullptr || m_set == nullptr || data == nullptr || m_poolIndex >= m_set->GetPoolCount())
    {
        return;
    }
    const ParticlePoolRecord& pool = m_set->GetPool(m_poolIndex);
    const NiMatrix3& view = camera->GetWorldRotate();
    const NiPoint3& eye = camera->GetWorldTranslate();
    const NiPoint3 up = view.GetCol(1);
    const NiPoint3 right = view.GetCol(2);
    const bool axial = pool.particleType == kParticleTypeAxial;
    const bool rotations = pool.HasRotations();
    NiPoint3* const vertices = data->GetVertices();
    NiColorA* const colours = data->GetColors();
    const uint32_t count = std::min<uint32_t>({m_count, pool.liveCount, pool.capacity});
    for (uint32_t i = 0; i < count; ++i)
    {
        const NiPoint3& p = pool.positions[i];
        const float s = pool.scales[i];
        NiPoint3* const quad = vertices + 4u * i;
        if (axial)
        {
            const NiPoint3& v = pool.velocities[i];
            if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)
            {
                continue;
            }
            NiPoint3 a = -v;
            a.Unitize();
            NiPoint3 w = a.Cross(eye - p);
            // Moving straight at the camera: no side to widen the quad towards, keep the last one.
            if (w.SqrLength() == 0.0f)
            {
                continue;
            }
            w.Unitize();
            const NiPoint3 side = w * (s * 0.5f);
            const NiPoint3 head = p - a * pool.sizes[i];
            quad[0] = head - side;
            quad[1] = head + side;
            quad[2] = p + side;
            quad[3] = p - side;
        }
        else if (rotations)
        {
            const NiMatrix3 turned = TurnedAboutView(view, -pool.rotations[i].y);
            WriteSquare(quad, p, turned.GetCol(2) * (s * 0.5f), turned.GetCol(1) * (s * 0.5f));
        }
        else
        {
            WriteSquare(quad, p, right * (s * 0.5f), up * (s * 0.5f));
        }
        const NiColorA& c = pool.colours[i];
        const NiColorA clamped(Clamped(c.r), Clamped(c.g), Clamped(c.b), Clamped(c.a));
        for (uint32_t corner = 0; corner < 4; ++corner)
        {
            colours[4u * i + corner] = clamped;
        }
    }
    if ((pool.flags & kSequenceCelAnimation) != 0)
    {
        const uint32_t cels = std::max<uint32_t>(pool.celSetup.celCount, 1u);
        const bool loops = (pool.flags & kSequenceCelAnimationLoops) != 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            const float frame = pool.ages[i] * pool.celSetup.framesPerSecond;
            // Negative or huge frame numbers (bad rates) stay within the cels.
            uint32_t cel =
                frame > 0.0f ? (frame < 4294967040.0f ? static_cast<uint32_t>(frame) : 0xFFFFFFFFu) : 0u;
            if (loops)
            {
                cel %= cels;
            }
            cel = std::min(cel, cels - 1);
            SetCel(static_cast<uint16_t>(cel), static_cast<uint16_t>(i));
        }
    }
    data->MarkAsChanged(kRewrittenArrays);
}

void ParticleTriShape::SetCel(uint16_t cel, uint16_t quad)
{
    NiGeometryData* const data = GetModelData();
    if (m_set == nullptr || data == nullptr || quad >= m_capacity || m_poolIndex >= m_set->GetPoolCount())
    {
        return;
    }
    const ParticleCelSetup& setup = m_set->GetPool(m_poolIndex).celSetup;
    const uint32_t columns = std::max<uint32_t>(setup.columns, 1u);
    const uint32_t row = cel / columns;
    const uint32_t column = cel % columns;
    const NiPoint3* const corners = data->GetVertices() + 4u * quad;
    float uMin = 0.0f;
    float du = 0.0f;
    float vMin = 0.0f;
    float dv = 0.0f;
    CelSpan(setup.celWidth, column, (corners[3] - corners[0]).Length(), uMin, du);
    CelSpan(setup.celHeight, row, (corners[1] - corners[0]).Length(), vMin, dv);
    NiPoint2* const uv = data->GetTextureSet(0) + 4u * quad;
    uv[0] = NiPoint2(uMin, vMin + dv);
    uv[1] = NiPoint2(uMin, vMin);
    uv[2] = NiPoint2(uMin + du, vMin);
    uv[3] = NiPoint2(uMin + du, vMin + dv);
}
