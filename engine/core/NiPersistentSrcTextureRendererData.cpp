// Persistent texture data: creation from a source texture, the pixel block, and its scene-file
// form. A file's level tables and face size are checked against the layout rebuilt from the
// level-0 size, so that no stored value can point outside the block.
#include "engine/core/NiPersistentSrcTextureRendererData.h"

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPalette.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <algorithm>
#include <atomic>
#include <cstring>

NiImplementRTTI(NiPersistentSrcTextureRendererData, NiObject);

namespace
{
constexpr uint32_t kVersionPaddedFaceSize = 0x14020006; // 20.2.0.6
constexpr uint32_t kMaxFaces = 6;
std::atomic<bool> s_keepLoadedData{false};

constexpr const char* kPlatformNames[] = {
    "NI_ANY - Generic (default)",
    "NI_XENON",
    "NI_PS3",
    "NI_DX9",
};

// The format a DX9 target stores: wide formats unchanged, else 16 or 32 bits with or without alpha.
NiPixelFormat ChooseDX9Format(const NiPixelFormat& source)
{
    if (source.GetBitsPerPixel() >= 64)
    {
        return source;
    }
    const uint32_t format = source.GetFormat();
    const bool alpha = (format >= NiPixelFormat::FORMAT_DXT1 && format <= NiPixelFormat::FORMAT_DXT5) ||
                       format == NiPixelFormat::FORMAT_PALALPHA ||
                       (format != NiPixelFormat::FORMAT_PAL && source.HasAlpha());
    if (source.GetBitsPerPixel() == 16)
    {
        return alpha ? NiPixelFormat::B4G4R4A4 : NiPixelFormat::B4G4R4X4;
    }
    return alpha ? NiPixelFormat::BGRA32 : NiPixelFormat::BGRX32;
}
} // namespace

NiPersistentSrcTextureRendererData::NiPersistentSrcTextureRendererData() = default;

NiPersistentSrcTextureRendererData::~NiPersistentSrcTextureRendererData()
{
    FreeData();
    FreeLoadedCopy();
}

NiPointer<NiPersistentSrcTextureRendererData>
NiPersistentSrcTextureRendererData::Create(NiSourceTexture* texture, uint32_t platform)
{
    if (!texture || texture->GetPersistentSourceRendererData() || !texture->GetSourcePixelData() ||
        platform < NI_XENON || platform > NI_DX9)
    {
        return nullptr;
    }
    auto* converter = dynamic_cast<NiImageConverter*>(NiImageConverterBase::GetImageConverter());
    if (!converter)
    {
        return nullptr;
    }
    NiPixelData& source = *texture->GetSourcePixelData();
    NiPixelFormat destination;
    if (platform == NI_DX9)
    {
        destination = ChooseDX9Format(source.GetPixelFormat());
    }
    else if (!converter->ChoosePlatformFormat(platform == NI_XENON ? 4 : 5, texture->GetFormatPreferences(),
                                              source.GetPixelFormat(), 0, destination))
    {
        return nullptr;
    }
    NiPixelDataPtr converted =
        source.GetPixelFormat() == destination
            ? NiPixelDataPtr(&source)
            : converter->ConvertPixelData(source, destination, nullptr, source.GetNumMipmapLevels() > 1);
    if (converted == nullptr || !converted->IsValid())
    {
        return nullptr;
    }

    NiPointer<NiPersistentSrcTextureRendererData> data = new NiPersistentSrcTextureRendererData;
    data->m_kPixelFormat = converted->GetPixelFormat();
    if (!data->AllocateData(converted->GetNumMipmapLevels(), converted->GetNumFaces(),
                            converted->GetFaceSizeInBytes()))
    {
        return nullptr;
    }
    uint32_t tables[3][16];
    if (!data->BuildLayout(converted->GetWidth(), converted->GetHeight(), converted->GetNumMipmapLevels(),
                           converted->GetNumFaces(), tables) ||
        tables[2][converted->GetNumMipmapLevels()] != converted->GetFaceSizeInBytes())
    {
        return nullptr;
    }
    const uint32_t levels = converted->GetNumMipmapLevels();
    std::memcpy(data->m_puiWidth, tables[0], levels * 4);
    std::memcpy(data->m_puiHeight, tables[1], levels * 4);
    std::memcpy(data->m_puiOffsetInBytes, tables[2], (levels + 1) * 4);
    std::memcpy(data->m_pucPixels, converted->GetPixels(), converted->GetTotalSizeInBytes());
    data->m_uiWidth = converted->GetWidth();
    data->m_uiHeight = converted->GetHeight();
    data->m_uiPixelStride = converted->GetPixelStride();
    data->m_uiPadOffsetInBytes = converted->GetFaceSizeInBytes();
    data->m_eTargetPlatform = platform;
    data->m_spPalette = converted->GetPalette();
    data->m_pkSourceTexture = texture;

    texture->SetPersistentSourceRendererData(data);
    texture->SetPersistentSourceData(true);
    texture->DestroyAppPixelData();
    return data;
}

