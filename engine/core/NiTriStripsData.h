// Triangle data stored as strips: runs of vertex indices in which every index after the second
// closes one triangle with the two before it.
#pragma once

#include "engine/core/NiTriBasedGeomData.h"

class NiTriStripsData : public NiTriBasedGeomData
{
    NiDeclareRTTI;

public:
    NiTriStripsData() = default;
    // Adopts the arrays (NiMalloc blocks, or null).
    NiTriStripsData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color, NiPoint2* texture,
                    uint16_t textureSets, uint16_t nbtMethod, uint16_t triangles, uint16_t strips,
                    uint16_t* stripLengths, uint16_t* stripLists);
    ~NiTriStripsData() override;

    void GetTriangleIndices(uint16_t triangle, uint16_t& i0, uint16_t& i1, uint16_t& i2) const override;
    uint32_t GetIndexData(uint16_t& primitives, const uint16_t*& stripLengths, const uint16_t*& indices,
                          uint32_t& indexCount) const override;
    void CalculateNormals() override;
    uint32_t GetBlockAllocationSize() const override;

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    uint16_t GetStripCount() const { return m_usStrips; }
    uint16_t* GetStripLengths() const { return m_pusStripLengths; }
    uint16_t* GetStripLists() const { return m_pusStripLists; }
    // Entries of the strip lists: two per strip plus one per triangle.
    uint32_t GetStripListLength() const { return 2u * m_usStrips + m_usTriangles; }
    // Releases the lists and keeps the given lengths (adopted).
    void DropStripLists(uint16_t strips, uint16_t* stripLengths);

private:
    uint16_t m_usStrips = 0;
    uint16_t* m_pusStripLengths = nullptr;
    uint16_t* m_pusStripLists = nullptr;
};

NiSmartPointer(NiTriStripsData);
