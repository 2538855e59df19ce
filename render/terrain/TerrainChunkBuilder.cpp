// Building a world chunk's ground: the cell corners, the pick mesh and the drawn mesh with its terrain
// layers.
#include "render/terrain/TerrainChunkBuilder.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/math/NiMath.h"
#include "files/assets/QMResourceRequest.h"
#include "render/gameshaders/QMTerrainLayers.h"
#include "render/terrain/QMCollisionNode.h"
#include "render/terrain/TerrainLayerBuild.h"
#include "render/terrain/TerrainTriShape.h"
#include "render/world/SpriteArtInfo.h"
#include "world/data/WorldChunk.h"
#include "world/definitions/QMTerrainDefinitionBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr int32_t kCells = TerrainChunkBuilder::kCells;
constexpr float kUnitHeight = TerrainChunkBuilder::kHeightScale;
// The "nodraw" tile flag of a terrain variant.
constexpr uint64_t kNoDrawFlag = 0x200000000ull;
constexpr uint16_t kTerrainAlphaFlags = 0x12ED;
const NiPoint3 kLight(0.0f, -0.707f, -0.707f);

// Diamond offsets of corners 0-3 along the camera's up and right axes.
constexpr float kOffsetUp[4] = {TerrainChunkBuilder::kDiamond, TerrainChunkBuilder::kHalfDiamond,
                                TerrainChunkBuilder::kHalfDiamond, 0.0f};
constexpr float kOffsetRight[4] = {TerrainChunkBuilder::kHalfDiamond, TerrainChunkBuilder::kDiamond, 0.0f,
                                   TerrainChunkBuilder::kHalfDiamond};
// Grid-point offsets (row, column) of corners 0-3 from the cell's own point.
constexpr int32_t kCornerRow[4] = {0, 0, 1, 1};
constexpr int32_t kCornerColumn[4] = {0, 1, 0, 1};

// The two triangles of the quad whose first vertex is first.
inline void WriteQuadIndices(uint16_t first, uint16_t* out)
{
    out[0] = first;
    out[1] = static_cast<uint16_t>(first + 2);
    out[2] = static_cast<uint16_t>(first + 1);
    out[3] = static_cast<uint16_t>(first + 1);
    out[4] = static_cast<uint16_t>(first + 2);
    out[5] = static_cast<uint16_t>(first + 3);
}

// Material creation goes through the process-wide material registry.
std::mutex g_terrainMaterialLock;

bool HasAllCells(const WorldChunk* chunk)
{
    return chunk != nullptr && chunk->cells.size() >= static_cast<size_t>(kCells * kCells);
}

std::shared_ptr<QMTerrainDefinitionBase> FetchTerrainDefinition(uint32_t key)
{
    return std::dynamic_pointer_cast<QMTerrainDefinitionBase>(QMResourceRequest::GetTerrainDefinition(key));
}

// NiPoint3::Unitize's rule (no longer than the epsilon becomes zero), inlined: the shading runs
// it three times per grid point.
inline NiPoint3 Unit(const NiPoint3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > NI_EPSILON)
    {
        const float inverse = 1.0f / length;
        return NiPoint3(v.x * inverse, v.y * inverse, v.z * inverse);
    }
    return NiPoint3::ZERO;
}
} // namespace

TerrainCameraFrame TerrainCameraFrame::FromWorldCamera()
{
    const SpriteArtCamera camera = GetSpriteArtCamera();
    TerrainCameraFrame frame;
    frame.up = camera.up;
    frame.right = camera.right;
    frame.direction = camera.direction;
    return frame;
}

int8_t TerrainGridHeight(const WorldChunk& chunk, int32_t row, int32_t column)
{
    // The nearest cell of the chunk carries the point in its 3 x 3 neighbourhood.
    const int32_t r = std::clamp(row - 1, 0, kCells - 1);
    const int32_t c = std::clamp(column - 1, 0, kCells - 1);
    const int32_t dy = row - 1 - r;
    const int32_t dx = column - 1 - c;
    const WorldCell& cell = chunk.cells[static_cast<size_t>(r * kCells + c)];
    return cell.neighbourZ[static_cast<size_t>((dy + 1) * 3 + (dx + 1))];
}

