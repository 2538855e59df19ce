// Source cube maps: creation, face assembly with the faces checked against face 0, the renderer
// request, and reading the six-face layout of old scene files.
#include "engine/scene/NiSourceCubeMap.h"

#include "engine/core/NiFile.h"
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPath.h"
#include "engine/core/NiSearchPath.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTextureRendererServices.h"
#include "engine/core/NiViewerStrings.h"

#include <cstring>

NiImplementRTTI(NiSourceCubeMap, NiSourceTexture);

namespace
{
// Reads one face file: the standardised, platform-specific name walked along a search path (a
// fresh one when none is given).
NiPixelDataPtr ReadFace(const char* name, NiSearchPath* searchPath = nullptr)
{
    NiImageConverterBase* converter = NiImageConverterBase::GetImageConverter();
    if (!converter || !name || name[0] == '\0')
    {
        return nullptr;
    }
    char standard[kNiMaxPath];
    std::strncpy(standard, name, kNiMaxPath - 1);
    standard[kNiMaxPath - 1] = '\0';
    NiPath::Standardize(standard);
    char platform[kNiMaxPath];
    if (!NiImageConverterBase::ConvertFilenameToPlatformSpecific(standard, platform, sizeof(platform)))
    {
        return nullptr;
    }
    NiSearchPath fresh;
    NiSearchPath& search = searchPath != nullptr ? *searchPath : fresh;
    search.SetFilePath(platform);
    search.Reset();
    char candidate[kNiMaxPath];
    while (search.GetNextSearchPath(candidate, sizeof(candidate)))
    {
        if (NiFile::Access(candidate, NiFile::READ_ONLY))
        {
            return converter->ReadImageFile(candidate, nullptr);
        }
    }
    return nullptr;
}
} // namespace

NiSourceCubeMap::NiSourceCubeMap() = default;

bool NiSourceCubeMap::RequestRendererData(NiSourceCubeMap* cubeMap, NiTextureRendererServices* renderer)
{
    return !renderer || renderer->CreateSourceCubeMapRendererData(cubeMap);
}

NiPointer<NiSourceCubeMap> NiSourceCubeMap::Create(const char* filename, NiTextureRendererServices* renderer,
                                                   const FormatPrefs& prefs)
{
    NiPointer<NiSourceCubeMap> cubeMap = new NiSourceCubeMap;
    cubeMap->SetFormatPreferences(prefs);
    cubeMap->SetFilename(filename);
    if (GetUsePreloading())
    {
        cubeMap->LoadPixelDataFromFile();
        if (!RequestRendererData(cubeMap, renderer))
        {
            return nullptr;
        }
    }
    return cubeMap;
}

NiPointer<NiSourceCubeMap> NiSourceCubeMap::Create(NiPixelData* pixels, NiTextureRendererServices* renderer,
                                                   const FormatPrefs& prefs)
{
    if (!pixels || pixels->GetNumFaces() != kNumFaces)
    {
        return nullptr;
    }
    NiPointer<NiSourceCubeMap> cubeMap = new NiSourceCubeMap;
    cubeMap->SetFormatPreferences(prefs);
    cubeMap->SetSourcePixelData(pixels);
    if (!RequestRendererData(cubeMap, renderer))
    {
        return nullptr;
    }
    return cubeMap;
}

NiPointer<NiSourceCubeMap> NiSourceCubeMap::Create(const char* const filenames[kNumFaces],
                                                   NiTextureRendererServices* renderer,
                                                   const FormatPrefs& prefs)
{
    if (!filenames)
    {
        return nullptr;
    }
    NiPixelDataPtr faces[kNumFaces];
    NiPixelData* raw[kNumFaces];
    for (uint32_t face = 0; face < kNumFaces; ++face)
    {
        faces[face] = ReadFace(filenames[face]);
        raw[face] = faces[face];
    }
    return Create(raw, renderer, prefs);
}

NiPointer<NiSourceCubeMap> NiSourceCubeMap::Create(NiPixelData* const faces[kNumFaces],
                                                   NiTextureRendererServices* renderer,
                                                   const FormatPrefs& prefs)
{
    NiPixelDataPtr pixels = AssembleFaces(faces);
    if (pixels == nullptr)
    {
        return nullptr;
    }
    NiPointer<NiSourceCubeMap> cubeMap = new NiSourceCubeMap;
    cubeMap->SetFormatPreferences(prefs);
    cubeMap->SetSourcePixelData(pixels);
    if (!RequestRendererData(cubeMap, renderer))
    {
        return nullptr;
    }
    return cubeMap;
}