bool NiPersistentSrcTextureRendererData::BuildLayout(uint32_t width, uint32_t height, uint32_t levels,
                                                     uint32_t faces, uint32_t tables[3][16])
{
    if (width == 0 || height == 0 || levels == 0 || levels > NiPixelData::kMaxMipmapLevels || faces == 0 ||
        faces > kMaxFaces)
    {
        return false;
    }
    uint64_t offset = 0;
    for (uint32_t level = 0; level < levels; ++level)
    {
        tables[0][level] = width;
        tables[1][level] = height;
        tables[2][level] = static_cast<uint32_t>(offset);
        offset += NiPixelData::ComputeLevelSize(width, height, m_kPixelFormat);
        if (offset * faces > NiPixelData::kMaxTotalBytes)
        {
            return false;
        }
        width = std::max(1u, width >> 1);
        height = std::max(1u, height >> 1);
    }
    tables[2][levels] = static_cast<uint32_t>(offset);
    return true;
}

bool NiPersistentSrcTextureRendererData::AllocateData(uint32_t levels, uint32_t faces, uint32_t faceSize)
{
    FreeData();
    if (levels == 0 || levels > NiPixelData::kMaxMipmapLevels || faces == 0 || faces > kMaxFaces ||
        uint64_t{faceSize} * faces > NiPixelData::kMaxTotalBytes)
    {
        return false;
    }
    const uint64_t roundedFace = (uint64_t{faceSize} + 3) & ~uint64_t{3};
    const uint64_t pixelBytes = roundedFace * faces;
    auto* block =
        static_cast<uint8_t*>(NiMalloc(static_cast<size_t>(pixelBytes + uint64_t{levels} * 12 + 4)));
    if (!block)
    {
        return false;
    }
    std::memset(block, 0, static_cast<size_t>(pixelBytes + uint64_t{levels} * 12 + 4));
    m_pucPixels = block;
    m_puiWidth = reinterpret_cast<uint32_t*>(block + pixelBytes);
    m_puiHeight = m_puiWidth + levels;
    m_puiOffsetInBytes = m_puiHeight + levels;
    m_puiOffsetInBytes[levels] = faceSize;
    m_uiMipmapLevels = levels;
    m_uiFaces = faces;
    return true;
}

void NiPersistentSrcTextureRendererData::FreeData()
{
    NiFree(m_pucPixels);
    m_pucPixels = nullptr;
    m_puiWidth = nullptr;
    m_puiHeight = nullptr;
    m_puiOffsetInBytes = nullptr;
    m_uiMipmapLevels = 0;
    m_uiFaces = 0;
}

void NiPersistentSrcTextureRendererData::FreeLoadedCopy()
{
    NiFree(m_pucLoadedRendererData);
    m_pucLoadedRendererData = nullptr;
    m_uiLoadedFaceSize = 0;
    m_uiLoadedPadSize = 0;
}

uint32_t NiPersistentSrcTextureRendererData::GetWidth(uint32_t level) const
{
    return level < m_uiMipmapLevels ? m_puiWidth[level] : (level == 0 ? m_uiWidth : 0);
}

uint32_t NiPersistentSrcTextureRendererData::GetHeight(uint32_t level) const
{
    return level < m_uiMipmapLevels ? m_puiHeight[level] : (level == 0 ? m_uiHeight : 0);
}

