// A list of screen-space rectangles drawn with one texturing property, for two-dimensional
// overlays; the renderer rebuilds its data for it when the change flags say so.
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/math/NiColor.h"

#include <cstdint>

class NiTexture;

class NiScreenTexture : public NiObject
{
    NiDeclareRTTI;

public:
    struct ScreenRect
    {
        int16_t m_sPixTop = 0;
        int16_t m_sPixLeft = 0;
        uint16_t m_usPixWidth = 0;
        uint16_t m_usPixHeight = 0;
        uint16_t m_usTexTop = 0;
        uint16_t m_usTexLeft = 0;
        NiColorA m_kColor;
    };
    enum ChangeFlags : uint16_t
    {
        EVERYTHING_MASK = 15,
    };

    explicit NiScreenTexture(NiTexture* texture);
    // Empty, for streaming and cloning.
    NiScreenTexture();
    ~NiScreenTexture() override;

    // The index of the new rectangle, or -1 when the list cannot grow.
    int32_t AddScreenRect(int16_t top, int16_t left, uint16_t width, uint16_t height, uint16_t texTop,
                          uint16_t texLeft, const NiColorA& color = NiColorA(1.0f, 1.0f, 1.0f, 1.0f));
    void RemoveScreenRect(uint32_t index);
    // Null outside the list.
    ScreenRect* GetScreenRect(uint32_t index) const;
    uint32_t GetNumScreenRects() const { return m_uiCount; }
    NiTexturingProperty* GetTexturingProperty() const { return m_spTexProp; }
    void SetTexturingProperty(NiTexturingProperty* property) { m_spTexProp = property; }
    uint16_t GetRevisionID() const { return m_usDirtyFlags; }
    void MarkAsChanged(uint16_t flags) { m_usDirtyFlags |= flags; }
    void ClearRevisionID() { m_usDirtyFlags = 0; }
    void* GetRendererData() const { return m_pvRendererData; }
    void SetRendererData(void* data) { m_pvRendererData = data; }

    // Hands the screen texture to the current renderer.
    void Draw();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;

private:
    bool Reserve(uint32_t count);

    ScreenRect* m_pkRects = nullptr;
    uint32_t m_uiCapacity = 0;
    uint32_t m_uiCount = 0;
    NiTexturingPropertyPtr m_spTexProp;
    uint16_t m_usDirtyFlags = 0;
    void* m_pvRendererData = nullptr;
};

NiSmartPointer(NiScreenTexture);