namespace
{
// The normal at a grid point from its height hP and those of the points one row up (hU), one
// column left (hL) and both (hUL).
NiPoint3 NormalOfHeights(int32_t hP, int32_t hU, int32_t hL, int32_t hUL)
{
    // Relative to P in the frame (column, -k height, -row).
    const float p = -kUnitHeight * static_cast<float>(hP);
    const NiPoint3 up(0.0f, -kUnitHeight * static_cast<float>(hU) - p, 1.0f);
    const NiPoint3 left(-1.0f, -kUnitHeight * static_cast<float>(hL) - p, 0.0f);
    const NiPoint3 upLeft(-1.0f, -kUnitHeight * static_cast<float>(hUL) - p, 1.0f);
    NiPoint3 n = Unit(up.Cross(left) * 0.5f);
    n = Unit((n + up.Cross(upLeft)) * 0.5f);
    n = Unit((n + upLeft.Cross(left)) * 0.5f);
    return n;
}

float GreyOfNormal(const NiPoint3& n)
{
    return (n.Dot(kLight) + 1.0f) * 0.5f;
}

#if defined(__SSE2__)
// Four vectors as rows of x, y and z. Every step below is the scalar step above on four lanes at
// once, in the same order, so the results are the same to the bit.
struct TerrainVectors4
{
    __m128 x;
    __m128 y;
    __m128 z;
};

inline TerrainVectors4 Cross4(const TerrainVectors4& a, const TerrainVectors4& b)
{
    return {_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)),
            _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
            _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}

inline TerrainVectors4 HalfSum4(const TerrainVectors4& a, const TerrainVectors4& b)
{
    const __m128 half = _mm_set1_ps(0.5f);
    return {_mm_mul_ps(_mm_add_ps(a.x, b.x), half), _mm_mul_ps(_mm_add_ps(a.y, b.y), half),
            _mm_mul_ps(_mm_add_ps(a.z, b.z), half)};
}

inline TerrainVectors4 Unit4(const TerrainVectors4& v)
{
    const __m128 length =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z)));
    // A NaN length fails the test as it does in Unit.
    const __m128 keep = _mm_cmpgt_ps(length, _mm_set1_ps(NI_EPSILON));
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), length);
    return {_mm_and_ps(keep, _mm_mul_ps(v.x, inverse)), _mm_and_ps(keep, _mm_mul_ps(v.y, inverse)),
            _mm_and_ps(keep, _mm_mul_ps(v.z, inverse))};
}

inline __m128 HeightsOf4(const int8_t* heights)
{
    return _mm_cvtepi32_ps(_mm_setr_epi32(heights[0], heights[1], heights[2], heights[3]));
}

// GreyOfNormal(NormalOfHeights(...)) of four neighbouring grid points.
inline __m128 Greys4(__m128 hP, __m128 hU, __m128 hL, __m128 hUL)
{
    const __m128 minusUnit = _mm_set1_ps(-kUnitHeight);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 minusOne = _mm_set1_ps(-1.0f);
    const __m128 p = _mm_mul_ps(minusUnit, hP);
    const TerrainVectors4 up{zero, _mm_sub_ps(_mm_mul_ps(minusUnit, hU), p), one};
    const TerrainVectors4 left{minusOne, _mm_sub_ps(_mm_mul_ps(minusUnit, hL), p), zero};
    const TerrainVectors4 upLeft{minusOne, _mm_sub_ps(_mm_mul_ps(minusUnit, hUL), p), one};
    const __m128 half = _mm_set1_ps(0.5f);
    const TerrainVectors4 first = Cross4(up, left);
    TerrainVectors4 n =
        Unit4({_mm_mul_ps(first.x, half), _mm_mul_ps(first.y, half), _mm_mul_ps(first.z, half)});
    n = Unit4(HalfSum4(n, Cross4(up, upLeft)));
    n = Unit4(HalfSum4(n, Cross4(upLeft, left)));
    const __m128 dot =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(n.x, _mm_set1_ps(kLight.x)), _mm_mul_ps(n.y, _mm_set1_ps(kLight.y))),
                   _mm_mul_ps(n.z, _mm_set1_ps(kLight.z)));
    return _mm_mul_ps(_mm_add_ps(dot, one), half);
}

// Rows of x, y and z of four points stored as the points, one after another.
inline void StoreFourPoints(const TerrainVectors4& v, float* p)
{
    const __m128 xy01 = _mm_unpacklo_ps(v.x, v.y);                          // x0 y0 x1 y1
    const __m128 xy23 = _mm_unpackhi_ps(v.x, v.y);                          // x2 y2 x3 y3
    const __m128 z0x1 = _mm_shuffle_ps(v.z, v.x, _MM_SHUFFLE(1, 1, 0, 0));  // z0 z0 x1 x1
    const __m128 y1z1 = _mm_shuffle_ps(v.y, v.z, _MM_SHUFFLE(1, 1, 1, 1));  // y1 y1 z1 z1
    const __m128 z2z3 = _mm_shuffle_ps(v.z, xy23, _MM_SHUFFLE(3, 2, 3, 2)); // z2 z3 x3 y3
    _mm_storeu_ps(p, _mm_shuffle_ps(xy01, z0x1, _MM_SHUFFLE(2, 0, 1, 0)));
    _mm_storeu_ps(p + 4, _mm_shuffle_ps(y1z1, xy23, _MM_SHUFFLE(1, 0, 2, 0)));
    _mm_storeu_ps(p + 8, _mm_shuffle_ps(z2z3, z2z3, _MM_SHUFFLE(1, 3, 2, 0)));
}
#endif
} // namespace

