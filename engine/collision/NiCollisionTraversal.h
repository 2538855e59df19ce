// Collision queries between two scene subtrees: both are walked in step, objects carrying
// collision data are paired in the representation their modes choose, and the propagation modes
// decide whether the walk goes on into children. Beside them, operations that prepare or free
// the collision data of a whole subtree.
#pragma once

#include <cstdint>

class NiAVObject;
class NiPoint3;

// One side of a query, copied for each child visited.
struct NiCollisionSide
{
    NiCollisionSide(NiAVObject* top, NiAVObject* current, int32_t depthLimit, int32_t binSize)
        : m_pkTopObject(top), m_pkCurrentObject(current), m_iOBBDepthLimit(depthLimit), m_iOBBBinSize(binSize)
    {
    }
    NiCollisionSide Child(NiAVObject* child) const
    {
        return NiCollisionSide(m_pkTopObject, child, m_iOBBDepthLimit, m_iOBBBinSize);
    }

    bool m_bVisited = false;
    NiAVObject* m_pkTopObject;
    NiAVObject* m_pkCurrentObject;
    int32_t m_iOBBDepthLimit;
    int32_t m_iOBBBinSize;
};

class NiCollisionTraversal
{
public:
    // The found flag as the last tested pair left it.
    static bool TestCollisionsBetween(NiCollisionSide& a, NiCollisionSide& b, float time);
    // 1 when a callback stopped the query, else 0.
    static int32_t FindCollisionsBetween(NiCollisionSide& a, NiCollisionSide& b, float time);

    // The OR of the two collision modes, or 0 when either is NOTEST.
    static int32_t CombinedCollisionMode(int32_t modeA, int32_t modeB);
    static bool PropagationAllows(int32_t mode, bool found);

    static bool HasCollisionDataBelow(NiAVObject* object, bool recurse);
    static void AttachCollisionDataBelow(NiAVObject* object, int32_t collisionMode);
    static void SetVelocityBelow(NiAVObject* object, const NiPoint3& velocity);
    static void CreateWorldVerticesBelow(NiAVObject* object);
    static void UpdateWorldVerticesBelow(NiAVObject* object);
    static void DestroyWorldVerticesBelow(NiAVObject* object);
    static void CreateWorldNormalsBelow(NiAVObject* object);
    static void UpdateWorldNormalsBelow(NiAVObject* object);
    static void DestroyWorldNormalsBelow(NiAVObject* object);
    static void CreateOBBTreesBelow(NiAVObject* object, int32_t binSize);
    static void DestroyOBBTreesBelow(NiAVObject* object);
    static void UpdateCollisionWorldDataBelow(NiAVObject* object);
};
