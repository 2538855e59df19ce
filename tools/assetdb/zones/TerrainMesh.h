// Low-detail terrain meshes: two right-triangle trees over a square grid of heights are refined
// where the geometric error is largest, splitting neighbours together so the mesh never cracks,
// and the chosen triangles become an engine triangle shape with a vertical skirt around the
// square's border.
#pragma once

#include "engine/core/NiTriShape.h"
#include "tools/assetdb/zones/PriorityQueue.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessmor
{

class TerrainMesh
{
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    // Both trees are complete, so a grid side of 1025 (2^10 intervals) is the largest.
    static constexpr int kMaxLevels = 21;
    // Shape vertex numbers and triangle counts are 16 bits.
    static constexpr uint32_t kMaxShapeCount = 65535;

    struct Vertex
    {
        int32_t state = 0; // 0 inactive, 1 queued, 2 part of the mesh
        float position[3] = {0, 0, 0};
        float error = 0.0f;
        // The (at most two) triangles whose hypotenuse midpoint this vertex is.
        uint32_t triangle1 = kNone;
        uint32_t triangle2 = kNone;
        int32_t queuePosition = -1;
    };

    // Tree A holds nodes [0, nodes per tree), tree B the same count after it; node k of a tree has
    // its children at 2k + 1 and 2k + 2 of the same tree. Vertices and nodes are array indices.
    struct Node
    {
        uint32_t corner1 = kNone; // the hypotenuse's ends
        uint32_t corner2 = kNone;
        uint32_t apex = kNone;     // the right-angle corner
        uint32_t midpoint = kNone; // none on the deepest level, which has no children
        uint32_t link = kNone;     // the neighbour across the hypotenuse
        uint8_t active = 0;
    };

    struct VertexQueueTraits
    {
        static bool Greater(const Vertex& a, const Vertex& b) { return a.error > b.error; }
        static int32_t Position(const Vertex& v) { return v.queuePosition; }
        static void SetPosition(Vertex& v, int32_t position) { v.queuePosition = position; }
    };

    // The tree depth for a grid side of 2^k + 1 (2k + 1 levels), or 0 for a side the trees cannot
    // cover.
    static int LevelsForSide(uint32_t side);

    // `grid` holds side x side points of three floats, row by row. A side LevelsForSide refuses
    // gives an invalid mesh: it refines nothing and builds no shape.
    TerrainMesh(const float* grid, uint32_t side);
    ~TerrainMesh();
    TerrainMesh(const TerrainMesh&) = delete;
    TerrainMesh& operator=(const TerrainMesh&) = delete;

    bool IsValid() const { return m_levels > 0; }

    // Activates vertices of greatest error until the mesh has at least `budget` triangles, the
    // queue is empty, or the next activation would leave a shape with more than 65535 positions
    // or triangles.
    void Refine(uint32_t budget);
    // The current mesh with its skirt; null for an invalid mesh.
    NiTriShapePtr BuildShape() const;

    uint32_t Side() const { return m_side; }
    int Levels() const { return m_levels; }
    uint32_t ActiveVertices() const { return m_activeVertices; }
    uint32_t ActiveTriangles() const { return m_activeTriangles; }
    // Positions and triangles BuildShape would make now.
    uint32_t ShapePositionCount() const { return IsValid() ? m_activeVertices + m_borderCount : 0; }
    uint32_t ShapeTriangleCount() const { return IsValid() ? m_activeTriangles + 2 * m_borderCount - 8 : 0; }
    int32_t QueuedVertices() const { return m_queue.Count(); }
    uint32_t NodeCount() const { return 2 * m_nodesPerTree; }
    const Node& NodeAt(uint32_t index) const { return m_nodes[index]; }
    const Vertex& VertexAt(uint32_t x, uint32_t y) const { return m_vertices[x + y * m_side]; }

private:
    float BuildNode(uint32_t node, uint32_t apex, uint32_t corner1, uint32_t corner2, int levels);
    void FillLinks(uint32_t node, int levels, uint32_t neighbour, uint32_t left, uint32_t right);
    void ActivateVertex(uint32_t vertex);
    void ActivateTriangle(uint32_t node);
    // Whether activating `vertex` (with the splits it forces) keeps the shape within 16 bits.
    bool ActivationFits(uint32_t vertex);
    void CollectForced(uint32_t vertex);

    uint32_t Child1(uint32_t node) const;
    uint32_t Child2(uint32_t node) const { return Child1(node) + 1; }
    uint32_t BorderWeight(uint32_t vertex) const;

    uint32_t m_side = 0;
    int m_levels = 0;
    uint32_t m_vertexCount = 0;
    uint32_t m_nodesPerTree = 0;
    uint32_t m_activeVertices = 0;
    uint32_t m_activeTriangles = 0;
    // Active vertices along the four borders, a corner counted on both of its borders.
    uint32_t m_borderCount = 0;
    std::unique_ptr<Vertex[]> m_vertices;
    std::unique_ptr<Node[]> m_nodes;
    PriorityQueue<Vertex, VertexQueueTraits> m_queue;
    // Scratch of ActivationFits.
    std::vector<uint32_t> m_forced;
};

} // namespace tessmor
