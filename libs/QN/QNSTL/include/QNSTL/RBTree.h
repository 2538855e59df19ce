// The node operations of the qnstl red-black tree, shared by every ordered map and set.
// A tree has an anchor node: its parent is the root, its left the leftmost node and its right
// the rightmost; an empty tree's anchor points at itself and is red, which marks the end.
#pragma once

#include <cstdint>

namespace qnstl
{

enum RBTreeColor : uint8_t
{
    kRBTreeColorRed = 0,
    kRBTreeColorBlack = 1
};

enum RBTreeSide
{
    kRBTreeSideLeft = 0,
    kRBTreeSideRight = 1
};

struct RBTreeNodeBase
{
    RBTreeNodeBase* mpNodeRight = nullptr;
    RBTreeNodeBase* mpNodeLeft = nullptr;
    RBTreeNodeBase* mpNodeParent = nullptr;
    uint8_t mColor = kRBTreeColorRed;
};

// Makes `anchor` the anchor of an empty tree.
void RBTreeResetAnchor(RBTreeNodeBase* anchor);

RBTreeNodeBase* RBTreeIncrement(const RBTreeNodeBase* node);
RBTreeNodeBase* RBTreeDecrement(const RBTreeNodeBase* node);
RBTreeNodeBase* RBTreeGetMinChild(const RBTreeNodeBase* node);
RBTreeNodeBase* RBTreeGetMaxChild(const RBTreeNodeBase* node);

void RBTreeInsert(RBTreeNodeBase* parent, RBTreeNodeBase* node, RBTreeNodeBase* anchor, int side);
// Unlinks the node and rebalances; the node's memory stays with the caller.
void RBTreeErase(RBTreeNodeBase* node, RBTreeNodeBase* anchor);

RBTreeNodeBase* RBTreeRotateLeft(RBTreeNodeBase* node, RBTreeNodeBase* root);
RBTreeNodeBase* RBTreeRotateRight(RBTreeNodeBase* node, RBTreeNodeBase* root);

// The number of black nodes from `bottom` up to and including `top`.
uint32_t RBTreeBlackCount(const RBTreeNodeBase* top, const RBTreeNodeBase* bottom);

} // namespace qnstl
