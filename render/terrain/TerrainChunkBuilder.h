// The ground of one world chunk as scene objects: every cell a diamond facing the camera, raised
// along the camera's up axis by its corner heights and pulled toward the camera by a depth bias
// that grows with height, so that sprites standing on it sort against it. The builder computes
// the corners once and makes from them the invisible pick mesh (every cell) and the drawn mesh
// (cells of hidden terrain types left out) with the chunk's terrain layers.
#pragma once

#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"
#include "render/terrain/GeomDataWriter.h"

#include <cstdint>
#include <functional>
#include <memory>

class NiNode;
class QMTerrainTexturingProperty;
class TerrainTriShape;
class QMTerrainDefinitionBase;
struct WorldChunk;

// The camera axes the diamonds face: up (V), right (W) and the view direction (N).
struct TerrainCameraFrame
{
    NiPoint3 up{0.0f, 1.0f, 0.0f};
    NiPoint3 right{0.0f, 0.0f, 1.0f};
    NiPoint3 direction{1.0f, 0.0f, 0.0f};

    // The world viewer's camera as it was published when the camera was made.
    static TerrainCameraFrame FromWorldCamera();
};

class TerrainChunkBuilder
{
public:
    static constexpr int32_t kCells = 32;
    static constexpr int32_t kGrid = kCells + 2;
    static constexpr uint32_t kVertexCapacity = kCells * kCells * 4;
    // Six indices per cell: the room of one chunk exactly.
    static constexpr uint32_t kIndexCapacity = kCells * kCells * 6;
    // One step of height along the up axis.
    static constexpr float kHeightScale = 0.12856454f;
    static constexpr float kDiamond = 1.4142099618911743f;
    static constexpr float kHalfDiamond = kDiamond * 0.5f;

    // Without a chunk, or with one that holds fewer than 32 x 32 cells, the builder is empty:
    // both builds make nothing.
    TerrainChunkBuilder(int32_t cellX, int32_t cellY, const WorldChunk* chunk);
    TerrainChunkBuilder(int32_t cellX, int32_t cellY, const WorldChunk* chunk,
                        const TerrainCameraFrame& camera);
    TerrainChunkBuilder(const TerrainChunkBuilder&) = delete;
    TerrainChunkBuilder& operator=(const TerrainChunkBuilder&) = delete;

    // Where the terrain definitions of the chunk's types come from; the asset system's
    // definitions by default.
    using DefinitionLookup = std::function<std::shared_ptr<QMTerrainDefinitionBase>(uint32_t)>;
    void SetDefinitionLookup(DefinitionLookup lookup) { m_lookup = std::move(lookup); }

    bool IsEmpty() const { return m_chunk == nullptr; }
    // Grid heights, row 0 and column 0 the border above and to the left (0 for an empty builder).
    int8_t GetGridHeight(int32_t row, int32_t column) const { return m_heights[row][column]; }
    // Corner k (0 own point, 1 right, 2 below, 3 below right) of the cell, without the base.
    NiPoint3 GetCorner(int32_t row, int32_t column, int32_t corner) const
    {
        const float* const p = m_corners[row][column][corner];
        return NiPoint3(p[0], p[1], p[2]);
    }
    const NiPoint3& GetBasePosition() const { return m_base; }

    // What the last build wrote.
    const GeomDataWriter<NiPoint3>& GetPositions() const { return m_positions; }
    const GeomDataWriter<NiColorA>& GetColours() const { return m_colours; }
    const GeomDataWriter<NiPoint2>& GetSet0() const { return m_set0; }
    const GeomDataWriter<NiPoint2>& GetSet1() const { return m_set1; }
    const GeomDataWriterNonNi<uint16_t>& GetIndices() const { return m_indices; }

    // Writes the mesh of every cell; without a pick parent it stops there.
    void BuildPickMesh(NiNode* pickParent);
    // Writes the mesh of the shown cells; without a terrain parent it stops there.
    void BuildRenderMesh(NiNode* terrainParent);

private:
    void ComputeCorners(const TerrainCameraFrame& camera);

    int32_t m_cellX;
    int32_t m_cellY;
    NiPoint3 m_base;
    const WorldChunk* m_chunk;
    DefinitionLookup m_lookup;
    int8_t m_heights[kGrid][kGrid] = {};
    // x, y and z of each corner; plain floats, so that a builder is not made by zeroing them
    // only for the corner pass to overwrite them all.
    float m_corners[kCells][kCells][4][3];
    GeomDataWriter<NiPoint3> m_positions{kVertexCapacity};
    GeomDataWriter<NiColorA> m_colours{kVertexCapacity};
    GeomDataWriter<NiPoint2> m_set0{kVertexCapacity * 2};
    GeomDataWriter<NiPoint2> m_set1{kVertexCapacity * 2};
    GeomDataWriterNonNi<uint16_t> m_indices{kIndexCapacity};
};

// Gives a drawn terrain shape "QMTerrainShader" as its material, the texturing property that
// holds its layers and the terrain's alpha.
void DressTerrainShape(TerrainTriShape& shape, QMTerrainTexturingProperty* texturing);
void BuildTerrainPickMesh(TerrainChunkBuilder& builder, NiNode* pickParent);
void BuildTerrainRenderMesh(TerrainChunkBuilder& builder, NiNode* terrainParent);

// The lighting normal of grid point (row, column), 0 to 32 each, from the heights the chunk's
// cells carry; (0, -1, 0) where the ground is flat. Zero for a chunk without 32 x 32 cells or a
// point outside the chunk.
NiPoint3 ComputeTerrainVertexNormal(const WorldChunk& chunk, int32_t row, int32_t column);

// The height of point (row, column) of the 34 x 34 grid around the chunk (row 0 and column 0 the
// border above and to the left), read from the cells' neighbourhoods; the chunk holds 32 x 32
// cells and the point lies in the grid.
int8_t TerrainGridHeight(const WorldChunk& chunk, int32_t row, int32_t column);

// The terrain-chunk build job's step for a loaded chunk whose first cell is (cellX, cellY): the
// pick mesh under the pick parent, the drawn mesh under the terrain parent, each parent's
// transforms and properties brought up to date for drawing and picking.
void BuildChunkTerrainGeometry(int32_t cellX, int32_t cellY, const WorldChunk& chunk, NiNode* pickParent,
                               NiNode* terrainParent);
