// Terrain mesh simplification over two complete triangle trees: construction with the error pass,
// refinement by greatest error with forced splits of coarser neighbours, and the skirted shape.
#include "tools/assetdb/zones/TerrainMesh.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiTriShapeData.h"

#include <cmath>

namespace tessmor
{

int TerrainMesh::LevelsForSide(uint32_t side)
{
    for (int k = 0; 2 * k + 1 <= kMaxLevels; ++k)
    {
        if (side == (1u << k) + 1)
            return 2 * k + 1;
    }
    return 0;
}

TerrainMesh::TerrainMesh(const float* grid, uint32_t side) : m_side(side)
{
    const int levels = grid != nullptr ? LevelsForSide(side) : 0;
    if (levels == 0)
        return;
    m_levels = levels;
    m_vertexCount = side * side;
    m_nodesPerTree = (1u << levels) - 1;
    m_vertices = std::make_unique<Vertex[]>(m_vertexCount);
    m_nodes = std::make_unique<Node[]>(static_cast<size_t>(m_nodesPerTree) * 2);
    for (uint32_t i = 0; i < m_vertexCount; ++i)
    {
        for (int a = 0; a < 3; ++a)
            m_vertices[i].position[a] = grid[static_cast<size_t>(i) * 3 + a];
    }

    const uint32_t last = side - 1;
    const uint32_t rootA = 0;
    const uint32_t rootB = m_nodesPerTree;
    BuildNode(rootA, 0, last * side, last, levels);
    BuildNode(rootB, last + last * side, last, last * side, levels);
    // The two roots share the square's diagonal.
    m_nodes[rootA].link = rootB;
    m_nodes[rootB].link = rootA;
    if (levels > 1)
    {
        FillLinks(rootA, levels, rootB, kNone, kNone);
        FillLinks(rootB, levels, rootA, kNone, kNone);
    }
    ActivateTriangle(rootA);
    ActivateTriangle(rootB);
}

TerrainMesh::~TerrainMesh() = default;

uint32_t TerrainMesh::Child1(uint32_t node) const
{
    const uint32_t base = node >= m_nodesPerTree ? m_nodesPerTree : 0;
    return base + 2 * (node - base) + 1;
}

uint32_t TerrainMesh::BorderWeight(uint32_t vertex) const
{
    const uint32_t x = vertex % m_side;
    const uint32_t y = vertex / m_side;
    const uint32_t last = m_side - 1;
    return (x == 0) + (x == last) + (y == 0) + (y == last);
}

float TerrainMesh::BuildNode(uint32_t node, uint32_t apex, uint32_t corner1, uint32_t corner2, int levels)
{
    Node& t = m_nodes[node];
    t.apex = apex;
    t.corner1 = corner1;
    t.corner2 = corner2;
    t.active = 0;
    t.midpoint = kNone;
    if (levels <= 1)
        return 0.0f;

    const auto x1 = static_cast<int32_t>(corner1 % m_side);
    const auto y1 = static_cast<int32_t>(corner1 / m_side);
    const auto x2 = static_cast<int32_t>(corner2 % m_side);
    const auto y2 = static_cast<int32_t>(corner2 / m_side);
    const auto m =
        static_cast<uint32_t>(x1 + (x2 - x1) / 2) + static_cast<uint32_t>(y1 + (y2 - y1) / 2) * m_side;
    t.midpoint = m;
    Vertex& mid = m_vertices[m];
    if (mid.triangle1 == kNone)
        mid.triangle1 = node;
    else
        mid.triangle2 = node;

    // A midpoint standing above its hypotenuse weighs half as much again as one lying as far below.
    const float e =
        (m_vertices[corner1].position[2] + m_vertices[corner2].position[2]) * 0.5f - mid.position[2];
    const float w = e > 0.0f ? std::fabs(e) : std::fabs(e * 1.5f);
    const uint32_t child1 = Child1(node);
    const float error1 = BuildNode(child1, m, apex, corner1, levels - 1);
    const float error2 = BuildNode(child1 + 1, m, corner2, apex, levels - 1);
    const float error = w * w + error1 + error2;
    mid.error = error;
    return error;
}

void TerrainMesh::FillLinks(uint32_t node, int levels, uint32_t neighbour, uint32_t left, uint32_t right)
{
    for (;;)
    {
        --levels;
        const uint32_t child1 = Child1(node);
        const uint32_t child2 = child1 + 1;
        m_nodes[child1].link = left;
        if (levels > 1)
            FillLinks(child1, levels, left, child2, neighbour != kNone ? Child2(neighbour) : kNone);
        m_nodes[child2].link = right;
        if (levels <= 1)
            return;
        const uint32_t nextLeft = neighbour != kNone ? Child1(neighbour) : kNone;
        neighbour = right;
        left = nextLeft;
        right = child1;
        node = child2;
    }
}

void TerrainMesh::ActivateVertex(uint32_t vertex)
{
    Vertex& v = m_vertices[vertex];
    if (v.state == 2)
        return;
    if (v.state == 1)
        m_queue.Remove(&v);
    v.state = 2;
    ++m_activeVertices;
    m_borderCount += BorderWeight(vertex);
    for (const uint32_t t : {v.triangle1, v.triangle2})
    {
        if (t == kNone)
            continue;
        // A triangle not yet in the mesh lies under a coarser neighbour: splitting that first
        // (through this triangle's apex) brings it in, so it is split here like the other one.
        // Otherwise the neighbour's split would bring it in after this one, and this vertex
        // would be queued and counted a second time to split it.
        if (m_nodes[t].active == 0)
            ActivateVertex(m_nodes[t].apex);
        if (m_nodes[t].active != 0)
        {
            m_nodes[t].active = 0;
            --m_activeTriangles;
        }
        const uint32_t child1 = Child1(t);
        ActivateTriangle(child1);
        ActivateTriangle(child1 + 1);
    }
}

void TerrainMesh::ActivateTriangle(uint32_t node)
{
    Node& t = m_nodes[node];
    if (t.active != 0)
        return;
    t.active = 1;
    ActivateVertex(t.apex);
    ActivateVertex(t.corner1);
    ActivateVertex(t.corner2);
    // Only a midpoint not yet seen is queued: an active one is splitting this triangle already.
    if (t.midpoint != kNone && m_vertices[t.midpoint].state == 0)
    {
        m_vertices[t.midpoint].state = 1;
        m_queue.Push(&m_vertices[t.midpoint]);
    }
    ++m_activeTriangles;
}

void TerrainMesh::CollectForced(uint32_t vertex)
{
    if (m_vertices[vertex].state == 2)
        return;
    for (const uint32_t seen : m_forced)
    {
        if (seen == vertex)
            return;
    }
    m_forced.push_back(vertex);
    const Vertex& v = m_vertices[vertex];
    for (const uint32_t t : {v.triangle1, v.triangle2})
    {
        if (t != kNone && m_nodes[t].active == 0)
            CollectForced(m_nodes[t].apex);
    }
}

bool TerrainMesh::ActivationFits(uint32_t vertex)
{
    // Every vertex an activation brings in splits each of its triangles in two, and a border
    // vertex adds a skirt point with two skirt triangles.
    m_forced.clear();
    CollectForced(vertex);
    uint64_t positions = ShapePositionCount();
    uint64_t triangles = ShapeTriangleCount();
    for (const uint32_t u : m_forced)
    {
        const Vertex& v = m_vertices[u];
        const uint32_t border = BorderWeight(u);
        positions += 1 + border;
        triangles += (v.triangle1 != kNone) + (v.triangle2 != kNone) + 2 * border;
    }
    return positions <= kMaxShapeCount && triangles <= kMaxShapeCount;
}

void TerrainMesh::Refine(uint32_t budget)
{
    if (!IsValid())
        return;
    while (m_activeTriangles < budget && !m_queue.Empty())
    {
        const auto top = static_cast<uint32_t>(m_queue.Top() - m_vertices.get());
        if (!ActivationFits(top))
            return;
        ActivateVertex(top);
    }
}

NiTriShapePtr TerrainMesh::BuildShape() const
{
    if (!IsValid())
        return nullptr;
    const uint32_t positionCount = ShapePositionCount();
    const uint32_t triangleCount = ShapeTriangleCount();
    if (positionCount > kMaxShapeCount || triangleCount > kMaxShapeCount)
        return nullptr;
    auto* positions = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * positionCount));
    auto* triangles = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * 3 * triangleCount));
    if (positions == nullptr || triangles == nullptr)
    {
        NiFree(positions);
        NiFree(triangles);
        return nullptr;
    }

    std::vector<uint16_t> remap(m_vertexCount, 0);
    uint32_t positionsMade = 0;
    for (uint32_t i = 0; i < m_vertexCount; ++i)
    {
        const Vertex& v = m_vertices[i];
        if (v.state != 2)
            continue;
        positions[positionsMade] = NiPoint3(v.position[0], v.position[1], v.position[2]);
        remap[i] = static_cast<uint16_t>(positionsMade++);
    }
    uint16_t* out = triangles;
    const auto addTriangle = [&out](uint32_t a, uint32_t b, uint32_t c)
    {
        *out++ = static_cast<uint16_t>(a);
        *out++ = static_cast<uint16_t>(b);
        *out++ = static_cast<uint16_t>(c);
    };
    for (uint32_t k = 0; k < 2 * m_nodesPerTree; ++k)
    {
        const Node& t = m_nodes[k];
        if (t.active != 0)
            addTriangle(remap[t.apex], remap[t.corner1], remap[t.corner2]);
    }

    // The skirt hangs from each border down to z = 0, one side after the other round the square;
    // each side starts at the corner the previous one ended with, so it closes at (0, 0).
    const uint32_t n = m_side;
    const uint32_t last = n - 1;
    uint32_t previous = 0;
    for (int side = 0; side < 4; ++side)
    {
        bool first = true;
        for (uint32_t step = 0; step < n; ++step)
        {
            uint32_t vertex = 0;
            switch (side)
            {
            case 0:
                vertex = step;
                break;
            case 1:
                vertex = last + step * n;
                break;
            case 2:
                vertex = (last - step) + last * n;
                break;
            default:
                vertex = (last - step) * n;
                break;
            }
            const Vertex& v = m_vertices[vertex];
            if (v.state != 2)
                continue;
            const uint32_t s = positionsMade++;
            positions[s] = NiPoint3(v.position[0], v.position[1], 0.0f);
            if (!first)
            {
                addTriangle(s, s - 1, remap[previous]);
                addTriangle(s, remap[previous], remap[vertex]);
                previous = vertex;
            }
            first = false;
        }
    }

    NiTriShapePtr shape = new NiTriShape(static_cast<uint16_t>(positionCount), positions, nullptr, nullptr,
                                         nullptr, 0, 0, static_cast<uint16_t>(triangleCount), triangles);
    NiBound bound;
    bound.ComputeFromData(positionCount, positions);
    shape->GetModelData()->SetBound(bound);
    return shape;
}

} // namespace tessmor
