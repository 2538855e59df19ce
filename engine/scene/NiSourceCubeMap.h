// A source texture whose pixel data holds the six faces of a cube map, made from one file that
// holds all six, six files, or pixel data. All six faces must share format, size and level count.
// Old scene files name six face images or link six face pixel data; they are read into one.
#pragma once

#include "engine/core/NiSourceTexture.h"

#include <cstdint>

class NiTextureRendererServices;

class NiSourceCubeMap : public NiSourceTexture
{
    NiDeclareRTTI;

public:
    static constexpr uint32_t kNumFaces = 6;

    NiSourceCubeMap();

    // Each may be given no renderer; with one, a refusal of the cube map's renderer data gives null.
    static NiPointer<NiSourceCubeMap> Create(const char* filename, NiTextureRendererServices* renderer,
                                             const FormatPrefs& prefs = FormatPrefs());
    // Null unless the pixel data has exactly six faces.
    static NiPointer<NiSourceCubeMap> Create(NiPixelData* pixels, NiTextureRendererServices* renderer,
                                             const FormatPrefs& prefs = FormatPrefs());
    static NiPointer<NiSourceCubeMap> Create(const char* const filenames[kNumFaces],
                                             NiTextureRendererServices* renderer,
                                             const FormatPrefs& prefs = FormatPrefs());
    static NiPointer<NiSourceCubeMap> Create(NiPixelData* const faces[kNumFaces],
                                             NiTextureRendererServices* renderer,
                                             const FormatPrefs& prefs = FormatPrefs());

    // One pixel data with the six faces' levels; null when a face is missing or the faces differ
    // in format, size or level count.
    static NiPixelDataPtr AssembleFaces(NiPixelData* const faces[kNumFaces]);

    void LoadPixelDataFromFile() override;
    void DestroyAppPixelData() override;
    bool CreateRendererData() override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    // Scene files up to this version store six faces of their own (names or pixel data links).
    static constexpr uint32_t kLastSixFaceVersion = 0x0A030005; // 10.3.0.5
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;

protected:
    // Kept for the renderer; nothing here reads it.
    uint32_t m_uiCubeMapData = 0;
    // Faces of an old scene file between reading and linking.
    NiPixelDataPtr m_aspLoadFaces[kNumFaces];
    bool m_bLoadExternal = false;

private:
    static bool RequestRendererData(NiSourceCubeMap* cubeMap, NiTextureRendererServices* renderer);
};

NiSmartPointer(NiSourceCubeMap);
