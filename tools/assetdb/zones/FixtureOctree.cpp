// The loose octree of a region's placed fixtures: insertion, growth, removal and box queries.
#include "tools/assetdb/zones/FixtureOctree.h"
#include "tools/assetdb/zones/IntrusiveRing.h"
#include "tools/assetdb/zones/LooseOctree.h"

#include <cmath>
#include <new>

namespace tessmor
{
namespace
{
constexpr size_t kNodePoolHint = 30000;

void BoxCentre(const AxisBox& box, float centre[3])
{
    for (int a = 0; a < 3; ++a)
        centre[a] = (box.min[a] + box.max[a]) * 0.5f;
}

bool UsableBox(const AxisBox& box)
{
    for (int a = 0; a < 3; ++a)
    {
        if (!(std::fabs(box.min[a]) <= FixtureOctree::kLargestCoordinate) ||
            !(std::fabs(box.max[a]) <= FixtureOctree::kLargestCoordinate))
            return false;
    }
    return true;
}

void ChildGeometry(const OctreeNode& node, int octant, OctreeNode& child)
{
    child.size = node.size * 0.5f;
    OctantCentre(node.centre, node.size, octant, child.centre);
}
} // namespace

FixtureOctree::FixtureOctree()
{
    m_arena.Init(kNodePoolHint);
}

FixtureOctree::~FixtureOctree()
{
    Clear();
    Release();
}

bool FixtureOctree::LooselyFits(const AxisBox& box, const OctreeNode& node)
{
    return FitsLooseCube(box.min, box.max, node.centre, node.size);
}

OctreeNode* FixtureOctree::AllocateNode()
{
    void* memory = m_freeNodes;
    if (m_freeNodes != nullptr)
        m_freeNodes = m_freeNodes->parent;
    else
        memory = m_arena.Allocate(sizeof(OctreeNode));
    return new (memory) OctreeNode();
}

void FixtureOctree::ReleaseNode(OctreeNode* node)
{
    // A released node's parent field links the free list.
    node->parent = m_freeNodes;
    m_freeNodes = node;
}

void FixtureOctree::JoinRing(FixturePlacement* placement, OctreeNode* node)
{
    placement->owner = node;
    JoinItemRing(placement, node->objects);
}

void FixtureOctree::LeaveRing(FixturePlacement* placement)
{
    OctreeNode* owner = placement->owner;
    if (LeaveItemRing(placement, owner->objects))
        owner->childObjectMask = 0;
    else if (placement->slot >= 0)
        owner->childObjectMask &= static_cast<uint8_t>(~(1u << placement->slot));
    if (placement->slot >= 0)
        owner->children[placement->slot].object = nullptr;
    placement->next = nullptr;
    placement->previous = nullptr;
    placement->owner = nullptr;
    placement->slot = -1;
}

bool FixtureOctree::Insert(FixturePlacement* placement)
{
    const AxisBox& box = placement->box;
    if (!UsableBox(box))
        return false;
    float centre[3];
    BoxCentre(box, centre);
    if (root != nullptr)
    {
        int doublings = 0;
        while (!LooselyFits(box, *root))
        {
            if (++doublings > kMaxRootDoublings || !GrowRoot(centre))
                return false;
        }
        Place(placement, root);
        return true;
    }

    float extent = 0.0f;
    for (int a = 0; a < 3; ++a)
        extent = std::fmax(extent, box.max[a] - box.min[a]);
    float size = 0.25f;
    if (extent >= 0.25f)
        size = std::ldexp(minNodeSize, static_cast<int>(std::floor(std::log2(extent))));
    float nodeCentre[3];
    for (int doublings = 0;; ++doublings)
    {
        if (doublings > kMaxRootDoublings || !std::isfinite(size))
            return false;
        if (SnapLooseCube(centre, size, box.min, box.max, nodeCentre))
            break;
        size *= 2.0f;
    }
    OctreeNode* node = AllocateNode();
    node->size = size;
    for (int a = 0; a < 3; ++a)
        node->centre[a] = nodeCentre[a];
    root = node;
    Place(placement, root);
    CollapseRoot();
    return true;
}

bool FixtureOctree::GrowRoot(const float point[3])
{
    OctreeNode* old = root;
    const float size = old->size * 2.0f;
    if (!std::isfinite(size))
        return false;
    OctreeNode* grown = AllocateNode();
    grown->size = size;
    const uint8_t octant = GrowLooseCube(old->centre, old->size, point, grown->centre);
    grown->children[octant].node = old;
    grown->childNodeMask = static_cast<uint8_t>(1u << octant);
    old->parent = grown;
    old->indexInParent = octant;
    grown->parent = nullptr;
    grown->indexInParent = 255;
    root = grown;
    return true;
}

void FixtureOctree::Place(FixturePlacement* placement, OctreeNode* node)
{
    const AxisBox& box = placement->box;
    float centre[3];
    BoxCentre(box, centre);
    placement->slot = -1;
    while (node->size >= minNodeSize)
    {
        int octant = 0;
        bool fits = true;
        for (int a = 0; a < 3; ++a)
        {
            float low = node->centre[a] - 0.75f * node->size;
            float high = node->centre[a] + 0.25f * node->size;
            if (!(centre[a] < node->centre[a]))
            {
                octant |= 1 << a;
                low = node->centre[a] - 0.25f * node->size;
                high = node->centre[a] + 0.75f * node->size;
            }
            if (box.min[a] < low || box.max[a] > high)
                fits = false;
        }
        // Far from the origin the rounded child geometry can disagree with the range above; a
        // placement only goes where it loosely fits.
        OctreeNode geometry;
        ChildGeometry(*node, octant, geometry);
        if (!fits || !LooselyFits(box, geometry))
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
            node->children[octant].object = placement;
            placement->slot = octant;
            JoinRing(placement, node);
            return;
        }
        FixturePlacement* sitting = node->children[octant].object;
        LeaveRing(sitting);
        node->childObjectMask &= static_cast<uint8_t>(~bit);
        OctreeNode* child = AllocateNode();
        ChildGeometry(*node, octant, *child);
        child->parent = node;
        child->indexInParent = static_cast<uint8_t>(octant);
        node->childNodeMask |= bit;
        node->children[octant].node = child;
        Place(sitting, child);
        node = child;
    }
    JoinRing(placement, node);
}

