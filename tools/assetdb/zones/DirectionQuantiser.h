// Surface directions of terrain triangles are stored as one byte: the index of the nearest of 165
// fixed directions spread in rings over the hemisphere z <= 0. The table sits in a loose octree
// of points scaled to length 1000 so that a query looks at only a few entries; the quantiser
// answers most queries with a vector scan of the whole table that gives the octree's answer.
#pragma once

#include "assetdb/util/BlockArena.h"

#include <cstdint>
#include <vector>

namespace tessmor
{

constexpr int kDirectionCount = 165;

// Entry i of the direction table (x, y, z), rounded to six decimals.
void DirectionTableEntry(int index, float out[3]);

struct DirectionNode;

struct DirectionItem
{
    DirectionNode* owner = nullptr;
    DirectionItem* next = nullptr;
    DirectionItem* previous = nullptr;
    int32_t slot = -1;
    int32_t index = -1;
    float scaled[3] = {0, 0, 0};
};

struct DirectionNode
{
    union Slot
    {
        DirectionNode* node;
        DirectionItem* item;
    };
    Slot children[8] = {};
    DirectionNode* parent = nullptr;
    uint8_t indexInParent = 255;
    uint8_t childNodeMask = 0;
    uint8_t childObjectMask = 0;
    DirectionItem* items = nullptr;
    float size = 0.0f;
    float centre[3] = {0, 0, 0};
    // The node's items in ring order within the tree's flat copy, once it is made.
    uint32_t flatBegin = 0;
    uint32_t flatCount = 0;
};

// The best table entry seen so far by a query.
struct DirectionBest
{
    float direction[3] = {0, 0, 0};
    float dot = 0.0f;
    int32_t index = -1;
};

// Items are only ever added; nodes and items live in the arena and go all at once.
class DirectionOctree
{
public:
    // Half the edge of the box around each item's point.
    static constexpr float kItemReach = 250.0f;

    DirectionOctree();
    DirectionOctree(const DirectionOctree&) = delete;
    DirectionOctree& operator=(const DirectionOctree&) = delete;

    void Insert(int32_t index, const float scaled[3]);
    // Frees every node and item; the tree is empty afterwards.
    void Release();
    // Copies every node's items, in ring order, into one array that queries read instead of the
    // rings until the next insertion: the same items in the same order, without a pointer chase
    // per item.
    void Flatten();
    // Raises best over every item whose node's loose bounds hold the query point; an item with a
    // dot equal to the best does not replace it.
    static void FindBest(const float query[3], DirectionBest& best, const DirectionOctree& tree);

    DirectionNode* root = nullptr;
    float minNodeSize = 1.0f;

private:
    DirectionNode* NewNode();
    void GrowRoot(const float point[3]);
    void Place(DirectionItem* item, DirectionNode* node);
    static void JoinRing(DirectionItem* item, DirectionNode* node);
    static void LeaveRing(DirectionItem* item);
    void CollapseRoot();

    BlockArena m_arena;
    struct FlatItem
    {
        float scaled[3];
        int32_t index;
    };
    std::vector<FlatItem> m_flat;
    bool m_flatReady = false;
};

// Index of the table entry nearest to a direction of any non-zero length on the hemisphere
// z <= 0; 255 for a direction the index cannot place (zero length, not finite). Builds the
// process-wide index on first use; single-threaded.
uint8_t QuantizeDirection(const float direction[3]);
uint8_t QuantizeDirection(float x, float y, float z);
// Drops the process-wide index; the next quantisation builds it again.
void ReleaseDirectionIndex();

} // namespace tessmor