NiPoint3 ComputeTerrainVertexNormal(const WorldChunk& chunk, int32_t row, int32_t column)
{
    if (!HasAllCells(&chunk) || row < 0 || column < 0 || row > kCells || column > kCells)
        return NiPoint3::ZERO;
    // Grid point (row, column) is height-grid entry (row + 1, column + 1).
    return NormalOfHeights(TerrainGridHeight(chunk, row + 1, column + 1),
                           TerrainGridHeight(chunk, row, column + 1),
                           TerrainGridHeight(chunk, row + 1, column), TerrainGridHeight(chunk, row, column));
}

TerrainChunkBuilder::TerrainChunkBuilder(int32_t cellX, int32_t cellY, const WorldChunk* chunk)
    : TerrainChunkBuilder(cellX, cellY, chunk, TerrainCameraFrame::FromWorldCamera())
{
}

TerrainChunkBuilder::TerrainChunkBuilder(int32_t cellX, int32_t cellY, const WorldChunk* chunk,
                                         const TerrainCameraFrame& camera)
    : m_cellX(cellX), m_cellY(cellY),
      m_base(static_cast<float>(cellX) - 0.5f, 0.0f, -static_cast<float>(cellY) - 0.5f),
      m_chunk(HasAllCells(chunk) ? chunk : nullptr)
{
    if (m_chunk == nullptr)
    {
        std::memset(m_corners, 0, sizeof(m_corners));
        return;
    }
    for (int32_t r = 0; r < kGrid; ++r)
    {
        const bool borderRow = r == 0 || r == kGrid - 1;
        for (int32_t c = 0; c < kGrid; ++c)
        {
            // Inside the chunk a point is its own cell's height (the centre of its neighbourhood).
            m_heights[r][c] =
                borderRow || c == 0 || c == kGrid - 1
                    ? TerrainGridHeight(*m_chunk, r, c)
                    : m_chunk->cells[static_cast<size_t>((r - 1) * kCells + (c - 1))].neighbourZ[4];
        }
    }
    ComputeCorners(camera);
}

void TerrainChunkBuilder::ComputeCorners(const TerrainCameraFrame& camera)
{
    for (int32_t r = 0; r < kCells; ++r)
    {
        for (int32_t c = 0; c < kCells; ++c)
        {
            // Grid (r + 1, c + 1) is the cell itself.
            const int32_t ul = m_heights[r][c];
            const int32_t u = m_heights[r][c + 1];
            const int32_t l = m_heights[r + 1][c];
            const int32_t s = m_heights[r + 1][c + 1];
            const int32_t rt = m_heights[r + 1][c + 2];
            const int32_t d = m_heights[r + 2][c + 1];
            const int32_t dr = m_heights[r + 2][c + 2];
            const int32_t heights[4] = {s, rt, d, dr};
            int32_t depths[4];
            if (ul < dr)
            {
                depths[0] = ul;
                depths[1] = std::min(u, ul);
                depths[2] = std::min(l, ul);
                depths[3] = std::min(s, ul);
            }
            else
            {
                depths[0] = std::min(s, dr);
                depths[1] = std::min(d, dr);
                depths[2] = std::min(rt, dr);
                depths[3] = dr;
            }
            const NiPoint3 origin(static_cast<float>(c + 1), 0.0f, -static_cast<float>(r + 1));
#if defined(__SSE2__)
            // The four corners at once, each lane the scalar sum below.
            const __m128 up = _mm_add_ps(
                _mm_loadu_ps(kOffsetUp),
                _mm_mul_ps(_mm_set1_ps(kUnitHeight),
                           _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(heights)))));
            const __m128 bias = _mm_sub_ps(
                _mm_set1_ps(0.00002f),
                _mm_mul_ps(_mm_set1_ps(0.001f), _mm_cvtepi32_ps(_mm_add_epi32(
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(depths)),
                                                    _mm_set1_epi32(127)))));
            const __m128 right = _mm_loadu_ps(kOffsetRight);
            const auto axis = [&](float o, float u, float w, float n)
            {
                return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_set1_ps(o), _mm_mul_ps(_mm_set1_ps(u), up)),
                                             _mm_mul_ps(_mm_set1_ps(w), right)),
                                  _mm_mul_ps(_mm_set1_ps(n), bias));
            };
            StoreFourPoints({axis(origin.x, camera.up.x, camera.right.x, camera.direction.x),
                             axis(origin.y, camera.up.y, camera.right.y, camera.direction.y),
                             axis(origin.z, camera.up.z, camera.right.z, camera.direction.z)},
                            &m_corners[r][c][0][0]);