NiPalette* NiPersistentSrcTextureRendererData::GetPalette() const
{
    return m_spPalette;
}

uint32_t NiPersistentSrcTextureRendererData::GetFaceSize() const
{
    return m_puiOffsetInBytes ? m_puiOffsetInBytes[m_uiMipmapLevels] : 0;
}

uint32_t NiPersistentSrcTextureRendererData::GetOffsetInBytes(uint32_t level) const
{
    return level <= m_uiMipmapLevels && m_puiOffsetInBytes ? m_puiOffsetInBytes[level] : 0;
}

uint8_t* NiPersistentSrcTextureRendererData::GetPixels(uint32_t level, uint32_t face) const
{
    if (!m_pucPixels || level >= m_uiMipmapLevels || face >= m_uiFaces)
    {
        return nullptr;
    }
    return m_pucPixels + size_t{face} * GetFaceSize() + m_puiOffsetInBytes[level];
}

const char* NiPersistentSrcTextureRendererData::GetPlatformName(uint32_t platform)
{
    return platform < NI_NUM_PLATFORM_IDS ? kPlatformNames[platform] : "UNKNOWN!";
}

bool NiPersistentSrcTextureRendererData::GetKeepLoadedData()
{
    return s_keepLoadedData.load();
}

void NiPersistentSrcTextureRendererData::SetKeepLoadedData(bool keep)
{
    s_keepLoadedData = keep;
}

void NiPersistentSrcTextureRendererData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    FreeData();
    FreeLoadedCopy();
    m_kPixelFormat.LoadBinary(stream);
    stream.ReadLinkID();
    uint32_t levels = 0;
    uint32_t stride = 0;
    stream.Read(levels);
    stream.Read(stride);
    if (levels > NiPixelData::kMaxMipmapLevels)
    {
        stream.MarkCorrupt();
        return;
    }
    uint32_t stored[3][16] = {};
    for (uint32_t level = 0; level < levels; ++level)
    {
        stream.Read(stored[0][level]);
        stream.Read(stored[1][level]);
        stream.Read(stored[2][level]);
    }
    uint32_t faceSize = 0;
    stream.Read(faceSize);
    uint32_t paddedSize = faceSize;
    if (stream.GetFileVersion() >= kVersionPaddedFaceSize)
    {
        stream.Read(paddedSize);
    }
    uint32_t faces = 0;
    uint32_t platform = NI_ANY;
    stream.Read(faces);
    stream.Read(platform);
    m_uiPixelStride = stride;
    m_uiPadOffsetInBytes = paddedSize;
    m_eTargetPlatform = platform;
    if (stream.IsCorrupt())
    {
        return;
    }
    if (levels == 0)
    {
        // An object saved before it held any data.
        if (faceSize != 0 || faces != 0)
        {
            stream.MarkCorrupt();
        }
        return;
    }
    stored[2][levels] = faceSize;
    uint32_t layout[3][16] = {};
    bool matches = BuildLayout(stored[0][0], stored[1][0], levels, faces, layout) &&
                   uint64_t{faceSize} * faces <= stream.GetRemainingInput();
    for (uint32_t level = 0; matches && level < levels; ++level)
    {
        matches = stored[0][level] == layout[0][level] && stored[1][level] == layout[1][level] &&
                  stored[2][level] == layout[2][level];
    }
    if (!matches || faceSize != layout[2][levels] || !AllocateData(levels, faces, faceSize))
    {
        FreeData();
        stream.MarkCorrupt();
        return;
    }
    std::memcpy(m_puiWidth, layout[0], levels * 4);
    std::memcpy(m_puiHeight, layout[1], levels * 4);
    std::memcpy(m_puiOffsetInBytes, layout[2], (levels + 1) * 4);
    m_uiWidth = layout[0][0];
    m_uiHeight = layout[1][0];
    for (uint32_t face = 0; face < faces; ++face)
    {
        stream.ReadRaw(m_pucPixels + size_t{face} * faceSize, faceSize, 1);
    }
    if (stream.IsCorrupt())
    {
        FreeData();
        return;
    }
    if (GetKeepLoadedData() && !stream.IsCorrupt())
    {
        const size_t total = size_t{faceSize} * faces;
        m_pucLoadedRendererData = static_cast<uint8_t*>(NiMalloc(total == 0 ? 1 : total));
        if (m_pucLoadedRendererData)
        {
            std::memcpy(m_pucLoadedRendererData, m_pucPixels, total);
            m_uiLoadedFaceSize = faceSize;
            m_uiLoadedPadSize = paddedSize;
        }
    }
}

