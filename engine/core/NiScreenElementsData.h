// Data of flat screen-space overlays: a set of polygons, each a run of vertices with its own
// triangles, added and removed one at a time and addressed through handles that stay valid while
// other polygons come and go. The vertex and index arrays keep spare room with their own growth
// steps; the geometry-data counts are the parts in use.
#pragma once

#include "engine/core/NiTriShapeData.h"

#include <cstdint>

class NiScreenElementsData : public NiTriShapeData
{
    NiDeclareRTTI;

public:
    // One polygon: a vertex range and its triangles' index range (3 x its first triangle).
    struct NiPolygon
    {
        uint16_t m_usNumVertices = 0;
        uint16_t m_usVOffset = 0;
        uint16_t m_usNumTriangles = 0;
        uint16_t m_usIOffset = 0;
    };

    static constexpr int32_t kInvalidHandle = -1;
    static constexpr uint16_t kFreeHandle = 0xFFFF;

    // For the stream's loader: arrays and tables come from the file.
    NiScreenElementsData();
    // Room for one four-vertex polygon; growth steps at least 1 vertex and 1 triangle.
    NiScreenElementsData(bool wantColors, uint16_t textureSets, int32_t vertexGrowBy, int32_t triangleGrowBy);
    ~NiScreenElementsData() override;

    // Adds a four-vertex, two-triangle polygon; its handle, or kInvalidHandle when the 16-bit
    // counts or the memory run out.
    int32_t Insert();
    bool Remove(int32_t handle);
    void RemoveAll();
    bool IsValid(int32_t handle) const;

    uint16_t GetNumPolygons() const { return m_usPQuantity; }
    uint16_t GetMaxPolygons() const { return m_usMaxPQuantity; }
    uint16_t GetPolygonGrowBy() const { return m_usPGrowBy; }
    uint16_t GetMaxVertices() const { return m_usMaxVQuantity; }
    uint16_t GetVertexGrowBy() const { return m_usVGrowBy; }
    uint16_t GetMaxIndices() const { return m_usMaxIQuantity; }
    uint16_t GetIndexGrowBy() const { return m_usIGrowBy; }
    void SetVertexGrowBy(int32_t growBy);
    // Stored as three indices per triangle.
    void SetTriangleGrowBy(int32_t growBy);
    void SetPolygonGrowBy(uint16_t growBy) { m_usPGrowBy = growBy != 0 ? growBy : 1; }

    uint16_t GetNumVertices(int32_t handle) const;
    uint16_t GetNumTriangles(int32_t handle) const;
    // Null for an invalid handle.
    const NiPolygon* GetPolygon(int32_t handle) const;
    // The polygon's first index in the triangle list; null for an invalid handle or no vertices.
    const uint16_t* GetIndices(int32_t handle) const;

    bool GetBoundNeedsUpdate() const { return m_bBoundNeedsUpdate; }
    void UpdateBound();
    // Scales every position in use; false unless both factors are above 0.
    bool Resize(float xFactor, float yFactor);

    // Positions: 2-D in, z is always 0.
    bool SetVertex(int32_t handle, uint16_t vertex, const NiPoint2& position);
    bool GetVertex(int32_t handle, uint16_t vertex, NiPoint2& position) const;
    bool SetVertices(int32_t handle, const NiPoint2* positions);
    bool GetVertices(int32_t handle, NiPoint2* positions) const;
    using NiGeometryData::GetVertices;
    NiPoint3* GetVertexArray(int32_t handle) const;
    // Four-vertex polygons only: corners top-left, bottom-left, bottom-right, top-right.
    bool SetRectangle(int32_t handle, float left, float top, float width, float height);
    bool GetRectangle(int32_t handle, float& left, float& top, float& width, float& height) const;