NiPixelDataPtr NiSourceCubeMap::AssembleFaces(NiPixelData* const faces[kNumFaces])
{
    if (!faces || !faces[0] || !faces[0]->IsValid())
    {
        return nullptr;
    }
    const NiPixelData& first = *faces[0];
    for (uint32_t face = 0; face < kNumFaces; ++face)
    {
        const NiPixelData* data = faces[face];
        // Copying a face of another layout into face 0's would run past the block.
        if (!data || !data->IsValid() || data->GetNumFaces() != 1 ||
            !(data->GetPixelFormat() == first.GetPixelFormat()) || data->GetWidth() != first.GetWidth() ||
            data->GetHeight() != first.GetHeight() ||
            data->GetNumMipmapLevels() != first.GetNumMipmapLevels())
        {
            return nullptr;
        }
    }
    NiPixelDataPtr result = new NiPixelData(first.GetWidth(), first.GetHeight(), first.GetPixelFormat(),
                                            first.GetNumMipmapLevels(), kNumFaces);
    if (!result->IsValid())
    {
        return nullptr;
    }
    result->SetPalette(first.GetPalette());
    for (uint32_t face = 0; face < kNumFaces; ++face)
    {
        for (uint32_t level = 0; level < first.GetNumMipmapLevels(); ++level)
        {
            std::memcpy(result->GetPixels(level, face), faces[face]->GetPixels(level),
                        faces[face]->GetSizeInBytes(level));
        }
    }
    return result;
}

void NiSourceCubeMap::LoadPixelDataFromFile()
{
    if (GetSourcePixelData() || !GetPlatformSpecificFilename().Exists())
    {
        return;
    }
    if (NiImageConverterBase* converter = NiImageConverterBase::GetImageConverter())
    {
        SetSourcePixelData(converter->ReadImageFile(GetPlatformSpecificFilename(), nullptr));
    }
}

void NiSourceCubeMap::DestroyAppPixelData()
{
    SetSourcePixelData(nullptr);
}

bool NiSourceCubeMap::CreateRendererData()
{
    return RequestRendererData(this, ServiceSlot<NiTextureRendererServices>::GetInstalled());
}

void NiSourceCubeMap::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiSourceTexture::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiSourceCubeMap"));
}

void NiSourceCubeMap::LoadBinary(NiStream& stream)
{
    if (stream.GetFileVersion() > kLastSixFaceVersion)
    {
        NiSourceTexture::LoadBinary(stream);
        return;
    }
    NiTexture::LoadBinary(stream);
    uint8_t external = 0;
    stream.Read(external);
    m_bLoadExternal = external != 0;
    NiFixedString names[kNumFaces];
    for (NiFixedString& name : names)
    {
        stream.LoadName(name);
    }
    for (uint32_t face = 0; face < kNumFaces; ++face)
    {
        stream.ReadLinkID();
    }
    stream.Read(m_kFormatPrefs.m_ePixelLayout);
    stream.Read(m_kFormatPrefs.m_eMipMapped);
    stream.Read(m_kFormatPrefs.m_eAlphaFmt);
    uint8_t isStatic = 1;
    stream.Read(isStatic);
    m_bStatic = isStatic != 0;
    if (!m_bLoadExternal || stream.IsCorrupt())
    {
        return;
    }
    for (uint32_t face = 0; face < kNumFaces; ++face)
    {
        if (names[face].Exists() && names[face].GetLength() != 0)
        {
            m_aspLoadFaces[face] = ReadFace(names[face], stream.GetSearchPath());
        }
    }
}

void NiSourceCubeMap::LinkObject(NiStream& stream)
{
    if (stream.GetFileVersion() > kLastSixFaceVersion)
    {
        NiSourceTexture::LinkObject(stream);
        return;
    }
    NiTexture::LinkObject(stream);
    bool anyFace = false;
    NiPixelData* raw[kNumFaces];
    for (uint32_t face = 0; face < kNumFaces; ++face)
    {
        if (auto* linked = NiDynamicCast(NiPixelData, stream.GetObjectFromLinkID()))
        {
            m_aspLoadFaces[face] = linked;
        }
        raw[face] = m_aspLoadFaces[face];
        anyFace = anyFace || raw[face] != nullptr;
    }
    if (m_spSrcPixelData == nullptr && anyFace)
    {
        m_spSrcPixelData = AssembleFaces(raw);
        // Faces stored in the file that do not fit together make the file broken; a missing or
        // odd image file only leaves the cube map without pixels, as with any missing texture.
        if (m_spSrcPixelData == nullptr && !m_bLoadExternal)
        {
            stream.MarkCorrupt();
        }
    }
    for (NiPixelDataPtr& face : m_aspLoadFaces)
    {
        face = nullptr;
    }
}
