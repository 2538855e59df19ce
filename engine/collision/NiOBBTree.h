// Oriented-box trees over the triangles of one scene object: built once from the model vertices,
// with world boxes refreshed lazily along the paths a query visits. Two trees are tested or
// searched for contacts against each other over a time interval; one tree can be picked by a ray.
#pragma once

#include "engine/collision/NiCollisionShapes.h"
#include "engine/core/NiMemObject.h"
#include "engine/core/math/NiTransform.h"

#include <cstdint>

class NiAVObject;
class NiOBBTreeRoot;
class NiPick;

// What a collision callback receives about one contact.
struct NiContactRecord
{
    NiAVObject* m_pkTopObjectA = nullptr;
    NiAVObject* m_pkTopObjectB = nullptr;
    NiAVObject* m_pkObjectA = nullptr;
    NiAVObject* m_pkObjectB = nullptr;
    float m_fTime = 0.0f;
    NiPoint3 m_kPoint;
    NiPoint3 m_kNormalA;
    NiPoint3 m_kNormalB;
    // The three world vertices of each side's triangle; null for contacts between boxes.
    NiPoint3* const* m_ppkTriangleA = nullptr;
    NiPoint3* const* m_ppkTriangleB = nullptr;
};

class NiOBBTreeNode : public NiMemObject
{
public:
    NiOBBTreeNode() = default;
    virtual ~NiOBBTreeNode();
    NiOBBTreeNode(const NiOBBTreeNode&) = delete;
    NiOBBTreeNode& operator=(const NiOBBTreeNode&) = delete;

    virtual bool IsLeaf() const { return false; }
    virtual bool TestCollision(NiOBBTreeNode* other, NiAVObject* objectA, NiAVObject* objectB, int32_t depthA,
                               int32_t depthB, uint32_t stampA, uint32_t stampB);
    // 0 when the descent finished without a positive callback result, else that result. `found`
    // is set whenever a contact was computed.
    virtual int32_t FindCollisions(NiOBBTreeNode* other, NiAVObject* topA, NiAVObject* topB,
                                   NiAVObject* objectA, NiAVObject* objectB, int32_t depthA, int32_t depthB,
                                   uint32_t stampA, uint32_t stampB, bool& found);
    virtual int32_t Pick(const NiPoint3& start, const NiPoint3& direction, NiPick& pick, bool& hit,
                         NiAVObject* object, uint32_t stamp);

    // Fills this fresh node as the top of a tree over `count` triangles (count >= 2).
    void BuildTree(uint32_t count, NiOBBTreeRoot* root, const uint16_t* triangles,
                   const NiPoint3* modelVertices, NiPoint3* worldVertices, int32_t binSize);

    void UpdateWorldBox(const NiTransform& transform);
    const NiBox& GetModelBox() const { return m_kModelBox; }
    const NiBox& GetWorldBox() const { return m_kWorldBox; }
    NiOBBTreeNode* GetLeft() const { return m_pkLeft; }
    NiOBBTreeNode* GetRight() const { return m_pkRight; }
    NiOBBTreeRoot* GetOwner() const { return m_pkOwner; }
    uint32_t GetStamp() const { return m_uiStamp; }

    // The unit normal of the box at a point: a flat box answers with its flat axis.
    static NiPoint3 BoxNormalAtPoint(const NiBox& box, const NiPoint3& point);
    static bool TestRayBox(const NiPoint3& start, const NiBox& box, const NiPoint3& direction);
    static bool FindRayBox(const NiPoint3& start, const NiBox& box, const NiPoint3& direction,
                           float& distance, NiPoint3& normal);
    // Both sides' callbacks: 2 when either says 2, else 1 when either is non-zero, else 0.
    static int32_t InvokeCollisionCallbacks(NiContactRecord& record);

    // Carries the model box into world space when the stamp differs from the node's.
    void Refresh(NiAVObject* object, uint32_t stamp);
    // How far the world box reaches from its centre along world x, y and z; infinite for a box
    // whose frame lost an axis (a degenerate triangle's), which the early reject must not judge.
    const NiPoint3& GetWorldReach() const { return m_kWorldReach; }
    // Whether the two nodes' world boxes meet during the interval: the moving box test, after a
    // cheap reject on the world axes that turns away most distant pairs without changing the answer.
    bool WorldBoxesMeet(const NiOBBTreeNode& other) const;

protected:
    struct BuildData;

