// Older-style screen geometry data: triangle-list data carrying a set of 2-D elements, each a
// run of vertices with optional colours and texture coordinates. Elements come from one
// process-wide pool that lives from engine start-up to shutdown.
#pragma once

#include "engine/core/NiTriShapeData.h"

#include <cstdint>

class NiScreenGeometryData : public NiTriShapeData
{
    NiDeclareRTTI;

public:
    // One element; its arrays are NiMalloc blocks owned by the element.
    struct ScreenElement
    {
        uint16_t m_usNumVertices = 0;
        uint16_t m_usNumTextureSets = 0;
        NiPoint2* m_pkVertex = nullptr;
        NiColorA* m_pkColor = nullptr;
        // Vertex count x set count coordinates, set by set.
        NiPoint2* m_pkTexture = nullptr;
        // On the pool's free stack.
        bool m_bPooled = false;

        // Frees the three arrays.
        void Reset();
    };

    NiScreenGeometryData();
    ~NiScreenGeometryData() override;

    bool GetPixelAccurate() const { return m_bPixelAccurate; }
    void SetPixelAccurate(bool accurate) { m_bPixelAccurate = accurate; }

    // Slot `index` gets a pooled element with copies of the arrays (null arrays stay absent);
    // a vertex count of 0 empties the slot. False when the pool or memory fail.
    bool SetElement(uint32_t index, uint16_t vertices, const NiPoint2* positions, const NiColorA* colors,
                    uint16_t textureSets, const NiPoint2* textures);
    void RemoveElement(uint32_t index);
    // Null for an empty slot or one beyond the used size.
    const ScreenElement* GetElement(uint32_t index) const;
    uint32_t GetElementArraySize() const { return m_kScreenElements.GetSize(); }
    uint32_t GetElementCount() const { return m_kScreenElements.GetEffectiveSize(); }

    // The element pool: made at engine start-up with blocks of 8 elements, doubling per block.
    static void CreateElementPool();
    static void DestroyElementPool();
    // Null when no pool exists or memory runs out.
    static ScreenElement* TakeElement();
    // Resets the element's arrays; an element already on the free stack is not pushed again.
    static void ReturnElement(ScreenElement* element);
    static uint32_t GetFreeElementCount();

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    bool m_bPixelAccurate = false;
    NiTPrimitiveArray<ScreenElement*> m_kScreenElements{4, 4};
};

NiSmartPointer(NiScreenGeometryData);