#else
            for (int32_t k = 0; k < 4; ++k)
            {
                const float up = kOffsetUp[k] + kUnitHeight * static_cast<float>(heights[k]);
                const float bias = 0.00002f - 0.001f * static_cast<float>(depths[k] + 127);
                const NiPoint3 corner =
                    origin + camera.up * up + camera.right * kOffsetRight[k] + camera.direction * bias;
                m_corners[r][c][k][0] = corner.x;
                m_corners[r][c][k][1] = corner.y;
                m_corners[r][c][k][2] = corner.z;
            }
#endif
        }
    }
}

void TerrainChunkBuilder::BuildPickMesh(NiNode* pickParent)
{
    m_positions.Clear();
    m_set0.Clear();
    m_indices.Clear();
    if (m_chunk == nullptr)
        return;
    // The grid numbers 0-32 as coordinates.
    float gridNumbers[kCells + 1];
    for (int32_t i = 0; i <= kCells; ++i)
        gridNumbers[i] = static_cast<float>(i);
    for (int32_t r = 0; r < kCells; ++r)
    {
        for (int32_t c = 0; c < kCells; ++c)
        {
            const auto first = static_cast<uint16_t>(m_positions.GetCount());
            uint16_t* const indices = m_indices.Extend(6);
            NiPoint3* const positions = m_positions.Extend(4);
            NiPoint2* const set0 = m_set0.Extend(4);
            if (indices == nullptr || positions == nullptr || set0 == nullptr)
                break;
            WriteQuadIndices(first, indices);
#pragma GCC unroll 4
            for (int32_t k = 0; k < 4; ++k)
            {
                positions[k] = GetCorner(r, c, k) + m_base;
                set0[k] = NiPoint2(gridNumbers[c + kCornerColumn[k]], gridNumbers[r + kCornerRow[k]]);
            }
        }
    }
    if (pickParent == nullptr)
        return;
    auto* data = new NiTriShapeData(static_cast<uint16_t>(m_positions.GetCount()), m_positions.CreateArray(),
                                    nullptr, nullptr, m_set0.CreateArray(), 1, 0,
                                    static_cast<uint16_t>(m_indices.GetCount() / 3), m_indices.CreateArray());
    pickParent->AttachChild(new QMTerrainCollisionNode(m_chunk->key.load(), data), true);
}

