// A cube map the renderer draws into: one square render buffer per face. Shadow maps of point
// lights render into one, a face per pass.
#pragma once

#include "engine/core/NiRenderedTexture.h"

#include <cstdint>

class NiRenderer;

class NiRenderedCubeMap : public NiRenderedTexture
{
    NiDeclareRTTI;

public:
    static constexpr uint32_t kNumFaces = 6;

    ~NiRenderedCubeMap() override;

    // Null without a renderer, for an edge that is 0 or not a power of two, or when the renderer
    // cannot make the cube map's data.
    static NiRenderedCubeMap* Create(uint32_t size, NiRenderer* renderer,
                                     const FormatPrefs& prefs = FormatPrefs());
    // Around six existing square buffers of one edge length; the same checks as above.
    static NiRenderedCubeMap* Create(NiRenderer* renderer, Ni2DBuffer* const faces[kNumFaces]);

    uint32_t GetWidth() const override;
    uint32_t GetHeight() const override;
    Ni2DBuffer* GetFaceBuffer(uint32_t face) const
    {
        return face < kNumFaces ? m_aspFaceBuffers[face] : nullptr;
    }

    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    NiRenderedCubeMap();

    // Kept for the renderer; nothing here reads it.
    uint32_t m_uiCubeMapData = 0;
    Ni2DBufferPtr m_aspFaceBuffers[kNumFaces];
};

NiSmartPointer(NiRenderedCubeMap);