bool FixtureOctree::Update(FixturePlacement* placement)
{
    const AxisBox& box = placement->box;
    if (!UsableBox(box) || placement->owner == nullptr)
        return false;
    OctreeNode* owner = placement->owner;
    LeaveRing(placement);

    float centre[3];
    BoxCentre(box, centre);
    OctreeNode* node = owner;
    float distance = 0.0f;
    for (int a = 0; a < 3; ++a)
        distance += (centre[a] - owner->centre[a]) * (centre[a] - owner->centre[a]);
    if (distance > root->size * owner->size)
        node = root;
    int doublings = 0;
    while (!LooselyFits(box, *node))
    {
        if (node->parent != nullptr)
        {
            node = node->parent;
            continue;
        }
        // Only reachable with coordinates far beyond kLargestCoordinate; the root keeps it then.
        if (++doublings > kMaxRootDoublings || !GrowRoot(centre))
            break;
        node = root;
    }
    Place(placement, node);
    if (owner != node && owner->childNodeMask == 0)
    {
        Prune(owner);
        CollapseRoot();
    }
    return true;
}

void FixtureOctree::Prune(OctreeNode* node)
{
    while (node->objects == nullptr)
    {
        OctreeNode* parent = node->parent;
        ReleaseNode(node);
        if (parent == nullptr)
        {
            root = nullptr;
            return;
        }
        parent->childNodeMask &= static_cast<uint8_t>(~(1u << node->indexInParent));
        parent->children[node->indexInParent].node = nullptr;
        if (parent->childNodeMask != 0)
            return;
        node = parent;
    }
    if (node->objects->next != node->objects || node->parent == nullptr)
        return;

    FixturePlacement* only = node->objects;
    LeaveRing(only);
    OctreeNode* parent = node->parent;
    uint8_t octant = node->indexInParent;
    ReleaseNode(node);
    parent->childNodeMask &= static_cast<uint8_t>(~(1u << octant));
    parent->children[octant].node = nullptr;
    while (parent->childNodeMask == 0 && parent->objects == nullptr && parent->parent != nullptr)
    {
        OctreeNode* above = parent->parent;
        octant = parent->indexInParent;
        ReleaseNode(parent);
        above->childNodeMask &= static_cast<uint8_t>(~(1u << octant));
        above->children[octant].node = nullptr;
        parent = above;
    }
    parent->childObjectMask |= static_cast<uint8_t>(1u << octant);
    parent->children[octant].object = only;
    only->slot = octant;
    JoinRing(only, parent);
}