void TerrainChunkBuilder::BuildRenderMesh(NiNode* terrainParent)
{
    m_positions.Clear();
    m_colours.Clear();
    m_set0.Clear();
    m_set1.Clear();
    m_indices.Clear();
    if (m_chunk == nullptr)
        return;

    std::vector<std::pair<uint32_t, std::shared_ptr<QMTerrainDefinitionBase>>> definitions;
    bool hidden[256] = {};
    for (const uint32_t key : m_chunk->terrainTypes)
    {
        std::shared_ptr<QMTerrainDefinitionBase> definition =
            m_lookup ? m_lookup(key) : FetchTerrainDefinition(key);
        if (definition == nullptr)
            continue;
        const QMTerrainVariant* first = definition->FindVariant(0);
        if (first != nullptr && (first->tileFlags & kNoDrawFlag) != 0)
            hidden[key & 0xFF] = true;
        definitions.emplace_back(key, std::move(definition));
    }

    // The shading of every grid point, once.
    float grey[kCells + 1][kCells + 1];
    for (int32_t r = 0; r <= kCells; ++r)
    {
        int32_t c = 0;
#if defined(__SSE2__)
        for (; c + 4 <= kCells + 1; c += 4)
        {
            _mm_storeu_ps(&grey[r][c],
                          Greys4(HeightsOf4(&m_heights[r + 1][c + 1]), HeightsOf4(&m_heights[r][c + 1]),
                                 HeightsOf4(&m_heights[r + 1][c]), HeightsOf4(&m_heights[r][c])));
        }
#endif
        for (; c <= kCells; ++c)
        {
            grey[r][c] = GreyOfNormal(NormalOfHeights(m_heights[r + 1][c + 1], m_heights[r][c + 1],
                                                      m_heights[r + 1][c], m_heights[r][c]));
        }
    }

    // The coordinates of grid lines 0-32: world cells for set 0, fractions of the chunk for set 1.
    float worldColumns[kCells + 1];
    float worldRows[kCells + 1];
    float fractions[kCells + 1];
    for (int32_t i = 0; i <= kCells; ++i)
    {
        worldColumns[i] = static_cast<float>(m_cellX + i);
        worldRows[i] = -static_cast<float>(m_cellY + i);
        fractions[i] = static_cast<float>(i) / 32.0f;
    }
    for (int32_t r = 0; r < kCells; ++r)
    {
        for (int32_t c = 0; c < kCells; ++c)
        {
            if (hidden[m_chunk->cells[static_cast<size_t>(r * kCells + c)].terrainType & 0xFF])
                continue;
            const auto first = static_cast<uint16_t>(m_positions.GetCount());
            uint16_t* const indices = m_indices.Extend(6);
            NiPoint3* const positions = m_positions.Extend(4);
            NiPoint2* const set0 = m_set0.Extend(4);
            NiPoint2* const set1 = m_set1.Extend(4);
            NiColorA* const colours = m_colours.Extend(4);
            if (indices == nullptr || positions == nullptr || set0 == nullptr || set1 == nullptr ||
                colours == nullptr)
                break;
            WriteQuadIndices(first, indices);
#pragma GCC unroll 4
            for (int32_t k = 0; k < 4; ++k)
            {
                const int32_t gr = r + kCornerRow[k];
                const int32_t gc = c + kCornerColumn[k];
                positions[k] = GetCorner(r, c, k) + m_base;
                set0[k] = NiPoint2(worldColumns[gc], worldRows[gr]);
                set1[k] = NiPoint2(fractions[gc], fractions[gr]);
                const float g = grey[gr][gc];
                colours[k] = NiColorA(g, g, g, 1.0f);
            }
        }
    }
    if (m_positions.GetCount() == 0 || terrainParent == nullptr)
        return;

    // One array: every set-0 coordinate, then every set-1 coordinate.
    m_set0.Append(m_set1);
    auto* data = new NiTriShapeData(static_cast<uint16_t>(m_positions.GetCount()), m_positions.CreateArray(),
                                    nullptr, m_colours.CreateArray(), m_set0.CreateArray(), 2, 0,
                                    static_cast<uint16_t>(m_indices.GetCount() / 3), m_indices.CreateArray());
    NiPointer<TerrainTriShape> shape = new TerrainTriShape(data);
    shape->SetUserWord(1);

    auto* texturing = new QMTerrainTexturingProperty;
    for (const auto& [key, definition] : definitions)
    {
        if (const auto& description = definition->GetShader())
            texturing->AddLayer(CreateTerrainLayer(description.get(), *m_chunk, *definition));
    }
    texturing->SortLayers();
    DressTerrainShape(*shape, texturing);

    terrainParent->AttachChild(shape, true);
}

void DressTerrainShape(TerrainTriShape& shape, QMTerrainTexturingProperty* texturing)
{
    {
        std::lock_guard<std::mutex> guard(g_terrainMaterialLock);
        NiShaderFactory* const factory = NiShaderFactory::GetInstance();
        NiShader* const shader =
            factory != nullptr ? factory->RetrieveShader("QMTerrainShader", 0, true) : nullptr;
        if (shader != nullptr)
            shape.ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
    }

    texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    shape.AttachProperty(texturing);

    auto* alpha = new NiAlphaProperty;
    alpha->SetFlags(kTerrainAlphaFlags);
    alpha->SetTestRef(0);
    shape.AttachProperty(alpha);
}

void BuildTerrainPickMesh(TerrainChunkBuilder& builder, NiNode* pickParent)
{
    builder.BuildPickMesh(pickParent);
}

void BuildTerrainRenderMesh(TerrainChunkBuilder& builder, NiNode* terrainParent)
{
    builder.BuildRenderMesh(terrainParent);
}

void BuildChunkTerrainGeometry(int32_t cellX, int32_t cellY, const WorldChunk& chunk, NiNode* pickParent,
                               NiNode* terrainParent)
{
    {
        TerrainChunkBuilder builder(cellX, cellY, &chunk);
        BuildTerrainPickMesh(builder, pickParent);
        BuildTerrainRenderMesh(builder, terrainParent);
    }
    // The parents are still the job's own: nothing draws or picks through them yet.
    for (NiNode* parent : {pickParent, terrainParent})
    {
        if (parent == nullptr)
            continue;
        parent->Update(0.0f, true);
        parent->UpdateProperties();
        parent->UpdateEffects();
    }
}