    bool SetNormal(int32_t handle, uint16_t vertex, const NiPoint3& normal);
    bool GetNormal(int32_t handle, uint16_t vertex, NiPoint3& normal) const;
    bool SetNormals(int32_t handle, const NiPoint3* normals);
    bool GetNormals(int32_t handle, NiPoint3* normals) const;
    using NiGeometryData::GetNormals;
    bool SetNormals(int32_t handle, const NiPoint3& normal);
    bool SetNormals(int32_t handle, const NiPoint3& n0, const NiPoint3& n1, const NiPoint3& n2,
                    const NiPoint3& n3);
    bool GetNormals(int32_t handle, NiPoint3& n0, NiPoint3& n1, NiPoint3& n2, NiPoint3& n3) const;
    NiPoint3* GetNormalArray(int32_t handle) const;

    bool SetColor(int32_t handle, uint16_t vertex, const NiColorA& color);
    bool GetColor(int32_t handle, uint16_t vertex, NiColorA& color) const;
    bool SetColors(int32_t handle, const NiColorA* colors);
    bool GetColors(int32_t handle, NiColorA* colors) const;
    using NiGeometryData::GetColors;
    bool SetColors(int32_t handle, const NiColorA& color);
    bool SetColors(int32_t handle, const NiColorA& c0, const NiColorA& c1, const NiColorA& c2,
                   const NiColorA& c3);
    bool GetColors(int32_t handle, NiColorA& c0, NiColorA& c1, NiColorA& c2, NiColorA& c3) const;
    NiColorA* GetColorArray(int32_t handle) const;

    bool SetTexture(int32_t handle, uint16_t vertex, uint16_t set, const NiPoint2& coordinate);
    bool GetTexture(int32_t handle, uint16_t vertex, uint16_t set, NiPoint2& coordinate) const;
    bool SetTextures(int32_t handle, uint16_t set, const NiPoint2* coordinates);
    bool GetTextures(int32_t handle, uint16_t set, NiPoint2* coordinates) const;
    using NiGeometryData::GetTextures;
    bool SetTextures(int32_t handle, uint16_t set, const NiPoint2& t0, const NiPoint2& t1, const NiPoint2& t2,
                     const NiPoint2& t3);
    bool GetTextures(int32_t handle, uint16_t set, NiPoint2& t0, NiPoint2& t1, NiPoint2& t2,
                     NiPoint2& t3) const;
    // Set 0 of a four-vertex polygon, corners in the order of SetRectangle.
    bool SetTextures(int32_t handle, float left, float top, float right, float bottom);
    NiPoint2* GetTextureArray(int32_t handle, uint16_t set) const;

    // Screen elements never compute normals.
    void CalculateNormals() override;

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    // The polygon of a valid handle, else null.
    NiPolygon* Find(int32_t handle) const;
    // Vector blocks of the normal array (1, or 3 with binormals and tangents).
    uint32_t NormalBlocks() const;
    // New capacities: the arrays keep their contents at the stride of the vertices in use.
    bool ReserveVertices(uint16_t capacity);
    bool ReserveIndices(uint16_t capacity);
    bool ReservePolygons(uint16_t capacity);
    // Moves each block of the multi-block arrays from one stride to another (the extra
    // vertices of a longer stride come last in each block and are cleared).
    void Restride(uint16_t oldStride, uint16_t newStride);
    // Removes a vertex range from every array, keeping the order of the rest.
    void EraseVertices(uint16_t first, uint16_t count);
    // The file's tables must describe the arrays that were read; the arrays then get the room
    // the maxima promise.
    bool ValidateLoaded();

    NiPolygon* m_akPolygon = nullptr;
    uint16_t* m_ausPIndexer = nullptr;
    uint16_t m_usMaxPQuantity = 0;
    uint16_t m_usPGrowBy = 1;
    uint16_t m_usPQuantity = 0;
    uint16_t m_usMaxVQuantity = 0;
    uint16_t m_usVGrowBy = 1;
    uint16_t m_usMaxIQuantity = 0;
    uint16_t m_usIGrowBy = 3;
    bool m_bBoundNeedsUpdate = false;
};

NiSmartPointer(NiScreenElementsData);
