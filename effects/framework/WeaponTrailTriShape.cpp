// The weapon-trail ribbon: recording the two tracked paths, resampling them into quads by arc
// length, the fade and the texture animation.
#include "effects/framework/WeaponTrailTriShape.h"

#include "effects/framework/WeaponTrailDefinition.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiTriShapeDynamicData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

NiImplementRTTI(WeaponTrailTriShape, NiTriShape);

namespace
{
float g_trailMinimumMovement = 1.0f;
uint32_t g_trailSubdivisions = 15;

constexpr uint32_t kTrailIndexCount = 3u * WeaponTrailTriShape::kTriangleCount;
constexpr uint16_t kTrailChangedArrays = 0x3F;
// Used while no group has given a definition: a clear ribbon of the default length.
const WeaponTrailDefinition kNoTrailDefinition;

template <class T> T* NewTrailArray(uint32_t count)
{
    auto* const array = static_cast<T*>(NiMalloc(sizeof(T) * count));
    std::memset(static_cast<void*>(array), 0, sizeof(T) * count);
    return array;
}

// Sum of the distances between consecutive points.
float TrailPathLength(const NiPoint3* points, uint32_t count)
{
    float length = 0.0f;
    for (uint32_t i = 1; i < count; ++i)
    {
        length += (points[i] - points[i - 1]).Length();
    }
    return length;
}

// Writes S - 1 points of the cubic through the last three points towards the new one over the
// last of them, and that point again after them.
void SmoothTrailPath(NiPoint3* points, uint32_t count, const NiPoint3& next, uint32_t subdivisions)
{
    const NiPoint3 p0 = points[count - 3];
    const NiPoint3 p1 = points[count - 2];
    const NiPoint3 p2 = points[count - 1];
    const NiPoint3 a = next - p2 - p0 + p1;
    const NiPoint3 b = p0 - p1 - a;
    const NiPoint3 e = p2 - p0;
    uint32_t at = count - 1;
    for (uint32_t i = 1; i < subdivisions; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(subdivisions);
        points[at++] = a * (t * t * t) + b * (t * t) + e * t + p1;
    }
    points[at] = p2;
}

// One path's walk along its segments towards the sample targets.
struct TrailWalk
{
    const NiPoint3* points = nullptr;
    uint32_t count = 0;
    uint32_t segment = 1;
    float passed = 0.0f;
    float walked = 0.0f;
    bool ended = false;

    // The point at `target` along the path. With `beyond`, every target lies past its segment.
    NiPoint3 Sample(float target, bool beyond)
    {
        if (count < 2)
        {
            ended = true;
            return points[count == 0 ? 0 : count - 1];
        }
        for (;;)
        {
            const uint32_t i = segment;
            const bool last = i + 1 >= count;
            const NiPoint3 from = points[i - 1];
            const NiPoint3 to = points[i];
            const float length = (to - from).Length();
            walked += length;
            if (!beyond && target <= passed + length)
            {
                ended = last;
                // A segment without length (a node that stood still) gives its start.
                return length > 0.0f ? from + (to - from) * ((target - passed) / length) : from;
            }
            if (last)
            {
                ended = true;
                return to;
            }
            passed += length;
            ++segment;
        }
    }
};

// The quad's two triangles split along its shorter diagonal.
void WriteTrailQuad(const NiPoint3* vertices, uint16_t t, uint16_t* triangles)
{
    const auto t1 = static_cast<uint16_t>(t + 1);
    const auto t2 = static_cast<uint16_t>(t + 2);
    const auto t3 = static_cast<uint16_t>(t + 3);
    uint16_t* const out = triangles + 3u * t;
    if ((vertices[t1] - vertices[t2]).SqrLength() >= (vertices[t] - vertices[t3]).SqrLength())
    {
        const uint16_t quad[6] = {t, t1, t3, t2, t, t3};
        std::copy(quad, quad + 6, out);
    }
    else
    {
        const uint16_t quad[6] = {t, t1, t2, t2, t1, t3};
        std::copy(quad, quad + 6, out);
    }
}

float WrapDetailOffset(float offset)
{
    if (offset >= 1.0f)
    {
        return offset - 1.0f;
    }
    if (offset <= -1.0f)
    {
        return offset + 1.0f;
    }
    return offset;
}
} // namespace

