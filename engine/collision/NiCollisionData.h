// The collision data a scene object carries: which representation its collision tests use, how
// a result propagates, its velocity and contact callback, and the world-space copies (bounding
// volume, vertices, normals) those tests read, brought up to date lazily.
#pragma once

#include "engine/core/NiCollisionObject.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class NiAVObject;
class NiBoundingVolume;
class NiOBBTreeRoot;
struct NiContactRecord;

class NiCollisionData : public NiCollisionObject
{
    NiDeclareRTTI;

public:
    enum PropagationMode : int32_t
    {
        PROPAGATE_ON_SUCCESS = 0,
        PROPAGATE_ON_FAILURE = 1,
        PROPAGATE_ALWAYS = 2,
        PROPAGATE_NEVER = 3,
    };

    enum CollisionMode : int32_t
    {
        NOTEST = 0,
        USE_OBB = 1,
        USE_TRI = 2,
        USE_ABV = 4,
        USE_NIBOUND = 8,
    };

    // 0 continue, 1 stop the whole query, 2 stop this pair.
    using Callback = int32_t (*)(NiContactRecord& record);

    // What Initialize reads.
    struct InitData
    {
        NiAVObject* m_pkSceneObject = nullptr;
        PropagationMode m_ePropagationMode = PROPAGATE_ALWAYS;
        bool m_bHasVolume = false;
        NiStream* m_pkStream = nullptr;
    };

    // Files before this version number the collision modes 0 OBB, 1 TRI, 2 ABV, 3 none, 4 bound.
    static constexpr uint32_t kCurrentModeVersion = 0x14030005;
    // Keep-flag bits that keep the data triangle tests read in system memory.
    static constexpr uint8_t kTriangleKeepFlags = 0x33;

    NiCollisionData();
    explicit NiCollisionData(NiAVObject* sceneObject);
    ~NiCollisionData() override;

    static NiObject* CreateObject();
    static void RegisterLoader();
    static void UnregisterLoader();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void AddViewerStrings(NiViewerStringsArray* strings) override;

    void SetSceneObject(NiAVObject* sceneObject) override;
    void UpdateWorldData() override;
    void RecreateWorldData() override {}
    // data: an InitData.
    void Initialize(void* data) override;

    static void MarkGeometryData(NiAVObject* sceneObject, CollisionMode mode);
    // An old file's mode in the current numbering; unknown values become NOTEST.
    static CollisionMode ConvertCollisionMode(int32_t oldMode);
    // The nearest ancestor that carries a collision object.
    static NiAVObject* FindCollidingAncestor(NiAVObject* sceneObject);

    // Takes ownership; null removes both volumes.
    void SetModelSpaceABV(NiBoundingVolume* volume);
    NiBoundingVolume* GetModelSpaceABV() const { return m_pkModelABV; }
    NiBoundingVolume* GetWorldSpaceABV() const { return m_pkWorldABV; }

    void CreateWorldVertices();
    void UpdateWorldVertices();
    void DestroyWorldVertices();
    void CreateWorldNormals();
    void UpdateWorldNormals();
    void DestroyWorldNormals();
    // False, with the three outputs null, without a vertex cache or for a degenerate triangle or
    // one whose indices lie outside the vertices.
    bool GetWorldTriangle(uint16_t triangle, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2) const;

    // Over the scene object's non-degenerate triangles, for tri-shapes and tri-strips; nothing
    // when a tree exists or there are no triangles.
    void CreateOBBTree(int32_t binSize);
    void DestroyOBBTree();
    NiOBBTreeRoot* GetOBBTree() const { return m_pkOBBTree; }

    CollisionMode GetCollisionMode() const { return m_eCollisionMode; }
    void SetCollisionMode(CollisionMode mode);
    PropagationMode GetPropagationMode() const { return m_ePropagationMode; }
    void SetPropagationMode(PropagationMode mode) { m_ePropagationMode = mode; }
    const NiPoint3& GetLocalVelocity() const { return m_kLocalVelocity; }
    void SetLocalVelocity(const NiPoint3& velocity) { m_kLocalVelocity = velocity; }
    const NiPoint3& GetWorldVelocity() const { return m_kWorldVelocity; }
    void SetWorldVelocity(const NiPoint3& velocity) { m_kWorldVelocity = velocity; }
    Callback GetCollideCallback() const { return m_pfnCollideCallback; }
    void* GetCollideCallbackData() const { return m_pvCallbackData; }
    void SetCollideCallback(Callback callback, void* data = nullptr)
    {
        m_pfnCollideCallback = callback;
        m_pvCallbackData = data;
    }
    bool GetAlwaysCallBack() const { return m_bAlwaysCallBack; }
    void SetAlwaysCallBack(bool always) { m_bAlwaysCallBack = always; }

    NiPoint3* GetWorldVertices() const { return m_pkWorldVertex; }
    NiPoint3* GetWorldNormals() const { return m_pkWorldNormal; }
    uint16_t GetWorldVertexCount() const { return m_usWorldVertexCount; }
    uint16_t GetTriangleCount() const { return m_usTriangleCount; }
    bool GetWorldVerticesNeedUpdate() const { return m_bWorldVerticesNeedUpdate; }
    void SetWorldVerticesNeedUpdate(bool stale) { m_bWorldVerticesNeedUpdate = stale; }
    bool GetWorldNormalsNeedUpdate() const { return m_bWorldNormalsNeedUpdate; }
    void SetWorldNormalsNeedUpdate(bool stale) { m_bWorldNormalsNeedUpdate = stale; }

private:
    NiPoint3 m_kLocalVelocity = NiPoint3::ZERO;
    NiPoint3 m_kWorldVelocity = NiPoint3::ZERO;
    PropagationMode m_ePropagationMode = PROPAGATE_ALWAYS;
    CollisionMode m_eCollisionMode = NOTEST;
    NiBoundingVolume* m_pkModelABV = nullptr;
    NiBoundingVolume* m_pkWorldABV = nullptr;
    NiOBBTreeRoot* m_pkOBBTree = nullptr;
    Callback m_pfnCollideCallback = nullptr;
    void* m_pvCallbackData = nullptr;
    NiPoint3* m_pkWorldVertex = nullptr;
    NiPoint3* m_pkWorldNormal = nullptr;
    bool m_bWorldVerticesNeedUpdate = false;
    bool m_bWorldNormalsNeedUpdate = false;
    uint16_t m_usWorldVertexCount = 0;
    uint16_t m_usNormalCount = 0;
    uint16_t m_usTriangleCount = 0;
    bool m_bAlwaysCallBack = false;
};

NiSmartPointer(NiCollisionData);
