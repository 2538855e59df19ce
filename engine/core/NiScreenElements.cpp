// Screen-element shapes: cloning that shares the data, viewer lines and the forwarding of the
// polygon operations to the data.
#include "engine/core/NiScreenElements.h"

#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiScreenElements, NiTriShape);

NiObject* NiScreenElements::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiScreenElements;
    CopyMembers(clone, cloning);
    return clone;
}

void NiScreenElements::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTriShape::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiScreenElements"));
}

NiScreenElementsData* NiScreenElements::GetScreenElementsData() const
{
    return NiDynamicCast(NiScreenElementsData, static_cast<NiGeometryData*>(m_spModelData));
}

int32_t NiScreenElements::Insert()
{
    NiScreenElementsData* data = GetScreenElementsData();
    return data != nullptr ? data->Insert() : NiScreenElementsData::kInvalidHandle;
}

bool NiScreenElements::Remove(int32_t handle)
{
    NiScreenElementsData* data = GetScreenElementsData();
    return data != nullptr && data->Remove(handle);
}

void NiScreenElements::RemoveAll()
{
    if (NiScreenElementsData* data = GetScreenElementsData())
    {
        data->RemoveAll();
    }
}

bool NiScreenElements::IsValid(int32_t handle) const
{
    const NiScreenElementsData* data = GetScreenElementsData();
    return data != nullptr && data->IsValid(handle);
}

bool NiScreenElements::SetRectangle(int32_t handle, float left, float top, float width, float height)
{
    NiScreenElementsData* data = GetScreenElementsData();
    return data != nullptr && data->SetRectangle(handle, left, top, width, height);
}

bool NiScreenElements::GetRectangle(int32_t handle, float& left, float& top, float& width,
                                    float& height) const
{
    const NiScreenElementsData* data = GetScreenElementsData();
    return data != nullptr && data->GetRectangle(handle, left, top, width, height);
}

bool NiScreenElements::SetTextures(int32_t handle, float left, float top, float right, float bottom)
{
    NiScreenElementsData* data = GetScreenElementsData();
    return data != nullptr && data->SetTextures(handle, left, top, right, bottom);
}

bool NiScreenElements::SetColors(int32_t handle, const NiColorA& color)
{
    NiScreenElementsData* data = GetScreenElementsData();
    return data != nullptr && data->SetColors(handle, color);
}

bool NiScreenElements::Resize(float xFactor, float yFactor)
{
    NiScreenElementsData* data = GetScreenElementsData();
    return data != nullptr && data->Resize(xFactor, yFactor);
}

void NiScreenElements::UpdateBound()
{
    NiScreenElementsData* data = GetScreenElementsData();
    if (data != nullptr && data->GetBoundNeedsUpdate())
    {
        data->UpdateBound();
    }
}
