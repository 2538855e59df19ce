// Colour table of palettized pixel data: entries of red, green, blue and alpha bytes with a
// revision the renderer checks; every palette is on one global list the renderer can walk.
#pragma once

#include "engine/core/NiObject.h"

#include <cstdint>

class NiPalette : public NiObject
{
    NiDeclareRTTI;

public:
    struct PaletteEntry
    {
        uint8_t m_ucRed;
        uint8_t m_ucGreen;
        uint8_t m_ucBlue;
        uint8_t m_ucAlpha;
    };
    // The renderer's own record for a palette; deleted with the palette or when its colours change.
    class RendererData
    {
    public:
        virtual ~RendererData() = default;
    };

    NiPalette();
    NiPalette(uint32_t entries, bool hasAlpha);
    NiPalette(uint32_t entries, bool hasAlpha, const PaletteEntry* colours);
    NiPalette(const NiPalette& other);
    NiPalette& operator=(const NiPalette& other);
    ~NiPalette() override;

    bool GetHasAlpha() const { return m_bAlpha; }
    void SetHasAlpha(bool alpha) { m_bAlpha = alpha; }
    uint32_t GetNumEntries() const { return m_uiEntries; }
    PaletteEntry* GetEntries() const { return m_pkPalette; }
    uint32_t GetRevisionID() const { return m_uiRevID; }
    void MarkAsChanged() { ++m_uiRevID; }
    RendererData* GetRendererData() const { return m_pkRendererData; }
    // Takes ownership; the previous record is deleted.
    void SetRendererData(RendererData* data);

    // The global list, newest first.
    static NiPalette* GetListHead();
    NiPalette* GetListNext() const { return m_pkNext; }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    void AddToList();
    void Resize(uint32_t entries);
    void Notify();

    bool m_bAlpha = false;
    uint32_t m_uiEntries = 0;
    uint32_t m_uiRevID = 1;
    PaletteEntry* m_pkPalette = nullptr;
    RendererData* m_pkRendererData = nullptr;
    NiPalette* m_pkPrev = nullptr;
    NiPalette* m_pkNext = nullptr;
};

NiSmartPointer(NiPalette);
