#include "tools/assetdb/zones/DirectionQuantiser.h"
#include "tools/assetdb/zones/IntrusiveRing.h"
#include "tools/assetdb/zones/LooseOctree.h"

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

DirectionOctree* g_directionIndex = nullptr;

DirectionOctree& DirectionIndex()
{
    if (g_directionIndex == nullptr)
    {
        g_directionIndex = new DirectionOctree();
        for (int i = 0; i < kDirectionCount; ++i)
        {
            float d[3];
            DirectionTableEntry(i, d);
            const float scaled[3] = {d[0] * 1000.0f, d[1] * 1000.0f, d[2] * 1000.0f};
            g_directionIndex->Insert(i, scaled);
        }
        g_directionIndex->Flatten();
    }
    return *g_directionIndex;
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
    const DirectionOctree& index = DirectionIndex();
    const float f = 1000.0f / std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                        direction[2] * direction[2]);
    const float query[3] = {direction[0] * f, direction[1] * f, direction[2] * f};
    DirectionBest best;
    for (int a = 0; a < 3; ++a)
        best.direction[a] = direction[a];
    best.dot = std::numeric_limits<float>::lowest();
    best.index = -1;
    DirectionOctree::FindBest(query, best, index);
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
    g_directionIndex->Release();
    delete g_directionIndex;
    g_directionIndex = nullptr;
}

} // namespace tessmor