void FixtureOctree::CollapseRoot()
{
    if (root == nullptr || root->objects != nullptr || OctantCount(root->childNodeMask) >= 2)
        return;
    OctreeNode* candidate = root;
    for (;;)
    {
        if (candidate->childNodeMask == 0)
        {
            ReleaseNode(candidate);
            root = nullptr;
            return;
        }
        OctreeNode* only = candidate->children[LowestOctant(candidate->childNodeMask)].node;
        ReleaseNode(candidate);
        candidate = only;
        if (candidate->objects != nullptr || OctantCount(candidate->childNodeMask) >= 2)
            break;
    }
    candidate->parent = nullptr;
    candidate->indexInParent = 255;
    root = candidate;
}

void FixtureOctree::ReleaseSubtree(OctreeNode* node, bool deletePlacements)
{
    for (int i = 0; i < 8; ++i)
    {
        if ((node->childNodeMask & (1u << i)) != 0)
            ReleaseSubtree(node->children[i].node, deletePlacements);
    }
    if (deletePlacements && node->objects != nullptr)
    {
        FixturePlacement* head = node->objects;
        FixturePlacement* p = head;
        do
        {
            FixturePlacement* next = p->next;
            delete p;
            p = next;
        } while (p != head);
    }
    node->objects = nullptr;
    ReleaseNode(node);
}

void FixtureOctree::Clear()
{
    if (root != nullptr)
        ReleaseSubtree(root, true);
    root = nullptr;
}

void FixtureOctree::Release()
{
    if (root != nullptr)
        ReleaseSubtree(root, false);
    root = nullptr;
    m_freeNodes = nullptr;
    m_arena.FreeAll();
}

bool FixtureOctree::CollectFlaggedPlacements(std::vector<FixturePlacement*>& out) const
{
    if (root == nullptr)
        return false;
    // Grows with the tree's depth instead of a fixed number of pending nodes.
    std::vector<const OctreeNode*> pending;
    const OctreeNode* node = root;
    for (;;)
    {
        if (FixturePlacement* head = node->objects; head != nullptr)
        {
            FixturePlacement* p = head;
            do
            {
                if (p->flag23)
                    out.push_back(p);
                p = p->next;
            } while (p != head);
        }
        for (int i = 0; i < 8; ++i)
        {
            if ((node->childNodeMask & (1u << i)) != 0)
                pending.push_back(node->children[i].node);
        }
        if (pending.empty())
            return false;
        node = pending.back();
        pending.pop_back();
    }
}

void FixtureOctree::CollectOverlapping(const float boxMin[3], const float boxMax[3],
                                       std::vector<FixturePlacement*>& out) const
{
    if (root == nullptr)
        return;
    for (int a = 0; a < 3; ++a)
    {
        if (!(boxMax[a] >= root->centre[a] - root->size) || !(boxMin[a] < root->centre[a] + root->size))
            return;
    }
    std::vector<const OctreeNode*> pending;
    const OctreeNode* node = root;
    for (;;)
    {
        if (FixturePlacement* head = node->objects; head != nullptr)
        {
            FixturePlacement* p = head;
            do
            {
                bool overlaps = true;
                for (int a = 0; a < 3; ++a)
                {
                    if (!(boxMax[a] > p->box.min[a]) || !(p->box.max[a] > boxMin[a]))
                        overlaps = false;
                }
                if (overlaps)
                    out.push_back(p);
                p = p->next;
            } while (p != head);
        }
        const uint8_t keep = OctantsReaching(node->childNodeMask, node->centre, node->size, boxMin, boxMax);
        for (int i = 0; i < 8; ++i)
        {
            if ((keep & (1u << i)) != 0)
                pending.push_back(node->children[i].node);
        }
        if (pending.empty())
            return;
        node = pending.back();
        pending.pop_back();
    }
}

} // namespace tessmor