WeaponTrailTriShape::WeaponTrailTriShape() = default;

WeaponTrailTriShape::~WeaponTrailTriShape() = default;

void WeaponTrailTriShape::SetMinimumMovement(float distance)
{
    g_trailMinimumMovement = distance;
}

float WeaponTrailTriShape::GetMinimumMovement()
{
    return g_trailMinimumMovement;
}

void WeaponTrailTriShape::SetSubdivisions(uint32_t subdivisions)
{
    g_trailSubdivisions = subdivisions;
}

uint32_t WeaponTrailTriShape::GetSubdivisions()
{
    return g_trailSubdivisions;
}

const WeaponTrailDefinition& WeaponTrailTriShape::Definition() const
{
    return m_definition != nullptr ? *m_definition : kNoTrailDefinition;
}

bool WeaponTrailTriShape::Initialize()
{
    const WeaponTrailDefinition& definition = Definition();
    auto* const positions = NewTrailArray<NiPoint3>(kVertexCount);
    auto* const colours = NewTrailArray<NiColorA>(kVertexCount);
    auto* const coordinates = NewTrailArray<NiPoint2>(2u * kVertexCount);
    auto* const indices = NewTrailArray<uint16_t>(kTrailIndexCount);
    for (uint32_t i = 0; i < kVertexCount; ++i)
    {
        colours[i] =
            NiColorA(definition.m_fRed, definition.m_fGreen, definition.m_fBlue, definition.m_fAlpha);
    }
    // Dynamic data: only the quads built so far are drawn.
    m_data = new NiTriShapeDynamicData(kVertexCount, positions, nullptr, colours, coordinates, 2, 0,
                                       kTriangleCount, indices);
    m_data->SetConsistency(NiGeometryData::MUTABLE);
    SetModelData(m_data);
    m_data->SetActiveVertexCount(kVertexCount);
    m_data->ComputeBoundFromVertices();
    m_data->SetActiveVertexCount(0);
    SetDrawRange(0, 0);
    SetAppCulled(true);
    return true;
}

bool WeaponTrailTriShape::Start(float, int)
{
    m_elapsed = 0;
    m_fadeStart = 0;
    m_pointCount = 0;
    m_fading = false;
    m_active = true;
    m_quadCount = 0;
    if (m_data != nullptr)
    {
        m_data->SetActiveTriangleCount(0);
        m_data->SetActiveVertexCount(0);
    }
    SetDrawRange(0, 0);
    SetAppCulled(false);
    return false;
}

bool WeaponTrailTriShape::Stop()
{
    m_active = false;
    SetAppCulled(true);
    return false;
}

void WeaponTrailTriShape::AttachNodes(NiAVObject* nodeA, NiAVObject* nodeB)
{
    m_nodeA = nodeA;
    m_nodeB = nodeB;
    if (m_nodeA == nullptr || m_nodeB == nullptr || m_pointCount != 0)
    {
        return;
    }
    m_pathA[0] = m_nodeA->GetWorldTranslate();
    m_pathB[0] = m_nodeB->GetWorldTranslate();
    const NiPoint3 origin(0.0f, 0.0f, 0.0f);
    if (m_pathA[0] == origin || m_pathB[0] == origin)
    {
        // Nodes that were never updated still sit at the origin.
        m_nodeA->UpdateWorldData();
        m_nodeB->UpdateWorldData();
        m_pathA[0] = m_nodeA->GetWorldTranslate();
        m_pathB[0] = m_nodeB->GetWorldTranslate();
    }
    m_pointCount = 1;
}

