// A triangle shape for flat screen-space overlays, drawn like any triangle shape; its polygons
// live in its NiScreenElementsData, which the shape's operations reach for its callers.
#pragma once

#include "engine/core/NiScreenElementsData.h"
#include "engine/core/NiTriShape.h"

class NiScreenElements : public NiTriShape
{
    NiDeclareRTTI;

public:
    // For the stream's loader.
    NiScreenElements() = default;
    explicit NiScreenElements(NiScreenElementsData* data) : NiTriShape(data) {}

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    // The shape's data when it is screen-element data (a file may link another kind), else null.
    NiScreenElementsData* GetScreenElementsData() const;

    // The data's polygon operations; each answers as for an invalid handle without such data.
    int32_t Insert();
    bool Remove(int32_t handle);
    void RemoveAll();
    bool IsValid(int32_t handle) const;
    bool SetRectangle(int32_t handle, float left, float top, float width, float height);
    bool GetRectangle(int32_t handle, float& left, float& top, float& width, float& height) const;
    bool SetTextures(int32_t handle, float left, float top, float right, float bottom);
    bool SetColors(int32_t handle, const NiColorA& color);
    bool Resize(float xFactor, float yFactor);
    // Recomputes the data's bound when a position changed since the last time.
    void UpdateBound();
};

NiSmartPointer(NiScreenElements);
