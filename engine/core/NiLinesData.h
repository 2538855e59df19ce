// Vertex data of a polyline set: the ordinary vertex arrays plus one connection flag per vertex
// saying whether a segment leaves that vertex (the last vertex's flag closes the loop to vertex 0).
#pragma once

#include "engine/core/NiGeometryData.h"

class NiLinesData : public NiGeometryData
{
    NiDeclareRTTI;

public:
    NiLinesData() = default;
    // Adopts the arrays (NiMalloc blocks, or null). Without flags the vertices pair up into
    // separate segments 0-1, 2-3, ...
    NiLinesData(uint16_t vertices, NiPoint3* vertex, NiColorA* color, uint8_t* flags);
    ~NiLinesData() override;

    // Adopts the array (vertex-count bytes) without freeing the present one.
    void SetFlags(uint8_t* flags);
    // Frees the present array, then adopts the given one.
    void ReplaceFlags(uint8_t* flags);
    uint8_t* GetFlags() const { return m_pkFlags; }

    // Writes the vertex index pairs of the segments the flags give, in vertex order (room for two
    // indices per vertex); returns the segment count.
    uint32_t GetSegmentIndices(uint16_t* indices) const;

    void CalculateNormals() override {}

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint8_t* m_pkFlags = nullptr;
};

NiSmartPointer(NiLinesData);