    int32_t BoxContact(NiOBBTreeNode* other, NiAVObject* topA, NiAVObject* topB, NiAVObject* objectA,
                       NiAVObject* objectB, bool& found);

    NiBox m_kModelBox;
    NiBox m_kWorldBox;
    NiPoint3 m_kWorldReach;
    NiOBBTreeRoot* m_pkOwner = nullptr;
    NiOBBTreeNode* m_pkLeft = nullptr;
    NiOBBTreeNode* m_pkRight = nullptr;
    uint32_t m_uiStamp = 0;

private:
    static void BuildRange(NiOBBTreeNode* node, uint32_t s, uint32_t e, uint32_t* source,
                           uint32_t* destination, const BuildData& data);
    void FitBox(uint32_t s, uint32_t e, const uint32_t* source, const BuildData& data);
    void SplitRange(uint32_t s, uint32_t e, const uint32_t* source, uint32_t* destination,
                    const BuildData& data, uint32_t& left, uint32_t& right) const;
};

class NiOBBTreeLeaf : public NiOBBTreeNode
{
public:
    NiOBBTreeLeaf(uint32_t triangle, NiOBBTreeRoot* root, const uint16_t* triangles,
                  const NiPoint3* modelVertices, NiPoint3* worldVertices);

    bool IsLeaf() const override { return true; }
    bool TestCollision(NiOBBTreeNode* other, NiAVObject* objectA, NiAVObject* objectB, int32_t depthA,
                       int32_t depthB, uint32_t stampA, uint32_t stampB) override;
    int32_t FindCollisions(NiOBBTreeNode* other, NiAVObject* topA, NiAVObject* topB, NiAVObject* objectA,
                           NiAVObject* objectB, int32_t depthA, int32_t depthB, uint32_t stampA,
                           uint32_t stampB, bool& found) override;
    int32_t Pick(const NiPoint3& start, const NiPoint3& direction, NiPick& pick, bool& hit,
                 NiAVObject* object, uint32_t stamp) override;

    NiPoint3* const* GetTriangle() const { return m_apkVertex; }

private:
    NiPoint3* m_apkVertex[3];
};

// The holder of one tree: the query's time interval and velocity, and the world transform whose
// changes the node stamps follow.
class NiOBBTreeRoot : public NiMemObject
{
public:
    // count >= 1; one triangle makes a single leaf.
    NiOBBTreeRoot(uint32_t count, const uint16_t* triangles, const NiPoint3* modelVertices,
                  NiPoint3* worldVertices, int32_t binSize);
    virtual ~NiOBBTreeRoot();
    NiOBBTreeRoot(const NiOBBTreeRoot&) = delete;
    NiOBBTreeRoot& operator=(const NiOBBTreeRoot&) = delete;

    virtual bool TestCollision(NiOBBTreeRoot* other, NiAVObject* objectA, NiAVObject* objectB, int32_t depthA,
                               int32_t depthB);
    virtual int32_t FindCollisions(NiOBBTreeRoot* other, NiAVObject* topA, NiAVObject* topB,
                                   NiAVObject* objectA, NiAVObject* objectB, int32_t depthA, int32_t depthB,
                                   bool& found);
    virtual int32_t Pick(const NiPoint3& start, const NiPoint3& direction, NiPick& pick, bool& hit,
                         NiAVObject* object);

    // Counts a change only when the transform differs.
    void SetWorldTransform(const NiTransform& transform);
    float GetTime() const { return m_fTime; }
    void SetTime(float time) { m_fTime = time; }
    const NiPoint3& GetVelocity() const { return m_kVelocity; }
    void SetVelocity(const NiPoint3& velocity) { m_kVelocity = velocity; }
    NiOBBTreeNode* GetRootNode() const { return m_pkRoot; }
    uint32_t GetChangeCount() const { return m_uiChangeCount; }
    bool GetDirty() const { return m_bDirty; }

private:
    float m_fTime = 0.0f;
    NiOBBTreeNode* m_pkRoot = nullptr;
    bool m_bDirty = false;
    NiPoint3 m_kVelocity = NiPoint3::ZERO;
    NiTransform m_kWorld;
    uint32_t m_uiChangeCount = 0;
};

// The first contact of two moving triangles found by sweeping each one's edges against the other.
bool FindSweptEdgeContact(const NiOBBTreeLeaf& leafB, const NiOBBTreeLeaf& leafA, float& time,
                          NiPoint3& point);
