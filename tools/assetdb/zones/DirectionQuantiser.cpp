// The table of fixed surface directions, its octree and the nearest-direction queries.
#include "tools/assetdb/zones/DirectionQuantiser.h"
#include "tools/assetdb/zones/IntrusiveRing.h"
#include "tools/assetdb/zones/LooseOctree.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace tessmor
{
namespace
{
constexpr int kRingCount = 9;
constexpr int kRingSizes[kRingCount] = {1, 4, 12, 16, 20, 24, 28, 28, 32};
constexpr size_t kDirectionArenaHint = 25080;
constexpr size_t kFixedStack = 250;

struct ItemBox
{
    float min[3];
    float max[3];
};

ItemBox BoxOf(const DirectionItem& item)
{
    ItemBox box;
    for (int a = 0; a < 3; ++a)
    {
        box.min[a] = item.scaled[a] - DirectionOctree::kItemReach;
        box.max[a] = item.scaled[a] + DirectionOctree::kItemReach;
    }
    return box;
}

bool FitsLoosely(const ItemBox& box, const float centre[3], float size)
{
    return FitsLooseCube(box.min, box.max, centre, size);
}

void ChildCentre(const DirectionNode& node, int octant, float centre[3])
{
    OctantCentre(node.centre, node.size, octant, centre);
}

// A fixed stack that spills onto the heap only for trees deeper than it can hold.
class NodeStack
{
public:
    void Push(const DirectionNode* node)
    {
        if (m_count < kFixedStack)
            m_fixed[m_count++] = node;
        else
            m_spill.push_back(node);
    }
    bool Empty() const { return m_count == 0; }
    const DirectionNode* Pop()
    {
        if (!m_spill.empty())
        {
            const DirectionNode* node = m_spill.back();
            m_spill.pop_back();
            return node;
        }
        return m_fixed[--m_count];
    }

private:
    const DirectionNode* m_fixed[kFixedStack];
    size_t m_count = 0;
    std::vector<const DirectionNode*> m_spill;
};

// The table beside its octree, for a scan of every entry that answers exactly as the octree's
// walk. The walk keeps the greatest dot over the items of the nodes it visits, the first of
// equals in its order; the scan finds the greatest over all entries. When one entry alone has it
// and the walk visits that entry's node, the walk's answer is that entry. Otherwise (equal dots,
// an entry the walk would not reach, no finite dot) the walk itself answers.
struct DirectionIndexTables
{
    static constexpr int kVectorCount = kDirectionCount / 4;
    static constexpr int kTail = kDirectionCount - 4 * kVectorCount;

    DirectionOctree tree;
    // The scaled entries by component, four to a vector; the last few are scanned one by one.
    __m128 x[kVectorCount];
    __m128 y[kVectorCount];
    __m128 z[kVectorCount];
    float tail[kTail > 0 ? kTail : 1][3] = {};
    // For each entry, the query points whose walk visits the node holding it (see VisitBox);
    // empty for an entry the tree does not hold.
    float visitLow[kDirectionCount][3] = {};
    float visitHigh[kDirectionCount][3] = {};
};

DirectionIndexTables* g_directionIndex = nullptr;

// The query points whose walk visits the node, as one closed box: the root's loose bounds, then at
// each step down the points for which OctantsReaching keeps the child. On an axis where the child
// lies on the positive side it is kept from centre - size/4 to centre + 3 size/4, on the negative
// side from centre - 3 size/4 to centre + size/4 (bounds computed as OctantsReaching computes
// them).
void VisitBox(const DirectionNode* node, float low[3], float high[3])
{
    for (int a = 0; a < 3; ++a)
    {
        low[a] = -std::numeric_limits<float>::infinity();
        high[a] = std::numeric_limits<float>::infinity();
    }
    for (; node->parent != nullptr; node = node->parent)
    {
        const DirectionNode& parent = *node->parent;
        for (int a = 0; a < 3; ++a)
        {
            const float c = parent.centre[a];
            const bool positive = (node->indexInParent & (1u << a)) != 0;
            low[a] = std::max(low[a], positive ? c - 0.25f * parent.size : c - 0.75f * parent.size);
            high[a] = std::min(high[a], positive ? c + 0.75f * parent.size : c + 0.25f * parent.size);
        }
    }
    // The root holds centre - size <= q < centre + size.
    for (int a = 0; a < 3; ++a)
    {
        low[a] = std::max(low[a], node->centre[a] - node->size);
        high[a] = std::min(
            high[a], std::nextafter(node->centre[a] + node->size, -std::numeric_limits<float>::infinity()));
    }
}

void RecordVisitBoxes(const DirectionNode* node, DirectionIndexTables& index)
{
    if (const DirectionItem* head = node->items; head != nullptr)
    {
        const DirectionItem* item = head;
        do
        {
            if (item->index >= 0 && item->index < kDirectionCount)
                VisitBox(node, index.visitLow[item->index], index.visitHigh[item->index]);
            item = item->next;
        } while (item != head);
    }
    for (int i = 0; i < 8; ++i)
    {
        if ((node->childNodeMask & (1u << i)) != 0)
            RecordVisitBoxes(node->children[i].node, index);
    }
}

DirectionIndexTables& DirectionIndex()
{
    if (g_directionIndex == nullptr)
    {
        g_directionIndex = new DirectionIndexTables();
        DirectionIndexTables& index = *g_directionIndex;
        float scaled[kDirectionCount][3];
        for (int i = 0; i < kDirectionCount; ++i)
        {
            float d[3];
            DirectionTableEntry(i, d);
            for (int a = 0; a < 3; ++a)
                scaled[i][a] = d[a] * 1000.0f;
            index.tree.Insert(i, scaled[i]);
        }
        index.tree.Flatten();
        for (int v = 0; v < DirectionIndexTables::kVectorCount; ++v)
        {
            const float* e = scaled[4 * v];
            index.x[v] = _mm_setr_ps(e[0], e[3], e[6], e[9]);
            index.y[v] = _mm_setr_ps(e[1], e[4], e[7], e[10]);
            index.z[v] = _mm_setr_ps(e[2], e[5], e[8], e[11]);
        }
        for (int t = 0; t < DirectionIndexTables::kTail; ++t)
        {
            for (int a = 0; a < 3; ++a)
                index.tail[t][a] = scaled[4 * DirectionIndexTables::kVectorCount + t][a];
        }
        // An entry the tree does not hold gets a box no point lies in.
        for (int i = 0; i < kDirectionCount; ++i)
        {
            for (int a = 0; a < 3; ++a)
            {
                index.visitLow[i][a] = std::numeric_limits<float>::infinity();
                index.visitHigh[i][a] = -std::numeric_limits<float>::infinity();
            }
        }
        if (index.tree.root != nullptr)
            RecordVisitBoxes(index.tree.root, index);
    }
    return *g_directionIndex;
}

// Per lane of a scan: the greatest dot so far, how many entries had it, and the vector that held
// the last of them.
struct LaneBest
{
    __m128 value = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128i count = _mm_setzero_si128();
    __m128i vector = _mm_setzero_si128();

    void Take(__m128 dot, __m128i vectorIndex)
    {
        const __m128i greater = _mm_castps_si128(_mm_cmpgt_ps(dot, value));
        const __m128i equal = _mm_castps_si128(_mm_cmpeq_ps(dot, value));
        value = _mm_max_ps(value, dot);
        // A greater dot starts the count at one, an equal one adds one (the masks are -1).
        count = _mm_sub_epi32(_mm_sub_epi32(_mm_andnot_si128(greater, count), equal), greater);
        vector = _mm_or_si128(_mm_and_si128(greater, vectorIndex), _mm_andnot_si128(greater, vector));
    }
};

// The one entry with the greatest dot (computed as the walk computes it, in the same order), or -1
// when more than one entry has it or the direction is too large for every dot to be finite.
int SoleGreatestDot(const DirectionIndexTables& index, const float direction[3])
{
    constexpr int kVectors = DirectionIndexTables::kVectorCount;
    // Three products of at most 1000 times this stay far below the float range.
    constexpr float kLargest = 1e30f;
    for (int a = 0; a < 3; ++a)
    {
        if (!(std::fabs(direction[a]) < kLargest))
            return -1;
    }
    const __m128 d0 = _mm_set1_ps(direction[0]);
    const __m128 d1 = _mm_set1_ps(direction[1]);
    const __m128 d2 = _mm_set1_ps(direction[2]);
    const auto dot = [&](int v)
    {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(index.x[v], d0), _mm_mul_ps(index.y[v], d1)),
                          _mm_mul_ps(index.z[v], d2));
    };
    // Two sets of lanes, even and odd vectors, so that consecutive vectors do not wait on each other.
    LaneBest lanes[2];
    int v = 0;
    for (; v + 1 < kVectors; v += 2)
    {
        lanes[0].Take(dot(v), _mm_set1_epi32(v));
        lanes[1].Take(dot(v + 1), _mm_set1_epi32(v + 1));
    }
    if (v < kVectors)
        lanes[0].Take(dot(v), _mm_set1_epi32(v));
    alignas(16) float values[2][4];
    alignas(16) int32_t counts[2][4];
    alignas(16) int32_t vectors[2][4];
    float best = -std::numeric_limits<float>::infinity();
    for (int set = 0; set < 2; ++set)
    {
        _mm_store_ps(values[set], lanes[set].value);
        _mm_store_si128(reinterpret_cast<__m128i*>(counts[set]), lanes[set].count);
        _mm_store_si128(reinterpret_cast<__m128i*>(vectors[set]), lanes[set].vector);
        for (int lane = 0; lane < 4; ++lane)
            best = std::max(best, values[set][lane]);
    }
    float tail[DirectionIndexTables::kTail > 0 ? DirectionIndexTables::kTail : 1];
    for (int t = 0; t < DirectionIndexTables::kTail; ++t)
    {
        const float* e = index.tail[t];
        tail[t] = e[0] * direction[0] + e[1] * direction[1] + e[2] * direction[2];
        best = std::max(best, tail[t]);
    }
    int found = -1;
    int count = 0;
    for (int set = 0; set < 2; ++set)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            if (values[set][lane] == best)
            {
                count += counts[set][lane];
                found = 4 * vectors[set][lane] + lane;
            }
        }
    }
    for (int t = 0; t < DirectionIndexTables::kTail; ++t)
    {
        if (tail[t] == best)
        {
            ++count;
            found = 4 * kVectors + t;
        }
    }
    return count == 1 ? found : -1;
}
} // namespace