void WeaponTrailTriShape::SetFading(bool fading)
{
    m_fading = fading;
    if (fading)
    {
        m_fadeStart = m_elapsed;
    }
}

void WeaponTrailTriShape::RecordPoints()
{
    const uint32_t count = m_pointCount;
    if (count >= kMaxPoints)
    {
        return;
    }
    const NiPoint3& nextA = m_nodeA->GetWorldTranslate();
    const NiPoint3& nextB = m_nodeB->GetWorldTranslate();
    const uint32_t subdivisions = g_trailSubdivisions;
    uint32_t recorded = count;
    if (count > 3 && uint64_t{count} + subdivisions + 1 < kMaxPoints &&
        ((nextB - m_pathB[count - 1]).Length() >= g_trailMinimumMovement ||
         (nextA - m_pathA[count - 1]).Length() >= g_trailMinimumMovement))
    {
        SmoothTrailPath(m_pathA.data(), count, nextA, subdivisions);
        SmoothTrailPath(m_pathB.data(), count, nextB, subdivisions);
        recorded = count + subdivisions - 1;
    }
    m_pathA[recorded] = nextA;
    m_pathB[recorded] = nextB;
    m_pointCount = recorded + 1;
}

uint16_t WeaponTrailTriShape::Resample(NiPoint3* vertices, uint16_t* triangles) const
{
    const float lengthA = TrailPathLength(m_pathA.data(), m_pointCount);
    const float lengthB = TrailPathLength(m_pathB.data(), m_pointCount);
    const float steps = std::ceil(std::max(lengthA, lengthB) * 0.1f);
    const bool still = steps == 0.0f;
    const float increment = still ? 0.0f : 1.0f / steps;

    vertices[0] = m_pathA[0];
    vertices[1] = m_pathA[1];
    TrailWalk walkA{m_pathA.data(), m_pointCount};
    TrailWalk walkB{m_pathB.data(), m_pointCount};
    uint16_t quads = 0;
    float fraction = increment;
    for (uint16_t k = 1;; ++k)
    {
        const auto t = static_cast<uint16_t>(2 * k - 2);
        if (t + 4 >= kVertexCount || t + 2 >= kTriangleCount)
        {
            break;
        }
        vertices[2 * k] = walkA.Sample(fraction * lengthA, still);
        vertices[2 * k + 1] = walkB.Sample(fraction * lengthB, still);
        WriteTrailQuad(vertices, t, triangles);
        ++quads;
        if (walkA.ended || walkB.ended)
        {
            break;
        }
        fraction = (lengthA >= lengthB ? walkA.walked / lengthA : walkB.walked / lengthB) + increment;
    }
    return quads;
}

void WeaponTrailTriShape::UpdateCells(float step, uint32_t& column, uint32_t& row, float& cellU, float& cellV)
{
    const WeaponTrailTexture& base = Definition().m_kBase;
    // A sheet needs at least one row and one column; anything else draws the whole texture.
    if ((base.m_iRows <= 1 && base.m_iColumns <= 1) || base.m_iRows < 1 || base.m_iColumns < 1)
    {
        column = 0;
        row = 0;
        cellU = 1.0f;
        cellV = 1.0f;
        return;
    }
    const auto columns = static_cast<uint64_t>(base.m_iColumns);
    const auto cells = static_cast<uint64_t>(base.m_iRows) * columns;
    m_cellTimer += step;
    const float period = 1.0f / base.m_fFrameRate;
    if (period > 0.0f && std::isfinite(period) && m_cellTimer >= period)
    {
        // As many whole periods as have passed, in one step however fast the rate.
        const double periods = std::floor(static_cast<double>(m_cellTimer) / period);
        m_cellTimer = std::max(0.0f, static_cast<float>(m_cellTimer - periods * period));
        const auto advance = static_cast<uint64_t>(std::fmod(periods, static_cast<double>(cells)));
        m_cellIndex = static_cast<uint32_t>((m_cellIndex + advance) % cells);
    }
    column = static_cast<uint32_t>(m_cellIndex % columns);
    row = static_cast<uint32_t>(m_cellIndex / columns);
    cellU = 1.0f / static_cast<float>(base.m_iColumns);
    cellV = 1.0f / static_cast<float>(base.m_iRows);
}

