// The placed fixtures of a region in a loose octree keyed by each placement's box. The root grows
// outwards when a box falls outside it; a lone placement sits directly in an octant slot until a
// second one arrives there; nodes left empty go back to a pool over a block arena.
#pragma once

#include "assetdb/util/AxisBox.h"
#include "assetdb/util/BlockArena.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessmor
{

struct OctreeNode;
struct RegionZone;

// One placed fixture of a region; the links at the front belong to the octree.
struct FixturePlacement
{
    OctreeNode* owner = nullptr;
    FixturePlacement* next = nullptr;
    FixturePlacement* previous = nullptr;
    int32_t slot = -1;

    AxisBox box;
    int32_t fixtureIndex = -1;
    bool heightFit = false;
    float rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float position[3] = {0, 0, 0};
    float scale = 1.0f;
    RegionZone* zone = nullptr;
    int32_t id = 0;
    std::string name;
    bool flag23 = false;
    bool flag24 = false;
    int32_t value25 = 0;
    bool uniqueUse = false;
    int32_t value26 = 0;
    bool flag27 = false;
};

struct OctreeNode
{
    // Slot i holds a child node (bit i of childNodeMask), a placement (bit i of
    // childObjectMask) or nothing. Octant bit 0 is the larger x half, bit 1 y, bit 2 z.
    union Slot
    {
        OctreeNode* node;
        FixturePlacement* object;
    };
    Slot children[8] = {};
    OctreeNode* parent = nullptr;
    uint8_t indexInParent = 255;
    uint8_t childNodeMask = 0;
    uint8_t childObjectMask = 0;
    // Head of the circular ring of every placement this node owns, slot placements included.
    FixturePlacement* objects = nullptr;
    float size = 0.0f;
    float centre[3] = {0, 0, 0};
};

class FixtureOctree
{
public:
    // Boxes reaching beyond this (or not finite) are refused: growing a root towards them would
    // never end.
    static constexpr float kLargestCoordinate = 1.0e30f;
    static constexpr int kMaxRootDoublings = 128;

    FixtureOctree();
    ~FixtureOctree();
    FixtureOctree(const FixtureOctree&) = delete;
    FixtureOctree& operator=(const FixtureOctree&) = delete;

    // Takes ownership of the placement and answers true; false (ownership stays with the caller)
    // for a box that is not finite or needs more than kMaxRootDoublings growth steps.
    bool Insert(FixturePlacement* placement);
    // Re-places a placement of the tree after its box changed; false, leaving it where it was,
    // for a box that Insert would refuse.
    bool Update(FixturePlacement* placement);
    // Deletes every placement and returns every node to the pool.
    void Clear();
    // Returns every node to the pool without touching placements, then frees the pool's memory.
    void Release();
    // Appends every placement whose flag23 is set: a node's ring from its head, then its child
    // nodes from octant 7 down to 0. Answers false.
    bool CollectFlaggedPlacements(std::vector<FixturePlacement*>& out) const;
    // Appends every placement whose box overlaps the box [boxMin, boxMax] with some volume on
    // every axis (touching faces do not count), a node's ring before its child nodes.
    void CollectOverlapping(const float boxMin[3], const float boxMax[3],
                            std::vector<FixturePlacement*>& out) const;

    OctreeNode* root = nullptr;
    float minNodeSize = 1.0f;

    // A box loosely fits a node when it lies in the node's cube doubled about its centre and its
    // own centre lies in the node's cube.
    static bool LooselyFits(const AxisBox& box, const OctreeNode& node);

private:
    OctreeNode* AllocateNode();
    void ReleaseNode(OctreeNode* node);
    void ReleaseSubtree(OctreeNode* node, bool deletePlacements);
    bool GrowRoot(const float point[3]);
    void Place(FixturePlacement* placement, OctreeNode* node);
    static void JoinRing(FixturePlacement* placement, OctreeNode* node);
    static void LeaveRing(FixturePlacement* placement);
    void Prune(OctreeNode* node);
    void CollapseRoot();

    OctreeNode* m_freeNodes = nullptr;
    BlockArena m_arena;
};

} // namespace tessmor