void DirectionTableEntry(int index, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    if (index < 0 || index >= kDirectionCount)
        return;
    int ring = 0;
    while (index >= kRingSizes[ring])
        index -= kRingSizes[ring++];
    const double pi = std::acos(-1.0);
    const double theta = ring * 11.25 * pi / 180.0;
    const double phi = 360.0 * index / kRingSizes[ring] * pi / 180.0;
    const double v[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), -std::cos(theta)};
    for (int a = 0; a < 3; ++a)
    {
        // Rounding would otherwise leave a signed zero where the component vanishes.
        const double rounded = std::round(v[a] * 1e6) / 1e6;
        out[a] = rounded == 0.0 ? 0.0f : static_cast<float>(rounded);
    }
}

DirectionOctree::DirectionOctree()
{
    m_arena.Init(kDirectionArenaHint);
}

DirectionNode* DirectionOctree::NewNode()
{
    return new (m_arena.Allocate(sizeof(DirectionNode))) DirectionNode();
}

void DirectionOctree::JoinRing(DirectionItem* item, DirectionNode* node)
{
    item->owner = node;
    JoinItemRing(item, node->items);
}

void DirectionOctree::LeaveRing(DirectionItem* item)
{
    DirectionNode* owner = item->owner;
    LeaveItemRing(item, owner->items);
    if (item->slot >= 0)
    {
        owner->childObjectMask &= static_cast<uint8_t>(~(1u << item->slot));
        owner->children[item->slot].item = nullptr;
    }
    item->next = item->previous = nullptr;
    item->owner = nullptr;
    item->slot = -1;
}