void WeaponTrailTriShape::WriteTextureCoordinates(const NiPoint3* vertices, float cellU, float cellV,
                                                  uint32_t column, uint32_t row)
{
    const WeaponTrailTexture& detail = Definition().m_kDetail;
    NiPoint2* const base = m_data->GetTextureSet(0);
    NiPoint2* const moved = m_data->GetTextureSet(1);
    const float columnU = static_cast<float>(column) * cellU;
    float fractionA = 0.0f;
    float fractionB = 0.0f;
    for (int32_t k = m_quadCount; k >= 0; --k)
    {
        const auto a = static_cast<uint32_t>(2 * k);
        const uint32_t b = a + 1;
        base[a] = NiPoint2(cellU * fractionA + columnU, static_cast<float>(row + 1) * cellV);
        base[b] = NiPoint2(cellU * fractionB + columnU, static_cast<float>(row) * cellV);
        moved[a] =
            NiPoint2(detail.m_fFactorU * fractionA + m_detailOffsetU, m_detailOffsetV + detail.m_fFactorV);
        moved[b] = NiPoint2(detail.m_fFactorU * fractionB + m_detailOffsetU, m_detailOffsetV);
        if (k > 0)
        {
            fractionB =
                std::min(1.0f, fractionB + (vertices[b] - vertices[b - 2]).Length() / m_visibleLength);
            fractionA =
                std::min(1.0f, fractionA + (vertices[a] - vertices[a - 2]).Length() / m_visibleLength);
        }
    }
}

bool WeaponTrailTriShape::Update(uint32_t elapsedMs)
{
    if (!m_active)
    {
        return true;
    }
    m_elapsed += elapsedMs;
    if (m_elapsed > kAutoFadeMs)
    {
        m_fading = true;
    }
    if (m_nodeA == nullptr || m_nodeB == nullptr || m_data == nullptr)
    {
        return false;
    }
    const float step = static_cast<float>(elapsedMs) * 0.001f;
    RecordPoints();

    NiPoint3* const vertices = m_data->GetVertices();
    m_quadCount = Resample(vertices, m_data->GetTriList());
    m_data->SetActiveTriangleCount(static_cast<uint16_t>(2 * m_quadCount));
    m_data->SetActiveVertexCount(static_cast<uint16_t>(2 * m_quadCount + 2));
    // The renderer draws the shape's range, not the data's active count.
    SetDrawRange(0, static_cast<uint16_t>(2 * m_quadCount));
    m_data->ComputeBoundFromVertices();

    const WeaponTrailDefinition& definition = Definition();
    m_visibleLength = definition.m_fLength;
    const float fadeTime = definition.m_fFadeTime;
    if (m_fading && fadeTime != 0.0f)
    {
        const float faded = static_cast<float>(m_elapsed - m_fadeStart) * 0.001f;
        m_visibleLength = (1.0f - std::min(fadeTime, faded) / fadeTime) * definition.m_fLength;
    }
    if (m_visibleLength == 0.0f)
    {
        Stop();
        return true;
    }

    m_detailOffsetU = WrapDetailOffset(m_detailOffsetU + definition.m_kDetail.m_fScrollU * step);
    m_detailOffsetV = WrapDetailOffset(m_detailOffsetV + definition.m_kDetail.m_fScrollV * step);
    uint32_t column = 0;
    uint32_t row = 0;
    float cellU = 1.0f;
    float cellV = 1.0f;
    UpdateCells(step, column, row, cellU, cellV);
    WriteTextureCoordinates(vertices, cellU, cellV, column, row);
    m_data->MarkAsChanged(kTrailChangedArrays);
    return true;
}
