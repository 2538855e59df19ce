// Triangle-list data whose active vertex and triangle counts can be lowered at run time, so that
// only a prefix of its arrays is drawn.
#pragma once

#include "engine/core/NiTriShapeData.h"

class NiTriShapeDynamicData : public NiTriShapeData
{
    NiDeclareRTTI;

public:
    NiTriShapeDynamicData() = default;
    // Adopts the arrays without computing a bound; both active counts start at 0.
    NiTriShapeDynamicData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color,
                          NiPoint2* texture, uint16_t textureSets, uint16_t nbtMethod, uint16_t triangles,
                          uint16_t* triList);

    // Active counts never exceed the full counts, so a prefix never reaches past the arrays.
    void SetActiveVertexCount(uint16_t active) override;
    void SetVertexCount(uint16_t vertices) override;
    void SetActiveTriangleCount(uint16_t active) override;
    void SetTriangleCount(uint16_t triangles) override;
    uint32_t GetIndexData(uint16_t& primitives, const uint16_t*& stripLengths, const uint16_t*& indices,
                          uint32_t& indexCount) const override;

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

NiSmartPointer(NiTriShapeDynamicData);