void DirectionOctree::Insert(int32_t index, const float scaled[3])
{
    m_flatReady = false;
    auto* item = new (m_arena.Allocate(sizeof(DirectionItem))) DirectionItem();
    item->index = index;
    for (int a = 0; a < 3; ++a)
        item->scaled[a] = scaled[a];
    const ItemBox box = BoxOf(*item);
    if (root != nullptr)
    {
        while (!FitsLoosely(box, root->centre, root->size))
            GrowRoot(item->scaled);
        Place(item, root);
        return;
    }
    // The smallest power-of-two cube on a grid of its own size that holds the box loosely.
    float size = std::ldexp(minNodeSize, static_cast<int>(std::floor(std::log2(2.0f * kItemReach))));
    float centre[3];
    while (!SnapLooseCube(item->scaled, size, box.min, box.max, centre))
        size *= 2.0f;
    root = NewNode();
    root->size = size;
    for (int a = 0; a < 3; ++a)
        root->centre[a] = centre[a];
    Place(item, root);
    CollapseRoot();
}

void DirectionOctree::GrowRoot(const float point[3])
{
    DirectionNode* old = root;
    DirectionNode* grown = NewNode();
    grown->size = old->size * 2.0f;
    const uint8_t octant = GrowLooseCube(old->centre, old->size, point, grown->centre);
    grown->children[octant].node = old;
    grown->childNodeMask = static_cast<uint8_t>(1u << octant);
    old->parent = grown;
    old->indexInParent = octant;
    root = grown;
}

