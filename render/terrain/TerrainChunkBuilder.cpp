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
#include <mutex>
#include <vector>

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
        return;
    for (int32_t r = 0; r < kGrid; ++r)
    {
        for (int32_t c = 0; c < kGrid; ++c)
            m_heights[r][c] = TerrainGridHeight(*m_chunk, r, c);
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
            for (int32_t k = 0; k < 4; ++k)
            {
                const float up = kOffsetUp[k] + kUnitHeight * static_cast<float>(heights[k]);
                const float bias = 0.00002f - 0.001f * static_cast<float>(depths[k] + 127);
                m_corners[r][c][k] =
                    origin + camera.up * up + camera.right * kOffsetRight[k] + camera.direction * bias;
            }
        }
    }
}

void TerrainChunkBuilder::AddQuadIndices()
{
    const auto a = static_cast<uint16_t>(m_positions.Count());
    for (const uint16_t offset : {0, 2, 1, 1, 2, 3})
        m_indices.Add(static_cast<uint16_t>(a + offset));
}

void TerrainChunkBuilder::BuildPickMesh(NiNode* pickParent)
{
    m_positions.Clear();
    m_set0.Clear();
    m_indices.Clear();
    if (m_chunk == nullptr)
        return;
    for (int32_t r = 0; r < kCells; ++r)
    {
        for (int32_t c = 0; c < kCells; ++c)
        {
            AddQuadIndices();
            for (int32_t k = 0; k < 4; ++k)
            {
                m_positions.Add(m_corners[r][c][k] + m_base);
                m_set0.Add(NiPoint2(static_cast<float>(c + kCornerColumn[k]),
                                    static_cast<float>(r + kCornerRow[k])));
            }
        }
    }
    if (pickParent == nullptr)
        return;
    auto* data = new NiTriShapeData(static_cast<uint16_t>(m_positions.Count()), m_positions.CopyOut(),
                                    nullptr, nullptr, m_set0.CopyOut(), 1, 0,
                                    static_cast<uint16_t>(m_indices.Count() / 3), m_indices.CopyOut());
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
        for (int32_t c = 0; c <= kCells; ++c)
        {
            const NiPoint3 n = NormalOfHeights(m_heights[r + 1][c + 1], m_heights[r][c + 1],
                                               m_heights[r + 1][c], m_heights[r][c]);
            grey[r][c] = (n.Dot(kLight) + 1.0f) * 0.5f;
        }
    }

    for (int32_t r = 0; r < kCells; ++r)
    {
        for (int32_t c = 0; c < kCells; ++c)
        {
            if (hidden[m_chunk->cells[static_cast<size_t>(r * kCells + c)].terrainType & 0xFF])
                continue;
            AddQuadIndices();
            for (int32_t k = 0; k < 4; ++k)
            {
                const int32_t gr = r + kCornerRow[k];
                const int32_t gc = c + kCornerColumn[k];
                m_positions.Add(m_corners[r][c][k] + m_base);
                m_set0.Add(NiPoint2(static_cast<float>(m_cellX + gc), -static_cast<float>(m_cellY + gr)));
                m_set1.Add(NiPoint2(static_cast<float>(gc) / 32.0f, static_cast<float>(gr) / 32.0f));
                const float g = grey[gr][gc];
                m_colours.Add(NiColorA(g, g, g, 1.0f));
            }
        }
    }
    if (m_positions.Count() == 0 || terrainParent == nullptr)
        return;

    // One array: every set-0 coordinate, then every set-1 coordinate.
    m_set0.AppendFrom(m_set1);
    auto* data = new NiTriShapeData(static_cast<uint16_t>(m_positions.Count()), m_positions.CopyOut(),
                                    nullptr, m_colours.CopyOut(), m_set0.CopyOut(), 2, 0,
                                    static_cast<uint16_t>(m_indices.Count() / 3), m_indices.CopyOut());
    NiPointer<TerrainTriShape> shape = new TerrainTriShape(data);
    shape->SetUserWord(1);

    {
        std::lock_guard<std::mutex> guard(g_terrainMaterialLock);
        NiShaderFactory* const factory = NiShaderFactory::GetInstance();
        NiShader* const shader =
            factory != nullptr ? factory->RetrieveShader("QMTerrainShader", 0, true) : nullptr;
        if (shader != nullptr)
            shape->ApplyAndSetActiveMaterial(NiSingleShaderMaterial::Create(shader, true));
    }

    auto* texturing = new QMTerrainTexturingProperty;
    texturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    shape->AttachProperty(texturing);
    for (const auto& [key, definition] : definitions)
    {
        if (const auto& description = definition->GetShader())
            texturing->AddLayer(CreateTerrainLayer(description.get(), *m_chunk, *definition));
    }
    texturing->SortLayers();

    auto* alpha = new NiAlphaProperty;
    alpha->SetFlags(kTerrainAlphaFlags);
    alpha->SetTestRef(0);
    shape->AttachProperty(alpha);

    terrainParent->AttachChild(shape, true);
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