void NiPersistentSrcTextureRendererData::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    m_spPalette = stream.GetLinkedObject<NiPalette>();
}

bool NiPersistentSrcTextureRendererData::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spPalette != nullptr)
    {
        m_spPalette->RegisterStreamables(stream);
    }
    return true;
}

void NiPersistentSrcTextureRendererData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    m_kPixelFormat.SaveBinary(stream);
    stream.SaveLinkID(m_spPalette);
    stream.Write(m_uiMipmapLevels);
    stream.Write(m_uiPixelStride);
    for (uint32_t level = 0; level < m_uiMipmapLevels; ++level)
    {
        stream.Write(m_puiWidth[level]);
        stream.Write(m_puiHeight[level]);
        stream.Write(m_puiOffsetInBytes[level]);
    }
    const bool loadedCopy = m_pucLoadedRendererData != nullptr;
    const uint32_t faceSize = loadedCopy ? m_uiLoadedFaceSize : GetFaceSize();
    stream.Write(faceSize);
    stream.Write(loadedCopy ? m_uiLoadedPadSize : m_uiPadOffsetInBytes);
    stream.Write(m_uiFaces);
    stream.Write(m_eTargetPlatform);
    const uint8_t* bytes = loadedCopy ? m_pucLoadedRendererData : m_pucPixels;
    if (bytes && m_uiFaces != 0)
    {
        stream.WriteRaw(bytes, faceSize * m_uiFaces, 1);
    }
}

bool NiPersistentSrcTextureRendererData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object) || !NiIsKindOf(&ms_RTTI, object))
    {
        return false;
    }
    auto* other = static_cast<NiPersistentSrcTextureRendererData*>(object);
    if (m_kPixelFormat != other->m_kPixelFormat)
    {
        return false;
    }
    if (m_spPalette != nullptr &&
        (other->m_spPalette == nullptr || !m_spPalette->IsEqual(other->m_spPalette)))
    {
        return false;
    }
    if (m_uiMipmapLevels != other->m_uiMipmapLevels || m_uiPixelStride != other->m_uiPixelStride ||
        GetFaceSize() != other->GetFaceSize() || m_uiPadOffsetInBytes != other->m_uiPadOffsetInBytes ||
        m_uiFaces != other->m_uiFaces || m_eTargetPlatform != other->m_eTargetPlatform)
    {
        return false;
    }
    for (uint32_t level = 0; level < m_uiMipmapLevels; ++level)
    {
        if (m_puiWidth[level] != other->m_puiWidth[level] ||
            m_puiHeight[level] != other->m_puiHeight[level] ||
            m_puiOffsetInBytes[level] != other->m_puiOffsetInBytes[level])
        {
            return false;
        }
    }
    return m_uiMipmapLevels == 0 ||
           std::memcmp(m_pucPixels, other->m_pucPixels, size_t{GetFaceSize()} * m_uiFaces) == 0;
}

void NiPersistentSrcTextureRendererData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPersistentSrcTextureRendererData"));
    NiAddViewerString(strings, NiGetViewerString("Width", GetWidth()));
    NiAddViewerString(strings, NiGetViewerString("Height", GetHeight()));
    NiAddViewerString(strings, NiGetViewerString("MipmapLevels", m_uiMipmapLevels));
    NiAddViewerString(strings, NiGetViewerString("Faces", m_uiFaces));
    NiAddViewerString(strings, NiGetViewerString("TotalSizeInBytes", GetTotalSizeInBytes()));
    NiAddViewerString(strings, NiGetViewerString("FaceSizeInBytes", GetFaceSize()));
    NiAddViewerString(strings, NiGetViewerString("TargetPlatform", GetPlatformName(m_eTargetPlatform)));
}