void DirectionOctree::Place(DirectionItem* item, DirectionNode* node)
{
    const ItemBox box = BoxOf(*item);
    item->slot = -1;
    while (node->size >= minNodeSize)
    {
        int octant = 0;
        for (int a = 0; a < 3; ++a)
        {
            if (!(item->scaled[a] < node->centre[a]))
                octant |= 1 << a;
        }
        float childCentre[3];
        ChildCentre(*node, octant, childCentre);
        if (!FitsLoosely(box, childCentre, node->size * 0.5f))
            break;
        const uint8_t bit = static_cast<uint8_t>(1u << octant);
        if ((node->childNodeMask & bit) != 0)
        {
            node = node->children[octant].node;
            continue;
        }
        if ((node->childObjectMask & bit) == 0)
        {
            node->childObjectMask |= bit;
            node->children[octant].item = item;
            item->slot = octant;
            JoinRing(item, node);
            return;
        }
        DirectionItem* waiting = node->children[octant].item;
        LeaveRing(waiting);
        DirectionNode* child = NewNode();
        child->size = node->size * 0.5f;
        for (int a = 0; a < 3; ++a)
            child->centre[a] = childCentre[a];
        child->parent = node;
        child->indexInParent = static_cast<uint8_t>(octant);
        node->childNodeMask |= bit;
        node->children[octant].node = child;
        Place(waiting, child);
        node = child;
    }
    JoinRing(item, node);
}

void DirectionOctree::CollapseRoot()
{
    // Old root nodes stay in the arena until it is freed.
    while (root != nullptr && root->items == nullptr && OctantCount(root->childNodeMask) == 1)
    {
        root = root->children[LowestOctant(root->childNodeMask)].node;
        root->parent = nullptr;
        root->indexInParent = 255;
    }
}

void DirectionOctree::Release()
{
    root = nullptr;
    m_arena.FreeAll();
    m_flat.clear();
    m_flatReady = false;
}

