// Indexed triangle list with optional shared-normal groups: vertices in one group get one normal
// when normals are computed from the triangles.
#pragma once

#include "engine/core/NiTriBasedGeomData.h"

class NiTriShapeData : public NiTriBasedGeomData
{
    NiDeclareRTTI;

public:
    // The vertices whose normal one vertex shares.
    struct SharedNormalArray
    {
        uint16_t m_usCount = 0;
        uint16_t* m_pusIndices = nullptr;
    };

    NiTriShapeData() = default;
    // Adopts the arrays (NiMalloc blocks, or null).
    NiTriShapeData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color, NiPoint2* texture,
                   uint16_t textureSets, uint16_t nbtMethod, uint16_t triangles, uint16_t* triList);
    ~NiTriShapeData() override;

    void GetTriangleIndices(uint16_t triangle, uint16_t& i0, uint16_t& i1, uint16_t& i2) const override;
    uint32_t GetIndexData(uint16_t& primitives, const uint16_t*& stripLengths, const uint16_t*& indices,
                          uint32_t& indexCount) const override;
    void CalculateNormals() override;

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    uint32_t GetTriListLength() const { return m_uiTriListLength; }
    uint16_t* GetTriList() const { return m_pusTriList; }
    // Adopts the list; the previous list stays the caller's.
    void SetTriangles(uint16_t triangles, uint16_t* triList);
    // Frees the list and keeps only the count.
    void DropTriangles(uint16_t triangles);

    // Makes two vertices share one normal, merging their groups.
    void AddSharedNormal(uint16_t a, uint16_t b);
    const SharedNormalArray* GetSharedNormals() const { return m_pkSharedNormals; }
    uint16_t GetSharedNormalsArraySize() const { return m_usSharedNormalsArraySize; }

protected:
    // Adds one face normal of the triangle (i0, i1, i2) to its corners and their shared vertices.
    void AccumulateFaceNormal(uint16_t i0, uint16_t i1, uint16_t i2, bool useShared);
    void DiscardSharedNormals();
    // Slots for one index list from the pool; null when memory runs out.
    uint16_t* TakeSharedNormalSlots(uint32_t count);
    void CreateSharedNormals();

    struct PoolChunk
    {
        uint16_t* m_pusBlock = nullptr;
        uint16_t* m_pusFree = nullptr;
        uint32_t m_uiCapacity = 0;
        uint32_t m_uiFreeSlots = 0;
        PoolChunk* m_pkNext = nullptr;
    };

    uint32_t m_uiTriListLength = 0;
    uint16_t* m_pusTriList = nullptr;
    SharedNormalArray* m_pkSharedNormals = nullptr;
    uint16_t m_usSharedNormalsArraySize = 0;
    PoolChunk* m_pkSharedNormalsPool = nullptr;
};

NiSmartPointer(NiTriShapeData);
