// The red-black tree node operations of qnstl: in-order stepping, insertion and erasure with
// their rebalancing, kept out of the templates so that every instantiation shares them.
#include "QNSTL/RBTree.h"

#include <utility>

namespace qnstl
{

namespace
{
using Node = RBTreeNodeBase;

bool IsBlack(const Node* node)
{
    return node == nullptr || node->mColor == kRBTreeColorBlack;
}

void RotateLeft(Node* node, Node*& root)
{
    Node* const pivot = node->mpNodeRight;
    node->mpNodeRight = pivot->mpNodeLeft;
    if (pivot->mpNodeLeft)
        pivot->mpNodeLeft->mpNodeParent = node;
    pivot->mpNodeParent = node->mpNodeParent;

    if (node == root)
        root = pivot;
    else if (node == node->mpNodeParent->mpNodeLeft)
        node->mpNodeParent->mpNodeLeft = pivot;
    else
        node->mpNodeParent->mpNodeRight = pivot;

    pivot->mpNodeLeft = node;
    node->mpNodeParent = pivot;
}

void RotateRight(Node* node, Node*& root)
{
    Node* const pivot = node->mpNodeLeft;
    node->mpNodeLeft = pivot->mpNodeRight;
    if (pivot->mpNodeRight)
        pivot->mpNodeRight->mpNodeParent = node;
    pivot->mpNodeParent = node->mpNodeParent;

    if (node == root)
        root = pivot;
    else if (node == node->mpNodeParent->mpNodeRight)
        node->mpNodeParent->mpNodeRight = pivot;
    else
        node->mpNodeParent->mpNodeLeft = pivot;

    pivot->mpNodeRight = node;
    node->mpNodeParent = pivot;
}
} // namespace

void RBTreeResetAnchor(RBTreeNodeBase* anchor)
{
    anchor->mpNodeRight = anchor;
    anchor->mpNodeLeft = anchor;
    anchor->mpNodeParent = nullptr;
    anchor->mColor = kRBTreeColorRed;
}

RBTreeNodeBase* RBTreeGetMinChild(const RBTreeNodeBase* node)
{
    while (node->mpNodeLeft)
        node = node->mpNodeLeft;
    return const_cast<Node*>(node);
}

RBTreeNodeBase* RBTreeGetMaxChild(const RBTreeNodeBase* node)
{
    while (node->mpNodeRight)
        node = node->mpNodeRight;
    return const_cast<Node*>(node);
}

RBTreeNodeBase* RBTreeIncrement(const RBTreeNodeBase* node)
{
    if (node->mpNodeRight)
        return RBTreeGetMinChild(node->mpNodeRight);

    const Node* parent = node->mpNodeParent;
    while (node == parent->mpNodeRight)
    {
        node = parent;
        parent = parent->mpNodeParent;
    }
    // When the root is the rightmost node the climb ends on the anchor, which is the answer.
    if (node->mpNodeRight != parent)
        node = parent;
    return const_cast<Node*>(node);
}

RBTreeNodeBase* RBTreeDecrement(const RBTreeNodeBase* node)
{
    // The anchor is the only red node whose parent's parent is itself; stepping back from
    // the end gives the rightmost node. An empty tree's anchor has no parent.
    if (node->mColor == kRBTreeColorRed &&
        (node->mpNodeParent == nullptr || node->mpNodeParent->mpNodeParent == node))
        return node->mpNodeRight;

    if (node->mpNodeLeft)
        return RBTreeGetMaxChild(node->mpNodeLeft);

    const Node* parent = node->mpNodeParent;
    while (node == parent->mpNodeLeft)
    {
        node = parent;
        parent = parent->mpNodeParent;
    }
    return const_cast<Node*>(parent);
}

RBTreeNodeBase* RBTreeRotateLeft(RBTreeNodeBase* node, RBTreeNodeBase* root)
{
    RotateLeft(node, root);
    return root;
}

RBTreeNodeBase* RBTreeRotateRight(RBTreeNodeBase* node, RBTreeNodeBase* root)
{
    RotateRight(node, root);
    return root;
}

void RBTreeInsert(RBTreeNodeBase* parent, RBTreeNodeBase* node, RBTreeNodeBase* anchor, int side)
{
    node->mpNodeParent = parent;
    node->mpNodeRight = nullptr;
    node->mpNodeLeft = nullptr;
    node->mColor = kRBTreeColorRed;

    if (side != kRBTreeSideLeft)
    {
        parent->mpNodeRight = node;
        if (parent == anchor->mpNodeRight)
            anchor->mpNodeRight = node;
    }
    else
    {
        parent->mpNodeLeft = node; // on the anchor of an empty tree this also sets the leftmost
        if (parent == anchor)
        {
            anchor->mpNodeParent = node;
            anchor->mpNodeRight = node;
        }
        else if (parent == anchor->mpNodeLeft)
        {
            anchor->mpNodeLeft = node;
        }
    }

    Node*& root = anchor->mpNodeParent;
    while (node != root && node->mpNodeParent->mColor == kRBTreeColorRed)
    {
        Node* const grandparent = node->mpNodeParent->mpNodeParent;
        if (node->mpNodeParent == grandparent->mpNodeLeft)
        {
            Node* const uncle = grandparent->mpNodeRight;
            if (!IsBlack(uncle))
            {
                node->mpNodeParent->mColor = kRBTreeColorBlack;
                uncle->mColor = kRBTreeColorBlack;
                grandparent->mColor = kRBTreeColorRed;
                node = grandparent;
            }
            else
            {
                if (node == node->mpNodeParent->mpNodeRight)
                {
                    node = node->mpNodeParent;
                    RotateLeft(node, root);
                }
                node->mpNodeParent->mColor = kRBTreeColorBlack;
                grandparent->mColor = kRBTreeColorRed;
                RotateRight(grandparent, root);
            }
        }
        else
        {
            Node* const uncle = grandparent->mpNodeLeft;
            if (!IsBlack(uncle))
            {
                node->mpNodeParent->mColor = kRBTreeColorBlack;
                uncle->mColor = kRBTreeColorBlack;
                grandparent->mColor = kRBTreeColorRed;
                node = grandparent;
            }
            else
            {
                if (node == node->mpNodeParent->mpNodeLeft)
                {
                    node = node->mpNodeParent;
                    RotateRight(node, root);
                }
                node->mpNodeParent->mColor = kRBTreeColorBlack;
                grandparent->mColor = kRBTreeColorRed;
                RotateLeft(grandparent, root);
            }
        }
    }
    root->mColor = kRBTreeColorBlack;
}

void RBTreeErase(RBTreeNodeBase* node, RBTreeNodeBase* anchor)
{
    Node*& root = anchor->mpNodeParent;
    Node*& leftmost = anchor->mpNodeLeft;
    Node*& rightmost = anchor->mpNodeRight;

    Node* removed = node; // the node that leaves its place in the tree
    Node* child = nullptr;
    Node* childParent = nullptr;

    if (removed->mpNodeLeft == nullptr)
        child = removed->mpNodeRight;
    else if (removed->mpNodeRight == nullptr)
        child = removed->mpNodeLeft;
    else
    {
        removed = RBTreeGetMinChild(removed->mpNodeRight); // the in-order successor
        child = removed->mpNodeRight;
    }

    if (removed != node)
    {
        // The successor takes the erased node's place and colour.
        node->mpNodeLeft->mpNodeParent = removed;
        removed->mpNodeLeft = node->mpNodeLeft;

        if (removed != node->mpNodeRight)
        {
            childParent = removed->mpNodeParent;
            if (child)
                child->mpNodeParent = removed->mpNodeParent;
            removed->mpNodeParent->mpNodeLeft = child;
            removed->mpNodeRight = node->mpNodeRight;
            node->mpNodeRight->mpNodeParent = removed;
        }
        else
        {
            childParent = removed;
        }

        if (root == node)
            root = removed;
        else if (node->mpNodeParent->mpNodeLeft == node)
            node->mpNodeParent->mpNodeLeft = removed;
        else
            node->mpNodeParent->mpNodeRight = removed;

        removed->mpNodeParent = node->mpNodeParent;
        std::swap(removed->mColor, node->mColor);
        removed = node; // its colour now says whether a black node left the tree
    }
    else
    {
        childParent = removed->mpNodeParent;
        if (child)
            child->mpNodeParent = removed->mpNodeParent;

        if (root == node)
            root = child;
        else if (node->mpNodeParent->mpNodeLeft == node)
            node->mpNodeParent->mpNodeLeft = child;
        else
            node->mpNodeParent->mpNodeRight = child;

        if (leftmost == node)
            leftmost = node->mpNodeRight == nullptr ? node->mpNodeParent : RBTreeGetMinChild(child);
        if (rightmost == node)
            rightmost = node->mpNodeLeft == nullptr ? node->mpNodeParent : RBTreeGetMaxChild(child);
    }

    if (removed->mColor == kRBTreeColorBlack)
    {
        while (child != root && IsBlack(child))
        {
            if (child == childParent->mpNodeLeft)
            {
                Node* sibling = childParent->mpNodeRight;
                if (sibling->mColor == kRBTreeColorRed)
                {
                    sibling->mColor = kRBTreeColorBlack;
                    childParent->mColor = kRBTreeColorRed;
                    RotateLeft(childParent, root);
                    sibling = childParent->mpNodeRight;
                }
                if (IsBlack(sibling->mpNodeLeft) && IsBlack(sibling->mpNodeRight))
                {
                    sibling->mColor = kRBTreeColorRed;
                    child = childParent;
                    childParent = childParent->mpNodeParent;
                }
                else
                {
                    if (IsBlack(sibling->mpNodeRight))
                    {
                        sibling->mpNodeLeft->mColor = kRBTreeColorBlack;
                        sibling->mColor = kRBTreeColorRed;
                        RotateRight(sibling, root);
                        sibling = childParent->mpNodeRight;
                    }
                    sibling->mColor = childParent->mColor;
                    childParent->mColor = kRBTreeColorBlack;
                    if (sibling->mpNodeRight)
                        sibling->mpNodeRight->mColor = kRBTreeColorBlack;
                    RotateLeft(childParent, root);
                    break;
                }
            }
            else
            {
                Node* sibling = childParent->mpNodeLeft;
                if (sibling->mColor == kRBTreeColorRed)
                {
                    sibling->mColor = kRBTreeColorBlack;
                    childParent->mColor = kRBTreeColorRed;
                    RotateRight(childParent, root);
                    sibling = childParent->mpNodeLeft;
                }
                if (IsBlack(sibling->mpNodeRight) && IsBlack(sibling->mpNodeLeft))
                {
                    sibling->mColor = kRBTreeColorRed;
                    child = childParent;
                    childParent = childParent->mpNodeParent;
                }
                else
                {
                    if (IsBlack(sibling->mpNodeLeft))
                    {
                        sibling->mpNodeRight->mColor = kRBTreeColorBlack;
                        sibling->mColor = kRBTreeColorRed;
                        RotateLeft(sibling, root);
                        sibling = childParent->mpNodeLeft;
                    }
                    sibling->mColor = childParent->mColor;
                    childParent->mColor = kRBTreeColorBlack;
                    if (sibling->mpNodeLeft)
                        sibling->mpNodeLeft->mColor = kRBTreeColorBlack;
                    RotateRight(childParent, root);
                    break;
                }
            }
        }
        if (child)
            child->mColor = kRBTreeColorBlack;
    }
}

uint32_t RBTreeBlackCount(const RBTreeNodeBase* top, const RBTreeNodeBase* bottom)
{
    uint32_t count = 0;
    for (; bottom; bottom = bottom->mpNodeParent)
    {
        if (bottom->mColor == kRBTreeColorBlack)
            ++count;
        if (bottom == top)
            break;
    }
    return count;
}

} // namespace qnstl