void DirectionOctree::Flatten()
{
    m_flat.clear();
    if (root != nullptr)
    {
        NodeStack pending;
        pending.Push(root);
        while (!pending.Empty())
        {
            auto* node = const_cast<DirectionNode*>(pending.Pop());
            node->flatBegin = static_cast<uint32_t>(m_flat.size());
            if (const DirectionItem* head = node->items; head != nullptr)
            {
                const DirectionItem* item = head;
                do
                {
                    m_flat.push_back({{item->scaled[0], item->scaled[1], item->scaled[2]}, item->index});
                    item = item->next;
                } while (item != head);
            }
            node->flatCount = static_cast<uint32_t>(m_flat.size()) - node->flatBegin;
            for (int i = 0; i < 8; ++i)
            {
                if ((node->childNodeMask & (1u << i)) != 0)
                    pending.Push(node->children[i].node);
            }
        }
    }
    m_flatReady = true;
}

void DirectionOctree::FindBest(const float query[3], DirectionBest& best, const DirectionOctree& tree)
{
    const DirectionNode* node = tree.root;
    if (node == nullptr)
        return;
    for (int a = 0; a < 3; ++a)
    {
        if (!(query[a] >= node->centre[a] - node->size && query[a] < node->centre[a] + node->size))
            return;
    }
    const FlatItem* flat = tree.m_flatReady ? tree.m_flat.data() : nullptr;
    NodeStack pending;
    for (;;)
    {
        if (flat != nullptr)
        {
            // Locals: stores through `best` would make every later load wait on them.
            const float d0 = best.direction[0], d1 = best.direction[1], d2 = best.direction[2];
            float bestDot = best.dot;
            int32_t bestIndex = best.index;
            const FlatItem* end = flat + node->flatBegin + node->flatCount;
            for (const FlatItem* item = flat + node->flatBegin; item != end; ++item)
            {
                const float dot = item->scaled[0] * d0 + item->scaled[1] * d1 + item->scaled[2] * d2;
                if (dot > bestDot)
                {
                    bestDot = dot;
                    bestIndex = item->index;
                }
            }
            best.dot = bestDot;
            best.index = bestIndex;
        }
        else if (const DirectionItem* head = node->items; head != nullptr)
        {
            const DirectionItem* item = head;
            do
            {
                const float dot = item->scaled[0] * best.direction[0] + item->scaled[1] * best.direction[1] +
                                  item->scaled[2] * best.direction[2];
                if (dot > best.dot)
                {
                    best.dot = dot;
                    best.index = item->index;
                }
                item = item->next;
            } while (item != head);
        }
        const uint8_t keep = OctantsReaching(node->childNodeMask, node->centre, node->size, query, query);
        for (int i = 0; i < 8; ++i)
        {
            if ((keep & (1u << i)) != 0)
                pending.Push(node->children[i].node);
        }
        if (pending.Empty())
            return;
        node = pending.Pop();
    }
}

uint8_t QuantizeDirection(const float direction[3])
{
    const DirectionIndexTables& index = DirectionIndex();
    const float f = 1000.0f / std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                        direction[2] * direction[2]);
    const float query[3] = {direction[0] * f, direction[1] * f, direction[2] * f};
    const int sole = SoleGreatestDot(index, direction);
    if (sole >= 0)
    {
        const float* low = index.visitLow[sole];
        const float* high = index.visitHigh[sole];
        if (low[0] <= query[0] && query[0] <= high[0] && low[1] <= query[1] && query[1] <= high[1] &&
            low[2] <= query[2] && query[2] <= high[2])
            return static_cast<uint8_t>(sole);
    }
    DirectionBest best;
    for (int a = 0; a < 3; ++a)
        best.direction[a] = direction[a];
    best.dot = std::numeric_limits<float>::lowest();
    best.index = -1;
    DirectionOctree::FindBest(query, best, index.tree);
    return static_cast<uint8_t>(best.index & 0xFF);
}

uint8_t QuantizeDirection(float x, float y, float z)
{
    const float direction[3] = {x, y, z};
    return QuantizeDirection(direction);
}

void ReleaseDirectionIndex()
{
    if (g_directionIndex == nullptr)
        return;
    g_directionIndex->tree.Release();
    delete g_directionIndex;
    g_directionIndex = nullptr;
}

} // namespace tessmor
